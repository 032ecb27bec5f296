/*
 * Parses a shape file into a list of parts, checking every count against the bytes left before it
 * reserves memory or reads the items. The header and version come first, then the part count, then
 * each part by its type. A small reader wraps the stream and does the bounds checks, while meshes
 * have their own routine because their two counts precede the data of both.
 */
#include "physics/ShapeFile.h"

#include <cstdint>
#include <string>

#include "core/Debug.h"
#include "core/Stream.h"

namespace {
const std::string Header = "PHY";
// The header's bytes with its zero: a longer text is no header either.
const int HeaderBytes = 4;
// Sizes are 64-bit so that a count times a size can't overflow: 2147483647 points come to
// 25769803764 bytes, which 32 bits could not hold.
const int64_t IntBytes = 4;
const int64_t PointBytes = 12;     // three floats
const int64_t TriangleBytes = 12;  // three vertex numbers

// Reads through the stream's typed reads, refusing to run past its end.
class CheckedReader
{
public:
    explicit CheckedReader(Stream* stream) : stream(stream) {}

    int64_t Left() { return static_cast<int64_t>(stream->GetSize()) - stream->GetPos(); }

    // On failure the value is left untouched.
    bool ReadInt(int& value)
    {
        if (Left() < IntBytes) return Debug::Failure("Shape file ends early.");
        value = stream->ReadInt();
        return true;
    }

    // A count, negative ones read as none; false when count items of itembytes
    // each are more than the file has left.
    bool ReadCount(int& count, int64_t itembytes, const char* what)
    {
        if (!ReadInt(count)) return false;
        if (count < 0) count = 0;
        if (count * itembytes > Left()) return Debug::Failure(std::string("Shape file counts more ") + what +
                                                              " than it holds.");
        return true;
    }

    // Makes no check of its own: the caller must already have shown that count points fit in the
    // rest of the file.
    void ReadPoints(int count, std::vector<Vec3>& points)
    {
        points.reserve(count);
        for (int p = 0; p < count; ++p)
        {
            // Read into locals because C++ doesn't fix the order in which arguments are evaluated;
            // as arguments, the coordinates could be swapped.
            float x = stream->ReadFloat();
            float y = stream->ReadFloat();
            float z = stream->ReadFloat();
            points.emplace_back(x, y, z);
        }
    }

private:
    Stream* stream;
};

bool ReadMesh(CheckedReader& reader, ShapeFilePart& part)
{
    int vertices = 0;
    int triangles = 0;
    if (!reader.ReadInt(vertices) || !reader.ReadInt(triangles)) return false;
    if (vertices < 0) vertices = 0;
    if (triangles < 0) triangles = 0;
    // Negative counts must be zeroed before this, or they would lower the sum. Four vertices and
    // two triangles need 48 + 24 = 72 bytes.
    if (vertices * PointBytes + triangles * TriangleBytes > reader.Left())
        return Debug::Failure("Shape file counts more vertices and triangles than it holds.");
    reader.ReadPoints(vertices, part.points);
    part.indices.reserve(static_cast<size_t>(triangles) * 3);
    for (int n = 0; n < triangles * 3; ++n)
    {
        int index = 0;
        // The result can be ignored, as the size check above covers every corner.
        reader.ReadInt(index);
        // With 4 vertices, corners 0 to 3 pass; with none, any triangle is refused.
        if (index < 0 || index >= vertices)
            return Debug::Failure("Shape file triangle corner " + std::to_string(index) + " is outside its part's " +
                                  std::to_string(vertices) + " vertices.");
        part.indices.push_back(index);
    }
    return true;
}
}

// On failure the list may already hold the parts read before the bad one, so the caller must use
// it only after true.
bool ShapeFile::Read(Stream* stream, std::vector<ShapeFilePart>& parts)
{
    if (stream->ReadString(HeaderBytes) != Header) return Debug::Failure("Shape file header not found.");
    CheckedReader reader(stream);
    int version = 0;
    if (!reader.ReadInt(version)) return false;
    if (version != Version) return Debug::Failure("Unsupported shape file version.");
    int count = 0;
    // Every part holds at least its type.
    if (!reader.ReadCount(count, IntBytes, "parts")) return false;
    for (int n = 0; n < count; ++n)
    {
        ShapeFilePart part;
        if (!reader.ReadInt(part.type)) return false;
        if (part.type == ConvexHullPart)
        {
            int points = 0;
            if (!reader.ReadCount(points, PointBytes, "points")) return false;
            reader.ReadPoints(points, part.points);
        }
        else if (part.type == PolyMeshPart)
        {
            if (!ReadMesh(reader, part)) return false;
        }
        parts.push_back(std::move(part));
    }
    return true;
}
