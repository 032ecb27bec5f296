// The whole picture of one lit, shadowed scene against a reference picture:
// a floor with boxes over a blue background, lit by the ambient light, a sun
// casting shadows, a point light and a spot light (both casting shadows),
// one box with a specular material. Rendered into a window and into a frame
// buffer, both must give the reference picture, so that a change anywhere in
// the lighting path (shaders, passes, shadow maps) shows as pixels that moved.
//
// The reference is tests/entities/pictures/LitShadowedScene.ppm (binary PPM,
// top row first). To make it again from the code as it stands, run this test
// with ORVANTESK_WRITE_PICTURES set to a folder: it writes the picture there
// instead of comparing.
//
// A long floor under the sun alone, with a box in every cascade of the
// directional shadow map and one beyond the last, at each light quality (two,
// three and four cascades, kernels of 2, 3 and 5 taps a side), is held to the
// pictures tests/entities/pictures/Cascades<quality>.ppm drawn before: each
// pixel must read the cascade whose range holds it, and the ground past the
// last cascade must stay lit. They are written the same way.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "entities/DirectionalLight.h"
#include "entities/LightingScene.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"
#include "graphics/Material.h"

namespace {
const char* const PictureName = "LitShadowedScene.ppm";
// Software rendering may round a lit value or a shadow-map comparison either
// way: each channel may move this many levels...
const int ChannelTolerance = 2;
// ... and this share of the pixels, at most, by more (texels on a shadow's
// edge that a rounding moves across it).
const double MovedShareTolerance = 0.002;

std::string ReferencePath(const std::string& name = PictureName)
{
    return std::string(ORVANTESK_SOURCE_DIR) + "/tests/entities/pictures/" + name;
}

// RGBA read-back pixels, top row first, as a PPM (RGB, top row first).
std::string ToPpm(const std::vector<unsigned char>& pixels, int width, int height)
{
    std::ostringstream out;
    out << "P6\n" << width << " " << height << "\n255\n";
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) out.write(reinterpret_cast<const char*>(&pixels[i]), 3);
    return out.str();
}

// The RGB bytes of a PPM of the size, or "" when the file is not one.
std::string PpmPixels(const std::string& file, int width, int height)
{
    std::ostringstream header;
    header << "P6\n" << width << " " << height << "\n255\n";
    size_t size = static_cast<size_t>(width) * height * 3;
    if (file.size() != header.str().size() + size || file.compare(0, header.str().size(), header.str()) != 0)
        return "";
    return file.substr(header.str().size());
}

::testing::AssertionResult SamePicture(const std::string& reference, const std::vector<unsigned char>& pixels)
{
    if (reference.size() * 4 != pixels.size() * 3) return ::testing::AssertionFailure() << "no reference picture";
    int moved = 0;
    int largest = 0;
    size_t first = 0;
    for (size_t p = 0; p < reference.size() / 3; ++p)
    {
        int difference = 0;
        for (size_t c = 0; c < 3; ++c)
            difference = std::max(difference, std::abs(static_cast<unsigned char>(reference[p * 3 + c]) -
                                                        static_cast<int>(pixels[p * 4 + c])));
        if (difference <= ChannelTolerance) continue;
        if (moved++ == 0) first = p;
        largest = std::max(largest, difference);
    }
    double share = static_cast<double>(moved) / static_cast<double>(reference.size() / 3);
    if (share <= MovedShareTolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << moved << " pixels moved by more than " << ChannelTolerance
                                         << " levels (up to " << largest << "), the first at " << first;
}

// The scene, seen from above and behind its near edge.
class LitShadowedScene : public LightingScene
{
public:
    LitShadowedScene()
    {
        camera->SetPosition(0, 3.5f, -1);
        camera->SetRotation(32, 0, 0);
        AddBox(16, 0.5f, 16, 0, -0.25f, 7);
        AddBox(1, 1, 1, -1.5f, 0.5f, 3, 30);
        AddBox(1, 2, 1, 1.5f, 1, 5, -20);
        AddBox(2, 0.6f, 1, -2, 0.3f, 7.5f, 10);
        Model* shiny = AddBox(1.2f, 1.2f, 1.2f, 2.5f, 0.6f, 2);
        specular = Material::Create();
        specular->SetColor(0.9f, 0.8f, 0.6f, 1, 0);
        specular->SetColor(1, 1, 1, 1, 1);
        shiny->SetMaterial(specular);

        DirectionalLight* sun = Add(DirectionalLight::Create());
        sun->SetRotation(50, -35, 0);
        sun->SetColor(0.5f, 0.5f, 0.45f);
        PointLight* lamp = Add(PointLight::Create());
        lamp->SetPosition(-0.3f, 1.2f, 4);
        lamp->SetRange(0.1f, 4);
        lamp->SetColor(1, 0.5f, 0.2f);
        SpotLight* spot = Add(SpotLight::Create());
        spot->SetPosition(0.5f, 3, 7);
        spot->SetRotation(90, 0, 0);
        spot->SetRange(0.1f, 8);
        spot->SetConeAngles(35, 25);
        spot->SetColor(0.3f, 0.6f, 1);
    }
    ~LitShadowedScene() { specular->Release(); }

    Material* specular = nullptr;
};
}

