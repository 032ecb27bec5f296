#include "terrain/TerrainPatchMeshes.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "graphics/Surface.h"

// Each level is described as the engine has always laid it out: a list of
// triangles in a fixed order, each corner naming a vertex entry. Entries are
// numbered as the list is walked (corners from the last to the first), so the
// vertex order follows from the triangle order and from which corners share
// an entry. The four sides of a patch are one frame turned by quarter turns:
// a coordinate u along the side and a depth d inward from it.
namespace {
const int PatchSteps = 64;
const int LevelCount = 5;
// The depth of level 1's corner point g inside the next side.
const int CornerDepth = 1;

enum Side
{
    Bottom = 0,
    Right = 1,
    Top = 2,
    Left = 3
};

int Previous(int side)
{
    return (side + 3) % 4;
}

struct Point
{
    int x;
    int z;
};

// Frame coordinates (u along the side, d inward) of a side to patch coordinates.
Point FramePoint(int side, int u, int d)
{
    switch (side)
    {
    case Bottom: return {u, d};
    case Right: return {PatchSteps - d, u};
    case Top: return {PatchSteps - u, PatchSteps - d};
    default: return {d, PatchSteps - u};
    }
}

using EntryKey = uint64_t;
// Entries that no other corner shares carry this bit and a running number.
const EntryKey FreshEntry = EntryKey(1) << 63;

struct Corner
{
    Point point;
    EntryKey entry;
};

// The three rotations a triangle is added in; each keeps the winding.
enum class Rotation
{
    Base,        // (p, q, w)
    LastFirst,   // (w, p, q)
    SecondFirst  // (q, w, p)
};

// How the ring corners of fans and connecting triangles get their entries.
enum class RingEntries
{
    ByPosition,  // one entry per position within the piece
    EveryCorner, // every corner of every triangle its own entry
    Chained      // a new entry per fan, shared only with the connecting triangle next to it
};

class LevelMesh
{
public:
    LevelMesh(int level, RingEntries rings)
        : spacing(1 << level), half(spacing / 2), rings(rings)
    {
    }

    // Border and grid points of a new piece never share an entry with those of an earlier one.
    void NewPiece() { ++piece; }

    // A border or grid point: one entry per position within the piece.
    Corner Shared(Point point)
    {
        if (rings == RingEntries::EveryCorner) return Fresh(point);
        return {point, (EntryKey(piece) << 32) | EntryKey(point.x * (PatchSteps + 1) + point.z)};
    }
    Corner Fresh(Point point) { return {point, FreshEntry | nextfresh++}; }

    void Add(Corner p, Corner q, Corner w, Rotation rotation)
    {
        if (rings == RingEntries::EveryCorner)
        {
            p = Fresh(p.point);
            q = Fresh(q.point);
            w = Fresh(w.point);
        }
        switch (rotation)
        {
        case Rotation::Base: triangles.push_back({p, q, w}); break;
        case Rotation::LastFirst: triangles.push_back({w, p, q}); break;
        case Rotation::SecondFirst: triangles.push_back({q, w, p}); break;
        }
    }

    Point Border(int side, int u) const { return FramePoint(side, u, 0); }
    Point RingPoint(int side, int c) const { return FramePoint(side, c, half); }

    // The fan triangle over the border segment from b(t) to b(t + 1): (r(c), b(t + 1), b(t)).
    void Fan(int side, int t, Rotation rotation)
    {
        int c = spacing * (t / spacing) + half;
        Add(Ring(RingPoint(side, c), RingUse::Fan), Shared(Border(side, t + 1)), Shared(Border(side, t)), rotation);
    }

    // The connecting triangle at border point b(m): (b(m), r(m - h), r(m + h)).
    void Connect(int side, int m, Rotation rotation)
    {
        Corner before = Ring(RingPoint(side, m - half), RingUse::ConnectBefore);
        Corner after = Ring(RingPoint(side, m + half), RingUse::ConnectAfter);
        Add(Shared(Border(side, m)), before, after, rotation);
    }

    // A run of a side from u0 to u1: per unit segment, the connecting triangle
    // at its start when that is a grid column (not the corner), then its fan.
    // cuts: positions where a new piece begins (Chained levels).
    void Run(int side, int u0, int u1, Rotation rotation, const std::vector<int>& cuts = {})
    {
        for (int t = u0; t < u1; ++t)
        {
            for (int cut : cuts)
                if (t == cut) NewPiece();
            if (t % spacing == 0 && t != 0) Connect(side, t, rotation);
            Fan(side, t, rotation);
        }
    }

