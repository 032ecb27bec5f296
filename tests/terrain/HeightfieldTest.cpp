// The procedural height grid: sampling and its clamping, the filters, the
// generators, erosion, and the same grid from the same calls in any fresh process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "terrain/Heightfield.h"

namespace {
const float NaN = std::numeric_limits<float>::quiet_NaN();
// Set in the child processes of the fresh-process test: they print their grid's checksum.
const char* const ChildVariable = "ORVANTESK_HEIGHTFIELD_CHILD";

// Lists the samples with x outermost, so (x, y) lands at index x * size + y. Equality of two lists
// therefore compares grids point by point, and a grid of size 0 gives an empty list.
std::vector<float> Values(Heightfield& field)
{
    std::vector<float> values;
    for (int x = 0; x < field.GetSize(); ++x)
        for (int y = 0; y < field.GetSize(); ++y) values.push_back(field.GetHeight(x, y));
    return values;
}

// Each value goes through SetHeight, so narrow grids store it clamped and rounded to their width,
// not as the function returned it.
void Fill(Heightfield& field, const std::function<float(int, int)>& value)
{
    for (int x = 0; x < field.GetSize(); ++x)
        for (int y = 0; y < field.GetSize(); ++y) field.SetHeight(x, y, value(x, y));
}

// A constant source to put in a field's random member, so that every draw is the same extreme one.
int TopDraw()
{
    return 32767;
}

// The grid that every fresh process makes from the engine's unseeded generator.
unsigned long GridChecksum()
{
    Heightfield field(2, 33);
    // The scale has to be set before the erosion below: with a zero y scale HydraulicErosion
    // changes nothing and would drop out of the checksum.
    field.scale = Vec3(1, 40, 1);
    field.SimplexNoise(2, 4);
    Heightfield cells(2, 33);
    cells.CellularNoise();
    field.Mix(&cells, 0.3f);
    field.DiamondSquare(0.5f, 1);
    field.HydraulicErosion(2, 6, 10);
    unsigned long hash = 1469598103;
    // Each height goes back to its 16-bit step, rounded by the added half: 32768 / 65535 becomes
    // 32768 again. The multiplication after each xor makes the order of samples count, and
    // unsigned overflow simply wraps.
    for (float v : Values(field)) hash = (hash ^ static_cast<unsigned long>(v * 65535 + 0.5f)) * 1099511628211UL;
    return hash;
}

// Runs this same executable again, limited to the fresh-process test, and returns its "checksum N"
// text without the newline. Returns "" when the program's path or the pipe cannot be had, and the
// whole output when no checksum was printed, so that the failed assertion can show it.
std::string RunChild()
{
    char self[4096] = {};
    // readlink writes no terminating zero. The zeroed buffer and the byte held back supply it.
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return "";
    // The assignment in front of the command sets the variable for the child alone, and the quotes
    // keep a path with spaces in one piece. popen reads standard output only, hence the
    // redirection of standard error.
    std::string command = std::string(ChildVariable) + "=1 '" + self +
                          "' --gtest_filter=HeightfieldTest.SameGridInEveryFreshProcess 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) output += buffer;
    pclose(pipe);
    // Only the checksum is compared, since the test runner's own lines around it carry timings
    // that differ between runs.
    size_t at = output.find("checksum ");
    return at == std::string::npos ? output : output.substr(at, output.find('\n', at) - at);
}
}

