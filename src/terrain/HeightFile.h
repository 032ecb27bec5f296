#pragma once
#include <cstdint>
#include <vector>

class Stream;

// The raw terrain height file: no header, exactly size x size samples row
// after row (z = 0 first, x ascending within a row), every sample of one
// width, little-endian:
//   1 byte   an 8-bit height b: (b / 255) x byte height scale x height scale
//   2 bytes  a 16-bit sample, as it is
//   3 bytes  three 8-bit values, the first used: (b / 255) x 65535
//   4 bytes  a float f from 0 to 1: f x 65535
//   12 bytes three floats, the first used: f x 65535
// Values outside 0 .. 65535, and NaN, are clamped (NaN to 0). The bytes come
// from outside: nothing is read past the file's end, and a file that does not
// hold exactly size x size samples of the width is refused.
class HeightFile
{
public:
    // The width, among those above, that size x size samples of it take exactly bytes; 0 when none does.
    static int DetectWidth(int64_t bytes, int size);
    // The samples of the file at the stream's start; width 0 is told by the
    // file's size. False, with samples untouched, when the file's size does
    // not match or the width is not one of the five.
    static bool Read(Stream* stream, int size, int width, float heightscale, float byteheightscale,
                     std::vector<unsigned short>& samples);
};
