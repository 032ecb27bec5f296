// Textures from TEX files: every format row read back, cube maps, the
// reader's lines for good and damaged files, the cache, the order in which
// levels stream to the adapter, and raw lightmap chains.
#include <climits>

#include "core/BankStream.h"
#include "core/String.h"
#include "files/FileSystem.h"
#include "fixtures/TexWriter.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"
#include "graphics/opengl/OpenGL2Texture.h"

namespace {
// The placeholders are filled in by Lines, since the real path depends on the working folder of
// the running test.
const char* const Loading = "Loading texture \"{path}...\"";
const char* const Failed = "Error: Failed to load texture \"{path}\"";
const char* const Deleting = "Deleting texture \"{path}\"";

// Each test runs in a fresh working folder with the real driver current.
class TexFile : public WorkingFolderTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because it sets up what the test runs in; the driver is
        // fetched after it.
        WorkingFolderTest::SetUp();
        driver = GraphicsDriver::GetCurrent();
    }

    // The lines with {path} standing for the real path of name.
    // {largest} stands for the adapter's largest texture size.
    std::vector<std::string> Lines(const std::vector<std::string>& lines, const std::string& name) const
    {
        // Expected lines are kept as templates and resolved here, while the test runs, when both
        // the folder and the adapter's limit are known.
        std::vector<std::string> expected;
        for (const std::string& line : lines)
            expected.push_back(String::Replace(String::Replace(line, "{path}", FileSystem::RealPath(name)), "{largest}",
                                               String::FromInt(driver->maxtexturesize)));
        return expected;
    }

    GraphicsDriver* driver = nullptr;
};

std::vector<unsigned char> ReadLevel(Texture* texture, int level, int face = 0)
{
    // The buffer starts out filled with 0xEE, so bytes that GetPixels fails to write do not pass
    // for zeros from the file.
    std::vector<unsigned char> pixels(static_cast<size_t>(texture->GetReadBackSize(level)), 0xEE);
    texture->GetPixels(reinterpret_cast<char*>(pixels.data()), level, 0, face);
    return pixels;
}

// Turns file text into unsigned bytes, so that it compares directly with what ReadLevel returns.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A level as GL gives it in RGBA bytes, whatever the format's own read-back form.
std::vector<unsigned char> ReadLevelAsRgba(Texture* texture, int level)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(texture->GetWidth(level)) * texture->GetHeight(level) * 4);
    // glGetTexImage reads the texture that is bound at the time of the call, so the binding has to
    // come first.
    texture->Bind(0);
    SetPixelTransfer(texture->GetWidth(level));
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Formats whose levels are stored in the file and read back in the same bytes.
const int ReadableFormats[] = {1, 4, 5, 6, 7, 8, 18, 19, 20, 21};
// Formats the adapter takes without data from the file.
const int DatalessFormats[] = {2, 3, 16, 17, 23};
}

TEST_F(TexFile, EveryReadableFormatLoadsItsWholeChainByteForByte)
{
    for (int format : ReadableFormats)
    {
        SCOPED_TRACE(format);
        TestTex tex = PatternTex(format, 16, 8, true);
        folder.Write("chain.tex", WriteTex(tex));
        // The same file name is used again for the next format. An unmanaged load is not shared
        // through the cache, so each pass reads the file just written.
        Texture* texture = Texture::Load("chain.tex", Asset::Unmanaged);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(format, texture->GetFormat());
        EXPECT_EQ(Texture::Texture2D, texture->GetType());
        // The sizes are 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1: the shorter side stays at 1 while
        // the longer one goes on halving.
        ASSERT_EQ(5, texture->CountMipmaps());
        for (int level = 0; level < 5; ++level)
            EXPECT_EQ(Bytes(tex.levels[level].faces[0]), ReadLevel(texture, level)) << "level " << level;
        // Once the smallest to the largest level are loaded, the texture has no more use for the
        // file and must have let go of its stream.
        EXPECT_EQ(nullptr, texture->openstream.Get());
        texture->Release();
    }
}