TEST(HeightfieldTest, SamplingClampsAtEveryWidth)
{
    Heightfield bytes(1, 8);
    Fill(bytes, [](int, int) { return 0; });
    // Both coordinates lie outside the 8-sample grid and clamp to (0, 7). 0.2 * 255 is 51, so the
    // byte holds the value without rounding loss.
    bytes.SetHeight(-5, 11, 0.2f);
    EXPECT_FLOAT_EQ(51 / 255.0f, bytes.GetHeight(0, 7));
    EXPECT_FLOAT_EQ(51 / 255.0f, bytes.GetHeight(-5, 8 + 3));

    struct Case
    {
        int width;
        float value;
        float read;
    };
    // Widths 1 and 2 clamp to 0..1 and round to the nearest step: 0.5 * 255 = 127.5 is stored as
    // 128, and 0.5 * 65535 = 32767.5 as 32768. NaN becomes 0 there. Width 4 keeps values as they
    // are, even outside 0..1.
    const Case cases[] = {{1, 1.2f, 1}, {1, -0.3f, 0}, {1, 0.5f, 128 / 255.0f}, {1, NaN, 0},
                          {2, 0.5f, 32768 / 65535.0f}, {2, 7, 1}, {2, NaN, 0}, {4, -3, -3}, {4, 12.5f, 12.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.value);
        Heightfield field(c.width, 4);
        field.SetHeight(2, 3, c.value);
        EXPECT_FLOAT_EQ(c.read, field.GetHeight(2, 3));
    }

    Heightfield floats(4, 6);
    Fill(floats, [](int x, int y) { return x * 10.0f + y; });
    EXPECT_EQ(floats.GetHeight(2, 3), floats.GetElevation(2, 3));
    // Halfway between the samples 23 and 33 gives 28. Far coordinates clamp to the last sample,
    // (5, 5), which holds 55, while a NaN coordinate comes out as NaN.
    EXPECT_FLOAT_EQ(28, floats.GetElevation(2.5f, 3));
    EXPECT_FLOAT_EQ(55, floats.GetElevation(40, 1e9f));
    EXPECT_TRUE(std::isnan(floats.GetElevation(NaN, -1e30f)));

    // Grids that hold nothing read 0 and take nothing.
    Heightfield empty;
    // Sample widths are 1, 2 or 4 bytes, so a width of 3 gives a grid without samples, as do a
    // negative size and one above MaxSize.
    Heightfield oddwidth(3, 8);
    Heightfield negative(2, -4);
    Heightfield huge(4, Heightfield::MaxSize + 1);
    for (Heightfield* field : {&empty, &oddwidth, &negative, &huge})
    {
        field->SetHeight(0, 0, 1);
        EXPECT_EQ(0.0f, field->GetHeight(0, 0));
        field->Normalize();
        field->Smooth();
        field->SimplexNoise(2, 3);
        field->CellularNoise();
        field->DiamondSquare(0.5f, 1);
        field->Perturb(1);
        field->HydraulicErosion(2, 4, 4);
    }
    EXPECT_EQ(0, negative.GetSize());
    EXPECT_EQ(0, huge.GetSize());
    // A default-made grid starts with scale 1, unlike one made with a width and size, whose scale
    // is zero.
    EXPECT_EQ(Vec3(1, 1, 1), empty.scale);
}

TEST(HeightfieldTest, NormalsAndSlopes)
{
    Heightfield field(4, 8);
    Fill(field, [](int, int) { return 0.3f; });
    // The sized grid has no scale until the caller gives one.
    EXPECT_EQ(Vec3(0, 0, 0), field.GetNormal(3, 3));
    // The zero normal has no upward part, which reads as a vertical slope of 90 degrees rather
    // than as flat ground.
    EXPECT_FLOAT_EQ(90, field.GetSlope(3, 3));
    field.scale = Vec3(1, 10, 1);
    EXPECT_EQ(Vec3(0, 1, 0), field.GetNormal(3, 3));
    EXPECT_EQ(0.0f, field.GetSlope(-4, 30));

    // One world unit up per step along x: 45 degrees, the normal leaning back along -x.
    Fill(field, [](int x, int) { return x * 0.1f; });
    // 0.1 per sample times the y scale of 10 is a rise of 1 over a spacing of 1.
    EXPECT_NEAR(45, field.GetSlope(3, 3), 1e-3);
    Vec3 normal = field.GetNormal(3, 3);
    EXPECT_NEAR(-std::sqrt(0.5f), normal.x, 1e-5);
    EXPECT_NEAR(std::sqrt(0.5f), normal.y, 1e-5);
}