    // The inner grid (level 0: the whole patch), rows of ascending z, each of ascending x.
    void Grid(Rotation rotation)
    {
        int first = spacing == 1 ? 0 : half;
        int last = spacing == 1 ? PatchSteps - 1 : PatchSteps - half - spacing;
        for (int z0 = first; z0 <= last; z0 += spacing)
            for (int x0 = first; x0 <= last; x0 += spacing)
            {
                Corner a = Shared({x0, z0});
                Corner b = Shared({x0, z0 + spacing});
                Corner c = Shared({x0 + spacing, z0 + spacing});
                Corner d = Shared({x0 + spacing, z0});
                Add(a, b, c, rotation);
                Add(c, d, a, rotation);
            }
    }

    // Chained levels: the next fan takes over this ring entry instead of a new one.
    void ReuseRingForNextFan(EntryKey entry)
    {
        lastring = entry;
        reusering = true;
    }

    // Numbers the entries in the order the corners are met and hands the mesh to the surface.
    void Emit(Surface* surface) const
    {
        std::unordered_map<EntryKey, int> numbers;
        std::vector<Point> vertices;
        std::vector<std::array<int, 3>> indices;
        for (const std::array<Corner, 3>& triangle : triangles)
        {
            std::array<int, 3> numbered{};
            for (int corner = 2; corner >= 0; --corner)
            {
                auto found = numbers.emplace(triangle[corner].entry, static_cast<int>(vertices.size()));
                if (found.second) vertices.push_back(triangle[corner].point);
                numbered[corner] = found.first->second;
            }
            indices.push_back(numbered);
        }
        for (const Point& p : vertices)
            surface->AddVertex(static_cast<float>(p.x), 0, static_cast<float>(p.z), 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1);
        for (const std::array<int, 3>& triangle : indices) surface->AddTriangle(triangle[0], triangle[1], triangle[2]);
    }

    const int spacing;
    const int half;

private:
    enum class RingUse
    {
        Fan,
        ConnectBefore,
        ConnectAfter
    };

    Corner Ring(Point point, RingUse use)
    {
        if (rings != RingEntries::Chained) return Shared(point);
        Corner corner{point, 0};
        switch (use)
        {
        case RingUse::Fan:
            corner = reusering ? Corner{point, lastring} : Fresh(point);
            reusering = false;
            lastring = corner.entry;
            break;
        case RingUse::ConnectBefore: corner = {point, lastring}; break;
        case RingUse::ConnectAfter:
            corner = Fresh(point);
            ReuseRingForNextFan(corner.entry);
            break;
        }
        return corner;
    }

