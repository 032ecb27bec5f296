// Shape files from arbitrary bytes: the reader, and what the parts it reads
// become in the library (collisions at a scale, picks, debug surfaces).
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "core/Ref.h"
#include "fixtures/ShapeFileWriter.h"
#include "math/PickInfo.h"
#include "physics/bullet/BulletCollision.h"
#include "physics/bullet/BulletPhysicsDriver.h"
#include "physics/bullet/BulletShape.h"

// Reads each input into a new shape and ends the run if the reader refuses it. A shape that was
// taken is picked twice along one vertical segment, then asked for the scaled collision of each
// part. The driver is made once and kept for all runs.
std::vector<std::string> FuzzSeeds()
{
    TestShapeFile hulls;
    // A part of another kind sits between two hulls, so reading must get past it to reach the
    // second.
    hulls.parts = {HullPart(UnitCubeCorners()), OtherPart(7), HullPart({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}})};
    TestShapeFile mesh;
    mesh.parts = {QuadMesh(), HullPart(UnitCubeCorners())};
    TestShapeFile empty;
    return {WriteShapeFile(hulls), WriteShapeFile(mesh), WriteShapeFile(empty)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static BulletPhysicsDriver* driver = BulletPhysicsDriver::Create();
    Ref<BulletShape> shape = Ref<BulletShape>::Adopt(static_cast<BulletShape*>(driver->CreateShape()));
    Ref<BankStream> stream = Ref<BankStream>::Adopt(FuzzStream(data, size));
    if (!shape->ReadShapeFile(stream)) return 0;
    PickInfo pick;
    shape->Pick(Vec3(0, 5, 0), Vec3(0, -5, 0), pick, Vec3(), true);
    shape->Pick(Vec3(0, 5, 0), Vec3(0, -5, 0), pick, Vec3(0.5f, 0.5f, 0.5f), true);
    // The scale differs on each axis, so uneven scaling is covered.
    for (int part = 0; part < shape->CountParts(); ++part) shape->GetScaledCollision(Vec3(2, 1, 0.5f), part);
    return 0;
}
