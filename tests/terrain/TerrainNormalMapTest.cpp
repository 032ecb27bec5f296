// The terrain's normal map after height edits on the OpenGL driver: once the
// map has been rendered (and mipmapped) for the first draw, later edits, made
// at once or gathered for the next render preparation, must still reach it.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "entities/Camera.h"
#include "graphics/GraphicsTestSupport.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/World.h"
#include "support/ScopedCurrent.h"
#include "terrain/Terrain.h"

namespace {
const int Size = 64;
// The GPU's float arithmetic and its rounding to bytes against the same formula on the CPU.
const int ChannelTolerance = 2;

// A window for the GL context, the engine's shaders, and a world with a bumpy
// 64-sample terrain and a camera, the terrain prepared for one render.
class TerrainNormalMapTest : public testing::Test
{
protected:
    TerrainNormalMapTest() : window(64, 64)
    {
        world = World::Create();
        terrain = Terrain::Create(Size);
        camera = Camera::Create();
        if (terrain == nullptr) return;
        terrain->SetScale(1, 24, 1);
        // Small bumps: every texel has a normal of its own.
        for (int z = 0; z < Size; ++z)
            for (int x = 0; x < Size; ++x)
                terrain->SetHeight(x, z, 0.3f + 0.1f * std::sin(x * 0.7f) * std::cos(z * 0.45f));
        terrain->PrepareRender(camera);
    }
    ~TerrainNormalMapTest() override
    {
        if (camera != nullptr) camera->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }

    std::vector<unsigned char> ReadNormalMap(int level = 0)
    {
        Texture* normalmap = terrain->GetNormalMap();
        size_t side = static_cast<size_t>(normalmap->GetWidth(level));
        std::vector<unsigned char> texels(side * side * 4, 0xEE);
        normalmap->GetPixels(reinterpret_cast<char*>(texels.data()), level);
        return texels;
    }

    // Every level of the normal map.
    std::vector<std::vector<unsigned char>> ReadNormalMapLevels()
    {
        std::vector<std::vector<unsigned char>> levels;
        for (int level = 0; level < terrain->GetNormalMap()->CountMipmaps(); ++level)
            levels.push_back(ReadNormalMap(level));
        return levels;
    }

    // What the update-normals shader makes of the samples at a texel: the
    // four neighbours (edges repeat the last sample), packed n * 0.5 + 0.5.
    Rgba ExpectedNormal(int x, int z)
    {
        auto h = [this](int i, int j) {
            i = std::min(std::max(i, 0), Size - 1);
            j = std::min(std::max(j, 0), Size - 1);
            return terrain->GetSamples()[j * Size + i] / 65535.0;
        };
        Vec3 scale = terrain->GetScale();
        double nx = (h(x - 1, z) - h(x + 1, z)) * scale.y / (2.0 * scale.x);
        double nz = (h(x, z - 1) - h(x, z + 1)) * scale.y / (2.0 * scale.z);
        double length = std::sqrt(nx * nx + 1 + nz * nz);
        auto pack = [](double v) { return static_cast<int>(std::lround((v * 0.5 + 0.5) * 255)); };
        return {pack(nx / length), pack(1 / length), pack(nz / length), 255};
    }

    // The texels within two of (x, z) against the normals of the samples.
    ::testing::AssertionResult FollowsTheHeightsAround(int x, int z)
    {
        std::vector<unsigned char> texels = ReadNormalMap();
        for (int j = std::max(z - 2, 0); j <= std::min(z + 2, Size - 1); ++j)
            for (int i = std::max(x - 2, 0); i <= std::min(x + 2, Size - 1); ++i)
            {
                Rgba expected = ExpectedNormal(i, j);
                Rgba actual = PixelAt(texels, Size, i, j);
                auto off = [](int a, int b) { return std::abs(a - b) > ChannelTolerance; };
                if (off(expected.r, actual.r) || off(expected.g, actual.g) || off(expected.b, actual.b) ||
                    off(expected.a, actual.a))
                    return ::testing::AssertionFailure()
                           << "texel (" << i << ", " << j << "): expected (" << expected.r << "," << expected.g << ","
                           << expected.b << "," << expected.a << ") but got (" << actual.r << "," << actual.g << ","
                           << actual.b << "," << actual.a << ")";
            }
        return ::testing::AssertionSuccess();
    }

    ShaderFolder shaders;
    WindowContext window;
    ScopedCurrent<BulletPhysicsDriver> physics;
    World* world = nullptr;
    Terrain* terrain = nullptr;
    Camera* camera = nullptr;
};

// The ways an edit reaches the normal map.
enum class Update
{
    AtOnce,             // SetHeight(..., true)
    NormalsThenRender,  // SetHeight(..., false), UpdateNormals(), the next render preparation
    NextRender,         // SetHeight(..., false), the next render preparation
};

struct EditCase
{
    const char* name;
    int x, z;
    float height;
};

const EditCase EditCases[] = {
    // Corners, edges and the inside, at even and odd samples.
    {"corner", 0, 0, 0.9f},
    {"far corner", Size - 1, Size - 1, 0.0f},
    {"edge", 0, 29, 1.0f},
    {"far edge", 41, Size - 1, 0.95f},
    {"inside", 20, 37, 1.0f},
};
}