TEST_F(TexFile, FormatsWithoutReadBackFormLoadAsTheAdapterShowsThem)
{
    // BGR and BGRA reach the adapter with red and blue exchanged.
    for (int format : {10, 11})
    {
        SCOPED_TRACE(format);
        TestTex tex = PatternTex(format, 4, 2, false);
        folder.Write("bgr.tex", WriteTex(tex));
        Texture* texture = Texture::Load("bgr.tex", Asset::Unmanaged);
        ASSERT_NE(nullptr, texture);
        // The level is read through GL as RGBA, which gives both formats the same four-byte layout
        // to compare with.
        std::vector<unsigned char> rgba = ReadLevelAsRgba(texture, 0);
        const std::string& file = tex.levels[0].faces[0];
        int stride = format == 10 ? 3 : 4;
        for (int pixel = 0; pixel < 8; ++pixel)
        {
            // The third byte of a file pixel is red and the first is blue. For pixel 1 of format
            // 10 the stride is 3, so red is file byte 5, green byte 4 and blue byte 3, compared
            // with bytes 4, 5 and 6 of the RGBA result.
            EXPECT_EQ(static_cast<unsigned char>(file[pixel * stride + 2]), rgba[pixel * 4]);
            EXPECT_EQ(static_cast<unsigned char>(file[pixel * stride + 1]), rgba[pixel * 4 + 1]);
            EXPECT_EQ(static_cast<unsigned char>(file[pixel * stride]), rgba[pixel * 4 + 2]);
            // Format 10 stores no alpha, and GL reports a missing alpha as full, hence 255; format
            // 11 has it in the fourth byte.
            EXPECT_EQ(format == 10 ? 255 : static_cast<unsigned char>(file[pixel * 4 + 3]), rgba[pixel * 4 + 3]);
        }
        texture->Release();
    }
    for (int format : DatalessFormats)
    {
        SCOPED_TRACE(format);
        folder.Write("empty.tex", WriteTex(PatternTex(format, 8, 8, true)));
        Texture* texture = Texture::Load("empty.tex", Asset::Unmanaged);
        ASSERT_NE(nullptr, texture);
        // The chain 8, 4, 2, 1 still has its four levels, although a level has no bytes in the
        // file.
        EXPECT_EQ(4, texture->CountMipmaps());
        EXPECT_EQ(0, texture->GetMipmapSize(0));
        texture->Release();
    }
}

TEST_F(TexFile, DepthLevelsCarryFloats)
{
    TestTex tex = PatternTex(Texture::Depth, 4, 4, false);
    std::string& face = tex.levels[0].faces[0];
    for (int i = 0; i < 16; ++i)
    {
        // Sixteenths from 0 to 15/16 are exact in a float and lie inside the depth range of 0 to
        // 1, so clamping does not alter them.
        float depth = i / 16.0f;
        // Four bytes are replaced by four, which keeps the face at its 64 bytes and the level's
        // size field correct.
        face.replace(static_cast<size_t>(i) * 4, 4, reinterpret_cast<const char*>(&depth), 4);
    }
    folder.Write("depth.tex", WriteTex(tex));
    Texture* texture = Texture::Load("depth.tex");
    ASSERT_NE(nullptr, texture);
    std::vector<unsigned char> back = ReadLevel(texture, 0);
    const float* depths = reinterpret_cast<const float*>(back.data());
    // The small tolerance allows for an adapter that keeps depth in fixed point and rounds.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(i / 16.0f, depths[i], 1e-6) << i;
    texture->Release();
}

TEST_F(TexFile, CubeMapLevelsHoldSixFacesInOrder)
{
    for (int format : {1, 6})
    {
        SCOPED_TRACE(format);
        TestTex tex = PatternTex(format, 8, 8, true, Texture::Cubemap);
        folder.Write("sky.tex", WriteTex(tex));
        Texture* texture = Texture::Load("sky.tex", Asset::Unmanaged);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(Texture::Cubemap, texture->GetType());
        EXPECT_EQ(6, texture->CountFaces());
        // Four levels of 8, 4, 2 and 1 pixels with six faces each are compared, so a face or level
        // read from the wrong place in the file is noticed.
        for (int level = 0; level < 4; ++level)
            for (int face = 0; face < 6; ++face)
                EXPECT_EQ(Bytes(tex.levels[level].faces[face]), ReadLevel(texture, level, face))
                    << "level " << level << " face " << face;
        texture->Release();
    }
}

