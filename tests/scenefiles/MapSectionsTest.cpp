// The terrain and navigation sections of scene files.
#include <gtest/gtest.h>

#include "fixtures/NavTileRecordWriter.h"
#include "navigation/NavMesh.h"
#include "navigation/NavTile.h"
#include "files/DriverRegistry.h"
#include "physics/PhysicsDriver.h"
#include "scenefiles/MapFixture.h"
#include "support/MathExpectations.h"
#include "terrain/Terrain.h"

using namespace SceneFile;

namespace {
const int TileCount = NavMesh::TileCount;

Scene WithTerrain(int version, int size)
{
    Scene scene;
    scene.version = version;
    scene.terrainsize = size;
    scene.terrainheight = 32768;
    scene.terrainscale[0] = 2;
    scene.terrainscale[1] = 100;
    scene.terrainscale[2] = 2;
    scene.alphamaps = {1, 0, 0, 1};
    scene.entities = {PivotRecord(1, "after")};
    return scene;
}
}

TEST_F(MapTest, TheTerrainSectionMakesTheWorldsTerrain)
{
    // The heights live in the physics driver's heightfield: the program's own driver.
    PhysicsDriver* made = DriverRegistry<PhysicsDriver>::GetDefault()();
    ScopedCurrent<PhysicsDriver> heightfields(made);
    made->Release();
    for (int version : {17, 18})
    {
        SCOPED_TRACE(version);
        World* terrainworld = World::Create();
        PrintCapture capture;
        ASSERT_TRUE(LoadScene(WithTerrain(version, 64)));
        Terrain* terrain = dynamic_cast<Terrain*>(terrainworld->terrain);
        ASSERT_NE(nullptr, terrain);
        EXPECT_EQ(64, terrain->GetSize());
        EXPECT_NEAR(32768.0 / 65535.0, terrain->GetHeight(10, 20), 1e-6);
        // Files before version 18 keep the old scale.
        ExpectVec3Near(version >= 18 ? Vec3(2, 100, 2) : Vec3(1, 300, 1), terrain->GetScale(), 1e-6f);
        EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
        terrainworld->Release();
    }
    World::SetCurrent(world);
}

TEST_F(MapTest, ATerrainThatCannotBeMadeIsSkipped)
{
    ASSERT_TRUE(LoadScene(WithTerrain(23, 64)));
    {
        PrintCapture capture;
        // The world has its terrain already; the rest of the file is read all the same.
        ASSERT_TRUE(LoadScene(WithTerrain(23, 64)));
        EXPECT_EQ(std::vector<std::string>{"Error: Map terrain of size 64 cannot be created."}, Errors(capture));
        EXPECT_NE(nullptr, Named("after"));
    }

    // An alpha map whose bytes are not there is left out.
    world->Clear(true);
    Scene scene = WithTerrain(23, 64);
    scene.navigationoffset = 0;  // read as a count of tiles: "SCEN" is no tile count of the mesh
    Layout layout;
    std::string bytes = Write(scene, &layout);
    PrintCapture cut;
    EXPECT_TRUE(LoadBytes(bytes.substr(0, static_cast<size_t>(layout.navigation - 100))));
    EXPECT_EQ(std::vector<std::string>{"Error: Map terrain alpha map 3 runs past the end of the file."}, Errors(cut));
}

TEST_F(MapTest, NavigationTilesGoThroughTheTileRecordsChecks)
{
    NavMesh* mesh = dynamic_cast<NavMesh*>(world->navmesh.Get());
    ASSERT_NE(nullptr, mesh);
    Scene scene;
    scene.navigationtiles = TileCount;
    scene.navigationrecords.assign(TileCount * TileCount, "");
    scene.navigationrecords[3 * TileCount + 4] = WriteNavTileRecord(TestNavTileRecord{});
    {
        PrintCapture capture;
        ASSERT_TRUE(LoadScene(scene));
        EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
    }

    TestNavTileRecord lying;
    lying.surfacecount = 1 << 20;
    scene.navigationrecords[5] = WriteNavTileRecord(lying);
    {
        PrintCapture damaged;
        ASSERT_TRUE(LoadScene(scene));
        EXPECT_EQ(std::vector<std::string>{"Error: Damaged navigation tile record."}, Errors(damaged));
        EXPECT_EQ(0u, mesh->GetTile(0, 5)->tileref);
    }

    // Another tile count clears the mesh and reads nothing more.
    scene.navigationtiles = 5;
    PrintCapture other;
    ASSERT_TRUE(LoadScene(scene));
    EXPECT_EQ(std::vector<std::string>{}, Errors(other));
}
