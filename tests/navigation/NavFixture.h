#pragma once
#include <memory>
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

// A world with its navigation mesh, on the Bullet driver (whose shapes give
// the collision surfaces tiles are built from) and the CPU graphics driver
// (whose surfaces hold the collision and debug triangles).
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
