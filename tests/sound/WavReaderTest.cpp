// Sounds from WAV files: the reader's lines and results for good and damaged
// files, and the driver's cache of sounds.
#include <filesystem>

#include "core/String.h"
#include "files/FileSystem.h"
#include "fixtures/WavWriter.h"
#include "sound/Sound.h"
#include "sound/openal/OpenALSoundDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

namespace {
// 1 s of 16-bit stereo at 44100 Hz.
constexpr int OneSecondStereo16 = 176400;

// Replaces the four bytes at offset with value, little-endian.
std::string WithInt(std::string file, size_t offset, uint32_t value)
{
    // The lowest byte goes first: 4411 is 0x113b and is written as 3b 11 00 00. The string is
    // indexed without a check, so offset + 3 must lie inside the file.
    for (int i = 0; i < 4; ++i) file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return file;
}

// The defaults give 4410 bytes at 22050 * 2 = 44100 bytes a second, or 0.1 s. Nothing here checks
// the arguments, so the cases can also ask for 24 bits, six channels, a rate of zero or a byte
// count that ends inside a frame.
std::string GoodFile(int channels = 1, int bits = 16, int frequency = 22050, int bytes = 4410)
{
    TestWav wav;
    wav.channels = channels;
    wav.bits = bits;
    wav.frequency = frequency;
    wav.samples.assign(static_cast<size_t>(bytes), '\x10');
    return WriteWav(wav);
}

// A good file whose data chunk claims size bytes.
std::string DataSizeLie(uint32_t size)
{
    std::string file = GoodFile();
    // The size field follows the four letters of the chunk's name, hence the + 4. Only the claim
    // changes; the file still holds 4410 bytes of samples.
    return WithInt(file, WavChunkOffset(file, "data") + 4, size);
}

// One row of the table: the file's contents, the load flags and what must come of them. Rows that
// fail to load leave out format and length, which are not looked at then.
struct ReaderCase
{
    const char* name;
    std::string file;  // written as the loaded file; empty: no file at all
    int flags;
    // Printed from the load to the release of the result ("{path}": the real path).
    std::vector<std::string> lines;
    bool loads;
    // The rows expect 1 for 8-bit mono, 3 for 16-bit mono, 4 for 16-bit stereo and 0 for a sound
    // kept without samples.
    int format = 0;
    // In seconds.
    float length = 0;
};

// Parameters print as their names in test listings.
void PrintTo(const ReaderCase& test, std::ostream* stream)
{
    *stream << test.name;
}

// The real path is known only while a test runs, so these lines carry a placeholder that the test
// replaces before comparing.
const char* const Loading = "Loading sound \"{path}...\"";
const char* const Failed = "Error: Failed to load sound \"{path}\"";
const char* const Deleted = "Deleting sound \"{path}\"";
// A sound dropped by a failed load has no path when it is deleted, so its line shows empty quotes,
// unlike that of a sound released by the test.
const char* const DeletedDiscarded = "Deleting sound \"\"";

// The table is built when the tests are registered, before a working folder exists, so its rows
// hold file contents that the test writes out later.
std::vector<ReaderCase> ReaderCases()
{
    TestWav second;
    second.channels = 2;
    second.frequency = 44100;
    second.samples.assign(OneSecondStereo16, '\0');

    // 882 bytes of 16-bit mono at 44100 Hz last 882 / 88200 = 0.01 s, the length expected of the
    // listed file.
    TestWav eighteen;
    eighteen.fmtextra = "\x01\x02";
    eighteen.samples.assign(882, '\0');
    // "fmt " of 18 bytes, then a "LIST" chunk of 3 bytes with no pad byte, then the data.
    std::string listed = WavFile({WavChunk("fmt ", WavFormatBody(1, 44100, 16, "\x01\x02")), WavChunk("LIST", "abc"),
                                  WavChunk("data", eighteen.samples)});

    // RIFX is the big-endian form of RIFF. Only the tag differs from a good file, so the refusal
    // must come from the tag.
    std::string riffx = GoodFile();
    riffx.replace(0, 4, "RIFX");
    std::string cutformat = GoodFile();
    // Keeps the 8 bytes of the chunk's header and 10 of its body, so the file ends in the middle
    // of the format's fields.
    cutformat.resize(WavChunkOffset(cutformat, "fmt ") + 8 + 10);

    // The oversized data claims sit at the edges: 4411 is one byte more than the file has, while
    // 0x80000000 and 0xffffffff would turn negative in a signed 32-bit size. All three must end in
    // the same error line.
    return {
        {"SixteenBitStereoOfOneSecond", WriteWav(second), 0, {Loading, Deleted}, true, 4, 1.0f},
        {"LoadQuietStillPrintsTheLoadingLine", WriteWav(second), 4, {Loading, Deleted}, true, 4, 1.0f},
        {"LongFormatAndOddChunkSkipped", listed, 0, {Loading, Deleted}, true, 3, 0.01f},
        {"EightBitMono", GoodFile(1, 8, 11025, 11025), 0, {Loading, Deleted}, true, 1, 1.0f},
        // OpenAL takes whole frames: the odd byte of 16-bit data stays unplayed, not refused.
        {"PartialFrameAtTheEnd", GoodFile(1, 16, 22050, 4411), 0, {Loading, Deleted}, true, 3, 4411.0f / 44100},
        {"ChunkAfterTheDataRunningPastTheEnd", GoodFile() + WavChunkHeader("junk", 1000000), 0, {Loading, Deleted}, true, 3,
         0.1f},
        {"Rifx", riffx, 0, {Loading, "Error: Unrecognized tag.", Failed, DeletedDiscarded}, false},
        {"NotWave", WavFile({}).replace(8, 4, "AVI "), 0, {Loading, "Error: Unrecognized tag.", Failed, DeletedDiscarded},
         false},
        {"TwentyFourBits", GoodFile(2, 24), 0, {Loading, "Error: Unsupported bit rate 24.", Failed, DeletedDiscarded}, false},
        {"SixChannels", GoodFile(6, 16), 0,
         {Loading, "Error: Unsupported number of channels 6.", Failed, DeletedDiscarded}, false},
        {"NoData", WavFile({WavChunk("fmt ", WavFormatBody(1, 44100, 16))}), 0,
         {Loading, "Error: No data chunk found.", Failed, DeletedDiscarded}, false},
        {"DataWithoutFormat", WavFile({WavChunk("data", "abcd")}), 0, {Loading, Failed, DeletedDiscarded}, false},
        {"MissingFile", "", 0, {Loading, Failed, DeletedDiscarded}, false},
        {"SampleRateZero", GoodFile(1, 16, 0), 0,
         {Loading, "Error: Unsupported sample rate 0.", Failed, DeletedDiscarded}, false},
        // Kept without samples, and without the failure line.
        {"CreateNewKeepsAFailedSound", GoodFile(2, 24), 2, {Loading, "Error: Unsupported bit rate 24.", Deleted}, true},
        {"DataLargerThanTheFile", DataSizeLie(4410 + 1), 0,
         {Loading, "Error: Data chunk runs past the end of the file.", Failed, DeletedDiscarded}, false},
        {"DataOfTwoGigabytes", DataSizeLie(0x80000000u), 0,
         {Loading, "Error: Data chunk runs past the end of the file.", Failed, DeletedDiscarded}, false},
        {"DataOfFourGigabytes", DataSizeLie(0xffffffffu), 0,
         {Loading, "Error: Data chunk runs past the end of the file.", Failed, DeletedDiscarded}, false},
        {"FormatShorterThanItsFields", WavFile({WavChunk("fmt ", WavFormatBody(1, 44100, 16).substr(0, 12)),
                                                WavChunk("data", "abcd")}),
         0, {Loading, "Error: Invalid fmt chunk.", Failed, DeletedDiscarded}, false},
        {"FormatCutByTheEnd", cutformat, 0, {Loading, "Error: Invalid fmt chunk.", Failed, DeletedDiscarded}, false},
    };
}

class WavReader : public WorkingFolderTest, public testing::WithParamInterface<ReaderCase>
{
protected:
    // Sounds load through the current sound driver, so each test gets a fresh one, with no sounds
    // cached by an earlier test.
    ScopedCurrent<OpenALSoundDriver> sound;
};

std::string CaseName(const testing::TestParamInfo<ReaderCase>& info)
{
    return info.param.name;
}
}