TEST_F(TexFile, HeaderFieldsReachTheTexture)
{
    TestTex tex = PatternTex(1, 4, 4, false);
    tex.filter = Texture::Smooth;
    tex.clampu = 1;
    // The field is a whole int, and a value other than 1 must count as clamped too. The v
    // direction is left as PatternTex sets it and is expected to be off.
    tex.clampw = 7;
    // Types without an adapter target read as 2-D.
    for (int type : {0, 1, 2, 3, 5})
    {
        SCOPED_TRACE(type);
        tex.type = type;
        folder.Write("fields.tex", WriteTex(tex));
        Texture* texture = Texture::Load("fields.tex", Asset::Unmanaged);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(Texture::Texture2D, texture->GetType());
        EXPECT_EQ(Texture::Smooth, texture->GetFilter());
        EXPECT_TRUE(texture->GetClampMode(0));
        EXPECT_FALSE(texture->GetClampMode(1));
        EXPECT_TRUE(texture->GetClampMode(2));
        EXPECT_EQ(1, texture->CountMipmaps());
        EXPECT_GT(texture->filetime, 0);
        texture->Release();
    }
}

namespace {
struct LineCase
{
    // The name becomes part of the test's name through CaseName, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    // The test decides by the case's name whether to write the file. MissingFile is not written,
    // while EmptyFile, with the same empty string, is written as a file of zero bytes.
    std::string file;  // empty: no file at all
    std::vector<std::string> lines;
};

// GoogleTest finds this overload by its parameter type and uses it in messages, where it would
// otherwise dump the raw contents of the case.
void PrintTo(const LineCase& test, std::ostream* stream)
{
    *stream << test.name;
}

// A good 8 x 8 chain of four levels.
TestTex Chain()
{
    return PatternTex(1, 8, 8, true);
}

// Overwrites one int of a good file at a byte offset; the rest of the file stays as it was, so a
// case fails for that value alone.
std::string ChainWith(size_t offset, int32_t value)
{
    return PatchTexInt(WriteTex(Chain()), offset, value);
}

// A level begins with the ints width, height and data size, numbered 0, 1 and 2. LevelField(2, 1,
// 9) therefore writes 9 four bytes into level 2, over its height.
std::string LevelField(int level, int field, int32_t value)
{
    return ChainWith(TexLevelOffset(Chain(), level) + 4 * static_cast<size_t>(field), value);
}

// Drops the levels from keep onwards before writing, so the file's level count agrees with its
// contents but not with the width and height. The TestTex is a copy, so the caller's stays whole.
std::string WithoutLevels(TestTex tex, size_t keep)
{
    tex.levels.resize(keep);
    return WriteTex(tex);
}

std::string Damaged(const std::string& what)
{
    return "Error: Damaged texture file \"{path}\": " + what + ".";
}

std::vector<LineCase> LineCases()
{
    std::string cut = WriteTex(Chain());
    // The last byte of the file belongs to level 3, the 1 x 1 level, so a single missing byte must
    // be enough for a refusal.
    cut.resize(cut.size() - 1);
    TestTex nonsquare = PatternTex(1, 12, 8, false);
    // The second level is consistent in itself, 6 x 4 x 4 = 96 bytes, so the refusal comes from
    // asking for a chain on a 12 x 8 texture.
    nonsquare.levels.push_back({6, 4, 96, {std::string(96, 'x')}});
    TestTex widecube = PatternTex(1, 8, 4, false, Texture::Cubemap);
    std::string largest = "{largest}";
    // The level count decides what is expected: 0 is measured against one level, 2 against the
    // full chain of 4. With a count of INT_MAX the four real levels pass and the fifth, expected
    // to be 1 wide, reads as 0 past the end. The good sizes are 8 x 8 x 4 = 256 bytes for level 0
    // and 4 for level 3. "PNG\0" needs its explicit length to keep the zero byte.
    return {
        {"GoodChain", WriteTex(Chain()), {Loading, Deleting}},
        {"MissingFile", "", {Loading, Failed}},
        {"NotATexFile", std::string("PNG\0", 4) + WriteTex(Chain()).substr(4),
         {Loading, "Error: Texture file header not found.", Failed}},
        {"EmptyFile", std::string(), {Loading, "Error: Texture file header not found.", Failed}},
        {"VersionTwo", ChainWith(TexVersionOffset, 2), {Loading, "Error: Unsupported texture file version.", Failed}},
        {"LevelWidth", LevelField(1, 0, 5),
         {Loading, "Error: Texture mipmap width contained in file (5) does not match calculated mipmap width (4).", Failed}},
        {"LevelHeight", LevelField(2, 1, 9),
         {Loading, "Error: Texture mipmap height contained in file (9) does not match calculated mipmap height (2).",
          Failed}},
        {"LevelSize", LevelField(0, 2, 255),
         {Loading,
          "Error: Texture mipmap data size contained in file (255) does not match calculated mipmap data size (256).",
          Failed}},
        {"LevelSizeOfTwoGigabytes", LevelField(3, 2, INT_MAX),
         {Loading,
          "Error: Texture mipmap data size contained in file (2147483647) does not match calculated mipmap data size "
          "(4).",
          Failed}},
        {"PartOfTheChain", WithoutLevels(Chain(), 2),
         {Loading, "Error: Texture mipmap count (2) does not match calculated mipmap count (4).", Failed}},
        {"NoLevels", WithoutLevels(Chain(), 0),
         {Loading, "Error: Texture mipmap count (0) does not match calculated mipmap count (1).", Failed}},
        {"ChainOfSizesNotPowersOfTwo", WriteTex(nonsquare), {Loading, "Error: Failed to intialize texture.", Failed}},
        {"MoreLevelsThanTheFileHolds", ChainWith(TexLevelCountOffset, INT_MAX),
         {Loading, "Error: Texture mipmap width contained in file (0) does not match calculated mipmap width (1).",
          Failed}},
        {"LastLevelCut", cut, {Loading, Damaged("level 3 runs past the end of the file"), Failed}},
        {"WidthZero", ChainWith(TexWidthOffset, 0), {Loading, Damaged("width 0 lies outside 1 to " + largest), Failed}},
        {"WidthNegative", ChainWith(TexWidthOffset, -8),
         {Loading, Damaged("width -8 lies outside 1 to " + largest), Failed}},
        {"WidthBeyondTheAdapter", ChainWith(TexWidthOffset, INT_MAX),
         {Loading, Damaged("width 2147483647 lies outside 1 to " + largest), Failed}},
        {"HeightBeyondTheAdapter", ChainWith(TexHeightOffset, 1 << 20),
         {Loading, Damaged("height 1048576 lies outside 1 to " + largest), Failed}},
        {"CubeMapNotSquare", WriteTex(widecube),
         {Loading, Damaged("the cube map's faces of 8 x 4 are not square"), Failed}},
        {"DepthTwo", ChainWith(TexDepthOffset, 2), {Loading, Damaged("depth 2 is not 1"), Failed}},
        {"DepthZero", ChainWith(TexDepthOffset, 0), {Loading, Damaged("depth 0 is not 1"), Failed}},
        {"FormatWithoutUpload", ChainWith(TexFormatOffset, Texture::Intensity32),
         {Loading, Damaged("format 22 is not one the adapter takes"), Failed}},
        {"UnknownFormat", ChainWith(TexFormatOffset, 9), {Loading, Damaged("format 9 is not one the adapter takes"), Failed}},
        {"NegativeFormat", ChainWith(TexFormatOffset, -1),
         {Loading, Damaged("format -1 is not one the adapter takes"), Failed}},
    };
}

class TexFileLines : public TexFile, public testing::WithParamInterface<LineCase>
{
};

std::string CaseName(const testing::TestParamInfo<LineCase>& info)
{
    return info.param.name;
}
}

