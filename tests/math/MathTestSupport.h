#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Stream.h"
#include "files/FileSystem.h"
#include "math/Mat4.h"
#include "math/Quat.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "support/TestSupport.h"

// The little-endian bytes of a float, as a stream record holds it.
inline std::string FloatBytes(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    std::string bytes;
    for (int n = 0; n < 4; ++n) bytes += static_cast<char>((bits >> (8 * n)) & 0xff);
    return bytes;
}

inline std::string FloatBytes(const std::vector<float>& values)
{
    std::string bytes;
    for (float value : values) bytes += FloatBytes(value);
    return bytes;
}

// Writes the value's record into a file through the engine's streams, reads
// it back into result and answers the bytes that were written. Reading must
// consume the whole record.
template <class T, class U>
std::string RoundTrip(T& value, U& result)
{
    TempDir folder;
    std::string path = folder / "record.bin";
    Stream* out = FileSystem::WriteFile(path);
    EXPECT_NE(nullptr, out);
    if (out == nullptr) return "";
    value.Write(out);
    out->Release();
    std::string bytes = ReadWholeFile(path);
    Stream* in = FileSystem::ReadFile(path);
    EXPECT_NE(nullptr, in);
    if (in == nullptr) return bytes;
    result.Read(in);
    EXPECT_TRUE(in->Eof()) << "the record was not read whole";
    in->Release();
    return bytes;
}

inline void ExpectVec3Near(const Vec3& expected, const Vec3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << "x of " << actual.ToString();
    EXPECT_NEAR(expected.y, actual.y, tolerance) << "y of " << actual.ToString();
    EXPECT_NEAR(expected.z, actual.z, tolerance) << "z of " << actual.ToString();
}

inline void ExpectVec4Near(const Vec4& expected, const Vec4& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << "x of " << actual.ToString();
    EXPECT_NEAR(expected.y, actual.y, tolerance) << "y of " << actual.ToString();
    EXPECT_NEAR(expected.z, actual.z, tolerance) << "z of " << actual.ToString();
    EXPECT_NEAR(expected.w, actual.w, tolerance) << "w of " << actual.ToString();
}

inline void ExpectMat4Near(const Mat4& expected, const Mat4& actual, float tolerance = 1e-5f)
{
    for (int n = 0; n < 16; ++n)
        EXPECT_NEAR(expected[n / 4][n % 4], actual[n / 4][n % 4], tolerance)
            << "element " << n << " of\n"
            << actual.ToString();
}

// The same rotation: q or -q.
inline void ExpectSameRotation(const Quat& expected, const Quat& actual, float tolerance = 1e-5f)
{
    float sign = expected.Dot(actual) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance) << actual.ToString();
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance) << actual.ToString();
}

inline bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}
