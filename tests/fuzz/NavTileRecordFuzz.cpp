// Navigation tile records (the navigation block of scene files) from
// arbitrary bytes: the reader, then what a record that was taken must bear:
// path queries through it and its neighbour, a crowd walking on it, and its
// writing back.
#include <memory>

#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "core/Ref.h"
#include "fixtures/NavTileRecordWriter.h"
#include "navigation/NavMesh.h"
#include "physics/Shape.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "support/CpuGraphicsDriver.h"

namespace {
// A world whose mesh holds tile (16, 16), where the records go, and its
// neighbour (17, 16), built from a floor across both with a crate on each.
struct Scene
{
    Scene()
    {
        GraphicsDriver::SetCurrent(new CpuGraphicsDriver);
        PhysicsDriver::SetCurrent(BulletPhysicsDriver::Create());
        world = World::Create();
        Place(Vec3(32, -0.5f, 16), Vec3(56, 1, 24));
        Place(Vec3(16, 1, 16), Vec3(3, 2, 3));
        Place(Vec3(44, 1, 12), Vec3(2, 2, 6));
        mesh = static_cast<NavMesh*>(world->navmesh.Get());
        world->BuildNavMesh();
        tile = mesh->GetTile(16, 16);
    }
    void Place(const Vec3& centre, const Vec3& size)
    {
        Pivot* box = Pivot::Create();
        Shape* shape = Shape::Box(0, 0, 0, 0, 0, 0, size.x, size.y, size.z);
        box->SetShape(shape);
        shape->Release();
        box->SetPosition(centre, true);
        box->SetNavigationMode(true);
    }
    std::string Record()
    {
        Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(Bank::Create(0), true));
        tile->Write(stream);
        return std::string(stream->GetBank()->GetBuffer(), static_cast<size_t>(stream->GetBank()->GetSize()));
    }

    World* world = nullptr;
    NavMesh* mesh = nullptr;
    NavTile* tile = nullptr;
};

Scene& TheScene()
{
    static Scene* scene = new Scene;
    return *scene;
}
}

std::vector<std::string> FuzzSeeds()
{
    Scene& scene = TheScene();
    std::string built = scene.Record();
    TestNavTileRecord surfacesonly = ParseNavTileRecord(built);
    surfacesonly.data.clear();
    return {built, WriteNavTileRecord(surfacesonly), WriteNavTileRecord(TestNavTileRecord())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scene& scene = TheScene();
    Ref<BankStream> stream = Ref<BankStream>::Adopt(FuzzStream(data, size));
    if (!scene.tile->ReadRecord(stream)) return 0;
    const Vec3 points[] = {Vec3(8, 0, 8), Vec3(24, 0, 24), Vec3(16, 3, 16), Vec3(40, 0, 20), Vec3(60, 0, 8)};
    for (const Vec3& from : points)
        for (const Vec3& to : points) std::unique_ptr<NavPath> path(scene.mesh->FindPath(from, to));
    {
        Agent walker(scene.mesh, Vec3(10, 0, 10));
        walker.GoToPoint(40, 0, 20);
        for (int step = 0; step < 20; ++step) scene.mesh->UpdateCrowd(1.0f / 60);
    }
    scene.Record();
    return 0;
}