TEST_F(TerrainNormalMapTest, EditsAfterTheFirstRenderReachTheNormalMap)
{
    ASSERT_NE(nullptr, terrain);
    ASSERT_NE(nullptr, terrain->GetNormalMap());
    ASSERT_TRUE(FollowsTheHeightsAround(20, 37));
    for (Update update : {Update::AtOnce, Update::NormalsThenRender, Update::NextRender})
        for (const EditCase& edit : EditCases)
        {
            SCOPED_TRACE(std::string(edit.name) + ", way " + std::to_string(static_cast<int>(update)));
            // Each way starts from another height, so that every edit changes the sample.
            float height = update == Update::AtOnce ? edit.height : 1.0f - edit.height * 0.5f;
            terrain->SetHeight(edit.x, edit.z, height, update == Update::AtOnce);
            if (update == Update::NormalsThenRender) terrain->UpdateNormals();
            if (update != Update::AtOnce) terrain->PrepareRender(camera);
            std::vector<unsigned short> heights(static_cast<size_t>(Size) * Size);
            terrain->GetHeightmap()->GetPixels(reinterpret_cast<char*>(heights.data()));
            EXPECT_EQ(terrain->GetSamples()[edit.z * Size + edit.x], heights[edit.z * Size + edit.x]);
            EXPECT_TRUE(FollowsTheHeightsAround(edit.x, edit.z));
        }
}

// An edit makes the normals of its neighbourhood, and the mipmaps over them,
// again: the whole map, every level, is then byte for byte what making all of
// it makes. Edits one at a time, and several waiting for one update, near
// each other or far apart.
TEST_F(TerrainNormalMapTest, AnEditsNeighbourhoodMadeAgainIsWhatTheWholeMapMadeAgainIs)
{
    ASSERT_NE(nullptr, terrain);
    ASSERT_NE(nullptr, terrain->GetNormalMap());
    ASSERT_EQ(7, terrain->GetNormalMap()->CountMipmaps());
    struct Batch
    {
        const char* name;
        std::vector<EditCase> edits;
        bool atonce;
    };
    std::vector<Batch> batches;
    for (const EditCase& edit : EditCases) batches.push_back({edit.name, {edit}, true});
    batches.push_back({"near each other", {{"", 30, 30, 1.0f}, {"", 31, 33, 0.0f}, {"", 33, 30, 0.8f}}, false});
    batches.push_back({"far apart", {{"", 3, 60, 1.0f}, {"", 62, 1, 0.9f}, {"", 17, 18, 0.0f}}, false});
    batches.push_back({"on an edge", {{"", Size - 1, 7, 0.0f}, {"", Size - 1, 9, 1.0f}}, false});
    for (const Batch& batch : batches)
    {
        SCOPED_TRACE(batch.name);
        for (const EditCase& edit : batch.edits) terrain->SetHeight(edit.x, edit.z, edit.height, batch.atonce);
        if (!batch.atonce) terrain->PrepareRender(camera);
        std::vector<std::vector<unsigned char>> edited = ReadNormalMapLevels();
        terrain->UpdateNormals();
        std::vector<std::vector<unsigned char>> whole = ReadNormalMapLevels();
        for (size_t level = 0; level < whole.size(); ++level) EXPECT_EQ(whole[level], edited[level]) << "level " << level;
        EXPECT_TRUE(FollowsTheHeightsAround(batch.edits[0].x, batch.edits[0].z));
    }
}

// A game's terrain, level after level: a window, a world and a terrain drawn
// for a camera and edited, then all of them gone, and the same again. The
// lit material's shader has its uniforms set while the window's GL context is
// current; the next window takes that kept context.
TEST(TerrainNormalMapRounds, ATerrainAfterAnotherThatWentWithItsWindowStillDraws)
{
    ShaderFolder shaders;
    ScopedCurrent<BulletPhysicsDriver> physics;
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        WindowContext window(64, 64);
        World* world = World::Create();
        Terrain* terrain = Terrain::Create(Size);
        Camera* camera = Camera::Create();
        ASSERT_NE(nullptr, terrain);
        terrain->PrepareRender(camera);
        std::vector<unsigned char> texels(static_cast<size_t>(Size) * Size * 4);
        terrain->SetHeight(9, 9, 1.0f, true);
        terrain->SetHeight(5, 5, 1.0f);
        terrain->UpdateNormals();
        terrain->PrepareRender(camera);
        terrain->GetNormalMap()->GetPixels(reinterpret_cast<char*>(texels.data()));
        // Slopes falling away from the raised samples on both sides.
        EXPECT_LT(PixelAt(texels, Size, 4, 5).r, 100);
        EXPECT_GT(PixelAt(texels, Size, 10, 9).r, 155);
        camera->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }
}
