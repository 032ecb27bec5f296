/*
 * Checks the conversion of a double to an integer type: it cuts toward zero within the range,
 * stops at the nearer end beyond it and turns a NaN into 0.
 */
#include "core/ClampToInteger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

TEST(ClampToInteger, TruncatesInRangeAndSaturatesBeyondIt)
{
    struct Case
    {
        double value;
        int expected;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // The lowest int is spelled -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus applies.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {2147483647.0, 2147483647},
        {2147483647.9, 2147483647},
        {2147483648.0, 2147483647},
        {1e300, 2147483647},
        {infinity, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {-2147483648.9, -2147483647 - 1},
        {-1e300, -2147483647 - 1},
        {-infinity, -2147483647 - 1},
        {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, ClampToInteger<int>(c.value)) << c.value;
}

TEST(ClampToInteger, EveryWidthAndSignHasItsOwnEnds)
{
    EXPECT_EQ(255, ClampToInteger<unsigned char>(300.0));
    EXPECT_EQ(0, ClampToInteger<unsigned char>(-1.0));
    // -0.5 truncates to 0, which an unsigned type can hold.
    EXPECT_EQ(0u, ClampToInteger<unsigned int>(-0.5));
    EXPECT_EQ(-32768, ClampToInteger<short>(-1e9));
    // 9.3e18 lies just beyond 2^63, about 9.22e18.
    EXPECT_EQ(std::numeric_limits<int64_t>::max(), ClampToInteger<int64_t>(9.3e18));
    EXPECT_EQ(std::numeric_limits<int64_t>::min(), ClampToInteger<int64_t>(-9.3e18));
    EXPECT_EQ(int64_t{1} << 62, ClampToInteger<int64_t>(4611686018427387904.0));
    EXPECT_EQ(std::numeric_limits<uint64_t>::max(), ClampToInteger<uint64_t>(1e20));
}
