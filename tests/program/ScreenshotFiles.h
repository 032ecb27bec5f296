#pragma once
// Checks of the screenshots a program run leaves: uncompressed 24-bit TGA files.
#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

// An uncompressed 24-bit TGA of width x height whose every pixel is (r, g, b),
// give or take one: software rendering may round colour conversions either way.
inline ::testing::AssertionResult IsFilledTga(const std::string& path, int width, int height, int r, int g, int b)
{
    const size_t headersize = 18;
    std::string bytes = ReadWholeFile(path);
    auto byte = [&bytes](size_t offset) { return static_cast<int>(static_cast<unsigned char>(bytes[offset])); };
    size_t size = headersize + static_cast<size_t>(width) * height * 3;
    if (bytes.size() != size)
        return ::testing::AssertionFailure() << path << " has " << bytes.size() << " bytes, not " << size;
    if (byte(2) != 2 || byte(12) + 256 * byte(13) != width || byte(14) + 256 * byte(15) != height || byte(16) != 24)
        return ::testing::AssertionFailure() << path << " has another header";
    for (size_t at = headersize; at < size; at += 3)
    {
        // Stored blue, green, red.
        if (std::abs(byte(at) - b) > 1 || std::abs(byte(at + 1) - g) > 1 || std::abs(byte(at + 2) - r) > 1)
            return ::testing::AssertionFailure() << path << " pixel " << (at - headersize) / 3 << " is ("
                                                 << byte(at + 2) << "," << byte(at + 1) << "," << byte(at) << ")";
    }
    return ::testing::AssertionSuccess();
}
