// The tile record of scene files: written and read back whole, and damaged
// records (each count lying, cut short, bad indices, foreign Detour data)
// refused with an error line and an empty tile.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include "core/BankStream.h"
#include "fixtures/NavTileRecordWriter.h"
#include "navigation/NavFixture.h"
#include "navigation/NavMeshDebugger.h"

namespace {
// A stream over a copy of the bytes.
Ref<BankStream> StreamOf(const std::string& bytes)
{
    // An empty record gives a bank of size 0 and skips the copy, as there are no bytes to take.
    Bank* bank = Bank::Create(static_cast<int>(bytes.size()));
    if (!bytes.empty()) std::memcpy(bank->GetBuffer(), bytes.data(), bytes.size());
    return Ref<BankStream>::Adopt(BankStream::Create(bank, true));
}

// Lets the tile write into a bank that starts at size 0 and returns what the bank holds
// afterwards, so the string's length is the record's length. Buffer and size are asked for after
// the write, since the write makes the bank grow.
std::string Written(NavTile* tile)
{
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(Bank::Create(0), true));
    tile->Write(stream);
    Bank* bank = stream->GetBank();
    return std::string(bank->GetBuffer(), static_cast<size_t>(bank->GetSize()));
}

// Writes a value into the Detour data at a byte offset.
template <class T>
void Poke(std::string& data, size_t offset, T value)
{
    // memcpy rather than a cast, because an offset into a string's bytes promises no alignment for
    // T. Nothing checks the range: offset + sizeof(T) must stay within the data.
    std::memcpy(&data[offset], &value, sizeof(value));
}

// The counterpart of Poke. It returns a copy, so a struct changed after a Peek reaches the data
// only when it is poked back.
template <class T>
T Peek(const std::string& data, size_t offset)
{
    T value;
    std::memcpy(&value, &data[offset], sizeof(value));
    return value;
}

// Where the sections of Detour tile data begin.
size_t PolygonsAt(const std::string& data)
{
    // The vertices follow the header, three floats (12 bytes) each, and the polygons come after
    // them: 10 vertices put the polygons 120 bytes past the aligned header.
    int vertices = Peek<int>(data, offsetof(dtMeshHeader, vertCount));
    return dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(vertices * 12);
}

// Reads a count from the header; field is the offsetof of an int member of dtMeshHeader.
int Count(const std::string& data, size_t field)
{
    return Peek<int>(data, field);
}

// Detour lays its sections end to end, each rounded up to four bytes, so a section's place is the
// sum of those before it: here polygons, then links. The counts come from the header itself, so
// offsets must be worked out on good data, before a case damages a count.
size_t DetailMeshesAt(const std::string& data)
{
    return PolygonsAt(data) + dtAlign4(sizeof(dtPoly) * Count(data, offsetof(dtMeshHeader, polyCount))) +
           dtAlign4(sizeof(dtLink) * Count(data, offsetof(dtMeshHeader, maxLinkCount)));
}

// Skips the detail meshes and then the detail vertices, which are three floats (12 bytes) each.
size_t DetailTrianglesAt(const std::string& data)
{
    return DetailMeshesAt(data) + dtAlign4(sizeof(dtPolyDetail) * Count(data, offsetof(dtMeshHeader, detailMeshCount))) +
           dtAlign4(12 * Count(data, offsetof(dtMeshHeader, detailVertCount)));
}

// The bounding volume tree follows the detail triangles, four bytes each.
size_t TreeAt(const std::string& data)
{
    return DetailTrianglesAt(data) + dtAlign4(4 * Count(data, offsetof(dtMeshHeader, detailTriCount)));
}
}

// A floor with a crate in tile (16, 16), built, and its record.
class NavTileRecordTest : public NavWorldTest
{
protected:
    // The geometry must stand before the build. The record and the path are taken from the fresh
    // tile, so the tests can clear or damage it and still know what it gave.
    void SetUp() override
    {
        Floor(24, 24, 16, 16);
        Box(Vec3(16, 1, 16), Vec3(3, 2, 3));
        ASSERT_TRUE(world->BuildNavMesh());
        tile = mesh->GetTile(16, 16);
        // A tileref of 0 means that the tile is not in the Detour mesh; the tests use it to tell a
        // built tile from an empty one.
        ASSERT_NE(0u, tile->tileref);
        record = Written(tile);
        path = Corners(start, goal);
        // A straight walk would have just two corners, start and goal. More than two shows that
        // the crate is in the way, so comparing paths later says something about the tile's
        // content.
        ASSERT_GT(path.size(), 2u);
    }