TEST_P(TexFileLines, PrintsItsLinesAndRefusesCleanly)
{
    const LineCase& test = GetParam();
    if (std::string(test.name) != "MissingFile") folder.Write("case.tex", test.file);
    // The counts are taken before the load, because textures that have nothing to do with this
    // test may already be alive in the driver.
    int live = driver->CountTextures();
    long memory = static_cast<OpenGL2GraphicsDriver*>(driver)->texturememory;
    PrintCapture capture;
    Texture* texture = Texture::Load("case.tex");
    // The release belongs inside the capture: for the good file it prints the deleting line that
    // the case expects.
    if (texture != nullptr) texture->Release();
    EXPECT_EQ(Lines(test.lines, "case.tex"), capture.Lines());
    EXPECT_EQ(live, driver->CountTextures());
    EXPECT_EQ(memory, static_cast<OpenGL2GraphicsDriver*>(driver)->texturememory);
    // The cache is keyed by the real path in lower case. A refused texture must not stay there, or
    // the next load would be handed it.
    EXPECT_EQ(nullptr, driver->FindAsset(String::Lower(FileSystem::RealPath("case.tex"))));
}

// The cases are built when the tests are registered, before any SetUp has run. No driver can be
// asked for its limit then, which is why they carry {largest} instead of a number.
INSTANTIATE_TEST_SUITE_P(TexFile, TexFileLines, testing::ValuesIn(LineCases()), CaseName);

