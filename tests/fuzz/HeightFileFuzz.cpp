// Raw terrain height files from arbitrary bytes, at every width and with the width told by the size.
#include <cmath>

#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "fixtures/HeightFileWriter.h"
#include "terrain/HeightFile.h"

namespace {
// Seeds are written and inputs read at this one size, so an unchanged seed has the size its reader
// expects.
const int FuzzSize = 8;
}

std::vector<std::string> FuzzSeeds()
{
    // Small enough for the one-byte seed: (7 + 7) * 9 = 126.
    auto ramp = [](int x, int z) { return (x + z) * 9.0; };
    auto shares = [](int x, int z) { return x == z ? std::nan("") : (x - z) / 4.0; };
    return {WriteHeightFile(FuzzSize, 1, ramp), WriteHeightFile(FuzzSize, 2, ramp), WriteHeightFile(FuzzSize, 3, ramp),
            WriteHeightFile(FuzzSize, 4, shares), WriteHeightFile(FuzzSize, 12, shares)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Widths 0 and 5 have no seed of their own. Each width gets a new stream, because reading
    // moves the position.
    for (int width : {0, 1, 2, 3, 4, 5, 12})
    {
        BankStream* stream = FuzzStream(data, size);
        std::vector<unsigned short> samples;
        HeightFile::Read(stream, FuzzSize, width, 1.5f, 1000.0f, samples);
        stream->Release();
    }
    return 0;
}
