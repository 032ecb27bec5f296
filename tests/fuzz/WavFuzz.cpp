// WAV files from arbitrary bytes: the reader of sounds, without a device.
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "fixtures/WavWriter.h"
#include "sound/Sound.h"

// Gives arbitrary bytes to the WAV reader as a stream. The seeds are stereo and 8-bit files and
// one with a LIST chunk and two data chunks.
std::vector<std::string> FuzzSeeds()
{
    TestWav stereo;
    stereo.channels = 2;
    stereo.samples.assign(64, '\x20');
    TestWav eightbit;
    eightbit.bits = 8;
    eightbit.fmtextra = "\x00\x00";
    eightbit.samples = "abcde";
    return {WriteWav(stereo), WriteWav(eightbit),
            WavFile({WavChunk("LIST", "odd"), WavChunk("fmt ", WavFormatBody(1, 8000, 16)), WavChunk("data", "ab"),
                     WavChunk("data", "cdef")})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BankStream* stream = FuzzStream(data, size);
    Sound sound(nullptr);
    // The answer is ignored: refused bytes are as good an outcome as a sound that loads.
    sound.ReadWav(stream);
    stream->Release();
    return 0;
}