TEST(HeightfieldTest, ShapingFilters)
{
    Heightfield field(4, 17);
    field.scale = Vec3(1, 1, 1);

    // Heights run from 2 at (0, 0) to 2 + 16 + 4 = 22 at (16, 16); Normalize must map these ends
    // to exactly 0 and 1.
    Fill(field, [](int x, int y) { return 2.0f + x + y * 0.25f; });
    field.Normalize();
    std::vector<float> values = Values(field);
    EXPECT_EQ(0.0f, *std::min_element(values.begin(), values.end()));
    EXPECT_EQ(1.0f, *std::max_element(values.begin(), values.end()));
    // A flat grid has no range to divide by: the result is 0 everywhere, not NaN.
    Fill(field, [](int, int) { return 7; });
    field.Normalize();
    EXPECT_EQ(std::vector<float>(17 * 17, 0), Values(field));

    // Sixteenths are exact in a float and x = 8 gives exactly 0.5, so the limits can be compared
    // without tolerance.
    Fill(field, [](int x, int) { return x / 16.0f; });
    field.Ceiling(0.5f, 1);
    values = Values(field);
    EXPECT_EQ(0.5f, *std::max_element(values.begin(), values.end()));
    Fill(field, [](int x, int) { return x / 16.0f; });
    field.Floor(0.5f, 1);
    values = Values(field);
    EXPECT_EQ(0.5f, *std::min_element(values.begin(), values.end()));

    Fill(field, [](int, int) { return 0; });
    // On flat ground the crater is 0.5 at its centre (8, 8) and rises to 1 at the corner. (8, 3),
    // five samples out, must lie between.
    field.Crater(1);
    EXPECT_FLOAT_EQ(0.5f, field.GetHeight(8, 8));
    EXPECT_FLOAT_EQ(1, field.GetHeight(0, 0));
    EXPECT_GT(field.GetHeight(8, 3), 0.5f);
    EXPECT_LT(field.GetHeight(8, 3), 1);

    Fill(field, [](int, int) { return 0.3f; });
    field.Terrace(0.25f, 1);
    // 0.3 stands 0.05 above the step at 0.25, a fifth of the step height. The sine runs from -90
    // to 90 degrees over a step, here -54, which gives about 0.095 of 0.25: the height sinks to
    // about 0.274, closer to the step.
    EXPECT_NEAR(0.25f + (std::sin((0.2 * 180 - 90) * M_PI / 180) / 2 + 0.5) * 0.25, field.GetHeight(4, 4), 1e-5);
    // With a zero y scale Terrace has to leave the grid alone.
    field.scale = Vec3(1, 0, 1);
    std::vector<float> before = Values(field);
    field.Terrace(0.25f, 1);
    EXPECT_EQ(before, Values(field));

    // One height below zero, one low and one high: only the low one may change.
    Fill(field, [](int x, int) { return x == 0 ? -1.0f : x == 1 ? 0.125f : 0.6f; });
    field.RaiseLowlands();
    EXPECT_EQ(-1.0f, field.GetHeight(0, 0));
    EXPECT_FLOAT_EQ(0.25f, field.GetHeight(1, 0));
    EXPECT_FLOAT_EQ(0.6f, field.GetHeight(2, 0));

    for (int width : {1, 2})
    {
        Heightfield uniform(width, 9);
        // 0.4 falls on a whole step in both widths (102 of 255, 26214 of 65535), so averaging
        // equal neighbours must give back the same value, borders included.
        Fill(uniform, [](int, int) { return 0.4f; });
        before = Values(uniform);
        uniform.Smooth();
        EXPECT_EQ(before, Values(uniform)) << width;
    }
}

