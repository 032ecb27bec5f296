// The tile record of scene files: a navigation tile's debug surfaces and its Detour data.
#include <cstring>
#include <vector>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include "core/Debug.h"
#include "core/Stream.h"
#include "core/System.h"
#include "graphics/Surface.h"
#include "navigation/NavMesh.h"
#include "navigation/NavMeshDebugger.h"
#include "navigation/NavTile.h"
#include "navigation/NavTileData.h"

namespace {
const int IntBytes = 4;
const int VertexBytes = 12;  // three floats
// The record keeps indices of 2 bytes, as a fresh surface has them.
const int IndexBytes = 2;
// A surface record holds at least its primitive type and two byte counts.
const int SmallestSurfaceRecord = 3 * IntBytes;

long long Remaining(Stream* stream)
{
    return static_cast<long long>(stream->GetSize()) - stream->GetPos();
}

// A byte count of the record, within what the stream still holds; -1 when it is not.
int ReadCount(Stream* stream)
{
    if (Remaining(stream) < IntBytes) return -1;
    int count = stream->ReadInt();
    return count >= 0 && count <= Remaining(stream) ? count : -1;
}

// What a debug surface of the record holds, checked.
struct SurfaceBytes
{
    int primitivetype = Surface::Triangles;
    std::vector<char> positions;
    std::vector<char> indices;

    bool Read(Stream* stream)
    {
        if (Remaining(stream) < IntBytes) return false;
        primitivetype = stream->ReadInt();
        if (primitivetype != Surface::Triangles && primitivetype != Surface::Lines) return false;
        int bytes = ReadCount(stream);
        if (bytes < 0 || bytes % VertexBytes != 0) return false;
        positions.resize(static_cast<size_t>(bytes));
        if (bytes > 0) stream->Read(positions.data(), bytes);
        bytes = ReadCount(stream);
        if (bytes < 0 || bytes % IndexBytes != 0) return false;
        indices.resize(static_cast<size_t>(bytes));
        if (bytes > 0) stream->Read(indices.data(), bytes);
        int vertices = static_cast<int>(positions.size()) / VertexBytes;
        for (size_t n = 0; n < indices.size(); n += IndexBytes)
        {
            unsigned short index;
            std::memcpy(&index, &indices[n], IndexBytes);
            if (index >= vertices) return false;
        }
        return true;
    }

    // A new surface of the current graphics driver holding these bytes into
    // made (null without a driver); false when its arrays cannot be had.
    bool Make(Surface*& made) const
    {
        made = nullptr;
        Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
        if (surface == nullptr) return true;
        // A vertex and an index make the arrays, whose banks then take the bytes.
        surface->AddVertex(0, 0, 0);
        surface->AddIndice(0);
        surface->primitivetype = primitivetype;
        if (!surface->positions->data->TryResize(static_cast<int>(positions.size())) ||
            !surface->indices->data->TryResize(static_cast<int>(indices.size())))
            return false;
        if (!positions.empty()) std::memcpy(surface->positions->data->GetBuffer(), positions.data(), positions.size());
        if (!indices.empty()) std::memcpy(surface->indices->data->GetBuffer(), indices.data(), indices.size());
        surface->SetArraysModified();
        surface->UpdateAABB();
        made = surface.Detach();
        return true;
    }
};

// Polygon references have room for the next power of two of the mesh's polygons per tile.
int PolygonCapacity(const dtNavMesh& mesh)
{
    int capacity = 1;
    while (capacity < mesh.getParams()->maxPolys) capacity <<= 1;
    return capacity;
}
}

void NavTile::Write(Stream* stream)
{
    std::vector<Surface*> written;
    for (const Ref<Surface>& surface : debugger->GetSurfaces())
        if (surface->bytesperindex == IndexBytes && surface->positions != nullptr && surface->indices != nullptr)
            written.push_back(surface);
    stream->WriteInt(static_cast<int>(written.size()));
    for (Surface* surface : written)
    {
        const Bank& positions = *surface->positions->data;
        const Bank& indices = *surface->indices->data;
        stream->WriteInt(surface->primitivetype);
        stream->WriteInt(positions.GetSize());
        stream->Write(positions.GetBuffer(), positions.GetSize());
        stream->WriteInt(indices.GetSize());
        stream->Write(indices.GetBuffer(), indices.GetSize());
    }
    // What the Detour mesh holds, not the tile's own data (handed over when added).
    const dtMeshTile* tile = tileref != 0 && owner != nullptr ? owner->GetDetourMesh()->getTileByRef(tileref) : nullptr;
    int size = tile != nullptr ? tile->dataSize : 0;
    stream->WriteInt(size);
    if (size > 0) stream->Write(tile->data, size);
}

void NavTile::Read(Stream* stream)
{
    ReadRecord(stream);
}

bool NavTile::ReadRecord(Stream* stream)
{
    // The record replaces whatever the tile holds, a build under way included.
    if (owner != nullptr) owner->DropBuild(this);
    Reset();
    RemoveFromNavMesh();
    if (owner == nullptr) return RefuseRecord();

    if (Remaining(stream) < IntBytes) return RefuseRecord();
    int count = stream->ReadInt();
    if (count < 0 || count > Remaining(stream) / SmallestSurfaceRecord) return RefuseRecord();
    for (int n = 0; n < count; ++n)
    {
        SurfaceBytes bytes;
        Surface* surface = nullptr;
        if (!bytes.Read(stream) || !bytes.Make(surface)) return RefuseRecord();
        if (surface == nullptr) continue;
        surface->SetMaterial(debugger->LoadMaterial());
        debugger->Keep(surface);
    }

    int size = ReadCount(stream);
    if (size < 0) return RefuseRecord();
    if (size == 0)
    {
        debugger->Clear();
        AddToNavMesh();
        return true;
    }
    navdata.reset(static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM)));
    if (navdata == nullptr) return RefuseRecord();
    datasize = size;
    stream->Read(navdata.get(), size);
    dtNavMesh& mesh = *owner->GetDetourMesh();
    if (!IsSoundTileData(navdata.get(), size, tilex, tiley, PolygonCapacity(mesh))) return RefuseRecord();
    // Another tile of the mesh at this position (a copy of this one) leaves no room.
    if (mesh.getTileAt(tilex, tiley, 0) != nullptr) return RefuseRecord();
    System::CallHooks(System::NavTileUpdateHook);
    dtTileRef reference = 0;
    if (dtStatusFailed(mesh.addTile(navdata.get(), size, DT_TILE_FREE_DATA, 0, &reference))) return RefuseRecord();
    navdata.release();
    datasize = 0;
    tileref = reference;
    return true;
}

void NavTile::Clear()
{
    if (owner != nullptr) owner->DropBuild(this);
    Reset();
    RemoveFromNavMesh();
}

bool NavTile::RefuseRecord()
{
    Reset();
    RemoveFromNavMesh();
    return Debug::Failure("Damaged navigation tile record.");
}
