// Textures on the adapter: storage, sizes, pixels in and out, single
// pixels, generated mipmaps, copies and the formats a core context lacks.
#include <algorithm>
#include <tuple>

#include "graphics/GraphicsTestSupport.h"
#include "graphics/Texture.h"

namespace {
// Drives textures through creation, upload, single-pixel writes, mipmap generation and copying,
// then compares what the adapter gives back with bytes worked out on the CPU. Pixel data usually
// goes in through SetPixels or WritePixel and returns through the helpers Level, Heights and
// LayerLevel, which size their buffer from GetReadBackSize and fill it with a marker first, so
// that bytes never written show as a difference. Tables of formats and rectangles drive the cases
// where one rule has many inputs. Textures come back from their factories as owned references, so
// a test either calls Release on them or hands them to a Ref; the live texture count depends on
// that.
struct SizeCase
{
    // The raw number given to CalcImageSize, also printed when a row fails.
    int format;
    int width;
    int height;
    // Expected size of the whole image in bytes; 0 means that CalcImageSize gives no size for the
    // format.
    int bytes;
};

// Some rows count pixels: format 7 at 4 x 4 is 16 * 3 = 48 bytes. Others count blocks of 4 x 4,
// with partial blocks rounded up: format 4 at 5 x 5 needs 2 x 2 blocks of 8 bytes, so 32, and
// format 6 at 1 x 1 still takes a full block of 16. The sizes that are no multiple of 4 are there
// to catch a missing round-up.
const SizeCase SizeCases[] = {
    {1, 4, 4, 64}, {7, 4, 4, 48}, {10, 3, 1, 9}, {11, 2, 2, 16}, {12, 4, 4, 64}, {18, 5, 3, 15},
    {19, 5, 3, 15}, {21, 4, 4, 32}, {22, 4, 4, 64}, {4, 5, 5, 32}, {8, 4, 4, 8}, {5, 8, 4, 32},
    {6, 1, 1, 16}, {20, 4, 8, 32}, {2, 4, 4, 0}, {3, 4, 4, 0}, {16, 4, 4, 0}, {17, 4, 4, 0}, {23, 4, 4, 0},
};
}

TEST(TextureTest, CreateRefusesBadSizesAndCountsLiveTextures)
{
    // The driver is fetched first because the sample limit and both counts below are read from it.
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    EXPECT_EQ(nullptr, Texture::Create(0, 16));
    EXPECT_EQ(nullptr, Texture::Create(16, -1));
    EXPECT_EQ(nullptr, Texture::Create(16, 16, 1, 0, 0));
    EXPECT_EQ(nullptr, Texture::Create(16, 16, 1, 0, 1, driver->GetMaxTextureSamples() + 1));
    // 100 is not a power of two, which is refused only together with the mipmap flag: the same 100
    // x 64 size succeeds below without it.
    EXPECT_EQ(nullptr, Texture::Create(100, 64, 1, Texture::MipmapsFlag));
    // Format 6 is refused with 4 samples, although the size and the other arguments are valid.
    EXPECT_EQ(nullptr, Texture::Create(64, 64, 6, 0, 1, 4));
    EXPECT_EQ(nullptr, Texture::CubeMap(256, 0));

    // Counts are compared with this starting value rather than with 0, so textures already alive
    // do not disturb the test.
    int before = driver->CountTextures();
    Texture* texture = Texture::Create(100, 64);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(before + 1, driver->CountTextures());
    // A texture made by the driver directly is left out of the count. Its release must not lower
    // the count either, or the last comparison would end at before - 1.
    Texture* uncounted = driver->CreateTexture(8, 8, 1, 0, 1);
    ASSERT_NE(nullptr, uncounted);
    EXPECT_EQ(before + 1, driver->CountTextures());
    texture->Release();
    uncounted->Release();
    EXPECT_EQ(before, driver->CountTextures());

    Texture* cubemap = Texture::CubeMap(256, 1);
    ASSERT_NE(nullptr, cubemap);
    // Faces are square: the height follows the width of 256, not the 1 passed as second argument.
    EXPECT_EQ(256, cubemap->GetHeight());
    EXPECT_EQ(Texture::Cubemap, cubemap->GetType());
    cubemap->Release();
}

