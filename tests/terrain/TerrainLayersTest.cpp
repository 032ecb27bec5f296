// Layers, alpha maps, stamps and the heightmap texture on the OpenGL driver:
// the alpha maps are render targets, read back texel by texel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/World.h"
#include "support/ScopedCurrent.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainPatch.h"

namespace {
const int Size = 64;

// The channels are int so that a failure prints numbers; unsigned char would come out as
// characters.
struct Texel
{
    int r, g, b, a;
    bool operator==(const Texel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& out, const Texel& t)
{
    return out << "(" << t.r << ", " << t.g << ", " << t.b << ", " << t.a << ")";
}

// Brings a physics driver but no graphics driver: one has to be current before a test starts,
// because the terrain is created in the constructor.
class TerrainLayersTest : public testing::Test
{
protected:
    TerrainLayersTest() : world(World::Create()), terrain(Terrain::Create(Size)) {}
    ~TerrainLayersTest() override
    {
        // Members are destroyed after this body, so the world goes while the physics driver is
        // still there.
        world->Release();
        World::SetCurrent(nullptr);
    }

    std::vector<unsigned char> Bytes(int group)
    {
        Texture* map = terrain->GetAlphaMap(group);
        // A group without a map reads as 0xEE everywhere and can't pass for a map of zeros.
        std::vector<unsigned char> bytes(Size * Size * 4, 0xEE);
        if (map != nullptr) map->GetPixels(reinterpret_cast<char*>(bytes.data()), 0);
        return bytes;
    }
    Texel At(int group, int x, int z)
    {
        std::vector<unsigned char> bytes = Bytes(group);
        // Rows follow z, with four bytes a texel: (3, 5) starts at (5 * 64 + 3) * 4 = 1292.
        const unsigned char* p = &bytes[(z * Size + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Every texel but the one at (x, z) (none when x is negative) equals t.
    ::testing::AssertionResult AllOthers(int group, int x, int z, const Texel& t)
    {
        std::vector<unsigned char> bytes = Bytes(group);
        for (int i = 0; i < Size * Size; ++i)
        {
            // (-1, -1) makes this index -65, which i never reaches, so the whole map is compared.
            if (i == z * Size + x) continue;
            Texel here{bytes[i * 4], bytes[i * 4 + 1], bytes[i * 4 + 2], bytes[i * 4 + 3]};
            if (!(here == t)) return ::testing::AssertionFailure() << "texel " << i << " is " << here;
        }
        return ::testing::AssertionSuccess();
    }

    // Declared first because members are built in this order: the driver, the world on it, then
    // the terrain in that world.
    ScopedCurrent<BulletPhysicsDriver> physics;
    World* world;
    Terrain* terrain;
};

// Vec2 has no equality of its own.
::testing::AssertionResult SameVec2(const Vec2& expected, const Vec2& actual)
{
    if (expected.x == actual.x && expected.y == actual.y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ")";
}

// Adopt takes over the reference that Create returns, so the count starts at 1.
Ref<Texture> SmallTexture()
{
    return Ref<Texture>::Adopt(Texture::Create(4, 4));
}
}

TEST_F(TerrainLayersTest, LayerDefaultsAndBounds)
{
    ASSERT_NE(nullptr, terrain);
    ASSERT_NE(nullptr, terrain->GetHeightmap());
    EXPECT_EQ(Texture::Intensity16, terrain->GetHeightmap()->GetFormat());
    // The first, one in between and the last of the 16 layers.
    for (int layer : {0, 7, 15})
    {
        EXPECT_TRUE(SameVec2(Vec2(2, 2), terrain->GetLayerScale(layer)));
        EXPECT_EQ(Vec3(0, 90, 5), terrain->GetLayerSlopeConstraints(layer));
        EXPECT_EQ(Vec3(0, 10000, 5), terrain->GetLayerHeightConstraints(layer));
    }
    terrain->SetLayerScale(3, 4, 8);
    terrain->SetLayerSlopeConstraints(3, 10, 20, 30);
    terrain->SetLayerHeightConstraints(3, -1, 500, 2);
    EXPECT_TRUE(SameVec2(Vec2(4, 8), terrain->GetLayerScale(3)));
    EXPECT_EQ(Vec3(10, 20, 30), terrain->GetLayerSlopeConstraints(3));
    EXPECT_EQ(Vec3(-1, 500, 2), terrain->GetLayerHeightConstraints(3));

    // Out of range: nothing is stored and nothing is read.
    Ref<Texture> texture = SmallTexture();
    // Taken before the refused calls, so that a reference kept by one of them shows in the count
    // at the end.
    int references = texture->GetRefCount();
    for (int layer : {-1, 16})
    {
        terrain->SetLayerScale(layer, 1, 1);
        terrain->SetLayerSlopeConstraints(layer, 1, 1, 1);
        terrain->SetLayerHeightConstraints(layer, 1, 1, 1);
        terrain->SetLayerTexture(layer, texture, 0);
        EXPECT_TRUE(SameVec2(Vec2(0, 0), terrain->GetLayerScale(layer)));
        EXPECT_EQ(Vec3(0, 0, 0), terrain->GetLayerSlopeConstraints(layer));
        EXPECT_EQ(nullptr, terrain->GetLayerTexture(layer, 0));
    }
    // A layer has the texture slots 0 to 2; these are the nearest ones past either end.
    terrain->SetLayerTexture(0, texture, 3);
    terrain->SetLayerTexture(0, texture, -1);
    EXPECT_EQ(nullptr, terrain->GetLayerTexture(0, 3));
    EXPECT_EQ(references, texture->GetRefCount());
    // Group 0 has no texture yet, and 16 layers in fours make the groups 0 to 3, so 4 is past the
    // last.
    EXPECT_EQ(nullptr, terrain->GetAlphaMap(0));
    EXPECT_EQ(nullptr, terrain->GetAlphaMap(4));
}

TEST_F(TerrainLayersTest, AlphaMapsComeAndGoWithTheGroupsTextures)
{
    // No map yet: filling layer 0 does nothing.
    terrain->FillLayerAlpha(0, 1);
    EXPECT_EQ(nullptr, terrain->GetAlphaMap(0));

    Ref<Texture> diffuse = SmallTexture();
    Ref<Texture> normal = SmallTexture();
    int references = diffuse->GetRefCount();
    // Four layers share a map, so layer 5 belongs to group 5 / 4 = 1. Without a slot argument the
    // texture becomes the diffuse one, and that is what creates the map.
    terrain->SetLayerTexture(5, diffuse);
    Texture* map = terrain->GetAlphaMap(1);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(nullptr, terrain->GetAlphaMap(0));
    EXPECT_EQ(diffuse.Get(), terrain->GetLayerTexture(5));
    EXPECT_EQ(references + 1, diffuse->GetRefCount());
    EXPECT_EQ(Texture::Smooth, map->GetFilter());
    EXPECT_TRUE(AllOthers(1, -1, -1, {0, 0, 0, 0}));

    // The same texture again changes nothing.
    terrain->SetLayerTexture(5, diffuse);
    EXPECT_EQ(map, terrain->GetAlphaMap(1));
    EXPECT_EQ(references + 1, diffuse->GetRefCount());

    // The group's last diffuse texture takes the map with it, whatever normal textures stay.
    terrain->SetLayerTexture(6, normal, 1);
    terrain->SetLayerTexture(7, diffuse);
    terrain->SetLayerTexture(5, nullptr);
    // Layer 7 still has a diffuse texture, which is enough to keep the group's map.
    EXPECT_EQ(map, terrain->GetAlphaMap(1));
    terrain->SetLayerTexture(7, nullptr);
    EXPECT_EQ(nullptr, terrain->GetAlphaMap(1));
    EXPECT_EQ(normal.Get(), terrain->GetLayerTexture(6, 1));
    EXPECT_EQ(references, diffuse->GetRefCount());

    // The terrain lets go of its textures when it goes.
    terrain->SetLayerTexture(15, diffuse, 2);
    // Released here to see the counts drop. The terrain pointer must not be used after this; the
    // fixture still releases the world.
    terrain->Release();
    EXPECT_EQ(references, diffuse->GetRefCount());
    EXPECT_EQ(1, normal->GetRefCount());
}

TEST_F(TerrainLayersTest, AlphaWritesTouchOnlyTheirTexelsAndChannels)
{
    Ref<Texture> diffuse = SmallTexture();
    terrain->SetLayerTexture(0, diffuse);
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    // A colour none of the writes below uses, so that one left behind by them is noticed at the
    // end.
    driver->SetColor(0.1f, 0.2f, 0.3f, 0.4f);
    Buffer* target = driver->currentbuffer;

    terrain->SetAlphaMapPixel(0, 3, 5, 1.5f, -1, 0.5f, 0);
    // Values are clamped to 0..1 and scaled by 255. 0.5 gives 127.5 and reads back as 127, whereas
    // a height of 0.5 rounds up.
    EXPECT_EQ((Texel{255, 0, 127, 0}), At(0, 3, 5));
    EXPECT_TRUE(AllOthers(0, 3, 5, {0, 0, 0, 0}));

    // One channel of one texel: the others stay.
    terrain->SetLayerAlpha(1, 3, 5, 0.8f);
    // The layer's place in its group picks the channel: layer 1 writes green, 0.8 * 255 = 204, and
    // layer 3 writes alpha.
    EXPECT_EQ((Texel{255, 204, 127, 0}), At(0, 3, 5));
    terrain->SetLayerAlpha(3, 3, 5, 2);
    EXPECT_EQ((Texel{255, 204, 127, 255}), At(0, 3, 5));
    EXPECT_TRUE(AllOthers(0, 3, 5, {0, 0, 0, 0}));
    // The end of the first row: with x and z exchanged the value would land on (0, 63).
    terrain->SetLayerAlpha(2, 63, 0, 0.5f);
    EXPECT_EQ((Texel{0, 0, 127, 0}), At(0, 63, 0));

    // Whole-map fills: all four channels, or the layer's own.
    terrain->FillAlphaMap(2, 0.2f, 0.4f, 0.6f, 0.8f);
    EXPECT_TRUE(AllOthers(0, -1, -1, {51, 102, 153, 204}));
    terrain->FillLayerAlpha(3, 1);
    EXPECT_TRUE(AllOthers(0, -1, -1, {51, 102, 153, 255}));

    // Outside the map, or layers past the first group: nothing.
    terrain->SetLayerTexture(4, diffuse);
    for (int layer : {4, 7, -1})
    {
        terrain->FillAlphaMap(layer, 1, 1, 1, 1);
        terrain->FillLayerAlpha(layer, 1);
        terrain->SetAlphaMapPixel(layer, 1, 1, 1, 1, 1, 1);
        terrain->SetLayerAlpha(layer, 1, 1, 1);
    }
    for (auto [x, z] : {std::pair{-1, 0}, {0, 64}, {64, 3}})
    {
        // Map 0 holds no zero by now, so a stray write of zeros would show.
        terrain->SetAlphaMapPixel(0, x, z, 0, 0, 0, 0);
        terrain->SetLayerAlpha(0, x, z, 0);
    }
    EXPECT_TRUE(AllOthers(1, -1, -1, {0, 0, 0, 0}));
    EXPECT_TRUE(AllOthers(0, -1, -1, {51, 102, 153, 255}));

    // The caller's draw colour and render target are as they were.
    EXPECT_EQ(Vec4(0.1f, 0.2f, 0.3f, 0.4f), driver->drawcolor);
    EXPECT_EQ(target, driver->currentbuffer);
}

TEST_F(TerrainLayersTest, StampsAndStampLayers)
{
    // The radius is half the diagonal of the 3 by 4 stamp: sqrt(9 + 16) / 2 = 2.5. Layer 63 is the
    // last one accepted.
    Stamp* stamp = terrain->AddStamp(1, 2, 0.5f, 3, 4, 63, 0.1f, 0.2f, 0.3f, 0.4f);
    ASSERT_NE(nullptr, stamp);
    EXPECT_EQ(2.5f, stamp->radius);
    EXPECT_TRUE(SameVec2(Vec2(1, 2), stamp->position));
    EXPECT_EQ(Vec4(0.1f, 0.2f, 0.3f, 0.4f), stamp->color);
    Stamp* second = terrain->AddStamp(0, 0, 1, 1, 1, 63, 1, 1, 1, 1);
    const StampLayer* layer = terrain->GetStampLayer(63);
    // ASSERT, because front and back need stamps to be there. New stamps go to the end, and adding
    // the second leaves the first pointer valid.
    ASSERT_EQ(2u, layer->stamps.size());
    EXPECT_EQ(stamp, layer->stamps.front().get());
    EXPECT_EQ(second, layer->stamps.back().get());
    EXPECT_EQ(nullptr, terrain->AddStamp(0, 0, 1, 1, 1, 64, 1, 1, 1, 1));
    EXPECT_EQ(nullptr, terrain->AddStamp(0, 0, 1, 1, 1, -1, 1, 1, 1, 1));
    EXPECT_EQ(nullptr, terrain->GetStampLayer(64));

    Ref<Texture> texture = SmallTexture();
    terrain->SetStampLayerTexture(texture, 2, 10);
    terrain->SetStampLayerTexture(texture, 3, 10);
    terrain->SetStampLayerTexture(texture, 0, 64);
    EXPECT_EQ(texture.Get(), terrain->GetStampLayer(10)->textures[2].Get());
    // One reference is the test's and one belongs to slot 2 of layer 10; the calls with slot 3 and
    // with layer 64 took none.
    EXPECT_EQ(2, texture->GetRefCount());
    terrain->Release();
    EXPECT_EQ(1, texture->GetRefCount());
}

TEST_F(TerrainLayersTest, MaterialsCarryTheHeightmapAndTheSolidOneTheNormalMap)
{
    for (int index = 0; index < Terrain::MaterialCount; ++index)
        EXPECT_EQ(terrain->GetHeightmap(), terrain->GetMaterial(index)->GetTexture(0)) << index;
    Texture* normalmap = terrain->GetMaterial(Terrain::SolidMaterial)->GetTexture(1);
    ASSERT_NE(nullptr, normalmap);
    // One texel for each sample along a side.
    EXPECT_EQ(Size, normalmap->GetWidth());
    EXPECT_EQ(Texture::Smooth, normalmap->GetFilter());
    for (int index : {Terrain::TerrainMaterial, Terrain::TexturedMaterial, Terrain::WireframeMaterial})
        EXPECT_EQ(nullptr, terrain->GetMaterial(index)->GetTexture(1)) << index;
}

TEST_F(TerrainLayersTest, HeightEditsReachTheHeightmapTextureAndBack)
{
    Texture* heightmap = terrain->GetHeightmap();
    // Two bytes a texel, 64 * 64 * 2 = 8192 in all. The vectors below have just that size, so a
    // larger read back would run past their end.
    ASSERT_EQ(Size * Size * 2, heightmap->GetReadBackSize(0));
    std::vector<unsigned short> zeros(Size * Size, 0);
    // Known zeros to start from, so that a texel still at 0 means the edit has not arrived.
    heightmap->SetPixels(reinterpret_cast<const char*>(zeros.data()), 0);

    terrain->SetHeight(3, 5, 0.5f, true);
    terrain->SetHeight(4, 5, 0.25f, false);
    // Filled with 1, so that a 0 found below was read from the texture.
    std::vector<unsigned short> texels(Size * Size, 1);
    heightmap->GetPixels(reinterpret_cast<char*>(texels.data()), 0);
    EXPECT_EQ(32768, texels[5 * Size + 3]);
    // Without update the texture waits for the next render preparation.
    EXPECT_EQ(0, texels[5 * Size + 4]);

    // Reading the texture back replaces the samples and leaves the boxes to the next update.
    heightmap->WritePixel(9, 1, static_cast<unsigned short>(65535), 0, 0);
    terrain->ReadHeightmapTexture();
    EXPECT_EQ(1.0f, terrain->GetHeight(9, 1));
    EXPECT_EQ(0.5f, std::round(terrain->GetHeight(3, 5) * 100) / 100);
    // The 0.25 written without update was in the samples alone, so reading the texture back has
    // replaced it with 0. Waiting edits are lost this way.
    EXPECT_EQ(0.0f, terrain->GetHeight(4, 5));
    EXPECT_TRUE(terrain->boundsdirty);
    EXPECT_TRUE(terrain->GetPatch(0, 0)->boundsdirty);
    // Compares pointers, not contents: the physics shape has to go on using the terrain's own
    // array after the samples were replaced.
    EXPECT_EQ(terrain->GetShape()->GetElevations(), terrain->GetSamples());
}