TEST_P(WavReader, PrintsItsLinesAndGivesTheSound)
{
    const ReaderCase& test = GetParam();
    // An empty string writes nothing, which is how the missing file comes about.
    if (!test.file.empty()) folder.Write("case.wav", test.file);
    std::string real = FileSystem::RealPath("case.wav");

    // The capture must start before the load and be read after the release, because a loaded sound
    // prints its deleting line only when it is released.
    PrintCapture capture;
    Sound* loaded = Sound::Load("case.wav", test.flags);
    ASSERT_EQ(test.loads, loaded != nullptr);
    if (loaded != nullptr)
    {
        EXPECT_EQ(test.format, loaded->format);
        // The tolerance is tight enough to see one byte: 4411 / 44100 differs from 0.1 by about
        // 0.00002, so the odd byte must count in the length.
        EXPECT_NEAR(test.length, loaded->GetLength(), 1e-6);
        loaded->Release();
    }
    std::vector<std::string> expected;
    for (const std::string& line : test.lines) expected.push_back(String::Replace(line, "{path}", real));
    // Comparing whole lists checks the order of the lines too, and that no others were printed.
    EXPECT_EQ(expected, capture.Lines());
}

INSTANTIATE_TEST_SUITE_P(Files, WavReader, testing::ValuesIn(ReaderCases()), CaseName);