TEST_F(TexFile, EveryTruncationOfAGoodFileIsRefusedCleanly)
{
    TestTex tex = PatternTex(1, 4, 4, true, Texture::Cubemap);
    std::string file = WriteTex(tex);
    int live = driver->CountTextures();
    // The lengths run from an empty file to one byte short, so the header, the level fields and
    // the pixels are all cut at some point.
    for (size_t length = 0; length < file.size(); ++length)
    {
        folder.Write("cut.tex", file.substr(0, length));
        PrintCapture capture;
        Texture* texture = Texture::Load("cut.tex", Asset::Unmanaged);
        EXPECT_EQ(nullptr, texture) << length;
        if (texture != nullptr) texture->Release();
        // The assertion guards the call of back() below, which is undefined on an empty vector.
        ASSERT_FALSE(capture.Lines().empty());
        // The line giving the reason depends on where the cut falls, so only the closing failure
        // line is compared.
        EXPECT_EQ(Lines({Failed}, "cut.tex").back(), capture.Lines().back()) << length;
    }
    EXPECT_EQ(live, driver->CountTextures());
}

TEST_F(TexFile, CreateNewKeepsTheTextureOfABrokenFile)
{
    folder.Write("broken.tex", ChainWith(TexVersionOffset, 3));
    {
        PrintCapture capture;
        Texture* texture = Texture::Load("broken.tex", Asset::CreateNew);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(FileSystem::RealPath("broken.tex"), texture->GetPath());
        EXPECT_EQ(nullptr, texture->openstream.Get());
        // The broken texture is in the cache, so this load returns it with one more reference and
        // prints nothing. That is why two releases follow, and why one loading line is expected.
        EXPECT_EQ(texture, Texture::Load("broken.tex"));
        texture->Release();
        texture->Release();
        EXPECT_EQ(Lines({Loading, "Error: Unsupported texture file version.", Deleting}, "broken.tex"), capture.Lines());
    }
    // A missing file prints no failure line either.
    PrintCapture capture;
    Texture* texture = Texture::Load("missing.tex", Asset::CreateNew);
    ASSERT_NE(nullptr, texture);
    texture->Release();
    EXPECT_EQ(Lines({Loading, Deleting}, "missing.tex"), capture.Lines());
}

TEST_F(TexFile, TheCacheSharesOneTexturePerPath)
{
    folder.Write("Materials/rock.tex", WriteTex(Chain()));
    PrintCapture capture;
    Texture* first = Texture::Load("Materials/rock.tex");
    // Case and the detour through ".." are both evened out before the cache is searched, so this
    // spelling finds the first texture.
    Texture* again = Texture::Load("materials/../Materials/ROCK.tex");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, again);
    EXPECT_EQ(2, first->GetRefCount());
    Texture* separate = Texture::Load("Materials/rock.tex", Asset::Unmanaged);
    ASSERT_NE(nullptr, separate);
    EXPECT_NE(first, separate);
    // The unmanaged texture has the same path but must not take the place of the cached one.
    EXPECT_EQ(first, driver->FindAsset(String::Lower(FileSystem::RealPath("Materials/rock.tex"))));
    separate->Release();
    again->Release();
    first->Release();
    EXPECT_EQ(nullptr, driver->FindAsset(String::Lower(FileSystem::RealPath("Materials/rock.tex"))));
    // The two loading lines come from first and separate, as the shared load prints none. The
    // deleting lines come from separate and from the last reference to first.
    EXPECT_EQ(Lines({Loading, Loading, Deleting, Deleting}, "Materials/rock.tex"), capture.Lines());
}

