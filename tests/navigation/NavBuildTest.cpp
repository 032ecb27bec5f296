// Building the mesh's tiles: whole builds on the worker threads and their
// limits, single tiles, the gathering of geometry, and the incremental
// rebuilds that the world's navigation update drives.
#include <chrono>
#include <map>
#include <thread>

#include <DetourNavMesh.h>

#include "core/System.h"
#include "navigation/NavFixture.h"

namespace {
int threadsstarted = 0;
int tileupdates = 0;

Thread* CountedThread(Thread::EntryFunction entry, void* argument)
{
    ++threadsstarted;
    return Thread::Create(entry, argument);
}

Thread* NoThread(Thread::EntryFunction, void*)
{
    ++threadsstarted;
    return nullptr;
}

void CountTileUpdate(const char*)
{
    ++tileupdates;
}

// The hook of id 5 counted while it lives.
struct TileUpdateCount
{
    TileUpdateCount()
    {
        tileupdates = 0;
        System::AddHook(System::NavTileUpdateHook, CountTileUpdate);
    }
    ~TileUpdateCount() { System::RemoveHook(System::NavTileUpdateHook, CountTileUpdate); }
};

// The size and polygon count of every tile in the Detour mesh, by grid index.
std::map<int, std::pair<int, int>> BuiltTiles(NavMesh* mesh)
{
    std::map<int, std::pair<int, int>> built;
    for (int index = 0; index < NavMesh::TileCount * NavMesh::TileCount; ++index)
    {
        NavTile* tile = mesh->GetTile(index);
        if (tile->tileref == 0) continue;
        const dtMeshTile* data = mesh->GetDetourMesh()->getTileByRef(tile->tileref);
        built[index] = {tile->GetDataSize(), data->header->polyCount};
    }
    return built;
}
}

class NavBuildTest : public NavWorldTest
{
protected:
    NavBuildTest() { threadsstarted = 0; }

    // A floor with a few boxes on it, across the four tiles that meet at the origin.
    void Scene()
    {
        Floor(40, 40);
        Box(Vec3(-6, 1, -6), Vec3(2, 2, 2));
        Box(Vec3(5, 1, 3), Vec3(4, 2, 1), Vec3(0, 30, 0));
        Box(Vec3(0, 0.5f, 10), Vec3(10, 1, 3));
    }