TEST(TextureTest, LevelSizesAndByteCounts)
{
    Texture* texture = Texture::Create(1024, 256, 1, Texture::MipmapsFlag);
    ASSERT_NE(nullptr, texture);
    // The longer side sets the number of levels: 1024 halves ten times down to 1, which makes 11
    // levels with level 0.
    EXPECT_EQ(11, texture->CountMipmaps());
    // A level past the end of the chain still gives 1, never 0. The same floor holds for the
    // height at level 9, where 256 has been halved to nothing while the width is still 2.
    EXPECT_EQ(1, texture->GetWidth(20));
    EXPECT_EQ(512, texture->GetWidth(1));
    EXPECT_EQ(1, texture->GetHeight(9));
    EXPECT_EQ(512 * 128 * 4, texture->GetMipmapSize(1));
    // CalcImageSize works from its arguments alone, so this one texture can answer for formats and
    // sizes that are not its own.
    for (const SizeCase& sizecase : SizeCases)
        EXPECT_EQ(sizecase.bytes, texture->CalcImageSize(sizecase.width, sizecase.height, sizecase.format))
            << "format " << sizecase.format;
    texture->Release();
}

TEST(TextureTest, PixelsRoundTrip)
{
    GraphicsDriver::GetCurrent();
    Texture* texture = Texture::Create(4, 2);
    ASSERT_NE(nullptr, texture);
    std::vector<unsigned char> pixels(4 * 2 * 4);
    // The largest value is 31 * 7 = 217, so no byte wraps and all 32 differ; swapped channels,
    // columns or rows would show.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    texture->SetPixels(reinterpret_cast<const char*>(pixels.data()));
    std::vector<unsigned char> back(pixels.size(), 0);
    texture->GetPixels(reinterpret_cast<char*>(back.data()));
    EXPECT_EQ(pixels, back);

    // Rows of 3 bytes are no multiple of OpenGL's default row alignment of 4. If the transfer did
    // not ask for tight packing, the second row would be read from the wrong offset, and reading
    // back could run past the 9 bytes.
    Texture* intensity = Texture::Create(3, 3, Texture::Intensity);
    ASSERT_NE(nullptr, intensity);
    std::vector<unsigned char> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    intensity->SetPixels(reinterpret_cast<const char*>(values.data()));
    std::vector<unsigned char> read(values.size(), 0);
    intensity->GetPixels(reinterpret_cast<char*>(read.data()));
    EXPECT_EQ(values, read);
    intensity->Release();
    texture->Release();
}

TEST(TextureTest, BindingRecordsOneTexturePerUnit)
{
    GraphicsDriver::GetCurrent();
    Texture* first = Texture::Create(4, 4);
    Texture* second = Texture::Create(4, 4);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    first->Bind(3);
    EXPECT_EQ(3, first->boundunit);
    EXPECT_EQ(first, Texture::GetBound(3));
    // Binding to an occupied unit must update both sides of the record: the unit names the new
    // texture, and the displaced one gets boundunit -1.
    second->Bind(3);
    EXPECT_EQ(-1, first->boundunit);
    EXPECT_EQ(second, Texture::GetBound(3));
    // Releasing a bound texture has to clear its unit, since GetBound would otherwise hand out a
    // pointer to a destroyed object. The displaced first texture is still alive here and must not
    // reappear.
    second->Release();
    EXPECT_EQ(nullptr, Texture::GetBound(3));
    first->Release();
}

namespace {
// Reads one level of one face as raw bytes, always from layer 0. The result is empty if the
// adapter gives nothing back for the format.
std::vector<unsigned char> Level(Texture* texture, int level = 0, int face = 0)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(texture->GetReadBackSize(level)), 0xEE);
    texture->GetPixels(reinterpret_cast<char*>(pixels.data()), level, 0, face);
    return pixels;
}

