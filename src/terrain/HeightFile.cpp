#include "terrain/HeightFile.h"

#include <cstring>

#include "core/Stream.h"

namespace {
const int Widths[] = {1, 2, 3, 4, 12};
const double LargestByte = 255.0;
const double LargestSample = 65535.0;

unsigned short ToSample(double value)
{
    if (!(value > 0)) return 0;
    if (value >= LargestSample) return static_cast<unsigned short>(LargestSample);
    return static_cast<unsigned short>(static_cast<int>(value));
}

float FloatAt(const unsigned char* bytes)
{
    uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                    static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

unsigned short Decode(const unsigned char* bytes, int width, float byteheightscale, float heightscale)
{
    switch (width)
    {
    case 1:
    {
        // The quotient in double, kept as a float; the products in floats.
        float share = static_cast<float>(bytes[0] / LargestByte);
        return ToSample(share * byteheightscale * heightscale);
    }
    case 2: return static_cast<unsigned short>(bytes[0] | bytes[1] << 8);
    case 3: return ToSample(bytes[0] / LargestByte * LargestSample);
    default: return ToSample(static_cast<double>(FloatAt(bytes)) * LargestSample);
    }
}
}

int HeightFile::DetectWidth(int64_t bytes, int size)
{
    int64_t count = static_cast<int64_t>(size) * size;
    if (count <= 0) return 0;
    for (int width : Widths)
        if (count * width == bytes) return width;
    return 0;
}

bool HeightFile::Read(Stream* stream, int size, int width, float heightscale, float byteheightscale,
                      std::vector<unsigned short>& samples)
{
    if (stream == nullptr || size <= 0) return false;
    int64_t bytes = stream->GetSize();
    if (width == 0) width = DetectWidth(bytes, size);
    int64_t count = static_cast<int64_t>(size) * size;
    if (width <= 0 || count * width != bytes) return false;
    bool known = false;
    for (int candidate : Widths) known = known || candidate == width;
    if (!known) return false;

    std::vector<unsigned short> read(static_cast<size_t>(count));
    std::vector<unsigned char> row(static_cast<size_t>(size) * width);
    stream->Seek(0);
    for (int z = 0; z < size; ++z)
    {
        stream->Read(row.data(), static_cast<int>(row.size()));
        for (int x = 0; x < size; ++x)
        {
            const unsigned char* sample = &row[static_cast<size_t>(x) * width];
            read[static_cast<size_t>(z) * size + x] = Decode(sample, width, byteheightscale, heightscale);
        }
    }
    samples.swap(read);
    return true;
}