TEST(HeightfieldTest, MixByStrengthAndSlope)
{
    Heightfield field(4, 16);
    field.scale = Vec3(1, 1, 1);
    Heightfield other(4, 8);
    Fill(other, [](int, int) { return 5; });
    // Flat for x below 8, then one unit up per step (45 degrees).
    auto ground = [](int x, int) { return x < 8 ? 0.0f : x - 8.0f; };
    Fill(field, ground);
    std::vector<float> before = Values(field);
    // Strength 0 and a missing other grid both leave the field untouched, the latter even when
    // mixing by slope.
    field.Mix(&other, 0);
    field.Mix(nullptr, 1, true);
    EXPECT_EQ(before, Values(field));

    // Mixing by slope leaves flat ground at 0, while the 45 degree ramp takes the other grid's 5
    // in full.
    field.Mix(&other, 1, true);
    EXPECT_EQ(0.0f, field.GetHeight(3, 3));
    EXPECT_EQ(5.0f, field.GetHeight(12, 3));
    // The other grid is read through its own clamping, whatever its size.
    EXPECT_EQ(5.0f, field.GetHeight(13, 12));

    Fill(field, ground);
    // Without the slope flag the mix is even everywhere: (0 + 5) / 2 = 2.5 on the flat part and (4
    // + 5) / 2 = 4.5 at x = 12.
    field.Mix(&other, 0.5f);
    EXPECT_FLOAT_EQ(2.5f, field.GetHeight(3, 3));
    EXPECT_FLOAT_EQ(4.5f, field.GetHeight(12, 3));

    // Without a scale every point counts as vertical: nothing worse than a full mix.
    field.scale = Vec3(0, 0, 0);
    Fill(field, ground);
    field.Mix(&other, 1, true);
    EXPECT_EQ(std::vector<float>(16 * 16, 5), Values(field));
}

TEST(HeightfieldTest, GeneratorsReachExactlyZeroAndOne)
{
    const std::vector<std::function<void(Heightfield&)>> generators = {
        [](Heightfield& f) { f.SimplexNoise(2, 4); },
        [](Heightfield& f) { f.SimplexNoise(3, 1); },
        [](Heightfield& f) { f.CellularNoise(); },
    };
    for (size_t g = 0; g < generators.size(); ++g)
    {
        // Four-byte samples are not clamped, so an overshoot by a generator would show. The
        // starting -7 lies outside the expected range, so old contents must not survive.
        Heightfield field(4, 33);
        Fill(field, [](int, int) { return -7; });
        generators[g](field);
        std::vector<float> values = Values(field);
        EXPECT_EQ(0.0f, *std::min_element(values.begin(), values.end())) << g;
        EXPECT_EQ(1.0f, *std::max_element(values.begin(), values.end())) << g;
    }

    // Diamond-square writes every sample of a power-of-two grid.
    Heightfield square(4, 64);
    // -7 serves as the mark of a sample that was never written.
    Fill(square, [](int, int) { return -7; });
    square.DiamondSquare(0.6f, 0.5f);
    for (float v : Values(square))
    {
        ASSERT_NE(-7.0f, v);
        ASSERT_TRUE(std::isfinite(v));
    }

    // The warp moves values about but makes none.
    Heightfield warped(2, 32);
    warped.CellularNoise();
    warped.Perturb(1);
    std::vector<float> values = Values(warped);
    EXPECT_GE(*std::min_element(values.begin(), values.end()), 0.0f);
    EXPECT_LE(*std::max_element(values.begin(), values.end()), 1.0f);
}

TEST(HeightfieldTest, TheGeneratorsTopDrawStaysInsideTheTables)
{
    // A draw of 32767 makes Random(256) exactly 256 and puts drops on the far border.
    Heightfield field(2, 24);
    field.scale = Vec3(1, 20, 1);
    field.random = TopDraw;
    field.SimplexNoise(2, 5);
    std::vector<float> first = Values(field);
    for (float v : first) ASSERT_TRUE(v >= 0 && v <= 1);
    // With every draw the same, a second run must repeat the first, whatever the grid held before
    // it.
    field.SimplexNoise(2, 5);
    EXPECT_EQ(first, Values(field));
    field.CellularNoise();
    field.DiamondSquare(0.5f, 1);
    field.HydraulicErosion(3, 8, 5);
    for (float v : Values(field)) ASSERT_TRUE(v >= 0 && v <= 1);
}