    // Reads into the same tile that wrote the record; false means that the bytes were refused.
    bool Read(const std::string& bytes) { return tile->ReadRecord(StreamOf(bytes)); }

    NavTile* tile = nullptr;
    // The good bytes, never changed by a test: damaged records are made from copies.
    std::string record;
    const Vec3 start{8, 0, 16};
    const Vec3 goal{24, 0, 16};
    std::vector<Vec3> path;  // round the crate
};

// Goes once round: write, clear the mesh, read, compare surfaces and path, write again. The record
// of an empty tile comes last.
TEST_F(NavTileRecordTest, ARecordReadBackGivesTheSameTileAndPaths)
{
    TestNavTileRecord parts = ParseNavTileRecord(record);
    // The polygons as triangles, their inner and outer edges as lines; the points are not kept.
    ASSERT_EQ(3u, parts.surfaces.size());
    EXPECT_EQ(Surface::Triangles, parts.surfaces[0].primitivetype);
    EXPECT_EQ(Surface::Lines, parts.surfaces[1].primitivetype);
    EXPECT_EQ(Surface::Lines, parts.surfaces[2].primitivetype);
    EXPECT_EQ(static_cast<size_t>(tile->GetDataSize()), parts.data.size());
    // Kept now, because clearing the mesh takes the data size down to 0.
    int size = tile->GetDataSize();

    // With the mesh cleared first, whatever the tile holds after the read must have come from the
    // record.
    world->ClearNavMesh();
    EXPECT_EQ(0u, tile->tileref);
    EXPECT_TRUE(Corners(start, goal).empty());
    EXPECT_EQ(0, tile->GetDataSize());
    EXPECT_TRUE(tile->GetDebugger()->GetSurfaces().empty());

    // Read surfaces wear the debug material as drawn ones do.
    Material* material = tile->GetDebugger()->LoadMaterial();
    ASSERT_NE(nullptr, material);
    // Starts after the clearing, so it sees just what the read prints: a good record prints
    // nothing.
    PrintCapture output;
    ASSERT_TRUE(Read(record));
    EXPECT_TRUE(output.Lines().empty());
    EXPECT_NE(0u, tile->tileref);
    EXPECT_EQ(size, tile->GetDataSize());
    ASSERT_EQ(3u, tile->GetDebugger()->GetSurfaces().size());
    for (int n = 0; n < 3; ++n)
    {
        Surface* surface = tile->GetDebugger()->GetSurfaces()[n];
        EXPECT_EQ(parts.surfaces[n].primitivetype, surface->primitivetype);
        // A position is three floats and an index two bytes: 36 position bytes make 3 vertices, 6
        // index bytes make 3 indices.
        EXPECT_EQ(parts.surfaces[n].positions.size() / 12, static_cast<size_t>(surface->CountVertices()));
        EXPECT_EQ(parts.surfaces[n].indices.size() / 2, static_cast<size_t>(surface->CountIndices()));
        EXPECT_LE(surface->aabb.min.x, surface->aabb.max.x);
        EXPECT_EQ(material, surface->GetMaterial());
    }
    std::vector<Vec3> again = Corners(start, goal);
    ASSERT_EQ(path.size(), again.size());
    for (size_t n = 0; n < path.size(); ++n) ExpectVec3Near(path[n], again[n]);
    // Written again: the same surfaces and as much data (Detour's links inside it name the mesh's new tile).
    TestNavTileRecord rewritten = ParseNavTileRecord(Written(tile));
    ASSERT_EQ(3u, rewritten.surfaces.size());
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_TRUE(rewritten.surfaces[n].positions == parts.surfaces[n].positions) << n;
        EXPECT_TRUE(rewritten.surfaces[n].indices == parts.surfaces[n].indices) << n;
    }
    EXPECT_EQ(parts.data.size(), rewritten.data.size());

    // A tile out of the Detour mesh writes no data, and reading that empties a tile.
    world->ClearNavMesh();
    std::string empty = Written(tile);
    // Eight zero bytes: a surface count of 0, then a data size of 0, four bytes each.
    EXPECT_EQ(std::string(8, '\0'), empty);
    // The good record goes in first, so that the empty one has something to take away. The empty
    // record is valid and gives true, unlike the damaged ones.
    ASSERT_TRUE(Read(record));
    ASSERT_TRUE(Read(empty));
    EXPECT_EQ(0u, tile->tileref);
    EXPECT_TRUE(tile->GetDebugger()->GetSurfaces().empty());
}

