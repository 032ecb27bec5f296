// Sprites drawn by the OpenGL driver: the quad turned towards the camera shows
// its texture the way round that 2-D drawing and a model's face show it.
#include <string>
#include <vector>

#include "entities/LightingScene.h"
#include "scene/Sprite.h"

namespace {
using LightingSceneSize::Height;
using LightingSceneSize::Width;

// The colours at the centres of the four quarters of a read-back picture:
// lower left, lower right, upper left, upper right.
std::vector<Rgba> Quarters(const std::vector<unsigned char>& pixels)
{
    const int left = Width / 4;
    const int right = Width * 3 / 4;
    const int low = Height / 4;
    const int high = Height * 3 / 4;
    return {PixelAt(pixels, Width, left, low), PixelAt(pixels, Width, right, low),
            PixelAt(pixels, Width, left, high), PixelAt(pixels, Width, right, high)};
}

std::string Describe(const Rgba& c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}
}

TEST(SpriteRenderTest, ASpriteShowsItsPictureAsTwoDimensionalDrawingDoes)
{
    LightingScene scene;
    scene.world->SetAmbientLight(1);
    // Four texels of four colours, drawn crisp.
    Ref<Texture> picture = Ref<Texture>::Adopt(Texture::Create(2, 2, Texture::RGBA, 0, 1, 0));
    ASSERT_NE(nullptr, picture);
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    picture->SetPixels(reinterpret_cast<const char*>(texels));
    picture->SetFilter(Texture::Pixel);
    scene.material->SetTexture(picture, 0);

    // The picture drawn over the whole window: the way round it is meant to be seen.
    scene.window.context->Enable();
    scene.window.context->SetColor(1, 1, 1, 1);
    scene.window.context->DrawImage(picture, 0, 0, static_cast<float>(Width), static_cast<float>(Height));
    const std::vector<Rgba> expected = Quarters(ReadColor(scene.window.context));

    Sprite* sprite = scene.Add(Sprite::Create());
    sprite->SetMaterial(scene.material);
    sprite->SetSize(3, 3);
    // The camera turned about y; the sprite 2 units ahead of it.
    for (float yaw : {0.0f, 180.0f, 90.0f})
    {
        SCOPED_TRACE(yaw);
        scene.camera->SetRotation(0, yaw, 0);
        const Vec4& ahead = scene.camera->mat.k;
        sprite->SetPosition(ahead.x * 2, ahead.y * 2, ahead.z * 2);
        const std::vector<Rgba> seen = Quarters(scene.Render(true));
        for (size_t quarter = 0; quarter < expected.size(); ++quarter)
            EXPECT_TRUE(NearColor(expected[quarter], seen[quarter]))
                << "quarter " << quarter << ": " << Describe(seen[quarter]) << " for " << Describe(expected[quarter]);
    }
}
