/*
 * Checks the scalar helpers of Math against worked values, mostly from tables of inputs and
 * expected results. Where exact results matter, as for the modulo and the degree factors, the
 * expected value is computed beside the call and compared without tolerance. The random test
 * depends on state that outlives a single call: it expects the generator at its starting seed and
 * then draws on. The other tests need no order among themselves.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include "MathTestSupport.h"
#include "math/Math.h"

namespace {
// One table row: a, b and c are the arguments in call order. Functions of two arguments leave c at
// 0.
struct Case
{
    float a, b, c, expected;
};
}

TEST(Math, RoundingSignsAndLimits)
{
    // Halves go up, not away from zero, as floor(x + 0.5) does: -2.5 gives floor(-2) = -2, while
    // -2.6 gives floor(-2.1) = -3.
    const float rounds[][2] = {{2.5f, 3}, {-2.5f, -2}, {-2.6f, -3}, {2.4f, 2}, {0, 0}, {-0.5f, 0}};
    for (const auto& r : rounds) EXPECT_EQ(r[1], Math::Round(r[0])) << r[0];
    // Zero counts as positive; there is no third answer.
    EXPECT_EQ(1, Math::Sgn(0));
    EXPECT_EQ(-1, Math::Sgn(-0.1f));
    EXPECT_EQ(3, Math::Abs(-3));
    EXPECT_TRUE(std::signbit(Math::Abs(-0.0f))) << "-0.0 stays -0.0";
    EXPECT_EQ(1, Math::Min(1, 2));
    EXPECT_EQ(2, Math::Max(1, 2));
    EXPECT_TRUE(Math::Min(Vec3(1, 5, 3), Vec3(2, 4, 3)) == Vec3(1, 4, 3));
    EXPECT_TRUE(Math::Max(Vec3(1, 5, 3), Vec3(2, 4, 3)) == Vec3(2, 5, 3));
    EXPECT_EQ(1, Math::Clamp(5, 0, 1));
    EXPECT_EQ(1, Math::Clamp(5, 10, 1)) << "high wins when low > high";
    EXPECT_EQ(0, Math::Clamp(-5, 0, 1));
    EXPECT_EQ(2.5f, Math::Lerp(0, 10, 0.25f));
}

TEST(Math, ModWrapsIntoZeroToB)
{
    const double cases[][3] = {{-90, 360, 270}, {370, 360, 10}, {720, 360, 0}, {-30, 360, 330}, {0, 360, 0}};
    for (const auto& c : cases) EXPECT_NEAR(c[2], Math::Mod(c[0], c[1]), 1e-9) << c[0];

    // To the bit what std::modf's fraction gives, zeros' signs, huge quotients and non-numbers included.
    auto expected = [](double a, double b) {
        double whole;
        // For -90 and 360 the quotient is -0.25, its fraction times 360 is -90, and adding 360
        // once gives 270. A result of -0.0 is not below zero, so it keeps its sign.
        double result = std::modf(a / b, &whole) * b;
        return result < 0 ? result + b : result;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // 4503599627370495.5 is the largest double that still has a fraction; from 2^52 on they are
    // all whole. 1 over infinity is 0, and 0 times infinity is not a number.
    const double pairs[][2] = {{-720, 360},   {-0.0, 360},     {5.5, -2},     {-5.5, 2},       {1e17, 7},
                               {-1e300, 3},   {4503599627370495.5, 1},        {2.5, 1e-300},   {infinity, 360},
                               {1, infinity}, {std::nan(""), 360},            {1000.0 / 3, 0.1}};
    for (const auto& p : pairs)
    {
        double want = expected(p[0], p[1]);
        double got = Math::Mod(p[0], p[1]);
        // Equality alone would take -0.0 for 0.0 and would never accept two NaNs, hence the
        // separate sign and NaN checks.
        EXPECT_TRUE((std::isnan(want) && std::isnan(got)) || (want == got && std::signbit(want) == std::signbit(got)))
            << p[0] << " mod " << p[1] << ": " << got << " for " << want;
    }
}

TEST(Math, AnglesTheShorterWayRound)
{
    // From 10 to 350 is 340, which less a full turn is -20. An exact half turn is left as it is,
    // so its sign follows the direction asked for.
    const Case deltas[] = {{10, 350, 0, -20}, {350, 10, 0, 20}, {0, 180, 0, 180}, {180, 0, 0, -180}, {-10, 10, 0, 20}};
    for (const Case& c : deltas) EXPECT_FLOAT_EQ(c.expected, Math::DeltaAngle(c.a, c.b)) << c.a << " " << c.b;

    // The second value moves towards the first by the difference over the third: 0 + 10 / 4 = 2.5.
    // Divisors below 1 land on the target, which also covers division by zero.
    EXPECT_EQ(2.5f, Math::Curve(10, 0, 4));
    EXPECT_EQ(10, Math::Curve(10, 0, 0));
    EXPECT_EQ(10, Math::Curve(10, 0, 0.5f));
    // The short way from 350 to 10 is +20; half of it added to 350 is 360.
    EXPECT_EQ(360, Math::CurveAngle(10, 350, 2)) << "not wrapped";
    EXPECT_EQ(5, Math::CurveAngle(10, 0, 2));

    // Arguments are target, current value and step. A step never passes the target: 9 + 3 stops at
    // 10.
    const Case incs[] = {{10, 0, 3, 3}, {10, 9, 3, 10}, {0, 10, 3, 7}, {5, 5, 1, 5}};
    for (const Case& c : incs) EXPECT_EQ(c.expected, Math::Inc(c.a, c.b, c.c));
    // A step of 50 stops after the 20 degrees that are left, at 370 and not 10. The sign of the
    // step is ignored, so -5 also gives 355.
    const Case incangles[] = {{10, 350, 5, 355}, {10, 350, 50, 370}, {350, 10, 5, 5}, {10, 10, 5, 10},
                              {10, 350, -5, 355}};
    for (const Case& c : incangles) EXPECT_FLOAT_EQ(c.expected, Math::IncAngle(c.a, c.b, c.c));
}

TEST(Math, PowersOfTwoAndLogarithm)
{
    // The answer is the largest power not above the input, with 1 for zero and 0 for negatives.
    // The last row would fail if the input went through a float, which rounds 2147483647 up to
    // 2^31.
    const int cases[][2] = {{1000, 512}, {1024, 1024}, {1, 1},       {0, 1},          {-5, 0},
                            {100, 64},   {3, 2},       {16777215, 8388608}, {2147483647, 1073741824}};
    for (const auto& c : cases) EXPECT_EQ(c[1], Math::Pow2(c[0])) << c[0];
    EXPECT_EQ(0, Math::Log2(0));
    float eight = Math::Log2(8);
    EXPECT_GT(eight, 3.0f) << "the divisor is 0.693147, not ln 2";
    EXPECT_NEAR(3, eight, 1e-5f);
}

TEST(Math, TrigonometryInDegrees)
{
    EXPECT_NEAR(0.5f, Math::Sin(30.0f), 1e-6f);
    EXPECT_NEAR(0.5f, Math::Cos(60.0f), 1e-6f);
    EXPECT_NEAR(1, Math::Tan(45.0f), 1e-6f);
    EXPECT_NEAR(45, Math::ATan2(1, 1), 1e-5f);
    EXPECT_NEAR(30, Math::ASin(0.5f), 1e-5f);
    EXPECT_NEAR(60, Math::ACos(0.5f), 1e-5f);
    EXPECT_NEAR(45, Math::ATan(1), 1e-5f);
    // The engine's degree constant 0.0174532925 is short of pi/180: sin of a
    // half turn is about 3.59e-9, not the 1.2e-16 of the exact factor.
    EXPECT_NEAR(3.5897932e-9, Math::Sin(180.0), 1e-15);
    EXPECT_NEAR(-1, Math::Cos(180.0), 1e-15);
    // The exact comparison holds only if the product is formed in double and narrowed once at the
    // end.
    EXPECT_EQ(static_cast<float>(180 * 0.0174532925), Math::Radians(180));
    EXPECT_EQ(Math::Radians(180), Math::DegToRad(180));
    EXPECT_EQ(static_cast<float>(2 * 57.2957795785523), Math::Degrees(2));
    EXPECT_EQ(Math::Degrees(2), Math::RadToDeg(2));
}

TEST(Math, RandomIsTheFifteenBitGeneratorSeededWithOne)
{
    // The first values of seed = seed * 214013 + 2531011, (seed >> 16) & 0x7fff from seed 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    // The range is as wide as the generator's, so each draw comes out as itself. From seed 1 the
    // first is (214013 + 2531011) >> 16 = 41. Nothing sets the seed here, so an earlier draw in
    // the same process would shift the sequence.
    for (int value : expected) EXPECT_NEAR(value, Math::Random(0, 32767), 0.01f);
    EXPECT_EQ(5, Math::Random(5, 5));
    for (int n = 0; n < 1000; ++n)
    {
        float r = Math::Random(2);
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 2);
        float s = Math::Random(-3, -1);
        EXPECT_GE(s, -3);
        EXPECT_LE(s, -1);
    }
}

TEST(Math, HexOfNumbersAndAddresses)
{
    // Eight digits are the minimum, not a limit. Values are widened to 64 bits with their sign,
    // which is why -1 prints sixteen.
    EXPECT_EQ("0x00000000", Math::Hex(0));
    EXPECT_EQ("0x000000ff", Math::Hex(255));
    EXPECT_EQ("0x7fffffff", Math::Hex(2147483647));
    EXPECT_EQ("0x100000000", Math::Hex(INT64_C(0x100000000)));
    EXPECT_EQ("0xffffffffffffffff", Math::Hex(-1));

    int value = 0;
    const void* pointer = &value;
    std::string text = Math::Hex(pointer);
    // Pointers are padded to sixteen digits, plus two characters for the prefix.
    ASSERT_EQ(18u, text.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), std::stoull(text.substr(2), nullptr, 16));
    EXPECT_EQ("0x0000000000000010", Math::Hex(reinterpret_cast<const void*>(16)));

    // Object addresses go through the same formatter.
    Vec3 object;
    EXPECT_EQ(Math::Hex(&object), Object::GetAddress(&object));
    // A null address prints in the eight-digit form, unlike other pointers.
    EXPECT_EQ("0x00000000", Object::GetAddress(nullptr));
}