// Reads level 0 as 16-bit values. GetReadBackSize counts bytes, hence the halving, so this suits
// only formats with two bytes per pixel.
std::vector<unsigned short> Heights(Texture* texture)
{
    std::vector<unsigned short> heights(static_cast<size_t>(texture->GetReadBackSize(0)) / 2, 0xEEEE);
    texture->GetPixels(reinterpret_cast<char*>(heights.data()));
    return heights;
}

// Bytes handed over per face of an 8 x 4 level: to the adapter, and back.
struct TransferCase
{
    int format;
    int upload;
    // 0 marks a format that can be uploaded but not read back.
    int readback;
};

// An 8 x 4 level has 32 pixels or two 4 x 4 blocks: format 1 moves 32 * 4 = 128 bytes, format 4
// moves 2 * 8 = 16. These sizes are separate from CalcImageSize, which gives 0 for format 2
// although 256 bytes are uploaded. Format 11 takes 128 bytes but gives none back, which is also
// why copying it fails further down.
const TransferCase TransferCases[] = {
    {1, 128, 128}, {2, 256, 0},  {3, 512, 0},   {4, 16, 16},   {5, 32, 32},  {6, 32, 32},
    {7, 96, 96},   {8, 16, 16},  {10, 96, 0},   {11, 128, 0},  {12, 128, 128}, {16, 128, 0},
    {17, 512, 0},  {18, 32, 32}, {19, 32, 32},  {20, 32, 32},  {21, 64, 64}, {23, 64, 64},
};
}

TEST(TextureTest, TransferSizesAreWhatTheAdapterTakesAndGives)
{
    GraphicsDriver::GetCurrent();
    for (const TransferCase& test : TransferCases)
    {
        SCOPED_TRACE(test.format);
        Texture* texture = Texture::Create(8, 4, test.format);
        ASSERT_NE(nullptr, texture);
        EXPECT_TRUE(texture->CanUpload(test.format));
        EXPECT_EQ(test.upload, texture->GetUploadSize(0));
        EXPECT_EQ(test.readback, texture->GetReadBackSize(0));
        texture->Release();
    }
    Texture* texture = Texture::Create(8, 4);
    // CanUpload judges the number passed in, not the texture's own format. Having a byte size is
    // not enough: 22 has one in SizeCases and is still refused here.
    for (int format : {0, 9, 13, 22, 24, -1}) EXPECT_FALSE(texture->CanUpload(format)) << format;
    texture->Release();
    EXPECT_EQ(nullptr, Texture::Create(8, 4, Texture::Intensity32));
}

TEST(TextureTest, SizesBeyondTheAdapterAreRefused)
{
    int largest = GraphicsDriver::GetCurrent()->maxtexturesize;
    ASSERT_GT(largest, 0);
    // One side at a time exceeds the limit while the other stays at 1, so each dimension has to be
    // checked by itself and not through the area.
    EXPECT_EQ(nullptr, Texture::Create(largest + 1, 1));
    EXPECT_EQ(nullptr, Texture::Create(1, largest * 2));
    EXPECT_EQ(nullptr, Texture::CubeMap(largest + 1, 1));
}