    RingEntries rings;
    int piece = 0;
    EntryKey nextfresh = 0;
    EntryKey lastring = 0;
    bool reusering = false;
    std::vector<std::array<Corner, 3>> triangles;
};

void BuildLevel0(Surface* surface)
{
    LevelMesh mesh(0, RingEntries::ByPosition);
    mesh.Grid(Rotation::Base);
    mesh.Emit(surface);
}

// Level 1 strips: each ring point fans over the two border segments behind it,
// the connecting triangle's border corner lies beside its first ring corner,
// and the unit square at the strip's far corner is cut along the diagonal
// between the corner's two neighbouring border points. Each strip is a piece.
void Level1Strip(LevelMesh& mesh, int side)
{
    mesh.NewPiece();
    auto b = [&](int u) { return mesh.Shared(mesh.Border(side, u)); };
    Corner ring = mesh.Fresh(mesh.RingPoint(side, 1));
    for (int u = 1; u < PatchSteps - 1; u += 2)
    {
        Corner connecting = mesh.Fresh(mesh.RingPoint(side, u + 2));
        mesh.Add(b(u), ring, connecting, Rotation::Base);
        mesh.Add(connecting, b(u + 1), b(u), Rotation::Base);
        ring = mesh.Fresh(mesh.RingPoint(side, u + 2));
        mesh.Add(ring, b(u + 2), b(u + 1), Rotation::Base);
    }
    Corner g = mesh.Shared(FramePoint(side, PatchSteps, CornerDepth));
    mesh.Add(b(PatchSteps - 1), ring, g, Rotation::Base);
    mesh.Add(g, b(PatchSteps), b(PatchSteps - 1), Rotation::Base);
}

void BuildLevel1(Surface* surface)
{
    LevelMesh mesh(1, RingEntries::ByPosition);
    Level1Strip(mesh, Left);
    mesh.NewPiece();
    mesh.Grid(Rotation::Base);
    for (int side : {Right, Top, Bottom}) Level1Strip(mesh, side);
    mesh.Emit(surface);
}

void BuildLevel2(Surface* surface)
{
    LevelMesh mesh(2, RingEntries::EveryCorner);
    const int inner = mesh.half;                    // 2
    const int middle = PatchSteps / 4 + inner;      // 18
    const int outer = PatchSteps - inner;           // 62
    for (int side : {Right, Top, Left, Bottom})
    {
        mesh.Run(side, middle, outer, Rotation::LastFirst);
        mesh.Run(side, inner, middle, Rotation::LastFirst);
    }
    mesh.Grid(Rotation::LastFirst);
    // Around each patch corner, (0, 0) first, the four unit segments beside it fan to its ring point.
    for (int side : {Bottom, Right, Top, Left})
    {
        int ending = Previous(side);
        mesh.Fan(ending, PatchSteps - 2, Rotation::SecondFirst);
        mesh.Fan(ending, PatchSteps - 1, Rotation::SecondFirst);
        mesh.Fan(side, 0, Rotation::SecondFirst);
        mesh.Fan(side, 1, Rotation::SecondFirst);
    }
    mesh.Emit(surface);
}

void BuildLevel3(Surface* surface)
{
    LevelMesh mesh(3, RingEntries::Chained);
    const int split = 20;
    const std::vector<int> cuts{36, 52};
    for (int side : {Bottom, Right, Left, Top})
    {
        mesh.NewPiece();
        mesh.Run(side, split, PatchSteps - mesh.half, Rotation::Base, cuts);
        // The corner piece: the previous side's last four segments fan to r(4) with the side's first run.
        mesh.NewPiece();
        auto e = [&](int d) { return mesh.Shared(FramePoint(side, 0, d)); };
        Corner first = mesh.Fresh(mesh.RingPoint(side, mesh.half));
        mesh.Add(e(0), e(1), first, Rotation::Base);
        mesh.ReuseRingForNextFan(first.entry);
        mesh.Run(side, 0, split, Rotation::Base);
        for (int d = 1; d < mesh.half; ++d)
            mesh.Add(e(d), e(d + 1), mesh.Fresh(mesh.RingPoint(side, mesh.half)), Rotation::Base);
    }
    mesh.NewPiece();
    mesh.Grid(Rotation::Base);
    mesh.Emit(surface);
}

// Level 4's corner block of a side: the previous side's last segments and the side's first run share the corner.
void Level4CornerBlock(LevelMesh& mesh, int side)
{
    int before = Previous(side);
    mesh.Fan(before, PatchSteps - 1, Rotation::Base);
    mesh.Run(side, 0, 24, Rotation::LastFirst);
    const int blockstart = PatchSteps - mesh.half;  // 56
    for (int t = PatchSteps - 2; t >= blockstart; --t)
        mesh.Fan(before, t, t == blockstart ? Rotation::SecondFirst : Rotation::Base);
}

void BuildLevel4(Surface* surface)
{
    LevelMesh mesh(4, RingEntries::ByPosition);
    const int first = 24;
    const int middle = 40;
    const int last = 56;
    Level4CornerBlock(mesh, Bottom);
    mesh.Grid(Rotation::LastFirst);
    mesh.Run(Bottom, first, last, Rotation::LastFirst);
    mesh.Run(Right, middle, last, Rotation::LastFirst);
    mesh.Run(Right, first, middle, Rotation::LastFirst);
    Level4CornerBlock(mesh, Right);
    mesh.Run(Left, middle, last, Rotation::LastFirst);
    mesh.Run(Left, first, middle, Rotation::LastFirst);
    Level4CornerBlock(mesh, Left);
    Level4CornerBlock(mesh, Top);
    mesh.Run(Top, first, last, Rotation::LastFirst);
    mesh.Emit(surface);
}
}

void BuildTerrainPatchMeshes(Surface* const surfaces[LevelCount])
{
    BuildLevel0(surfaces[0]);
    BuildLevel1(surfaces[1]);
    BuildLevel2(surfaces[2]);
    BuildLevel3(surfaces[3]);
    BuildLevel4(surfaces[4]);
}
