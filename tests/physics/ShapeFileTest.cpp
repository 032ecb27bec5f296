// Shapes from shape files: the reader's lines and results for good files and
// for damaged ones (cut anywhere, lying counts, vertices a part lacks), and
// random damage that must be refused or read, never more.
#include <climits>
#include <random>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "fixtures/ShapeFileWriter.h"
#include "math/PickInfo.h"
#include "physics/BulletFixture.h"
#include "support/CpuGraphicsDriver.h"
#include "support/TestSupport.h"

namespace {
// "{path}" stays literal here. The table test replaces it with the real path, which is known only
// once the test's folder exists.
const char* const Loading = "Loading shape \"{path}...\"";
const char* const Failed = "Error: Failed to load shape \"{path}\"";
const char* const Deleted = "Deleting shape \"{path}\"";
// The reader's own error lines hold no path, so the cut test can compare them as they stand.
const char* const EndsEarly = "Error: Shape file ends early.";
const char* const TooManyParts = "Error: Shape file counts more parts than it holds.";
const char* const TooManyPoints = "Error: Shape file counts more points than it holds.";
const char* const TooManyCorners = "Error: Shape file counts more vertices and triangles than it holds.";

// The centre lies inside the hull of the corners, so it adds a ninth point without changing the
// outline. A reader that dropped inner points would show in the point count.
std::vector<std::array<float, 3>> CubeAndCentre()
{
    std::vector<std::array<float, 3>> points = UnitCubeCorners();
    points.push_back({0, 0, 0});
    return points;
}

std::string FileOf(std::vector<TestShapePart> parts)
{
    TestShapeFile file;
    file.parts = std::move(parts);
    return WriteShapeFile(file);
}

// Gives the struct, not the bytes, so that a caller can falsify one field before writing.
TestShapeFile FileWithParts(std::vector<TestShapePart> parts)
{
    TestShapeFile file;
    file.parts = std::move(parts);
    return file;
}

std::string Version(int version)
{
    TestShapeFile file = FileWithParts({HullPart(UnitCubeCorners())});
    file.version = version;
    return WriteShapeFile(file);
}

// Only the written count lies; the one hull behind it stays whole, with 8 bytes of type and point
// count and 96 of points. At 4 bytes for the least a part can take, those 104 bytes have room for
// 26 parts, so a count of 3 passes the first check and 100 does not.
std::string PartCount(int count)
{
    TestShapeFile file = FileWithParts({HullPart(UnitCubeCorners())});
    file.partcount = count;
    return WriteShapeFile(file);
}

// The eight points are written whatever the count says: counting 9 asks for 108 bytes where 96
// remain.
TestShapePart HullCounting(int count)
{
    TestShapePart part = HullPart(UnitCubeCorners());
    part.pointcount = count;
    return part;
}

// An empty optional leaves that count as it is. Vertices and triangles are checked as one sum: 5
// vertices and the quad's 2 triangles need 60 + 24 = 84 bytes where 72 remain.
TestShapePart QuadCounting(std::optional<int> vertices, std::optional<int> triangles)
{
    TestShapePart part = QuadMesh();
    part.pointcount = vertices;
    part.trianglecount = triangles;
    return part;
}

// Changes the last corner of the second triangle, so the reader has passed every other corner
// before it meets the bad one. With 4 vertices the valid indices are 0 to 3, which makes 4 and -1
// the nearest wrong ones.
TestShapePart QuadWithCorner(int index)
{
    TestShapePart part = QuadMesh();
    part.triangles[1][2] = index;
    return part;
}

struct ReaderCase
{
    const char* name;
    std::optional<std::string> file;  // written as the loaded file; none: no file at all
    int flags;
    // Printed from the load to the release of the result ("{path}": the real path).
    std::vector<std::string> lines;
    // Also true where reading fails under Asset::CreateNew: the load then gives an empty shape
    // instead of null.
    bool loads;
    // Kind and parts are compared only when a shape comes back, so refused cases leave them out.
    int kind = 0;
    int parts = 0;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// ReaderCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ReaderCase& test, std::ostream* stream)
{
    *stream << test.name;
}

std::vector<ReaderCase> ReaderCases()
{
    // Well formed except for one of the four header bytes, so nothing but the header check can
    // refuse it.
    std::string badheader = FileOf({HullPart(UnitCubeCorners())});
    badheader[2] = 'X';
    // std::nullopt and std::string() are different cases: no file on disk, and a file of zero
    // bytes. The INT_MAX counts matter because 2147483647 times 12 bytes does not fit in a 32-bit
    // int, so a size check done in int would overflow instead of refusing.
    return {
        {"HullCube", FileOf({HullPart(CubeAndCentre())}), 0, {Loading, Deleted}, true, Shape::ConvexHullShape, 1},
        {"LoadQuietStillPrintsTheLoadingLine", FileOf({HullPart(CubeAndCentre())}), Asset::LoadQuiet,
         {Loading, Deleted}, true, Shape::ConvexHullShape, 1},
        {"MeshQuad", FileOf({QuadMesh()}), 0, {Loading, Deleted}, true, Shape::PolyMeshShape, 1},
        {"TwoHulls", FileOf({HullPart(UnitCubeCorners()), HullPart(CubeAndCentre())}), 0, {Loading, Deleted}, true,
         Shape::ConvexHullShape, 2},
        // An unknown type is its type word alone; the kind is the last part's, known or not.
        {"TypesFiveSevenFive", FileOf({HullPart(UnitCubeCorners()), OtherPart(7), HullPart(UnitCubeCorners())}), 0,
         {Loading, Deleted}, true, Shape::ConvexHullShape, 2},
        {"TypesFiveSeven", FileOf({HullPart(UnitCubeCorners()), OtherPart(7)}), 0, {Loading, Deleted}, true,
         Shape::ConvexDecompositionShape, 1},
        {"HullThenMesh", FileOf({HullPart(UnitCubeCorners()), QuadMesh()}), 0, {Loading, Deleted}, true,
         Shape::PolyMeshShape, 2},
        {"NoParts", FileOf({}), 0, {Loading, Deleted}, true, Shape::NoShape, 0},
        {"NegativePartCountCountsNothing", PartCount(-3), 0, {Loading, Deleted}, true, Shape::NoShape, 0},
        // The points written after the count are left unread, as bytes after the last part.
        {"NegativePointCountCountsNothing", FileOf({HullCounting(-1)}), 0, {Loading, Deleted}, true,
         Shape::ConvexHullShape, 1},
        {"BytesAfterTheLastPartAreLeftAlone", FileOf({QuadMesh()}) + "trailing", 0, {Loading, Deleted}, true,
         Shape::PolyMeshShape, 1},

        {"MissingFile", std::nullopt, 0, {Loading, "Error: Failed to read file \"{path}\".", Failed}, false},
        {"MissingFileWithCreateNew", std::nullopt, Asset::CreateNew,
         {Loading, "Error: Failed to read file \"{path}\".", Deleted}, true},
        {"EmptyFile", std::string(), 0, {Loading, "Error: Shape file header not found.", Failed}, false},
        {"ShorterThanTheHeader", "PH", 0, {Loading, "Error: Shape file header not found.", Failed}, false},
        {"BadHeader", badheader, 0, {Loading, "Error: Shape file header not found.", Failed}, false},
        {"BadHeaderWithCreateNew", badheader, Asset::CreateNew, {Loading, "Error: Shape file header not found.", Deleted},
         true},
        {"VersionOne", Version(1), 0, {Loading, "Error: Unsupported shape file version.", Failed}, false},
        {"VersionThree", Version(3), 0, {Loading, "Error: Unsupported shape file version.", Failed}, false},

        // Two parts more than there are, in bytes enough for them to start: the third type is missing.
        {"PartCountPastTheEnd", PartCount(3), 0, {Loading, EndsEarly, Failed}, false},
        {"MorePartsThanTheFileHolds", PartCount(100), 0, {Loading, TooManyParts, Failed}, false},
        {"HugePartCount", PartCount(INT_MAX), 0, {Loading, TooManyParts, Failed}, false},
        {"MorePointsThanTheFileHolds", FileOf({HullCounting(9)}), 0, {Loading, TooManyPoints, Failed}, false},
        {"HugePointCount", FileOf({HullCounting(INT_MAX)}), 0, {Loading, TooManyPoints, Failed}, false},
        {"MoreVerticesThanTheFileHolds", FileOf({QuadCounting(5, std::nullopt)}), 0, {Loading, TooManyCorners, Failed},
         false},
        {"HugeVertexCount", FileOf({QuadCounting(INT_MAX, std::nullopt)}), 0, {Loading, TooManyCorners, Failed}, false},
        {"HugeTriangleCount", FileOf({QuadCounting(std::nullopt, INT_MAX)}), 0, {Loading, TooManyCorners, Failed},
         false},
        {"HugeCountsTogether", FileOf({QuadCounting(INT_MAX, INT_MAX)}), 0, {Loading, TooManyCorners, Failed}, false},
        {"CornerPastTheVertices", FileOf({QuadWithCorner(4)}), 0,
         {Loading, "Error: Shape file triangle corner 4 is outside its part's 4 vertices.", Failed}, false},
        {"NegativeCorner", FileOf({QuadWithCorner(-1)}), 0,
         {Loading, "Error: Shape file triangle corner -1 is outside its part's 4 vertices.", Failed}, false},
        // The reader adds nothing of a file it refuses, also what came before the damage.
        {"DamageAfterAGoodPart", FileOf({HullPart(UnitCubeCorners()), QuadWithCorner(7)}), Asset::CreateNew,
         {Loading, "Error: Shape file triangle corner 7 is outside its part's 4 vertices.", Deleted}, true,
         Shape::NoShape, 0},
    };
}

// GoogleTest takes only letters, digits and underscores in these names, and each must be unique in
// the table.
std::string CaseName(const testing::TestParamInfo<ReaderCase>& info)
{
    return info.param.name;
}

// WorkingFolderTest is already a GoogleTest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class ShapeFileReader : public WorkingFolderTest, public testing::WithParamInterface<ReaderCase>
{
protected:
    // Members are destroyed in reverse order, so the physics driver goes while the graphics driver
    // is still there. Keep this order.
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
};

// The bytes as a stream of their own (one reference for the caller).
Stream* MemoryStream(const std::string& bytes)
{
    Bank* bank = Bank::Create(static_cast<int>(bytes.size()));
    // Zero bytes are a valid input here, as for the cut at 0; there is then nothing to copy.
    if (!bytes.empty()) bank->PokeMem(0, bytes.data(), static_cast<int>(bytes.size()));
    return BankStream::Create(bank, true);
}

// The shape file of bytes read into a new empty shape; what it printed in lines.
Ref<BulletShape> Read(const std::string& bytes, bool& read, std::vector<std::string>* lines = nullptr)
{
    // The cast holds only while a BulletPhysicsDriver is current, so each caller sets one up
    // first.
    Ref<BulletShape> shape = Ref<BulletShape>::Adopt(static_cast<BulletShape*>(PhysicsDriver::GetCurrent()->CreateShape()));
    Ref<Stream> stream = Ref<Stream>::Adopt(MemoryStream(bytes));
    // Captures from here on, so the lines are those of ReadShapeFile alone, without the loading
    // and deleting lines that surround a Shape::Load.
    PrintCapture capture;
    // The outcome goes out through read and the shape is returned either way, which lets callers
    // check that a refused file left it empty.
    read = shape->ReadShapeFile(stream);
    if (lines != nullptr) *lines = capture.Lines();
    return shape;
}
}

TEST_P(ShapeFileReader, PrintsItsLinesAndGivesTheShape)
{
    const ReaderCase& test = GetParam();
    if (test.file) folder.Write("case.phy", *test.file);
    std::string real = FileSystem::RealPath("case.phy");

    // Must start before the load, whose first line is already expected.
    PrintCapture capture;
    Shape* loaded = Shape::Load("case.phy", test.flags);
    ASSERT_EQ(test.loads, loaded != nullptr);
    if (loaded != nullptr)
    {
        EXPECT_EQ(test.kind, loaded->kind);
        EXPECT_EQ(test.parts, static_cast<BulletShape*>(loaded)->CountParts());
        EXPECT_EQ(real, loaded->GetPath());
        // Released while the capture still runs, because the deleting line is part of what the
        // case expects.
        loaded->Release();
    }
    std::vector<std::string> expected;
    for (const std::string& line : test.lines) expected.push_back(String::Replace(line, "{path}", real));
    // Compares the whole list, so an extra line, a missing one or a changed order fails too.
    EXPECT_EQ(expected, capture.Lines());
    // Holds for failed loads as well: neither a refused nor a released shape may stay in the
    // driver's cache.
    EXPECT_EQ(0, physics.driver->CountCachedAssets());
}

INSTANTIATE_TEST_SUITE_P(Files, ShapeFileReader, testing::ValuesIn(ReaderCases()), CaseName);

TEST(ShapeFile, PartsBecomeCollisionsInTheShapesSpace)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
    bool read = false;
    Ref<BulletShape> shape = Read(FileOf({HullPart(CubeAndCentre()), QuadMesh()}), read);
    ASSERT_TRUE(read);
    // The hull keeps its points; the mesh its vertices and triangles; the bounds take both.
    EXPECT_EQ(9u, static_cast<const BulletHull*>(shape->GetPart(0))->GetPoints().size());
    EXPECT_EQ(2, shape->polygoncount);
    ExpectVec3Near(Vec3(-0.5f, -0.5f, -0.5f), shape->aabb.min);
    ExpectVec3Near(Vec3(1, 0.5f, 1), shape->aabb.max);
    // Picks see part 0: the hull, not the quad beside it.
    PickInfo pick;
    ASSERT_TRUE(shape->Pick(Vec3(0, 5, 0), Vec3(0, -5, 0), pick, Vec3(), true));
    EXPECT_NEAR(0.5f, pick.position.y, 1e-3f);
    // At x and z of 0.9 the ray is past the cube's side at 0.5 but within the quad, which reaches
    // 1.
    EXPECT_FALSE(shape->Pick(Vec3(0.9f, 5, 0.9f), Vec3(0.9f, -5, 0.9f), pick, Vec3(), true));
}