// A build still running when a record is read must be dropped; otherwise its result could later
// take the place of what was read.
TEST_F(NavTileRecordTest, ARecordReplacesABuildUnderWay)
{
    // Set up before Update starts the build, so that the build cannot finish before it is counted.
    BuildGate gate(mesh);
    tile->Invalidate();
    ASSERT_TRUE(mesh->Update());
    ASSERT_EQ(1, mesh->CountBuilds());
    // Opened before the read, which has to be done with the build's thread by the time it returns,
    // as the null thread below shows.
    gate.Open();
    ASSERT_TRUE(Read(record));
    EXPECT_EQ(0, mesh->CountBuilds());
    EXPECT_EQ(nullptr, tile->thread);
    EXPECT_EQ(path.size(), Corners(start, goal).size());
    // The read also settles the Invalidate above: no rebuild is left for Update to start.
    EXPECT_FALSE(mesh->Update());
}

// A refusal has to be complete: false, one error line, and neither tile, data, surfaces nor path
// left behind, even though a good tile stood there before.
TEST_F(NavTileRecordTest, DamagedRecordsLeaveTheTileEmptyWithAnErrorLine)
{
    const TestNavTileRecord good = ParseNavTileRecord(record);
    ASSERT_EQ(3u, good.surfaces.size());
    const std::string& data = good.data;
    // The first polygon and tree node, the detail triangles of the first polygon.
    size_t polygon = PolygonsAt(data);
    size_t detail = DetailMeshesAt(data);
    size_t tree = TreeAt(data);
    // The first polygon's detail triangles, four bytes each: three corners and the edge flags.
    dtPolyDetail first = Peek<dtPolyDetail>(data, detail);
    // triBase counts triangles, not bytes: a base of 3 lies 12 bytes into the section.
    size_t triangles = DetailTrianglesAt(data) + first.triBase * 4;
    // Without tree nodes the tree cases would write into whatever follows the tree, or past the
    // end.
    ASSERT_GT(Peek<int>(data, offsetof(dtMeshHeader, bvNodeCount)), 0);

    // Another tile's data: the neighbour at (17, 16) built from the same floor moved over.
    Floor(24, 24, 48, 16);
    // Its data is sound in itself and wrong only in its place. The tile stays built to the end of
    // the test, where it shows that refusals for (16, 16) leave neighbours alone.
    mesh->BuildTile(17, 16, 12, 1.3f);
    std::string foreign = ParseNavTileRecord(Written(mesh->GetTile(17, 16))).data;
    ASSERT_FALSE(foreign.empty());

    // Each case makes the damaged bytes: the good parts changed and written again, or the record cut short.
    using Bytes = std::function<std::string()>;
    // Returns a function rather than the bytes, so the damage is done when the case runs, on a
    // fresh copy of the good parts. change is captured by value because the parameter is gone by
    // then; good is captured by reference and lives as long as the test.
    auto changed = [&good](std::function<void(TestNavTileRecord&)> change) -> Bytes {
        return [&good, change] {
            TestNavTileRecord damaged = good;
            change(damaged);
            return WriteNavTileRecord(damaged);
        };
    };
    // The same for damage inside the Detour data: the record around it is written anew.
    auto changedData = [&changed](std::function<void(std::string&)> change) -> Bytes {
        return changed([change](TestNavTileRecord& r) { change(r.data); });
    };
    auto cut = [this](size_t length) -> Bytes { return [this, length] { return record.substr(0, length); }; };
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // A case damages one thing, so that a refusal can be put down to the check for it.
    const Case cases[] = {
        {"more surfaces than bytes", changed([](TestNavTileRecord& r) { r.surfacecount = 1000000; })},
        {"a negative surface count", changed([](TestNavTileRecord& r) { r.surfacecount = -1; })},
        {"a points surface", changed([](TestNavTileRecord& r) { r.surfaces[1].primitivetype = Surface::Points; })},
        {"an unknown primitive type", changed([](TestNavTileRecord& r) { r.surfaces[0].primitivetype = 99; })},
        {"position bytes beyond the record",
         changed([](TestNavTileRecord& r) { r.surfaces[0].positionbytes = 1 << 30; })},
        {"position bytes of no whole vertex",
         changed([](TestNavTileRecord& r) { r.surfaces[2].positions += std::string(4, '\0'); })},
        {"a negative index byte count", changed([](TestNavTileRecord& r) { r.surfaces[1].indexbytes = -2; })},
        {"index bytes of half an index",
         changed([](TestNavTileRecord& r) { r.surfaces[1].indices += std::string(1, '\0'); })},
        {"an index past the vertices", changed([](TestNavTileRecord& r) {
             // The vertex count is one past the last valid index: with 10 vertices the indices run
             // from 0 to 9, and 10 is written over the first one.
             int vertices = static_cast<int>(r.surfaces[0].positions.size() / 12);
             r.surfaces[0].indices.replace(0, 2, IndexBytes({vertices}));
         })},
        {"a data size beyond the record",
         changed([](TestNavTileRecord& r) { r.datasize = static_cast<int>(r.data.size()) + 1; })},
        {"a negative data size", changed([](TestNavTileRecord& r) { r.datasize = -5; })},
        {"cut inside the surfaces", cut(40)},
        {"cut inside the data size", cut(record.size() - data.size() - 2)},
        {"cut inside the data", cut(record.size() - 10)},
        {"no Detour magic", changedData([](std::string& d) { Poke<int>(d, offsetof(dtMeshHeader, magic), 0x41424344); })},
        {"another Detour version", changedData([](std::string& d) { Poke<int>(d, offsetof(dtMeshHeader, version), 6); })},
        {"another tile column", changedData([](std::string& d) { Poke<int>(d, offsetof(dtMeshHeader, x), 15); })},
        {"another tile row", changedData([](std::string& d) { Poke<int>(d, offsetof(dtMeshHeader, y), 17); })},
        {"a second layer", changedData([](std::string& d) { Poke<int>(d, offsetof(dtMeshHeader, layer), 1); })},
        {"more polygons than the data holds", changedData([](std::string& d) {
             // One polygon more moves the sections behind it, so the sizes the header implies no
             // longer add up to the data's length.
             Poke<int>(d, offsetof(dtMeshHeader, polyCount), Peek<int>(d, offsetof(dtMeshHeader, polyCount)) + 1);
         })},
        {"no links", changedData([](std::string& d) { Poke<int>(d, offsetof(dtMeshHeader, maxLinkCount), 0); })},
        {"an off-mesh connection counted",
         changedData([](std::string& d) { Poke<int>(d, offsetof(dtMeshHeader, offMeshConCount), 1); })},
        {"a polygon corner past the vertices", changedData([polygon](std::string& d) {
             // Overwrites the first corner of the first polygon.
             Poke<unsigned short>(d, polygon + offsetof(dtPoly, verts), 60000);
         })},
        {"a polygon of nine corners", changedData([polygon](std::string& d) {
             // A dtPoly has room for DT_VERTS_PER_POLYGON corners, which is 6; a reader trusting 9
             // would run out of the array.
             Poke<unsigned char>(d, polygon + offsetof(dtPoly, vertCount), 9);
         })},
        {"a neighbour past the polygons", changedData([polygon](std::string& d) {
             // Neighbours are stored as polygon number plus one, with 0 for a wall, so 5000 names
             // polygon 4999.
             Poke<unsigned short>(d, polygon + offsetof(dtPoly, neis), 5000);
         })},
        {"a vertex far outside the tile", changedData([](std::string& d) {
             // The first float after the header is the x of the first vertex.
             Poke<float>(d, dtAlign4(sizeof(dtMeshHeader)), 1e30f);
         })},
        {"a vertex not a number", changedData([](std::string& d) {
             // Four bytes further lies the same vertex's y. A NaN compares false with everything,
             // so a plain test for "below min or above max" would let it pass.
             Poke<float>(d, dtAlign4(sizeof(dtMeshHeader)) + 4, std::numeric_limits<float>::quiet_NaN());
         })},
        {"a polygon without detail triangles", changedData([detail](std::string& d) {
             Poke<unsigned char>(d, detail + offsetof(dtPolyDetail, triCount), 0);
         })},
        {"a detail triangle corner past the corners", changedData([triangles](std::string& d) {
             // The second corner of the first detail triangle. Corners number the polygon's own
             // vertices first and its extra detail vertices after them; 200 is past both.
             Poke<unsigned char>(d, triangles + 1, 200);
         })},
        {"a polygon whose detail triangles touch none of its edges", changedData([triangles, first](std::string& d) {
             // The fourth byte of a triangle holds its edge flags: for two triangles, bytes 3 and
             // 7 are cleared.
             for (int t = 0; t < first.triCount; ++t) Poke<unsigned char>(d, triangles + 4 * t + 3, 0);
         })},
        {"a tree leaf past the polygons",
         changedData([tree](std::string& d) { Poke<int>(d, tree + offsetof(dtBVNode, i), 100000); })},
        {"a tree jump past the end",
         changedData([tree](std::string& d) { Poke<int>(d, tree + offsetof(dtBVNode, i), -100000); })},
        {"a bounding box not finite", changedData([](std::string& d) {
             Poke<float>(d, offsetof(dtMeshHeader, bmax), std::numeric_limits<float>::infinity());
         })},
        {"a polygon wound the other way", changedData([polygon](std::string& d) {
             // Turns round just the corners in use: 4, 7, 9 becomes 9, 7, 4. The unused entries
             // behind them stay where they are.
             dtPoly poly = Peek<dtPoly>(d, polygon);
             std::reverse(poly.verts, poly.verts + poly.vertCount);
             Poke<dtPoly>(d, polygon, poly);
         })},
        {"an inner neighbour that does not name the polygon back", changedData([polygon](std::string& d) {
             // Looks for the first edge shared by two polygons of the tile and spoils that one. If
             // there were none, the data would stay good and the case would fail instead of
             // passing unnoticed.
             int count = Peek<int>(d, offsetof(dtMeshHeader, polyCount));
             for (int p = 0; p < count; ++p)
             {
                 dtPoly poly = Peek<dtPoly>(d, polygon + p * sizeof(dtPoly));
                 for (int v = 0; v < poly.vertCount; ++v)
                     if (poly.neis[v] != 0 && (poly.neis[v] & DT_EXT_LINK) == 0)
                     {
                         // Itself as its own neighbour.
                         poly.neis[v] = static_cast<unsigned short>(p + 1);
                         Poke<dtPoly>(d, polygon + p * sizeof(dtPoly), poly);
                         return;
                     }
             }
         })},
        {"an edge to the next tile inside the tile", changedData([polygon](std::string& d) {
             dtMeshHeader header = Peek<dtMeshHeader>(d, 0);
             size_t vertices = dtAlign4(sizeof(dtMeshHeader));
             // x is the first of a vertex's three floats, 12 bytes from one vertex to the next.
             auto x = [&](unsigned short v) { return Peek<float>(d, vertices + v * 12); };
             for (int p = 0; p < header.polyCount; ++p)
             {
                 dtPoly poly = Peek<dtPoly>(d, polygon + p * sizeof(dtPoly));
                 for (int v = 0; v < poly.vertCount; ++v)
                 {
                     // Edge v runs from corner v to the next, and the remainder closes the ring:
                     // with four corners, edge 3 joins corners 3 and 0.
                     unsigned short a = poly.verts[v], b = poly.verts[(v + 1) % poly.vertCount];
                     // A wall away from the +x side, marked as leading across it.
                     if (poly.neis[v] == 0 && x(a) < header.bmax[0] - 2 && x(b) < header.bmax[0] - 2)
                     {
                         // DT_EXT_LINK marks an edge leading to another tile, and the low bits
                         // give the side, 0 being +x. Both ends lie more than 2 units short of
                         // that side, so the link cannot be true.
                         poly.neis[v] = DT_EXT_LINK | 0;
                         Poke<dtPoly>(d, polygon + p * sizeof(dtPoly), poly);
                         return;
                     }
                 }
             }
         })},
        {"the data of another tile", changed([foreign](TestNavTileRecord& r) { r.data = foreign; })},
        {"garbage data", changed([](TestNavTileRecord& r) { r.data = std::string(200, '\x7f'); })},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built first, so that the refusal has something to take away.
        ASSERT_TRUE(Read(record));
        ASSERT_NE(0u, tile->tileref);
        // Made before the capture starts, so that the captured lines are those of the read.
        std::string bytes = c.bytes();
        PrintCapture output;
        EXPECT_FALSE(Read(bytes));
        // Comparing the whole list checks the text and also that it was printed just once.
        EXPECT_EQ(std::vector<std::string>{"Error: Damaged navigation tile record."}, output.Lines());
        EXPECT_EQ(0u, tile->tileref);
        EXPECT_EQ(0, tile->GetDataSize());
        EXPECT_TRUE(tile->GetDebugger()->GetSurfaces().empty());
        EXPECT_TRUE(Corners(start, goal).empty());
    }
    // The neighbour's own data was never touched.
    EXPECT_NE(0u, mesh->GetTile(17, 16)->tileref);
}
