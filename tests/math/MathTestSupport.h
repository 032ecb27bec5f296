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
#include "support/MathExpectations.h"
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

inline bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}
