// The terrain entity: creation and its refusals, the patch grid with its
// boxes and detail levels, and the life of a terrain in its world.
#include <algorithm>
#include <cmath>
#include <vector>

#include "entities/Camera.h"
#include "math/Math.h"
#include "physics/Shape.h"
#include "support/MathExpectations.h"
#include "terrain/TerrainFixture.h"

// Each accepted size is checked for its patch count and for the entities it adds to the world: the
// terrain itself plus one per patch, so size 256 gives 4 patches a side and 1 + 16 = 17 entities.
TEST_F(TerrainTest, CreateTakesPowersOfTwoFrom64AndOneTerrainPerWorld)
{
    struct Case
    {
        int size;
        int patchesperside;  // 0: refused
    };
    // Patches are 64 samples wide, so 128 / 64 = 2 per side. The refusals cover both conditions:
    // 100 and 96 are not powers of two, while 32 and 16384 are powers of two outside the accepted
    // range.
    const Case cases[] = {{64, 1}, {128, 2}, {256, 4}, {100, 0}, {32, 0}, {16384, 0}, {0, 0}, {-64, 0}, {96, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        Terrain* terrain = Terrain::Create(c.size);
        if (c.patchesperside == 0)
        {
            EXPECT_EQ(nullptr, terrain);
            EXPECT_EQ(nullptr, world->terrain);
            continue;
        }
        ASSERT_NE(nullptr, terrain);
        EXPECT_EQ(terrain, world->terrain);
        EXPECT_EQ(c.size, terrain->GetSize());
        EXPECT_EQ(c.patchesperside, terrain->CountPatchesPerSide());
        EXPECT_EQ(1 + c.patchesperside * c.patchesperside, world->CountEntities());
        // The world holds one terrain at a time, so each accepted one must go before the next
        // case. Releasing its only reference must also take its patches along, which the count of
        // 0 shows.
        terrain->Release();
        EXPECT_EQ(nullptr, world->terrain);
        EXPECT_EQ(0, world->CountEntities());
    }

    Terrain* first = Make(64);
    // Refused because the first terrain is still alive; the creation after its release succeeds,
    // even with another size.
    EXPECT_EQ(nullptr, Terrain::Create(64));
    first->Release();
    Terrain* again = Make(128);
    EXPECT_EQ(again, world->terrain);

    // Without a current world there is nowhere to record a terrain.
    World::SetCurrent(nullptr);
    EXPECT_EQ(nullptr, Terrain::Create(64));
    World::SetCurrent(world);
}

TEST_F(TerrainTest, PatchLayoutIdsAndNames)
{
    Terrain* terrain = Make(1024);
    ASSERT_EQ(16, terrain->CountPatchesPerSide());
    EXPECT_EQ("Terrain", terrain->GetClassName());
    EXPECT_EQ(Object::TerrainClass, terrain->GetClass());
    EXPECT_EQ(Entity::PolygonPick, terrain->GetPickMode());
    EXPECT_EQ(2, terrain->GetCollisionType());
    EXPECT_EQ(nullptr, terrain->Copy());
    EXPECT_EQ(nullptr, terrain->Instance());

    struct Case
    {
        int gridx, gridz;
        Vec3 corner;
    };
    // A corner is the grid index times 64, less half the terrain's size. For patch (3, 9): 192 -
    // 512 = -320 and 576 - 512 = 64.
    const Case cases[] = {{0, 0, Vec3(-512, 0, -512)}, {15, 15, Vec3(448, 0, 448)}, {3, 9, Vec3(-320, 0, 64)}};
    for (const Case& c : cases)
    {
        TerrainPatch* patch = terrain->GetPatch(c.gridx, c.gridz);
        ASSERT_NE(nullptr, patch);
        EXPECT_EQ(c.gridx, patch->gridx);
        EXPECT_EQ(c.gridz, patch->gridz);
        EXPECT_EQ(c.corner, patch->corner);
        EXPECT_EQ(terrain, patch->GetTerrain());
        EXPECT_EQ("Object", patch->GetClassName());
        EXPECT_EQ(Object::TerrainPatchClass, patch->GetClass());
        EXPECT_TRUE(patch->GetNavigationMode());
        EXPECT_EQ(1, patch->renderables);
        EXPECT_EQ(nullptr, patch->Copy());
        EXPECT_EQ(nullptr, patch->Instance());
        // Flat ground: every box lies at y = 0 and reaches one sample past the patch.
        AABB box = patch->GetAABB(Entity::LocalAABB);
        EXPECT_EQ(Vec3(c.corner.x, 0, c.corner.z), box.min);
        EXPECT_EQ(Vec3(c.corner.x + 64, 0, c.corner.z + 64), box.max);
    }
    // With 16 patches per side the valid indexes are 0 to 15; anything outside gives null rather
    // than a neighbouring patch.
    EXPECT_EQ(nullptr, terrain->GetPatch(16, 0));
    EXPECT_EQ(nullptr, terrain->GetPatch(0, -1));
}

TEST_F(TerrainTest, PatchBoxesCoverTheFarEdgeAndFollowTheScale)
{
    Terrain* terrain = Make(256);
    // Sample (64, 10) is patch (1, 0)'s first column and patch (0, 0)'s far edge.
    terrain->SetHeight(64, 10, 1, true);
    EXPECT_EQ(1.0f, terrain->GetPatch(0, 0)->GetAABB(Entity::LocalAABB).max.y);
    EXPECT_EQ(1.0f, terrain->GetPatch(1, 0)->GetAABB(Entity::LocalAABB).max.y);
    // Sample z = 10 lies in the first row of patches, well short of z = 64 where patch (0, 1)
    // begins, so that box stays flat.
    EXPECT_EQ(0.0f, terrain->GetPatch(0, 1)->GetAABB(Entity::LocalAABB).max.y);

    terrain->SetScale(2, 10, 3);
    AABB global = terrain->GetPatch(0, 0)->GetAABB(Entity::GlobalAABB);
    // The local box runs from (-128, 0, -128) to (-64, 1, -64), its top coming from the shared
    // edge sample. Multiplied by (2, 10, 3) that gives these two corners.
    EXPECT_EQ(Vec3(-256, 0, -384), global.min);
    EXPECT_EQ(Vec3(-128, 10, -192), global.max);
    EXPECT_EQ(global.max, terrain->GetPatch(0, 0)->GetAABB(Entity::RecursiveAABB).max);
}

TEST_F(TerrainTest, DetailLevelByDistanceAndZoom)
{
    Terrain* terrain = Make(256);
    struct Case
    {
        float scalex;
        int projection;
        float distance;  // in units of the x scale, from the patch's box centre
        float zoom;
        int level;
    };
    // With projection 1 distance decides: level 0 ends just before 64, level 4 starts at 448 and
    // is the coarsest however far the camera is. With projection 2 zoom decides: 10 and above give
    // 0, 9 gives 1, 5 gives 3, and zero or negative zoom gives 4.
    const Case cases[] = {
        {1, 1, 0, 1, 0},   {1, 1, 63, 1, 0},   {1, 1, 64, 1, 1},   {1, 1, 447, 1, 3}, {1, 1, 448, 1, 4},
        {1, 1, 5000, 1, 4}, {2, 1, 63, 1, 0},  {2, 1, 64, 1, 1},   {2, 1, 448, 1, 4}, {1, 2, 0, 10, 0},
        {1, 2, 0, 25, 0},  {1, 2, 0, 0, 4},    {1, 2, 900, 5, 3},  {1, 2, 0, -3, 4},  {1, 2, 0, 9, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scalex << " " << c.projection << " " << c.distance << " " << c.zoom);
        terrain->SetScale(c.scalex, 1, 1);
        TerrainPatch* patch = terrain->GetPatch(1, 2);
        // The centre is read after SetScale because scaling moves it. The offset grows with the x
        // scale, so at scale 2 a distance of 64 is 128 world units and must still give level 1.
        Vec3 camera = patch->GetAABB().center + Vec3(0, 0, c.distance * c.scalex);
        EXPECT_EQ(c.level, patch->GetDetailLevel(camera, c.projection, c.zoom));
    }
}

TEST_F(TerrainTest, SharesItsSamplesWithTheHeightfieldShape)
{
    Terrain* terrain = Make(64);
    Shape* shape = terrain->GetShape();
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(Shape::HeightfieldShape, shape->kind);
    EXPECT_EQ(shape->GetElevations(), terrain->GetSamples());

    terrain->SetHeight(3, 4, 0.25f);
    // The same scale changes nothing; a new one rebuilds the shape around the same heights.
    terrain->SetScale(1, 1, 1);
    EXPECT_EQ(shape, terrain->GetShape());
    terrain->SetScale(2, 5, 2);
    ASSERT_NE(shape, terrain->GetShape());
    EXPECT_EQ(terrain->GetShape()->GetElevations(), terrain->GetSamples());
    // A height of 0.25 is stored as a quarter of the 16-bit range, 65536 / 4 = 16384. The vertical
    // scale of 5 is not baked into the sample, so rebuilding the shape leaves it unchanged.
    EXPECT_EQ(16384, Sample(terrain, 3, 4));
}

TEST_F(TerrainTest, WorldClearReleasesTheTerrainAndItsPatches)
{
    Make(128);
    world->Clear();
    EXPECT_EQ(nullptr, world->terrain);
    EXPECT_EQ(0, world->CountEntities());

    // A terrain someone else holds survives the clear with all its patches, and goes with its last reference.
    Terrain* held = Make(128);
    // This makes two references. Clear drops one, so the count of 1 below is the test's own.
    held->AddRef();
    world->Clear();
    ASSERT_EQ(held, world->terrain);
    EXPECT_EQ(1, held->GetRefCount());
    // The terrain and its 2 x 2 patches: 1 + 4 = 5.
    EXPECT_EQ(5, world->CountEntities());
    EXPECT_EQ(2, held->GetPatch(1, 1)->gridx + held->GetPatch(1, 1)->gridz);
    held->Release();
    EXPECT_EQ(nullptr, world->terrain);
    EXPECT_EQ(0, world->CountEntities());
}

TEST_F(TerrainTest, MaterialsAndTheMaterialOfEachRenderMode)
{
    Terrain* terrain = Make(64);
    for (int index = 0; index < Terrain::MaterialCount; ++index)
    {
        ASSERT_NE(nullptr, terrain->GetMaterial(index)) << index;
        EXPECT_TRUE(terrain->GetMaterial(index)->alwaysuseshader) << index;
    }
    EXPECT_EQ(nullptr, terrain->GetMaterial(4));
    EXPECT_EQ(nullptr, terrain->GetMaterial(-1));
    for (int level = 0; level < Terrain::LodCount; ++level)
        EXPECT_EQ(terrain->GetMaterial(Terrain::TerrainMaterial), terrain->GetLodSurface(level)->GetMaterial());

    // Wireframe 0, solid 1, textured 2, normal 3 draw with materials 3, 2, 1 and 0; others keep theirs.
    const int expected[] = {3, 2, 1, 0, -1, -1, -1};
    // The last three modes have no terrain material of their own and give -1, including values
    // that are out of range.
    const int modes[] = {0, 1, 2, 3, 4, -1, 99};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(expected[i], TerrainPatch::GetMaterialIndex(modes[i])) << modes[i];
}

TEST_F(TerrainTest, TheOctreeFindsPatchesByTheirBoxes)
{
    Terrain* terrain = Make(256);
    terrain->SetScale(1, 10, 1);
    terrain->SetHeight(100, 100, 1, true);
    terrain->SetHeight(200, 30, 1);
    // SetHeight without its last argument leaves the patch boxes as they were, so the edited
    // rectangle, here a single sample, has to be passed on by hand. The edit before it passes true
    // instead.
    terrain->UpdatePatchBounds(200, 30, 200, 30);

    // Boxes high above the flat ground meet only the raised patches (and the terrain, which spans the world).
    struct Case
    {
        AABB box;
        std::vector<TerrainPatch*> patches;
    };
    // World position is the sample index less 128: sample (100, 100) lies at (-28, -28) in patch
    // (1, 1), and (200, 30) at (72, -98) in patch (3, 0). Both rise to 10, inside the 5 to 11 span
    // of the first three boxes. The last box sits at ground level and still finds patch (1, 1),
    // whose box reaches down to 0.
    const Case cases[] = {
        {AABB(-30, 5, -30, -27, 11, -27), {terrain->GetPatch(1, 1)}},
        {AABB(71, 5, -99, 73, 11, -97), {terrain->GetPatch(3, 0)}},
        {AABB(-128, 5, -128, 128, 11, 128), {terrain->GetPatch(1, 1), terrain->GetPatch(3, 0)}},
        {AABB(-20, -1, -20, -10, 0.5f, -10), {terrain->GetPatch(1, 1)}},
    };
    for (const Case& c : cases)
    {
        std::vector<Entity*> found;
        // The lambda captures nothing, so the result list travels through the extra pointer.
        // Entities of other classes are dropped, the terrain among them.
        auto collect = [](Entity* entity, void* extra) {
            if (entity->GetClass() != Object::TerrainPatchClass) return;
            static_cast<std::vector<Entity*>*>(extra)->push_back(entity);
        };
        world->ForEachEntityInAABBDo(c.box, collect, &found);
        std::vector<Entity*> expected(c.patches.begin(), c.patches.end());
        // Both lists are sorted by address because the order of the visits is not part of the
        // check. A patch visited twice would still make them differ.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, found) << c.box.Debug();
    }
}

TEST_F(TerrainTest, UpdateVertexHeightsLiftsTheSharedMeshes)
{
    Terrain* terrain = Make(128);
    // A ramp that rises twice as fast along z as along x, so swapped axes would show. Its highest
    // value is (127 + 254) / 400 = 0.9525, which stays below 1.
    for (int x = 0; x < 128; ++x)
        for (int z = 0; z < 128; ++z) terrain->SetHeight(x, z, (x + 2 * z) / 400.0f);
    // The meshes belong to the terrain and serve every patch, so they hold the heights of
    // whichever patch was written last.
    terrain->GetPatch(1, 0)->UpdateVertexHeights();
    for (int level = 0; level < Terrain::LodCount; ++level)
    {
        Surface* mesh = terrain->GetLodSurface(level);
        for (int v : {0, 7, mesh->CountVertices() - 1})
        {
            Vec3 p = mesh->GetVertexPosition(v);
            // Vertex x and z count samples from the patch's corner. Patch (1, 0) starts at sample
            // 64 along x and 0 along z, hence the offset on x alone.
            EXPECT_EQ(terrain->GetHeight(64 + static_cast<int>(p.x), static_cast<int>(p.z)), p.y) << level << " " << v;
        }
    }
}

TEST_F(TerrainTest, TheDebugPhysicsViewDrawsTheHeightfieldUnderThePatchesAsItIsNow)
{
    Terrain* terrain = Make(64);
    terrain->SetScale(2, 10, 2);
    terrain->SetHeight(32, 32, 1);
    ASSERT_NE(nullptr, terrain->body);
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    camera->SetDebugPhysicsMode(true);

    // The shape's corner sample lies at the origin: it is drawn unturned, moved back by half the width.
    ExpectVec3Near(Vec3(-64, 0, -64), terrain->GetPhysicsShapeMatrix().t.xyz());
    auto* surface = static_cast<CpuSurface*>(terrain->GetShape()->GetSurface());
    ASSERT_NE(nullptr, surface);
    // 64 samples per side make 63 cells per side, each drawn as two triangles.
    EXPECT_EQ(63 * 63 * 2, surface->CountTriangles());
    terrain->Draw(camera, false, false);
    ASSERT_EQ(1u, surface->GetBatch()->draws.size());
    const std::vector<float>& record = surface->GetBatch()->draws[0].records;
    // The record keeps its matrix in rows of four floats: the first three must form an identity,
    // and the translation starts at index 12.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) EXPECT_FLOAT_EQ(row == column ? 1.0f : 0.0f, record[row * 4 + column]);
    EXPECT_FLOAT_EQ(-64, record[12]);
    EXPECT_FLOAT_EQ(0, record[13]);
    EXPECT_FLOAT_EQ(-64, record[14]);

    // Where the raised sample is drawn is where the terrain stands highest.
    float highest = -1;
    Vec3 peak;
    for (int v = 0; v < surface->CountVertices(); ++v)
        if (surface->GetVertexPosition(v).y > highest)
        {
            highest = surface->GetVertexPosition(v).y;
            // Adding the recorded translation turns a shape position into a world position. Sample
            // 32 at scale 2 lies at 64, and 64 - 64 = 0, so the peak stands at the origin.
            peak = surface->GetVertexPosition(v) + Vec3(record[12], record[13], record[14]);
        }
    EXPECT_FLOAT_EQ(10, highest);
    EXPECT_FLOAT_EQ(10, terrain->GetElevation(peak.x, peak.z));

    // An edit shows at the next draw, without an update.
    terrain->SetHeight(32, 32, 0, false);
    // The surface is asked for again instead of reusing the earlier pointer, so the check sees the
    // mesh as it stands after the edit. The only raised sample is back at 0, so every vertex must
    // be flat.
    Surface* redrawn = terrain->GetShape()->GetSurface();
    ASSERT_NE(nullptr, redrawn);
    for (int v = 0; v < redrawn->CountVertices(); ++v) EXPECT_EQ(0, redrawn->GetVertexPosition(v).y) << v;
    camera->Release();
}