TEST(TextureTest, WritePixelWritesInsideTheLevelOnly)
{
    GraphicsDriver::GetCurrent();
    Texture* texture = Texture::Create(256, 128, Texture::RGBA, Texture::MipmapsFlag);
    ASSERT_NE(nullptr, texture);
    std::vector<unsigned char> zeros(256 * 128 * 4, 0);
    // Both levels compared later are cleared first, because storage without uploaded pixels has no
    // defined content. Level 1 needs only 128 * 64 * 4 bytes and reads them from the front of the
    // larger buffer.
    texture->SetPixels(reinterpret_cast<const char*>(zeros.data()));
    texture->SetPixels(reinterpret_cast<const char*>(zeros.data()), 1);
    // These are the coordinates of the valid write below with x and y exchanged, so a bounds check
    // that mixes up width and height would let it through.
    texture->WritePixel(10, 200, 9, 9, 9, 9);  // y past the 128 rows
    texture->WritePixel(-1, 0, 9, 9, 9, 9);
    texture->WritePixel(0, 0, 9, 9, 9, 9, 8);  // no such level
    texture->WritePixel(200, 10, 1, 2, 3, 4);
    texture->WritePixel(127, 63, 5, 6, 7, 8, 1);
    // x = 128 fits level 0 but not level 1, which is 128 wide. The bounds must come from the level
    // written to; otherwise the texel would land at the start of the next row or raise an error.
    texture->WritePixel(128, 0, 9, 9, 9, 9, 1);

    std::vector<unsigned char> expected = zeros;
    const unsigned char written[] = {1, 2, 3, 4};
    std::copy(written, written + 4, expected.begin() + (10 * 256 + 200) * 4);
    EXPECT_EQ(expected, Level(texture, 0));
    // Level 1 holds only its own write: (127, 63) is its last texel, at byte (63 * 128 + 127) * 4
    // = 32764 of 32768. The write to level 0 must not have reached it, since WritePixel does not
    // refresh the chain.
    std::vector<unsigned char> levelone(128 * 64 * 4, 0);
    const unsigned char corner[] = {5, 6, 7, 8};
    std::copy(corner, corner + 4, levelone.begin() + (63 * 128 + 127) * 4);
    EXPECT_EQ(levelone, Level(texture, 1));
    // The transfers above leave the texture bound to unit 0, so code that relies on what was bound
    // there has to bind it again.
    EXPECT_EQ(texture, Texture::GetBound(0));
    texture->Release();
}

TEST(TextureTest, HeightsAreWrittenAndReadAsSixteenBits)
{
    GraphicsDriver::GetCurrent();
    for (int format : {Texture::EditableHeightmap, Texture::Intensity16})
    {
        SCOPED_TRACE(format);
        Texture* heightmap = Texture::Create(4, 2, format);
        ASSERT_NE(nullptr, heightmap);
        // Values such as 1000 need both bytes, so storage or transfer in 8 bits would not bring
        // them back exactly.
        std::vector<unsigned short> heights = {0, 1, 1000, 32768, 65535, 7, 8, 9};
        heightmap->SetPixels(reinterpret_cast<const char*>(heights.data()));
        EXPECT_EQ(heights, Heights(heightmap));
        // The cast selects the form of WritePixel that takes one 16-bit height. The texel (3, 1)
        // is element 1 * 4 + 3 = 7, the last one, while x = 4 on the next line lies outside and
        // must change nothing.
        heightmap->WritePixel(3, 1, static_cast<unsigned short>(54321));
        heightmap->WritePixel(4, 1, static_cast<unsigned short>(1));
        heights[7] = 54321;
        EXPECT_EQ(heights, Heights(heightmap));
        heightmap->Release();
    }
}

