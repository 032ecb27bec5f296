#pragma once
// Expectations on engine math values, component by component. One tolerance
// policy: DefaultTolerance, unless a test passes a looser one for a value that
// went through more float arithmetic than a single operation.
#include <gtest/gtest.h>

#include "math/Mat4.h"
#include "math/Quat.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

constexpr float DefaultTolerance = 1e-5f;

inline void ExpectVec3Near(const Vec3& expected, const Vec3& actual, float tolerance = DefaultTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << "x of " << actual.ToString();
    EXPECT_NEAR(expected.y, actual.y, tolerance) << "y of " << actual.ToString();
    EXPECT_NEAR(expected.z, actual.z, tolerance) << "z of " << actual.ToString();
}

inline void ExpectVec4Near(const Vec4& expected, const Vec4& actual, float tolerance = DefaultTolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << "x of " << actual.ToString();
    EXPECT_NEAR(expected.y, actual.y, tolerance) << "y of " << actual.ToString();
    EXPECT_NEAR(expected.z, actual.z, tolerance) << "z of " << actual.ToString();
    EXPECT_NEAR(expected.w, actual.w, tolerance) << "w of " << actual.ToString();
}

inline void ExpectMat4Near(const Mat4& expected, const Mat4& actual, float tolerance = DefaultTolerance)
{
    for (int n = 0; n < 16; ++n)
        EXPECT_NEAR(expected[n / 4][n % 4], actual[n / 4][n % 4], tolerance)
            << "element " << n << " of\n"
            << actual.ToString();
}

// The same rotation: q or -q.
inline void ExpectSameRotation(const Quat& expected, const Quat& actual, float tolerance = DefaultTolerance)
{
    float sign = expected.Dot(actual) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance) << actual.ToString();
}