    // Calls Update until nothing is queued or building, sleeping between calls; the calls made.
    int UpdateUntilDone()
    {
        int calls = 0;
        while (!mesh->rebuildlist.empty() || mesh->IsBuilding())
        {
            mesh->Update();
            ++calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return calls;
    }

    // Runs the world's navigation update as a game loop would, until nothing is left to do.
    void Settle()
    {
        while (!world->navigationqueue.Empty() || !mesh->rebuildlist.empty() || mesh->IsBuilding())
        {
            world->UpdateNavigation();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(NavBuildTest, AWorldWithoutNavigationGeometryBuildsEveryTileEmptyWithoutAThread)
{
    TileUpdateCount updates;
    mesh->startthread = CountedThread;
    Pivot::Create();  // no shape, no navigation mode
    EXPECT_TRUE(world->BuildNavMesh());
    EXPECT_EQ(0, threadsstarted);
    EXPECT_EQ(0, CountBuiltTiles());
    // Cleared once, then each tile swapped in (empty) once.
    EXPECT_EQ(2 * 1024, tileupdates);
}

TEST_F(NavBuildTest, ParallelBuildsGiveTheTilesOfOneAtATime)
{
    Scene();
    mesh->startthread = CountedThread;
    ASSERT_TRUE(world->BuildNavMesh());
    std::map<int, std::pair<int, int>> parallel = BuiltTiles(mesh);
    EXPECT_EQ(4u, parallel.size());
    EXPECT_EQ(4, threadsstarted);
    EXPECT_FALSE(mesh->IsBuilding());

    struct Case
    {
        const char* name;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"a tile at a time, each waited for",
         [&] {
             world->ClearNavMesh();
             for (int x = 0; x < NavMesh::TileCount; ++x)
                 for (int y = 0; y < NavMesh::TileCount; ++y) EXPECT_TRUE(mesh->BuildTile(x, y, 12, 1.3f));
         }},
        {"one worker", [&] {
             mesh->SetWorkerLimit(1);
             world->BuildNavMesh();
         }},
        {"no thread to be had: the calling thread builds", [&] {
             mesh->startthread = NoThread;
             world->BuildNavMesh();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.build();
        EXPECT_EQ(parallel, BuiltTiles(mesh));
        EXPECT_EQ(0, mesh->CountBuilds());
    }
}

TEST_F(NavBuildTest, NoMoreBuildsRunAtOnceThanTheMachineHasCores)
{
    // A floor over 10 x 20 tiles.
    Floor(320, 640, -352, -192);
    ASSERT_TRUE(world->BuildNavMesh());
    EXPECT_EQ(200, CountBuiltTiles());
    int cores = NavMesh::CountCores();
    EXPECT_EQ(cores, mesh->GetWorkerLimit());
    EXPECT_EQ(std::min(cores, 200), mesh->GetPeakBuilds());

    mesh->SetWorkerLimit(cores + 5);
    EXPECT_EQ(cores, mesh->GetWorkerLimit());
    mesh->SetWorkerLimit(0);
    EXPECT_EQ(1, mesh->GetWorkerLimit());
}

TEST_F(NavBuildTest, ProgressRunsOverEveryTileAndAStopCollectsTheBuildsBeforeClearing)
{
    // Geometry in the first column of tiles, so that builds are under way when the progress stops.
    Floor(30, 320, -496, -352);
    std::vector<float> fractions;
    ASSERT_TRUE(mesh->Build([&](float fraction) {
        fractions.push_back(fraction);
        return true;
    }));
    ASSERT_EQ(1024u, fractions.size());
    for (int n = 0; n < 1024; ++n) EXPECT_EQ(static_cast<float>(n) / 1024, fractions[n]) << n;
    EXPECT_EQ(10, CountBuiltTiles());

    int calls = 0;
    int underway = 0;
    EXPECT_FALSE(mesh->Build([&](float) {
        if (++calls < 10) return true;
        underway = mesh->CountBuilds();
        return false;
    }));
    EXPECT_EQ(10, calls);
    EXPECT_GE(underway, 1);
    EXPECT_EQ(0, mesh->CountBuilds());
    EXPECT_EQ(0, CountBuiltTiles());
    for (int y = 0; y < 10; ++y) EXPECT_EQ(nullptr, mesh->GetTile(0, y)->thread) << y;
}

TEST_F(NavBuildTest, ASingleTileBuildCountsItsEdgeLengthInCells)
{
    Floor(20, 20, 16, 16);
    NavTile* tile = mesh->GetTile(16, 16);
    struct Case
    {
        const char* name;
        std::function<void()> build;
        int edgecells;
        float edgeerror;
    };
    const Case cases[] = {
        {"a single tile: 12 units is 12 cells", [&] { mesh->BuildTile(16, 16, 12, 1.3f); }, 12, 1.3f},
        {"a single tile: the length truncated", [&] { mesh->BuildTile(16, 16, 20.7f, 2); }, 20, 2},
        {"the whole mesh: the settings it was made with", [&] { mesh->Build(); }, 48, 1.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.build();
        EXPECT_EQ(c.edgecells, tile->GetMaxEdgeLength());
        EXPECT_FLOAT_EQ(c.edgeerror, tile->GetMaxEdgeError());
        EXPECT_NE(0u, tile->tileref);
    }
    EXPECT_FALSE(mesh->BuildTile(32, 0, 12, 1.3f));

    // Without its geometry the tile's old data leaves the Detour mesh.
    world->GetEntity(0)->Release();
    EXPECT_TRUE(mesh->BuildTile(16, 16, 12, 1.3f));
    EXPECT_EQ(0u, tile->tileref);
    EXPECT_EQ(0, tile->GetDataSize());
}

TEST_F(NavBuildTest, GatheringFollowsTheNavigationModeDownTheHierarchy)
{
    struct Case
    {
        const char* name;
        bool parentmode;
        bool childmode;
        int tiles;
    };
    const Case cases[] = {
        {"a parent without a shape passes on to its child", true, true, 1},
        {"a child out of navigation mode gives nothing", true, false, 0},
        {"nothing below a parent out of navigation mode", false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pivot* parent = Pivot::Create();
        parent->SetPosition(16, 0, 16);
        Pivot* floor = Floor(20, 20, 16, 16);
        floor->SetParent(parent);
        parent->SetNavigationMode(c.parentmode);
        floor->SetNavigationMode(c.childmode);
        ASSERT_TRUE(world->BuildNavMesh());
        EXPECT_EQ(c.tiles, CountBuiltTiles());
        std::vector<int> recorded = c.tiles > 0 ? std::vector<int>{16 * 32 + 16} : std::vector<int>{};
        EXPECT_EQ(recorded, floor->navigationtiles);
        parent->Release();
    }
}

TEST_F(NavBuildTest, InvalidationQueuesTheTilesNearABoxOnce)
{
    struct Case
    {
        const char* name;
        AABB box;
        std::vector<int> queued;
    };
    const int tile = 16 * 32 + 16;  // x and z from 0 to 32
    const Case cases[] = {
        {"well inside one tile", AABB(10, 0, 10, 20, 2, 20), {tile}},
        {"within twice the agent radius of its -x edge", AABB(0.5f, 0, 10, 2, 2, 20), {tile - 32, tile}},
        {"near a corner", AABB(31.5f, 0, 31.5f, 31.8f, 1, 31.8f), {tile, tile + 1, tile + 32, tile + 33}},
        {"farther than twice the radius from the edge", AABB(1.1f, 0, 10, 2, 2, 20), {tile}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mesh->Invalidate(c.box);
        mesh->Invalidate(c.box);
        std::vector<int> queued;
        for (NavTile* t : mesh->rebuildlist)
        {
            queued.push_back(t->GetIndex());
            EXPECT_EQ(1, t->dirty);
            EXPECT_TRUE(t->queued);
        }
        EXPECT_EQ(c.queued, queued);
        // Nothing to build there: each Update takes one tile off the queue.
        int calls = UpdateUntilDone();
        EXPECT_EQ(static_cast<int>(c.queued.size()), calls);
        for (int index : c.queued) EXPECT_FALSE(mesh->GetTile(index)->queued);
    }
}

TEST_F(NavBuildTest, UpdateStartsAndSwapsInAtMostOneTileACall)
{
    EXPECT_FALSE(mesh->Update()) << "nothing queued, nothing building";
    // A floor over three tiles along x.
    Floor(90, 20, 48, 16);
    for (int x = 16; x < 19; ++x) mesh->GetTile(x, 16)->Invalidate();
    ASSERT_EQ(3u, mesh->rebuildlist.size());

    int starts = 0;
    int swaps = 0;
    int calls = 0;
    while (!mesh->rebuildlist.empty() || mesh->IsBuilding())
    {
        size_t queued = mesh->rebuildlist.size();
        int built = CountBuiltTiles();
        bool changed = mesh->Update();
        ++calls;
        int started = static_cast<int>(queued - mesh->rebuildlist.size());
        int swapped = CountBuiltTiles() - built;
        EXPECT_LE(started, 1);
        EXPECT_LE(swapped, 1);
        EXPECT_EQ(started + swapped > 0, changed);
        // A build just started and not swapped in keeps the world from being
        // ready (a fast worker may finish in time for the same call's swap).
        if (started > 0 && swapped == 0)
        {
            EXPECT_FALSE(world->NavMeshReady());
        }
        starts += started;
        swaps += swapped;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(3, starts);
    EXPECT_EQ(3, swaps);
    EXPECT_GE(calls, 4);
    EXPECT_TRUE(world->NavMeshReady());
    EXPECT_TRUE(mesh->buildinglist.empty());

    // One worker: a second queued tile waits for the first to be swapped in.
    BuildGate gate(mesh);
    mesh->SetWorkerLimit(1);
    mesh->GetTile(16, 16)->Invalidate();
    mesh->GetTile(17, 16)->Invalidate();
    EXPECT_TRUE(mesh->Update());
    EXPECT_FALSE(mesh->Update());
    EXPECT_EQ(1u, mesh->rebuildlist.size()) << "no second start while the first build is under way";
    EXPECT_EQ(1, mesh->CountBuilds());
    // The mesh answers ready whatever runs; the world asks whether a build is under way.
    EXPECT_TRUE(mesh->IsBuilding());
    EXPECT_TRUE(mesh->IsReady());
    EXPECT_FALSE(world->NavMeshReady());
    gate.Open();
    UpdateUntilDone();
    EXPECT_EQ(3, CountBuiltTiles());
}

TEST_F(NavBuildTest, ClearingWaitsForTheBuildsUnderWay)
{
    Floor(20, 20, 16, 16);
    BuildGate gate(mesh);
    mesh->GetTile(16, 16)->Invalidate();
    ASSERT_TRUE(mesh->Update());
    ASSERT_EQ(1, mesh->CountBuilds());
    gate.Open();
    world->ClearNavMesh();
    EXPECT_EQ(0, mesh->CountBuilds());
    EXPECT_TRUE(mesh->buildinglist.empty());
    EXPECT_EQ(nullptr, mesh->GetTile(16, 16)->thread);
    EXPECT_EQ(0, CountBuiltTiles());
    EXPECT_FALSE(mesh->Update());
}

TEST_F(NavBuildTest, ATileInTheBuildingListWithoutAThreadIsAnEngineErrorOfOneLine)
{
    mesh->buildinglist.push_back(mesh->GetTile(3, 4));
    PrintCapture output;
    EXPECT_ENGINE_ERROR(mesh->Update(), "Navtile has no thread");
    EXPECT_EQ("Error: Navtile has no thread", output.Lines().at(0));
    mesh->buildinglist.clear();
}

TEST_F(NavBuildTest, TheWorldsNavigationUpdateRebuildsWhereEntitiesWereAndAre)
{
    Pivot* floor = Floor(20, 20, 16, 16);
    Pivot* crate = Box(Vec3(16, 1, 16), Vec3(2, 2, 2));
    // New entities in navigation mode wait for the update, which builds their tile.
    EXPECT_EQ(2, world->navigationqueue.Size());
    EXPECT_TRUE(world->UpdateNavigation());
    Settle();
    EXPECT_EQ(1, CountBuiltTiles());
    const int floortile = 16 * 32 + 16;
    EXPECT_EQ(std::vector<int>{floortile}, crate->navigationtiles);
    std::unique_ptr<NavPath> blocked(mesh->FindPath(Vec3(12, 0, 16), Vec3(20, 0, 16)));
    ASSERT_NE(nullptr, blocked);
    EXPECT_GT(blocked->points.size(), 2u) << "round the crate";

    // Moving the crate twice queues it once; the update queues the tile it was
    // gathered into and those near where it is now.
    crate->SetPosition(80, 1, 16, true);
    crate->SetPosition(80, 1, 17, true);
    EXPECT_EQ(1, world->navigationqueue.Size());
    {
        BuildGate gate(mesh);
        EXPECT_TRUE(world->UpdateNavigation());
        EXPECT_EQ(0, world->navigationqueue.Size());
        EXPECT_FALSE(crate->innavigationqueue);
        EXPECT_TRUE(crate->navigationtiles.empty());
        EXPECT_EQ(2u, mesh->rebuildlist.size() + mesh->CountBuilds()) << "the tile it was in and the one it is in";
    }
    Settle();
    // Its top is too small to walk on: its new tile has no polygon, only its gathering.
    EXPECT_EQ(1, CountBuiltTiles());
    EXPECT_EQ(std::vector<int>{18 * 32 + 16}, crate->navigationtiles);
    EXPECT_EQ(2u, Corners(Vec3(12, 0, 16), Vec3(20, 0, 16)).size()) << "the way is free";

    // Out of navigation mode: the tiles it was in lose it.
    floor->SetNavigationMode(false);
    Settle();
    EXPECT_EQ(0, CountBuiltTiles());
    EXPECT_TRUE(Corners(Vec3(12, 0, 16), Vec3(20, 0, 16)).empty());

    // A destroyed entity leaves the queue.
    crate->SetPosition(81, 1, 16, true);
    EXPECT_EQ(1, world->navigationqueue.Size());
    crate->Release();
    EXPECT_EQ(0, world->navigationqueue.Size());
}