TEST_F(TexFile, ThumbnailsLoadAndGoWithoutLines)
{
    folder.Write("rock.thb", WriteTex(Chain()));
    PrintCapture capture;
    Texture* thumbnail = Texture::Load("rock.thb");
    ASSERT_NE(nullptr, thumbnail);
    thumbnail->Release();
    EXPECT_EQ(nullptr, Texture::Load("missing.thb"));
    // The capture covers both loads, so this single line also proves that the good thumbnail came
    // and went in silence. A failure is still reported.
    EXPECT_EQ(Lines({Failed}, "missing.thb"), capture.Lines());
}

namespace {
// Records what reaches the adapter: (level, face, with data) per upload.
class RecordingTexture : public OpenGL2Texture
{
public:
    struct Upload
    {
        int level;
        int face;
        bool data;
        // Comparing two vectors of uploads with EXPECT_EQ needs this operator.
        bool operator==(const Upload& other) const
        {
            return level == other.level && face == other.face && data == other.data;
        }
    };

    // Notes the upload before passing it on, so the real texture is filled as usual. A null buffer
    // means that storage is reserved without pixels.
    void SetPixels(const char* buffer, int level, int layer, int face) override
    {
        uploads.push_back({level, face, buffer != nullptr});
        OpenGL2Texture::SetPixels(buffer, level, layer, face);
    }

    // Picks the uploads with or without data and keeps their order, which is what the tests
    // compare.
    std::vector<Upload> Uploads(bool data) const
    {
        std::vector<Upload> chosen;
        for (const Upload& upload : uploads)
            if (upload.data == data) chosen.push_back(upload);
        return chosen;
    }

    std::vector<Upload> uploads;
};

// The stream takes the bank's reference, and the caller owns the stream's and has to adopt it.
BankStream* StreamOf(const std::string& bytes)
{
    Bank* bank = Bank::Create(static_cast<int>(bytes.size()));
    bank->PokeMem(0, bytes.data(), static_cast<int>(bytes.size()));
    return BankStream::Create(bank, true);
}
}

TEST_F(TexFile, LevelsStreamFromTheSmallestAfterTheStorageIsAllocated)
{
    Ref<RecordingTexture> texture = Ref<RecordingTexture>::Adopt(new RecordingTexture);
    // A texture made with new has not gone through Load, so the driver must be set by hand before
    // ReadTex or Initialize uses it.
    texture->driver = driver;
    Ref<BankStream> stream = Ref<BankStream>::Adopt(StreamOf(WriteTex(PatternTex(1, 4, 2, true, Texture::Cubemap))));
    // Cube maps are square: the 4 x 2 file is refused before any upload.
    EXPECT_FALSE(texture->ReadTex(stream));
    EXPECT_TRUE(texture->uploads.empty());

    stream = Ref<BankStream>::Adopt(StreamOf(WriteTex(PatternTex(1, 4, 4, true, Texture::Cubemap))));
    ASSERT_TRUE(texture->ReadTex(stream));
    std::vector<RecordingTexture::Upload> allocated, streamed;
    // Storage is reserved face by face with its levels 0, 1 and 2, whereas the data below arrives
    // level by level with its six faces, starting at the 1 x 1 level. Both lists have 18 entries.
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level) allocated.push_back({level, face, false});
    for (int level = 2; level >= 0; --level)
        for (int face = 0; face < 6; ++face) streamed.push_back({level, face, true});
    EXPECT_EQ(allocated, texture->Uploads(false));
    EXPECT_EQ(streamed, texture->Uploads(true));
    EXPECT_EQ(nullptr, texture->openstream.Get());
    // The counter runs down as levels arrive, and -1 means that level 0 is done.
    EXPECT_EQ(-1, texture->nextlevel);
    // The test's own reference is the last one left, so the texture has given its share back.
    EXPECT_EQ(1, stream->GetRefCount());
}