TEST(ShapeFile, AFileCutAnywhereIsRefusedWithTheLineOfWhereItEnds)
{
    ScopedCurrent<BulletPhysicsDriver> physics;
    // Header 0-3, version 4-7, part count 8-11; the hull: type 12-15, point
    // count 16-19, four points 20-67; the mesh: type 68-71, counts 72-79,
    // vertices 80-127, triangles 128-151.
    TestShapePart hull = HullPart({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    std::string whole = FileOf({hull, QuadMesh()});
    // 12 bytes up to the part count, 8 + 48 for the hull and 12 + 48 + 24 for the mesh. The
    // offsets below depend on this size.
    ASSERT_EQ(152u, whole.size());
    struct Range
    {
        size_t end;  // cuts below this offset, and from the previous end on, print line
        const char* line;
    };
    // The part count check wants 4 bytes for each of the two parts. A cut at 19 leaves 7 bytes
    // after the count and fails there; a cut at 20 leaves 8, passes, and fails on the hull's
    // points instead.
    const Range ranges[] = {
        {4, "Error: Shape file header not found."}, {12, EndsEarly}, {20, TooManyParts}, {68, TooManyPoints},
        {80, EndsEarly}, {152, TooManyCorners},
    };
    // Declared outside the loops so that each range goes on where the last one ended; together
    // they try every length from 0 to 151.
    size_t cut = 0;
    for (const Range& range : ranges)
        for (; cut < range.end; ++cut)
        {
            SCOPED_TRACE("cut at " + std::to_string(cut));
            bool read = true;
            std::vector<std::string> lines;
            Ref<BulletShape> shape = Read(whole.substr(0, cut), read, &lines);
            EXPECT_FALSE(read);
            EXPECT_EQ(std::vector<std::string>{range.line}, lines);
            // From 68 on the hull was complete before the data ran out, yet it must not be left in
            // the shape.
            EXPECT_EQ(0, shape->CountParts());
            EXPECT_EQ(Shape::NoShape, shape->kind);
        }
    // The uncut file must load, or the refusals above would prove nothing.
    bool read = false;
    Read(whole, read);
    EXPECT_TRUE(read);
}

TEST(ShapeFile, RandomDamageIsReadOrRefusedButNeverRunsPastTheBytes)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
    std::string whole = FileOf({HullPart(CubeAndCentre()), OtherPart(8), QuadMesh(), HullPart(UnitCubeCorners())});
    // The fixed seed makes every run damage the same bytes, so a round number in a failure can be
    // reproduced.
    std::mt19937 random(2300);
    System::SetPrintEnabled(false);
    int refused = 0;
    for (int round = 0; round < 3000; ++round)
    {
        std::string bytes = whole;
        for (int count = 1 + static_cast<int>(random() % 8); count > 0; --count)
        {
            // In the top byte of a count, 0xff makes it negative and 0x7f makes it huge. Purely
            // random bytes would hit such values far less often.
            char values[] = {static_cast<char>(random()), '\xff', '\x7f', '\0'};
            bytes[random() % bytes.size()] = values[random() % 4];
        }
        // About one round in four is also cut, to any length from 0 to one byte less than the
        // whole.
        if (random() % 4 == 0) bytes.resize(random() % bytes.size());
        bool read = false;
        Ref<BulletShape> shape = Read(bytes, read);
        if (!read)
        {
            ++refused;
            ASSERT_EQ(0, shape->CountParts()) << "round " << round;
            continue;
        }
        // What was read holds together: every part gives a collision, the parts can be picked and drawn.
        PickInfo pick;
        shape->Pick(Vec3(0, 5, 0), Vec3(0, -5, 0), pick, Vec3(), true);
        shape->Pick(Vec3(0, 5, 0), Vec3(0, -5, 0), pick, Vec3(0.2f, 0.2f, 0.2f), true);
        for (int part = 0; part < shape->CountParts(); ++part)
            ASSERT_NE(nullptr, shape->GetScaledCollision(Vec3(2, 2, 2), part)) << "round " << round;
        shape->GetSurface();
    }
    System::SetPrintEnabled(true);
    // Both outcomes were seen.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 3000);
}
