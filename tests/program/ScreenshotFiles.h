#pragma once
// Checks of the screenshots a program run leaves: uncompressed 24-bit TGA files.
#include <cstdlib>
#include <string>
#include <vector>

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

// The pixel (x, y) of an uncompressed 24-bit TGA of width x height, from the
// top-left corner, as red, green, blue; all -1 when the file is not one.
struct TgaRgb
{
    int r = -1, g = -1, b = -1;
};

inline TgaRgb TgaPixel(const std::string& bytes, int width, int height, int x, int y)
{
    const size_t headersize = 18;
    size_t at = headersize + (static_cast<size_t>(height - 1 - y) * width + x) * 3;  // bottom row first
    if (bytes.size() != headersize + static_cast<size_t>(width) * height * 3 || at + 2 >= bytes.size()) return {};
    auto byte = [&bytes](size_t offset) { return static_cast<int>(static_cast<unsigned char>(bytes[offset])); };
    return {byte(at + 2), byte(at + 1), byte(at)};
}

// Pixels of a screenshot and the colours they must have, give or take one.
struct ExpectedPixel
{
    const char* what;
    int x, y, r, g, b;
};

inline ::testing::AssertionResult HasPixels(const std::string& path, int width, int height,
                                            const std::vector<ExpectedPixel>& expected)
{
    std::string bytes = ReadWholeFile(path);
    for (const ExpectedPixel& pixel : expected)
    {
        TgaRgb seen = TgaPixel(bytes, width, height, pixel.x, pixel.y);
        if (std::abs(seen.r - pixel.r) > 1 || std::abs(seen.g - pixel.g) > 1 || std::abs(seen.b - pixel.b) > 1)
            return ::testing::AssertionFailure() << pixel.what << " at (" << pixel.x << ", " << pixel.y << ") is ("
                                                 << seen.r << "," << seen.g << "," << seen.b << ")";
    }
    return ::testing::AssertionSuccess();
}

// A rectangle of a screenshot of width x height pixels.
struct PixelArea
{
    int x, y, width, height;
};

// The pixels of an area whose colour is (r, g, b), give or take one.
inline int CountPixels(const std::string& path, int width, int height, const PixelArea& area, int r, int g, int b)
{
    std::string bytes = ReadWholeFile(path);
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
        {
            TgaRgb seen = TgaPixel(bytes, width, height, x, y);
            if (std::abs(seen.r - r) <= 1 && std::abs(seen.g - g) <= 1 && std::abs(seen.b - b) <= 1) ++count;
        }
    return count;
}