class SoundCache : public WorkingFolderTest
{
protected:
    ScopedCurrent<OpenALSoundDriver> sound;
};

TEST_F(SoundCache, OnePathInAnyCaseIsOneSoundAndUnmanagedIsAnother)
{
    folder.Write("a.wav", GoodFile());
    Sound* first = Sound::Load("a.wav");
    ASSERT_NE(nullptr, first);

    // Started after the first load, so an empty capture shows that the second load printed no
    // loading line.
    PrintCapture capture;
    Sound* again = Sound::Load("A.WAV");
    EXPECT_EQ(first, again);
    // Each Load of a cached sound adds a reference that its caller must release. The count of 2 is
    // made up by the two loads, so the cache adds none of its own.
    EXPECT_EQ(2, first->GetRefCount());
    EXPECT_TRUE(capture.Lines().empty());

    Sound* unmanaged = Sound::Load("a.wav", Asset::Unmanaged);
    ASSERT_NE(nullptr, unmanaged);
    EXPECT_NE(first, unmanaged);
    EXPECT_EQ(1u, capture.Lines().size());
    // The unmanaged sound prints its own loading line but stays out of the cache, which still
    // counts just the first.
    EXPECT_EQ(1, sound.driver->CountCachedAssets());

    // A copy has the samples and nothing else.
    Sound* copy = static_cast<Sound*>(first->Copy());
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(nullptr, copy->samples);
    EXPECT_EQ(first->samples->GetSize(), copy->samples->GetSize());
    EXPECT_EQ("", copy->GetPath());
    // The original's format is 3, for 16-bit mono; the copy keeps the 0 of a sound that was not
    // loaded.
    EXPECT_EQ(0, copy->format);

    // again and first are the same object, released once for each Load. The second of these
    // releases empties the cache.
    for (Sound* loaded : {copy, unmanaged, again, first}) loaded->Release();
    EXPECT_EQ(0, sound.driver->CountCachedAssets());
}