TEST(TextureTest, CubeMapPixelsAreWrittenToTheFaceNamed)
{
    GraphicsDriver::GetCurrent();
    Texture* cubemap = Texture::CubeMap(2, 2);
    ASSERT_NE(nullptr, cubemap);
    std::vector<unsigned char> zeros(16, 0);
    // Every face is cleared, not just the one written, because all six are compared below.
    for (int face = 0; face < 6; ++face) cubemap->SetPixels(reinterpret_cast<const char*>(zeros.data()), 0, 0, face);
    // The last two arguments are level 0 and face 3. Texel (1, 0) starts at byte 4 of the face,
    // where the expected bytes have 10, 20, 30, 40.
    cubemap->WritePixel(1, 0, 10, 20, 30, 40, 0, 3);
    for (int face = 0; face < 6; ++face)
    {
        std::vector<unsigned char> expected = zeros;
        if (face == 3) expected = {0, 0, 0, 0, 10, 20, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(expected, Level(cubemap, 0, face)) << face;
    }
    cubemap->Release();
}

TEST(TextureTest, GenerateMipmapsAveragesLevelZero)
{
    GraphicsDriver::GetCurrent();
    Texture* texture = Texture::Create(4, 4);
    ASSERT_NE(nullptr, texture);
    // Columns 0-1 red, 2-3 blue, rows alternately opaque and clear.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            unsigned char alpha = y % 2 == 0 ? 255 : 0;
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x < 2 ? 200 : 0), 0,
                                         static_cast<unsigned char>(x < 2 ? 0 : 100), alpha});
        }
    texture->SetPixels(reinterpret_cast<const char*>(pixels.data()));
    // Without the mipmap flag the texture starts with one level, so the chain checked next can
    // only come from GenerateMipmaps.
    ASSERT_EQ(1, texture->CountMipmaps());
    ASSERT_TRUE(texture->GenerateMipmaps());
    EXPECT_EQ(3, texture->CountMipmaps());
    EXPECT_EQ(Texture::Smooth, texture->GetFilter());
    std::vector<unsigned char> one = Level(texture, 1);
    ASSERT_EQ(16u, one.size());
    // Each texel of level 1 averages a 2 x 2 square. The colour is the same in both rows and stays
    // at 200, while alpha averages 255 and 0 to 127.5, hence 128 with a tolerance. Level 2 then
    // mixes red and blue halves to 100 and 50.
    EXPECT_TRUE(NearColor({200, 0, 0, 128}, PixelAt(one, 2, 0, 0)));
    EXPECT_TRUE(NearColor({0, 0, 100, 128}, PixelAt(one, 2, 1, 1)));
    EXPECT_TRUE(NearColor({100, 0, 50, 128}, PixelAt(Level(texture, 2), 1, 0, 0)));
    // Generating again keeps the chain.
    EXPECT_TRUE(texture->GenerateMipmaps());
    EXPECT_EQ(3, texture->CountMipmaps());
    texture->Release();

    Texture* odd = Texture::Create(6, 4);
    ASSERT_NE(nullptr, odd);
    // A side of 6 is no power of two. The refusal must leave the texture as it was, with one level
    // and the filter it started with.
    EXPECT_FALSE(odd->GenerateMipmaps());
    EXPECT_EQ(1, odd->CountMipmaps());
    EXPECT_EQ(Texture::Pixel, odd->GetFilter());
    odd->Release();
}

// After texels of level 0 change, updating the levels over the changed
// rectangle leaves every level byte for byte as generating the whole chain
// again does: rectangles at corners, on edges and inside, at odd and even
// texels, on a square texture and on one whose short side reaches one texel
// first. A texture without its chain gets the whole of it.
TEST(TextureTest, MipmapsUpdatedOverARectangleAreTheGeneratedOnes)
{
    GraphicsDriver::GetCurrent();
    struct Case
    {
        int width, height;
        int x, y, w, h;
    };
    // A rectangle's extent has to be carried down by its edges, not by halving its width. Columns
    // 37 to 39 touch texels 18 and 19 of level 1, two of them, where 3 / 2 would give one. The 64
    // x 8 texture reaches height 1 at level 3 and goes on to level 6 in width only.
    const Case cases[] = {
        {32, 32, 0, 0, 3, 3}, {32, 32, 29, 30, 3, 2}, {32, 32, 13, 0, 1, 1}, {32, 32, 10, 17, 5, 4},
        {32, 32, 31, 31, 1, 1}, {64, 8, 37, 5, 3, 3}, {64, 8, 0, 7, 2, 1}, {8, 64, 6, 40, 2, 9},
    };
    // A fixed seed makes each run use the same texels, and the sequence carries on from case to
    // case.
    unsigned int seed = 1;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps, so the byte is taken from
        // higher up.
        return static_cast<unsigned char>(seed >> 16);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        Texture* texture = Texture::Create(c.width, c.height);
        ASSERT_NE(nullptr, texture);
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * c.height * 4);
        for (unsigned char& value : pixels) value = next();
        texture->SetPixels(reinterpret_cast<const char*>(pixels.data()));
        // The chain must exist before the writes; otherwise UpdateMipmaps would build all of it
        // and the rectangle would not be tested.
        ASSERT_TRUE(texture->GenerateMipmaps());
        // The order in which the four next() arguments are evaluated is not fixed by the language.
        // That does no harm, since the expected bytes are generated from the same texture
        // afterwards.
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) texture->WritePixel(x, y, next(), next(), next(), next());
        EXPECT_TRUE(texture->UpdateMipmaps(c.x, c.y, c.w, c.h));
        std::vector<std::vector<unsigned char>> updated;
        // The updated levels are saved before the next call overwrites them with a full
        // generation.
        for (int level = 0; level < texture->CountMipmaps(); ++level) updated.push_back(Level(texture, level));
        ASSERT_TRUE(texture->GenerateMipmaps());
        for (int level = 0; level < texture->CountMipmaps(); ++level)
            EXPECT_EQ(Level(texture, level), updated[static_cast<size_t>(level)]) << "level " << level;
        texture->Release();
    }

    Texture* plain = Texture::Create(8, 8);
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(plain->UpdateMipmaps(2, 2, 1, 1));
    EXPECT_EQ(4, plain->CountMipmaps());
    plain->Release();
}

