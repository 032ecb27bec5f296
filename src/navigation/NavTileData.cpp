#include "navigation/NavTileData.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <DetourCommon.h>
#include <DetourNavMesh.h>

namespace {
// How far beyond the tile's bounds a vertex may lie, and how far from the origin the bounds.
const float VertexMargin = 1;
const float LargestCoordinate = 1e7f;

struct Point
{
    float xyz[3];
};

// The byte count of a section of count records of this size, rounded to 4
// bytes as Detour lays the sections out; counts below 0 give -1.
int64_t Section(int count, size_t recordsize)
{
    if (count < 0) return -1;
    int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(recordsize);
    return (bytes + 3) & ~static_cast<int64_t>(3);
}

// Reads one record of the section starting at offset (the data need not be aligned here).
template <class T>
T Record(const unsigned char* data, int64_t offset, int index)
{
    T record;
    std::memcpy(&record, data + offset + static_cast<int64_t>(index) * static_cast<int64_t>(sizeof(T)), sizeof(T));
    return record;
}

bool Finite(const float* values, int count)
{
    for (int n = 0; n < count; ++n)
        if (!std::isfinite(values[n])) return false;
    return true;
}

bool Moderate(const float* values, int count)
{
    for (int n = 0; n < count; ++n)
        if (!(std::fabs(values[n]) <= LargestCoordinate)) return false;
    return true;
}

// Where each section begins, from the header's counts; false when a count is
// negative or the sections do not fill the size exactly.
struct Layout
{
    int64_t verts, polys, links, detailmeshes, detailverts, detailtris, bvtree, offmesh, end;