TEST(LitScenePicture, AWindowAndAFrameBufferShowTheReferencePicture)
{
    LitShadowedScene scene;
    scene.world->SetLightQuality(1);
    if (const char* folder = std::getenv("ORVANTESK_WRITE_PICTURES"))
    {
        WriteWholeFile(std::string(folder) + "/" + PictureName, ToPpm(scene.Render(true), scene.width, scene.height));
        GTEST_SKIP() << "wrote " << folder << "/" << PictureName;
    }
    std::string reference = PpmPixels(ReadWholeFile(ReferencePath()), scene.width, scene.height);
    ASSERT_FALSE(reference.empty()) << ReferencePath();
    // The second frame too: shadow maps kept from the first must give the same picture.
    for (int frame = 0; frame < 2; ++frame)
        for (bool window : {true, false})
            EXPECT_TRUE(SamePicture(reference, scene.Render(window)))
                << (window ? "window" : "frame buffer") << ", frame " << frame;
}

namespace {
// A floor 120 long seen from low over its near end, a box at each of these
// distances from the camera (inside the cascades of 6, 15, 30 and 80 units
// and past the last), lit by a low sun from the side so that every box throws
// a long shadow across the floor.
const float CascadeBoxDistances[] = {3, 11, 24, 55, 100};

class CascadeScene : public LightingScene
{
public:
    CascadeScene()
    {
        camera->SetRange(0.1f, 200);
        camera->SetPosition(0, 2.5f, 0);
        camera->SetRotation(8, 0, 0);
        AddBox(40, 0.5f, 120, 0, -0.25f, 58);
        float side = -1;
        for (float distance : CascadeBoxDistances)
        {
            float size = 0.5f + distance / 20;
            AddBox(size, size * 2, size, side * (1 + distance / 25), size, distance, distance * 3);
            side = -side;
        }
        DirectionalLight* sun = Add(DirectionalLight::Create());
        sun->SetRotation(35, 70, 0);
        sun->SetColor(0.8f, 0.8f, 0.7f);
    }
};
}

TEST(LitScenePicture, EveryCascadeShadowsItsOwnRangeAndTheGroundBeyondTheLastStaysLit)
{
    for (int quality = 0; quality <= 2; ++quality)
    {
        CascadeScene scene;
        scene.world->SetLightQuality(quality);
        std::string name = "Cascades" + std::to_string(quality) + ".ppm";
        if (const char* folder = std::getenv("ORVANTESK_WRITE_PICTURES"))
        {
            WriteWholeFile(std::string(folder) + "/" + name, ToPpm(scene.Render(false), scene.width, scene.height));
            continue;
        }
        std::string reference = PpmPixels(ReadWholeFile(ReferencePath(name)), scene.width, scene.height);
        ASSERT_FALSE(reference.empty()) << ReferencePath(name);
        for (bool window : {true, false})
            EXPECT_TRUE(SamePicture(reference, scene.Render(window)))
                << "quality " << quality << ", " << (window ? "window" : "frame buffer");
    }
}