namespace {
// The size asked for is that of a single layer, which lets the result be compared directly with
// Level on an ordinary texture.
std::vector<unsigned char> LayerLevel(Texture* array, int layer, int level)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(array->GetReadBackSize(level)), 0xEE);
    array->GetPixels(reinterpret_cast<char*>(pixels.data()), level, layer);
    return pixels;
}

// A mipmapped 4 x 4 texture whose texels differ, so that a layer or level in the wrong place shows.
Texture* PatternTexture(unsigned char seed)
{
    Texture* texture = Texture::Create(4, 4);
    if (texture == nullptr) return nullptr;
    std::vector<unsigned char> pixels;
    // Red steps by 13 and may wrap, as 90 + 15 * 13 = 285 becomes 29, but its 16 values stay
    // distinct. Blue is the seed in every texel and survives averaging, so even the 1 x 1 level
    // tells two textures apart.
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {static_cast<unsigned char>(seed + i * 13), static_cast<unsigned char>(i * 7),
                                     seed, 255});
    texture->SetPixels(reinterpret_cast<const char*>(pixels.data()));
    texture->GenerateMipmaps();
    return texture;
}
}

TEST(TextureTest, AnArrayTakesEveryLevelOfATextureIntoTheLayerNamed)
{
    GraphicsDriver::GetCurrent();
    for (auto [width, height, layers] : {std::tuple{6, 4, 2}, std::tuple{4, 4, 0}, std::tuple{0, 4, 2}})
        EXPECT_EQ(nullptr, Texture::CreateArray(width, height, layers)) << width << " " << height << " " << layers;
    Ref<Texture> array = Ref<Texture>::Adopt(Texture::CreateArray(4, 4, 3));
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(3, array->CountLayers());
    EXPECT_EQ(3, array->CountMipmaps());

    // A copy brings every level of the source into its layer and no other.
    Ref<Texture> source = Ref<Texture>::Adopt(PatternTexture(40));
    Ref<Texture> other = Ref<Texture>::Adopt(PatternTexture(90));
    // The layers are filled out of order, and both are compared only after the second copy, so a
    // copy that spilled into another layer would be noticed.
    ASSERT_TRUE(array->CopyIntoLayer(source, 2));
    ASSERT_TRUE(array->CopyIntoLayer(other, 0));
    for (int level = 0; level < 3; ++level)
    {
        EXPECT_EQ(Level(source, level), LayerLevel(array, 2, level)) << level;
        EXPECT_EQ(Level(other, level), LayerLevel(array, 0, level)) << level;
    }
    Ref<Texture> small = Ref<Texture>::Adopt(Texture::Create(2, 2, Texture::RGBA, Texture::MipmapsFlag));
    Ref<Texture> flat = Ref<Texture>::Adopt(Texture::Create(4, 4));
    // Four separate reasons to refuse: a source of another size, a source of the right size with
    // only one level, a layer past the last index 2, and a target that is no array.
    EXPECT_FALSE(array->CopyIntoLayer(small, 1));
    EXPECT_FALSE(array->CopyIntoLayer(flat, 1));
    EXPECT_FALSE(array->CopyIntoLayer(source, 3));
    EXPECT_FALSE(source->CopyIntoLayer(other, 0));
}

