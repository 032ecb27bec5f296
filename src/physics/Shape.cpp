/*
 * Makes shapes through the current physics driver and fills them from shape files. The static
 * makers fetch the driver and hand the work to its factories, giving null when there is none.
 * Loading goes through the driver's cache with a callback that creates an empty shape; reloading
 * empties the shape, opens its file and passes the stream to the reader. The reader parses the
 * whole file before it touches the shape, then adds the parts and finishes them together.
 */
#include "physics/Shape.h"

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "files/InputFile.h"
#include "physics/PhysicsDriver.h"
#include "physics/ShapeFile.h"

namespace {
Shape* MakePrimitive(int kind, float x, float y, float z, float pitch, float yaw, float roll, float width,
                     float height, float depth)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    return driver->CreatePrimitiveShape(kind, Vec3(x, y, z), Vec3(pitch, yaw, roll), Vec3(width, height, depth));
}
}

Shape::~Shape()
{
    if (!path.empty()) System::Print("Deleting shape \"" + path + "\"");
}

Shape* Shape::Box(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                  float depth)
{
    return MakePrimitive(BoxShape, x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Cylinder(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                       float depth)
{
    return MakePrimitive(CylinderShape, x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Cone(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                   float depth)
{
    return MakePrimitive(ConeShape, x, y, z, pitch, yaw, roll, width, height, depth);
}

Shape* Shape::Sphere(float x, float y, float z, float pitch, float yaw, float roll, float width, float height,
                     float depth)
{
    return MakePrimitive(SphereShape, x, y, z, pitch, yaw, roll, width, height, depth);
}

// The null second argument asks the driver for a new shape; an existing one there would gain a
// part instead.
Shape* Shape::ConvexHull(Surface* surface)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr || surface == nullptr) return nullptr;
    return driver->CreateConvexHullShape(surface, nullptr);
}

Shape* Shape::PolyMesh(Surface* surface)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr || surface == nullptr) return nullptr;
    return driver->CreatePolyMeshShape(surface, nullptr);
}

Shape* Shape::ConvexDecomposition(Surface* surface)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr || surface == nullptr) return nullptr;
    return driver->CreateConvexDecompositionShape(surface);
}

Shape* Shape::Load(const std::string& path, int flags)
{
    PhysicsDriver* driver = PhysicsDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    // Captures by reference, so the callback is usable only while this call runs.
    auto create = [&]() {
        // Printed on every miss, LoadQuiet or not, with the dots inside the quotes.
        System::Print("Loading shape \"" + FileSystem::RealPath(path) + "...\"");
        return driver->CreateShape();
    };
    return Asset::LoadCached<Shape>(driver, path, flags, create, "Error: Failed to load shape ");
}

// A shape without a path is left as it was, but once past that test the old content is gone: if
// the file then fails to open or parse, the shape stays empty.
bool Shape::Reload(int)
{
    if (path.empty()) return false;
    Reset();
    // Taken before the file is opened: a write in between leaves the noted time older than the
    // file's, so the change can still be noticed. It is stored only once the file has opened.
    int time = FileSystem::GetFileTime(path);
    Ref<Stream> stream = Ref<Stream>::Adopt(InputFile::Open(path));
    if (stream == nullptr) return false;
    filetime = time;
    return ReadShapeFile(stream);
}

void Shape::Reset()
{
    kind = NoShape;
}

bool Shape::ReadShapeFile(Stream* stream)
{
    std::vector<ShapeFilePart> parts;
    if (!ShapeFile::Read(stream, parts)) return false;
    // Part types 5 and 6 equal the kinds ConvexHullShape and PolyMeshShape, so the type can be
    // stored as the kind directly. A hull followed by a mesh ends with kind 6.
    for (const ShapeFilePart& part : parts)
    {
        // The kind of the last part stays, whatever its type.
        kind = part.type;
        if (part.type == ShapeFile::ConvexHullPart) AddConvexHullPart(part.points);
        if (part.type == ShapeFile::PolyMeshPart) AddPolyMeshPart(part.points, part.indices);
    }
    // Once after the loop, so bounds cover all parts; a file with no parts gets here too.
    FinishParts();
    return true;
}