TEST_F(TexFile, LevelsLeftInTheFileArriveOnePerBinding)
{
    TestTex tex = PatternTex(1, 4, 4, true);
    Ref<BankStream> stream = Ref<BankStream>::Adopt(StreamOf(WriteTex(tex)));
    Ref<RecordingTexture> texture = Ref<RecordingTexture>::Adopt(new RecordingTexture);
    texture->driver = driver;
    ASSERT_TRUE(texture->Initialize(4, 4, 1, Texture::MipmapsFlag, 1, 0));
    // Setting the stream and the next level by hand puts the texture in the state of a load that
    // has reserved its storage but not yet read a level.
    texture->openstream.Reset(stream);
    texture->nextlevel = 2;
    // Initialize has already recorded its uploads without data; they are cleared so that the list
    // shows what the bindings bring.
    texture->uploads.clear();
    texture->Bind(1);
    EXPECT_EQ(1, texture->nextlevel);
    texture->Bind(1);
    // Two bindings bring two levels, the 1 x 1 one first and then the 2 x 2 one, while level 0 is
    // still in the file.
    EXPECT_EQ((std::vector<RecordingTexture::Upload>{{2, 0, true}, {1, 0, true}}), texture->uploads);
    // Reading pixels back finishes the chain and closes the file.
    EXPECT_EQ(Bytes(tex.levels[0].faces[0]), ReadLevel(texture, 0));
    EXPECT_EQ(3u, texture->uploads.size());
    EXPECT_EQ(nullptr, texture->openstream.Get());
    EXPECT_EQ(1, stream->GetRefCount());
}

TEST_F(TexFile, EveryFailureClosesTheFile)
{
    // The failures fall at different stages: the header, the version, the size, a level's width, a
    // level's data size (1 instead of 2 x 2 x 4 = 16), the level count, and a cut at 200 bytes,
    // inside the 256 bytes of level 0.
    std::vector<std::string> failures = {
        ChainWith(0, 0),        ChainWith(TexVersionOffset, 9), ChainWith(TexWidthOffset, 0), LevelField(1, 0, 3),
        LevelField(2, 2, 1), WithoutLevels(Chain(), 3), WriteTex(Chain()).substr(0, 200),
    };
    for (const std::string& file : failures)
    {
        Ref<BankStream> stream = Ref<BankStream>::Adopt(StreamOf(file));
        Ref<RecordingTexture> texture = Ref<RecordingTexture>::Adopt(new RecordingTexture);
        texture->driver = driver;
        // Takes in the error lines, which other tests compare, so that they do not clutter the
        // output.
        PrintCapture quiet;
        EXPECT_FALSE(texture->ReadTex(stream));
        EXPECT_EQ(nullptr, texture->openstream.Get());
        EXPECT_EQ(1, stream->GetRefCount());
    }
}

TEST_F(TexFile, RawChainsFillASquareTextureFromInsideAnotherFile)
{
    // The prefix is not a multiple of 4, so the chain starts at an odd byte and the offset has to
    // be followed exactly.
    const int prefix = 37;
    std::string chain = RawChain(8);
    folder.Write("scene.map", std::string(prefix, 's') + chain + "tail");
    Texture* texture = Texture::Create(8, 8);
    ASSERT_NE(nullptr, texture);
    texture->path = FileSystem::RealPath("scene.map");
    // Path and offset together tell Reload where the chain lies, so both are set before it is
    // called. The raw chain has no header; its size comes from the texture itself.
    texture->rawchainoffset = prefix;
    PrintCapture capture;
    ASSERT_TRUE(texture->Reload(0));
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(4, texture->CountMipmaps());
    EXPECT_EQ(Texture::Smooth, texture->GetFilter());
    size_t offset = 0;
    for (int level = 0, size = 8; level < 4; ++level, size /= 2)
    {
        // The levels follow each other without gaps: 256, 64, 16 and 4 bytes at the offsets 0,
        // 256, 320 and 336, which makes 340 in all.
        size_t bytes = static_cast<size_t>(size) * size * 4;
        EXPECT_EQ(Bytes(chain.substr(offset, bytes)), ReadLevel(texture, level)) << level;
        offset += bytes;
    }

    // Short files and offsets outside the file fail the load, as does a texture that is not square.
    for (int where : {prefix + 5, prefix + static_cast<int>(chain.size()), 1 << 30})
    {
        // Starting 5 bytes late leaves 335 bytes of the chain and the 4 of "tail", 339 in all and
        // one too few. The second offset leaves just the tail, and the third lies far past the
        // end.
        texture->rawchainoffset = where;
        EXPECT_FALSE(texture->Reload(0)) << where;
    }
    texture->Release();
    Texture* wide = Texture::Create(8, 4);
    ASSERT_NE(nullptr, wide);
    wide->path = FileSystem::RealPath("scene.map");
    // The offset is the one that worked above, so the shape of 8 x 4 is what makes this load fail.
    wide->rawchainoffset = prefix;
    EXPECT_FALSE(wide->Reload(0));
    wide->path.clear();
    wide->Release();
}