TEST(TextureTest, CopiesKeepTypeFacesLevelsAndSampling)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    Texture* source = Texture::CubeMap(4, 4, Texture::RGBA, Texture::MipmapsFlag);
    ASSERT_NE(nullptr, source);
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level)
        {
            std::vector<unsigned char> pixels(static_cast<size_t>(source->GetUploadSize(level)));
            // Each level starts with a value of its own, face * 40 + level * 7, from 0 up to 214.
            // The levels are not averages of one another, so a copy that regenerated its chain
            // instead of copying it would differ.
            for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i + face * 40 + level * 7);
            source->SetPixels(reinterpret_cast<const char*>(pixels.data()), level, 0, face);
        }
    source->SetClampMode(true, false, true);
    source->SetFilter(Texture::Smooth);
    source->path = "/textures/sky.dds";
    int live = driver->CountTextures();

    Texture* copy = static_cast<Texture*>(source->Copy());
    ASSERT_NE(nullptr, copy);
    // Unlike a texture made by the driver directly, a copy counts as live.
    EXPECT_EQ(live + 1, driver->CountTextures());
    EXPECT_EQ(driver, copy->driver);
    EXPECT_EQ(Texture::Cubemap, copy->GetType());
    EXPECT_EQ(3, copy->CountMipmaps());
    EXPECT_EQ(Texture::Smooth, copy->GetFilter());
    EXPECT_TRUE(copy->GetClampMode(0));
    EXPECT_FALSE(copy->GetClampMode(1));
    EXPECT_TRUE(copy->GetClampMode(2));
    EXPECT_EQ(source->GetPath(), copy->GetPath());
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level)
            EXPECT_EQ(Level(source, level, face), Level(copy, level, face)) << face << " " << level;
    copy->Release();
    source->path.clear();
    source->Release();

    // Formats the adapter gives no pixels back in are not copied.
    Texture* bgra = Texture::Create(4, 4, 11);
    ASSERT_NE(nullptr, bgra);
    EXPECT_EQ(nullptr, bgra->Copy());
    bgra->Release();
    // On an adapter with fewer samples Create itself would refuse, so this part runs only where
    // such a texture can exist.
    if (driver->GetMaxTextureSamples() >= 2)
    {
        Texture* multisampled = Texture::Create(4, 4, Texture::RGBA, 0, 1, 2);
        ASSERT_NE(nullptr, multisampled);
        EXPECT_EQ(nullptr, multisampled->Copy());
        EXPECT_FALSE(multisampled->GenerateMipmaps());
        multisampled->Release();
    }
}

TEST(TextureTest, LegacyFormatsLiveInRedWithSwizzles)
{
    GraphicsDriver::GetCurrent();
    struct Legacy
    {
        int format;
        GLint internalformat;
        // Source of the red, green, blue and alpha that a shader samples, in that order.
        GLint swizzle[4];
    };
    // A single stored channel would sample as (r, 0, 0, 1) by default. The swizzle turns it into
    // (0, 0, 0, r) for alpha and (r, r, r, r) for intensity; RGBA is the control that must keep
    // the plain order.
    const Legacy cases[] = {
        {Texture::Alpha, GL_R8, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
        {Texture::Intensity, GL_R8, {GL_RED, GL_RED, GL_RED, GL_RED}},
        {Texture::Intensity16, GL_R16, {GL_RED, GL_RED, GL_RED, GL_RED}},
        {Texture::RGBA, GL_RGBA8, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    };
    for (const Legacy& test : cases)
    {
        SCOPED_TRACE(test.format);
        Texture* texture = Texture::Create(2, 2, test.format);
        ASSERT_NE(nullptr, texture);
        // The queries below read whatever texture is bound to the active unit, not the object
        // itself.
        texture->Bind(0);
        GLint internalformat = 0;
        GLint swizzle[4] = {};
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalformat);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        EXPECT_EQ(test.internalformat, internalformat);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(test.swizzle[i], swizzle[i]) << i;
        texture->Release();
    }
}
