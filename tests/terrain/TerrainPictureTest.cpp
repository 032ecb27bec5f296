// The picture of a lit, textured terrain against the one the engine drew
// before its terrain painting and shading were made faster: a small scene
// (hills, two layers with mipmapped patterns, a sun) seen low over the
// ground, so that every clipmap level, mipmaps and anisotropic filtering
// show, then again after the camera moved on. The pictures are kept in
// tests/terrain/pictures/. To make them again, with the engine that is to be
// the reference: ORVANTESK_WRITE_PICTURES=1 build/bin/test_terrain
// --gtest_filter='TerrainPicture*' (under xvfb-run like every rendering test).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "entities/Camera.h"
#include "entities/DirectionalLight.h"
#include "graphics/GraphicsTestSupport.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/World.h"
#include "support/ScopedCurrent.h"
#include "terrain/Terrain.h"

namespace {
const int Width = 160;
const int Height = 120;
const int TerrainSize = 64;
const char* const PictureFolder = ORVANTESK_SOURCE_DIR "/tests/terrain/pictures/";
// Software rendering of the same scene by other means rounds differently:
// each channel of each pixel within this many levels of the kept picture.
const int Tolerance = 3;

// A pattern of side x side texels with mipmaps: fine detail that minification shows.
Ref<Texture> PatternTexture(int side, int seed)
{
    std::vector<unsigned char> texels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            bool check = ((x / 4) + (y / 4) + seed) % 2 == 0;
            texels.insert(texels.end(), {static_cast<unsigned char>(check ? 200 : 60 + seed * 40),
                                         static_cast<unsigned char>((x * 7 + y * 3 + seed * 50) & 0xff),
                                         static_cast<unsigned char>(check ? 40 : 180), 255});
        }
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(side, side));
    texture->SetPixels(reinterpret_cast<const char*>(texels.data()));
    texture->GenerateMipmaps();
    return texture;
}

// Binary PPM: "P6", the size, 255, then red, green, blue rows from the top.
bool WritePicture(const std::string& path, const std::vector<unsigned char>& rgba)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", Width, Height);
    for (size_t i = 0; i < rgba.size(); i += 4) std::fwrite(&rgba[i], 1, 3, file);
    return std::fclose(file) == 0;
}

std::vector<unsigned char> ReadPicture(const std::string& path)
{
    std::vector<unsigned char> rgb;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return rgb;
    int width = 0, height = 0, largest = 0;
    if (std::fscanf(file, "P6 %d %d %d", &width, &height, &largest) == 3 && width == Width && height == Height &&
        std::fgetc(file) == '\n')
    {
        rgb.resize(static_cast<size_t>(Width) * Height * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), file) != rgb.size()) rgb.clear();
    }
    std::fclose(file);
    return rgb;
}

// The largest difference of a channel between the picture and the kept one,
// and how many pixels differ by more than the tolerance.
struct Difference
{
    int largest = 0;
    int beyond = 0;
};

Difference Compare(const std::vector<unsigned char>& kept, const std::vector<unsigned char>& rgba)
{
    Difference difference;
    for (size_t pixel = 0; pixel < static_cast<size_t>(Width) * Height; ++pixel)
    {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(kept[pixel * 3 + c] - rgba[pixel * 4 + c]));
        difference.largest = std::max(difference.largest, worst);
        if (worst > Tolerance) ++difference.beyond;
    }
    return difference;
}

class TerrainPictureTest : public testing::Test
{
protected:
    TerrainPictureTest() : screen(Width, Height)
    {
        world = World::Create();
        terrain = Terrain::Create(TerrainSize);
        camera = Camera::Create();
    }
    ~TerrainPictureTest() override
    {
        if (sun != nullptr) sun->Release();
        camera->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }

    void BuildScene()
    {
        terrain->SetScale(1, 10, 1);
        for (int z = 0; z < TerrainSize; ++z)
            for (int x = 0; x < TerrainSize; ++x)
            {
                float u = x / static_cast<float>(TerrainSize) * 6.2832f;
                float v = z / static_cast<float>(TerrainSize) * 6.2832f;
                terrain->SetHeight(x, z, 0.5f + 0.3f * std::sin(u * 2) * std::cos(v) + 0.15f * std::sin(u * 5 + v * 3));
            }
        grass = PatternTexture(64, 0);
        rock = PatternTexture(32, 1);
        terrain->SetLayerTexture(0, grass);
        terrain->SetLayerTexture(1, rock);
        terrain->SetLayerScale(1, 3, 3);
        terrain->FillLayerAlpha(1, 0.8f);
        terrain->SetLayerSlopeConstraints(1, 15, 90, 10);
        world->SetAmbientLight(0.3f);
        sun = DirectionalLight::Create();
        sun->SetShadowMode(0);
        sun->AlignToVector(0.6f, -0.7f, 0.4f);
        camera->SetRange(0.1f, 300);
        camera->SetClearColor(0.5f, 0.7f, 0.9f, 1);
    }

    // The scene from a place, read back from the window.
    std::vector<unsigned char> Render(float x, float z)
    {
        camera->SetPosition(x, 12, z);
        camera->AlignToVector(0.3f, -0.28f, 1);
        screen.context->Enable();
        world->Render();
        return ReadColor(screen.context);
    }

    // Compares with the kept picture of the name, or writes it when asked to.
    void Check(const std::string& name, const std::vector<unsigned char>& rgba, int tolerated = 0)
    {
        std::string path = std::string(PictureFolder) + name + ".ppm";
        if (std::getenv("ORVANTESK_WRITE_PICTURES") != nullptr)
        {
            ASSERT_TRUE(WritePicture(path, rgba)) << path;
            return;
        }
        std::vector<unsigned char> kept = ReadPicture(path);
        ASSERT_FALSE(kept.empty()) << path;
        Difference difference = Compare(kept, rgba);
        EXPECT_LE(difference.beyond, tolerated)
            << name << ": " << difference.beyond << " pixels beyond " << Tolerance << ", largest " << difference.largest;
    }

    ShaderFolder shaders;
    WindowContext screen;
    ScopedCurrent<BulletPhysicsDriver> physics;
    World* world = nullptr;
    Terrain* terrain = nullptr;
    Camera* camera = nullptr;
    DirectionalLight* sun = nullptr;
    Ref<Texture> grass;
    Ref<Texture> rock;
};
}

TEST_F(TerrainPictureTest, ALitLayeredTerrainLooksAsItDidWithTheAnisotropyTheGameChose)
{
    ASSERT_NE(nullptr, terrain);
    ASSERT_NE(nullptr, screen.context);
    BuildScene();
    float before = Texture::GetAnisotropy();
    Texture::SetAnisotropy(2);
    Check("hills", Render(-20, -28));
    // Levels 4 to 6 re-centre on the way.
    Check("hills-moved", Render(-9, -12));
    Texture::SetAnisotropy(before);
}