    bool Read(const dtMeshHeader& header, int size)
    {
        int64_t sections[] = {
            Section(1, sizeof(dtMeshHeader)),
            Section(header.vertCount, 3 * sizeof(float)),
            Section(header.polyCount, sizeof(dtPoly)),
            Section(header.maxLinkCount, sizeof(dtLink)),
            Section(header.detailMeshCount, sizeof(dtPolyDetail)),
            Section(header.detailVertCount, 3 * sizeof(float)),
            Section(header.detailTriCount, 4),
            Section(header.bvNodeCount, sizeof(dtBVNode)),
            Section(header.offMeshConCount, sizeof(dtOffMeshConnection)),
        };
        int64_t* starts[] = {&verts, &polys, &links, &detailmeshes, &detailverts, &detailtris, &bvtree, &offmesh, &end};
        int64_t at = 0;
        for (int n = 0; n < 9; ++n)
        {
            if (sections[n] < 0) return false;
            at += sections[n];
            *starts[n] = at;
        }
        return end == size;
    }
};

bool SoundPolygons(const unsigned char* data, const Layout& layout, const dtMeshHeader& header)
{
    for (int p = 0; p < header.polyCount; ++p)
    {
        dtPoly poly = Record<dtPoly>(data, layout.polys, p);
        if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return false;
        for (int v = 0; v < poly.vertCount; ++v)
        {
            if (poly.verts[v] >= header.vertCount) return false;
            // A neighbour inside the tile is its polygon number plus one; outside, a side flag.
            unsigned short neighbour = poly.neis[v];
            if ((neighbour & DT_EXT_LINK) == 0 && neighbour > header.polyCount) return false;
        }
        dtPolyDetail detail = Record<dtPolyDetail>(data, layout.detailmeshes, p);
        if (static_cast<int64_t>(detail.vertBase) + detail.vertCount > header.detailVertCount ||
            static_cast<int64_t>(detail.triBase) + detail.triCount > header.detailTriCount)
            return false;
        // A triangle corner numbers a polygon vertex first, then the detail
        // vertices. Queries outside a polygon clamp to the edges of its
        // triangles that lie on its boundary: there must be one.
        int corners = poly.vertCount + detail.vertCount;
        bool boundary = false;
        for (int t = 0; t < detail.triCount; ++t)
        {
            const unsigned char* triangle = data + layout.detailtris + (static_cast<int64_t>(detail.triBase) + t) * 4;
            for (int c = 0; c < 3; ++c)
            {
                if (triangle[c] >= corners) return false;
                boundary = boundary || (dtGetDetailTriEdgeFlags(triangle[3], c) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        if (!boundary) return false;
    }
    return true;
}

// Every vertex and detail vertex finite and within the tile's bounds (a
// little beyond, for rounding): distances to them stay finite in queries.
bool SoundVertices(const unsigned char* data, const Layout& layout, const dtMeshHeader& header)
{
    auto inside = [&header](const float* point) {
        for (int axis = 0; axis < 3; ++axis)
            if (!(point[axis] >= header.bmin[axis] - VertexMargin && point[axis] <= header.bmax[axis] + VertexMargin))
                return false;
        return true;
    };
    for (int v = 0; v < header.vertCount; ++v)
        if (!inside(Record<Point>(data, layout.verts, v).xyz)) return false;
    for (int v = 0; v < header.detailVertCount; ++v)
        if (!inside(Record<Point>(data, layout.detailverts, v).xyz)) return false;
    return true;
}

// The walk along a ray from polygon to polygon (raycasts, and the crowd's path
// corridors through them) has no step limit: it ends only if every step moves
// on. So each polygon must be convex and wound like the builder's, each inner
// edge shared the other way round by the neighbour it names, and each edge
// marked as leading to the next tile must lie on that side of the tile.
bool SoundShapes(const unsigned char* data, const Layout& layout, const dtMeshHeader& header)
{
    // One cell: the builder puts border vertices on the tile's edge to within it.
    const float tolerance = header.bvQuantFactor > 0 ? 1 / header.bvQuantFactor : VertexMargin;
    auto vertex = [&](int index) { return Record<Point>(data, layout.verts, index); };
    for (int p = 0; p < header.polyCount; ++p)
    {
        dtPoly poly = Record<dtPoly>(data, layout.polys, p);
        int count = poly.vertCount;
        // The builder winds its polygons so that Detour's signed area of every corner is positive
        // (straight corners pass), and the whole polygon has some area.
        Point first = vertex(poly.verts[0]);
        float area = 0;
        for (int v = 0; v < count; ++v)
        {
            Point a = vertex(poly.verts[v]);
            Point b = vertex(poly.verts[(v + 1) % count]);
            Point c = vertex(poly.verts[(v + 2) % count]);
            if (dtTriArea2D(a.xyz, b.xyz, c.xyz) < 0) return false;
            area += dtTriArea2D(first.xyz, b.xyz, c.xyz);
        }
        if (!(area > 0)) return false;
        for (int v = 0; v < count; ++v)
        {
            unsigned short from = poly.verts[v];
            unsigned short to = poly.verts[(v + 1) % count];
            unsigned short neighbour = poly.neis[v];
            if (neighbour == 0) continue;
            if ((neighbour & DT_EXT_LINK) != 0)
            {
                // Sides 0, 2, 4 and 6: the tile's +x, +z, -x and -z edges.
                int side = neighbour & 0xff;
                if (side % 2 != 0 || side > 6) return false;
                int axis = side == 0 || side == 4 ? 0 : 2;
                float edge = side < 4 ? header.bmax[axis] : header.bmin[axis];
                for (unsigned short end : {from, to})
                    if (!(std::fabs(vertex(end).xyz[axis] - edge) <= tolerance)) return false;
                continue;
            }
            dtPoly other = Record<dtPoly>(data, layout.polys, neighbour - 1);
            bool shared = false;
            for (int w = 0; w < other.vertCount && !shared; ++w)
                shared = other.verts[w] == to && other.verts[(w + 1) % other.vertCount] == from &&
                         other.neis[w] == p + 1;
            if (!shared) return false;
        }
    }
    return true;
}

bool SoundTree(const unsigned char* data, const Layout& layout, const dtMeshHeader& header)
{
    for (int n = 0; n < header.bvNodeCount; ++n)
    {
        dtBVNode node = Record<dtBVNode>(data, layout.bvtree, n);
        // A leaf names a polygon; any other node jumps forward past its subtree, never beyond the end.
        if (node.i >= 0 ? node.i >= header.polyCount : node.i == INT_MIN || -node.i > header.bvNodeCount - n)
            return false;
    }
    return true;
}
}

bool IsSoundTileData(const unsigned char* data, int size, int tilex, int tiley, int maxpolygons)
{
    if (data == nullptr || size < static_cast<int>(sizeof(dtMeshHeader))) return false;
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) return false;
    if (header.x != tilex || header.y != tiley || header.layer != 0) return false;
    if (header.polyCount < 0 || header.polyCount > maxpolygons || header.maxLinkCount < 1) return false;
    if (header.offMeshConCount != 0 || header.detailMeshCount != header.polyCount) return false;
    Layout layout;
    if (!layout.Read(header, size)) return false;
    const float limits[] = {header.walkableHeight, header.walkableRadius, header.walkableClimb, header.bvQuantFactor};
    if (!Finite(limits, 4) || !Moderate(header.bmin, 3) || !Moderate(header.bmax, 3)) return false;
    for (int axis = 0; axis < 3; ++axis)
        if (header.bmin[axis] > header.bmax[axis]) return false;
    return SoundVertices(data, layout, header) && SoundPolygons(data, layout, header) &&
           SoundShapes(data, layout, header) && SoundTree(data, layout, header);
}
