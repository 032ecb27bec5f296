#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Ref.h"
#include "navigation/NavMesh.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "support/CpuGraphicsDriver.h"
#include "support/MathExpectations.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

// The working folder while it lives: a new one whose Shaders and Materials
// link to the engine's own, as a game's folder has them, so that debug
// surfaces find "Materials/Common/NavMesh.mat" and its shader; or, with
// materials false, one without them.
class NavAssetFolder
{
public:
    explicit NavAssetFolder(bool materials = true)
    {
        if (materials)
            for (const char* name : {"Shaders", "Materials"})
                std::filesystem::create_directory_symlink(std::string(ORVANTESK_SOURCE_DIR) + "/assets/" + name,
                                                          folder / name);
        working = std::make_unique<ScopedWorkingFolder>(folder.Path());
    }

    TempDir folder;

private:
    std::unique_ptr<ScopedWorkingFolder> working;
};

// Holds every build that a mesh starts at the door of its worker thread
// until Open (or the end of the scope), so that a test sees its builds under
// way however fast the machine is. Open it before anything waits for them.
class BuildGate
{
public:
    explicit BuildGate(NavMesh* mesh)
    {
        closed = true;
        mesh->startthread = Start;
    }
    ~BuildGate() { Open(); }
    BuildGate(const BuildGate&) = delete;
    BuildGate& operator=(const BuildGate&) = delete;

    void Open() { closed = false; }

private:
    struct Held
    {
        Thread::EntryFunction entry;
        void* argument;
    };

    static Thread* Start(Thread::EntryFunction entry, void* argument)
    {
        Held* held = new Held{entry, argument};
        Thread* thread = Thread::Create(Wait, held);
        if (thread == nullptr) delete held;
        return thread;
    }
    static int Wait(void* argument)
    {
        std::unique_ptr<Held> held(static_cast<Held*>(argument));
        while (closed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return held->entry(held->argument);
    }

    static inline std::atomic<bool> closed{false};
};

// A world with its navigation mesh, on the Bullet driver (whose shapes give
// the collision surfaces tiles are built from) and the CPU graphics driver
// (whose surfaces hold the collision and debug triangles), in a working
// folder with the engine's assets.
class NavWorldTest : public testing::Test
{
protected:
    NavWorldTest() : world(World::Create()), mesh(static_cast<NavMesh*>(world->navmesh.Get())) {}
    ~NavWorldTest() override
    {
        world->Release();
        World::SetCurrent(nullptr);
    }

    // A static box in navigation mode: centre, size, then pitch, yaw and roll in degrees.
    Pivot* Box(const Vec3& centre, const Vec3& size, const Vec3& rotation = Vec3())
    {
        Pivot* box = Pivot::Create();
        Shape* shape = Shape::Box(0, 0, 0, rotation.x, rotation.y, rotation.z, size.x, size.y, size.z);
        box->SetShape(shape);
        shape->Release();
        box->SetPosition(centre, true);
        box->SetNavigationMode(true);
        return box;
    }
    // A floor of this size whose top lies at y = 0, centred at the origin unless told otherwise.
    Pivot* Floor(float width, float depth, float x = 0, float z = 0)
    {
        return Box(Vec3(x, -0.5f, z), Vec3(width, 1, depth));
    }

    // Tiles whose data the Detour mesh holds.
    int CountBuiltTiles() const
    {
        int count = 0;
        for (int index = 0; index < NavMesh::TileCount * NavMesh::TileCount; ++index)
            if (mesh->GetTile(index)->tileref != 0) ++count;
        return count;
    }

    // The path's corners, or none when there is no path.
    std::vector<Vec3> Corners(const Vec3& start, const Vec3& goal)
    {
        std::unique_ptr<NavPath> path(mesh->FindPath(start, goal));
        return path != nullptr ? path->points : std::vector<Vec3>();
    }

    NavAssetFolder assets;
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
    World* world;
    NavMesh* mesh;
};

// The tile of the default mesh (32 units per tile from -512) holding a point.
inline int TileAt(float coordinate)
{
    return static_cast<int>((coordinate + 512) / 32);
}