TEST(HeightfieldTest, ThermalErosion)
{
    Heightfield field(4, 9);
    field.scale = Vec3(1, 1, 1);
    // A peak whose diagonal neighbours stand as high as it: only orthogonal ones are lower.
    Fill(field, [](int x, int y) { return (x + y) % 2 == 0 ? 3.0f : 0.0f; });
    std::vector<float> before = Values(field);
    field.ThermalErosion(30, 1);
    EXPECT_EQ(before, Values(field));

    // A spike sheds half its drop onto its lowest diagonal neighbour; the first of equals wins.
    Fill(field, [](int x, int y) { return x == 4 && y == 4 ? 4.0f : 0.0f; });
    // The drop of 4 is halved, so spike and receiver both end at 2. All four diagonals are equally
    // low and (3, 3) is met first, so (5, 5) gets nothing.
    field.ThermalErosion(30, 1);
    EXPECT_FLOAT_EQ(2, field.GetHeight(4, 4));
    EXPECT_FLOAT_EQ(2, field.GetHeight(3, 3));
    EXPECT_FLOAT_EQ(0, field.GetHeight(5, 5));
    EXPECT_FLOAT_EQ(0, field.GetHeight(4, 3));

    // The border changes only as an inner point's diagonal partner.
    Fill(field, [](int x, int y) { return x == 0 || y == 0 ? 5.0f : 0.0f; });
    before = Values(field);
    // Border samples 5 above their inner neighbours shed nothing themselves, even over three
    // passes.
    field.ThermalErosion(30, 3);
    EXPECT_EQ(before, Values(field));
    Fill(field, [](int x, int y) { return x == 1 && y == 1 ? 4.0f : 0.0f; });
    field.ThermalErosion(30, 1);
    EXPECT_FLOAT_EQ(2, field.GetHeight(0, 0));

    // Without a spacing there are no steps to measure: nothing moves.
    field.scale = Vec3(0, 1, 1);
    Fill(field, [](int x, int y) { return x == 4 && y == 4 ? 4.0f : 0.0f; });
    field.ThermalErosion(30, 1);
    EXPECT_FLOAT_EQ(4, field.GetHeight(4, 4));
}

TEST(HeightfieldTest, HydraulicErosion)
{
    Heightfield field(2, 32);
    field.scale = Vec3(1, 4, 1);
    // A bowl: 0 at (16, 16), rising to 1 at a distance of 16 and capped there.
    Fill(field, [](int x, int y) { return std::min(1.0f, std::hypot(x - 16.0f, y - 16.0f) / 16.0f); });
    std::vector<float> before = Values(field);
    // A first argument below 1 and, further down, a zero y scale each turn the erosion into a
    // no-op, so one saved copy serves both checks.
    field.HydraulicErosion(0.9f, 10, 30);
    EXPECT_EQ(before, Values(field));
    field.scale = Vec3(1, 0, 1);
    field.HydraulicErosion(3, 10, 30);
    EXPECT_EQ(before, Values(field));

    field.scale = Vec3(1, 4, 1);
    field.HydraulicErosion(2, 12, 40);
    std::vector<float> after = Values(field);
    EXPECT_NE(before, after);
    for (float v : after) ASSERT_TRUE(v >= 0 && v <= 1);
}

TEST(HeightfieldTest, Distances)
{
    EXPECT_EQ(25.0f, Heightfield::DistanceSquared(0, 0, 3, 4));
    EXPECT_EQ(7.0f, Heightfield::ManhattanDistance(0, 0, 3, -4));
    // The squares plus the product of both differences: 9 + 16 + 3 * 4 = 37.
    EXPECT_EQ(37.0f, Heightfield::QuadraticDistance(0, 0, 3, 4));
    // The differences are 3 and 5, and the smaller one counts.
    EXPECT_EQ(3.0f, Heightfield::MinAxisDistance(1, 1, 4, -4));
}

TEST(HeightfieldTest, SameGridInEveryFreshProcess)
{
    // In a child the test only prints its checksum and returns. Without this branch each child
    // would start children of its own.
    if (std::getenv(ChildVariable) != nullptr)
    {
        std::printf("checksum %lu\n", GridChecksum());
        return;
    }
    // Two children are compared with each other, not with this process, whose unseeded generator
    // may already have been advanced by earlier tests.
    std::string first = RunChild();
    std::string second = RunChild();
    // Checked first because two children failing alike would return equal texts and pass the
    // comparison.
    ASSERT_EQ(0u, first.find("checksum ")) << first;
    EXPECT_EQ(first, second);
}
