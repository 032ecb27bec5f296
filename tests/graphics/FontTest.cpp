// Fonts: loading through FreeType with the cache and its composite keys, the
// loader's lines, glyph records and their pixels, packing into the atlas,
// the driver calls of DrawText, copies, the stream form and the fonts
// folder. Real text comes from DejaVu Sans; fonts with chosen metrics from
// the TrueType writer.
#include <algorithm>
#include <set>

#include "core/BankStream.h"
#include "core/String.h"
#include "files/FileSystem.h"
#include "fixtures/TrueTypeWriter.h"
#include "graphics/Font.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Texture.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"

namespace {
// Runs real font loads and hand-made packing fonts through the graphics code and checks glyph
// records, atlas pixels, printed lines and draw calls. Tests with real text load the font below;
// tests that need exact metrics write a small font into the working folder and load it from there;
// packing tests skip loading and put blank records straight into a font before building its atlas.
// Pixel checks read the atlas back from the driver and compare it with the glyph bitmaps. The
// tests share the current driver and its asset cache, so a font a test loads has to be released as
// often as it was loaded.
const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public WorkingFolderTest
{
protected:
    // The base class goes first because it sets up the working folder the tests write into. A
    // failed assertion here also keeps the test body from running, so a machine without the font
    // gives one clear message per test.
    void SetUp() override
    {
        WorkingFolderTest::SetUp();
        driver = GraphicsDriver::GetCurrent();
        ASSERT_EQ(FileSystem::File, FileSystem::GetFileType(DejaVuSans)) << "fonts-dejavu-core is not installed";
    }

    // A font of the writer's, loaded unmanaged from the working folder.
    Font* LoadWritten(const TestFont& written, int size = 10, int style = Font::Smooth)
    {
        // Every call overwrites the same file name. The load is unmanaged so that a second call
        // cannot be handed the earlier font under the same path, size and style. The caller
        // releases the result.
        folder.Write("written.ttf", WriteTrueType(written));
        return Font::Load("written.ttf", size, style, Font::English, Asset::Unmanaged);
    }

    GraphicsDriver* driver = nullptr;
};

// Reads the top level of the atlas back from the driver, four bytes per pixel, which is the layout
// PixelAt indexes. The font must have an atlas already, as the texture is used without a null
// check.
std::vector<unsigned char> AtlasPixels(Font* font)
{
    Texture* atlas = font->GetTexture();
    std::vector<unsigned char> pixels(static_cast<size_t>(atlas->GetReadBackSize(0)));
    atlas->GetPixels(reinterpret_cast<char*>(pixels.data()));
    return pixels;
}

// The bytes are read as unsigned so that full coverage compares as 255. The pointer leads into the
// glyph's own bank and is good only while the glyph lives.
const unsigned char* Bitmap(const Character& glyph)
{
    return reinterpret_cast<const unsigned char*>(glyph.bitmap->GetBuffer());
}

// A font with no file whose glyphs have the given sizes (codes from 1), for packing.
struct PackingFont
{
    // Fills in only what packing needs: code, size and pixels. The atlas is not built here; a test
    // calls BuildAtlas itself and can then look at its result and at the places it gave.
    explicit PackingFont(const std::vector<std::pair<int, int>>& sizes, int style = Font::Smooth)
        : font(Ref<Font>::Adopt(new Font(GraphicsDriver::GetCurrent(), 10, style, Font::English)))
    {
        int code = 1;
        for (const auto& size : sizes)
        {
            auto glyph = std::make_unique<Character>();
            glyph->code = code;
            glyph->width = size.first;
            glyph->height = size.second;
            int channels = style == Font::LCD ? 3 : 1;
            // The bank has to match the style, as the atlas takes three bytes per pixel from a
            // sub-pixel glyph and one from any other used here.
            glyph->bitmap.reset(Bank::Create(size.first * size.second * channels));
            // The pattern depends on position and code, so shifted or swapped glyphs show up.
            // Glyph 2 starts 2, 15, 28; at i = 20 the sum 262 wraps to 6.
            for (int i = 0; i < glyph->bitmap->GetSize(); ++i) glyph->bitmap->PokeByte(i, (i * 13 + code) & 0xff);
            // The key is the same code that was stored in the record above, and it is counted up
            // only after the insertion.
            font->glyphs[code++] = std::move(glyph);
        }
    }
    // Takes codes from 1 up to the number of sizes; at() throws for any other code.
    const Character& Glyph(int code) const { return *font->glyphs.at(code); }

    Ref<Font> font;
};
}

TEST_F(FontTest, LoadsTheCharacterSetUnderItsCompositePath)
{
    // The key is built from the resolved path, then size, style and character set. With the
    // defaults the last two are 1 for Smooth and 0 for English.
    std::string real = FileSystem::RealPath(DejaVuSans);
    PrintCapture capture;
    Font* font = Font::Load(DejaVuSans, 10);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(real + "|10|1|0", font->GetPath());
    // The cache is searched by the key in lower case, while GetPath keeps the case of the file
    // name.
    EXPECT_EQ(font, driver->FindAsset(String::Lower(real + "|10|1|0")));
    EXPECT_EQ("Font", font->GetClassName());
    EXPECT_EQ(Font::Smooth, font->style);
    EXPECT_FALSE(font->vertical);

    // The printable ASCII characters; DejaVu Sans has no glyph for the tab.
    std::set<int> codes;
    for (const auto& glyph : font->glyphs) codes.insert(glyph.first);
    std::set<int> printable;
    for (int code = 32; code <= 126; ++code) printable.insert(code);
    EXPECT_EQ(printable, codes);

    const Character& m = *font->glyphs.at('M');
    // The font's height is that of its capital M, not a line spacing. Capitals in DejaVu Sans are
    // about 0.73 em, so 13.3 pixels to the em give about 9.7, and rounding either way stays within
    // 9 to 11.
    EXPECT_EQ(m.height, font->GetHeight());
    EXPECT_GE(font->GetHeight(), 9);
    EXPECT_LE(font->GetHeight(), 11);
    EXPECT_EQ(0, font->glyphs.at(' ')->width);
    EXPECT_GT(font->glyphs.at(' ')->advance, 0);
    EXPECT_EQ(m.advance + font->glyphs.at('i')->advance, font->GetTextWidth("Mi"));
    EXPECT_EQ(0, font->GetTextWidth(""));
    // Characters without a glyph add nothing to the width. The bytes 0x80 and 0xff would be
    // negative as signed characters, and they too must simply find no glyph.
    EXPECT_EQ(0, font->GetTextWidth("\t\x80\xff"));

    // Every glyph of 10 points fits the first atlas, which is filtered.
    ASSERT_NE(nullptr, font->GetTexture());
    EXPECT_EQ(128, font->GetTexture()->GetWidth());
    EXPECT_EQ(Texture::Smooth, font->GetTexture()->GetFilter());
    // This drops the only reference. It has to come before the comparison below, which expects the
    // line printed on deletion.
    font->Release();
    EXPECT_EQ(std::vector<std::string>({"Loading font \"" + real + "\" (10, 1, 0)...", "Deleting font \"" + real + "|10|1|0\""}),
              capture.Lines());
}

TEST_F(FontTest, TheCacheSharesOneFontPerPathSizeStyleAndCharacterSet)
{
    Font* first = Font::Load(DejaVuSans, 12);
    // The detour through ".." resolves to the same real path, and Smooth is the default style, so
    // this request has the same key as the first.
    Font* again = Font::Load(String::Replace(DejaVuSans, "/dejavu/", "/dejavu/../dejavu/"), 12, Font::Smooth);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, again);
    // Two loads give a count of two, so the cache holds no reference of its own. Each load still
    // needs its own Release, which is why the loop below lists both first and again.
    EXPECT_EQ(2, first->GetRefCount());
    Font* bigger = Font::Load(DejaVuSans, 13);
    Font* pixel = Font::Load(DejaVuSans, 12, Font::Pixel);
    // Its path, size, style and character set are those of the first font, yet an unmanaged load
    // gives a separate object.
    Font* unmanaged = Font::Load(DejaVuSans, 12, Font::Smooth, Font::English, Asset::Unmanaged);
    for (Font* other : {bigger, pixel, unmanaged})
    {
        ASSERT_NE(nullptr, other);
        EXPECT_NE(first, other);
    }
    EXPECT_EQ(FileSystem::RealPath(DejaVuSans) + "|12|0|0", pixel->GetPath());
    for (Font* font : {first, again, bigger, pixel, unmanaged}) font->Release();
    // Once the last reference is gone the key finds nothing, so the cache does not keep a dead
    // font.
    EXPECT_EQ(nullptr, driver->FindAsset(String::Lower(FileSystem::RealPath(DejaVuSans) + "|12|1|0")));
}

TEST_F(FontTest, FailuresPrintTheirLinesAndGiveNull)
{
    struct FailureCase
    {
        const char* name;
        std::string file;  // written as font.ttf; "missing" for none
        int characterset;
        std::vector<std::string> lines;  // {path}: the real path
    };
    std::string dejavu = ReadWholeFile(DejaVuSans);
    // A file that cannot be read and a file that cannot be parsed differ in their second line
    // only. The header case keeps 10 of the 12 bytes a TrueType header takes. The last case uses
    // an intact file, so it is the character set alone that makes the load fail.
    const std::vector<FailureCase> cases = {
        {"missing", "missing", 0,
         {"Loading font \"{path}\" (10, 1, 0)...", "Failed to read file \"{path}\".", "Error: Failed to load font \"{path}\""}},
        {"empty", "", 0,
         {"Loading font \"{path}\" (10, 1, 0)...", "Error: Failed to load font.", "Error: Failed to load font \"{path}\""}},
        {"not a font", "This is a text file, not a font.", 0,
         {"Loading font \"{path}\" (10, 1, 0)...", "Error: Failed to load font.", "Error: Failed to load font \"{path}\""}},
        {"cut in its header", dejavu.substr(0, 10), 0,
         {"Loading font \"{path}\" (10, 1, 0)...", "Error: Failed to load font.", "Error: Failed to load font \"{path}\""}},
        {"character set 1", dejavu, 1,
         {"Loading font \"{path}\" (10, 1, 1)...", "Error: Failed to load font.", "Error: Failed to load font \"{path}\""}},
    };
    for (const FailureCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (test.file != "missing") folder.Write("font.ttf", test.file);
        PrintCapture capture;
        EXPECT_EQ(nullptr, Font::Load("font.ttf", 10, Font::Smooth, test.characterset));
        std::vector<std::string> expected;
        for (const std::string& line : test.lines)
            expected.push_back(String::Replace(line, "{path}", FileSystem::RealPath("font.ttf")));
        // The whole list is compared, so an additional line or another order fails as well.
        EXPECT_EQ(expected, capture.Lines());
        // Each case starts without a file, so none can load what the case before it wrote.
        FileSystem::DeleteFile("font.ttf");
    }

    // CreateNew keeps the font, without glyphs, under its composite path.
    PrintCapture capture;
    // With this flag the failed read still gives an object, which the caller must release like any
    // other font.
    Font* kept = Font::Load("missing.ttf", 10, Font::Smooth, Font::English, Asset::CreateNew);
    ASSERT_NE(nullptr, kept);
    EXPECT_TRUE(kept->glyphs.empty());
    EXPECT_EQ(0, kept->GetTextWidth("abc"));
    kept->Release();
    // Only the last line is looked at, since the lines of the failed read come before it.
    EXPECT_EQ("Deleting font \"" + FileSystem::RealPath("missing.ttf") + "|10|1|0\"", capture.Lines().back());
}

TEST_F(FontTest, DamagedFontFilesNeverGiveMoreThanTheirBytesHold)
{
    // Each cut either refuses the file or loads what the intact part holds.
    std::string dejavu = ReadWholeFile(DejaVuSans);
    // The lengths are nothing at all, the 12-byte header alone, a cut soon after it, a third of
    // the file, and the file short of its last byte.
    for (size_t length : {size_t(0), size_t(12), size_t(300), dejavu.size() / 3, dejavu.size() - 1})
    {
        SCOPED_TRACE(length);
        folder.Write("cut.ttf", dejavu.substr(0, length));
        PrintCapture capture;
        Font* font = Font::Load("cut.ttf", 10, Font::Smooth, Font::English, Asset::Unmanaged);
        if (font == nullptr)
            EXPECT_EQ("Error: Failed to load font.", capture.Lines().at(1));
        else
            font->Release();
    }
    TestFont box = BoxFont("AM");
    std::string written = WriteTrueType(box);
    // Steps of 7 bytes go through the small file from empty to nearly whole. Either result is
    // accepted: what counts is that each load returns and that a font it gives can be released.
    for (size_t length = 0; length < written.size(); length += 7)
    {
        folder.Write("cut.ttf", written.substr(0, length));
        PrintCapture quiet;
        Font* font = Font::Load("cut.ttf", 10, Font::Smooth, Font::English, Asset::Unmanaged);
        if (font != nullptr) font->Release();
    }
}

TEST_F(FontTest, GlyphPixelsFollowTheStyle)
{
    Font* smooth = Font::Load(DejaVuSans, 24);
    Font* pixel = Font::Load(DejaVuSans, 24, Font::Pixel);
    Font* lcd = Font::Load(DejaVuSans, 24, Font::LCD);
    ASSERT_NE(nullptr, smooth);
    ASSERT_NE(nullptr, pixel);
    ASSERT_NE(nullptr, lcd);

    // Pixel glyphs are all or nothing; smooth ones have edges in between.
    auto values = [](const Character& glyph, int channels) {
        std::set<int> seen;
        for (int i = 0; i < glyph.width * glyph.height * channels; ++i) seen.insert(Bitmap(glyph)[i]);
        return seen;
    };
    // Both values must occur: 255 in the stroke of the O and 0 in its corners and its middle.
    EXPECT_EQ(std::set<int>({0, 255}), values(*pixel->glyphs.at('O'), 1));
    std::set<int> edges = values(*smooth->glyphs.at('O'), 1);
    EXPECT_GT(edges.size(), 10u);
    // A set is sorted, so its first element is the smallest value: somewhere around the O the
    // coverage is nil.
    EXPECT_EQ(0, *edges.begin());
    // A smooth 'l' is a bar: its middle column is covered all the way down.
    const Character& l = *smooth->glyphs.at('l');
    ASSERT_GT(l.height, 10);
    // Rows follow each other without padding, so row y starts at y * width, and half the width
    // more is the middle column.
    for (int y = 0; y < l.height; ++y) EXPECT_GE(Bitmap(l)[y * l.width + l.width / 2], 200) << y;
    // Sub-pixel glyphs keep three inverted bytes per pixel: the background is 255.
    const Character& o = *lcd->glyphs.at('O');
    EXPECT_EQ(255, Bitmap(o)[0]);
    EXPECT_EQ(static_cast<int>(o.width * o.height * 3), o.bitmap->GetSize());
    // Of the three styles only Smooth gets a filtered atlas; the other two are read pixel by
    // pixel.
    EXPECT_EQ(Texture::Pixel, lcd->GetTexture()->GetFilter());
    EXPECT_EQ(Texture::Pixel, pixel->GetTexture()->GetFilter());

    // The atlas holds every glyph at its place: white with the coverage as alpha, or the sub-pixels opaque.
    for (Font* font : {smooth, lcd})
    {
        std::vector<unsigned char> atlas = AtlasPixels(font);
        int side = font->GetTexture()->GetWidth();
        for (int code : {'O', 'l', 'g', '@'})
        {
            const Character& glyph = *font->glyphs.at(code);
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.width; ++x)
                {
                    Rgba pixel = PixelAt(atlas, side, glyph.atlasx + x, glyph.atlasy + y);
                    // Finds the same pixel in the glyph's bitmap. In a glyph 20 wide, x = 2 and y
                    // = 1 is pixel 22, which is byte 22 when smooth and byte 66 with three bytes
                    // per pixel.
                    const unsigned char* in = Bitmap(glyph) + (y * glyph.width + x) * (font == lcd ? 3 : 1);
                    Rgba expected = font == lcd ? Rgba{in[0], in[1], in[2], 255} : Rgba{255, 255, 255, in[0]};
                    // Each channel may be off by one. The fatal assertion stops at the first wrong
                    // pixel instead of printing a line for each.
                    ASSERT_TRUE(NearColor(expected, pixel)) << static_cast<char>(code) << " " << x << "," << y;
                }
        }
    }
    for (Font* font : {smooth, pixel, lcd}) font->Release();
}

TEST_F(FontTest, GlyphsPackOnShelvesWithOnePixelBetween)
{
    // 60 + 1 + 67 = 128: the second glyph ends exactly at the right edge and stays on the shelf.
    PackingFont packing({{60, 10}, {67, 20}, {5, 5}, {30, 4}});
    ASSERT_TRUE(packing.font->BuildAtlas());
    EXPECT_EQ(128, packing.font->GetTexture()->GetWidth());
    // After the second glyph the pen is at 129, so the third opens a shelf at y = 21, one row
    // below the 20 rows of the tallest glyph above. It is 5 wide, which puts the fourth at x = 6.
    const int expected[][2] = {{0, 0}, {61, 0}, {0, 21}, {6, 21}};
    for (int code = 1; code <= 4; ++code)
    {
        EXPECT_EQ(expected[code - 1][0], packing.Glyph(code).atlasx) << code;
        EXPECT_EQ(expected[code - 1][1], packing.Glyph(code).atlasy) << code;
    }
    // The rectangle holds edges as fractions of the atlas side, not a position and a size: z is
    // the right edge, (61 + 67) / 128 = 1, and w the bottom edge, 20 / 128.
    EXPECT_FLOAT_EQ(61 / 128.0f, packing.Glyph(2).rectangle.x);
    EXPECT_FLOAT_EQ(1.0f, packing.Glyph(2).rectangle.z);
    EXPECT_FLOAT_EQ(20 / 128.0f, packing.Glyph(2).rectangle.w);
    // The pen already includes the gap after the last glyph: 6 + 30 + 1 = 37.
    EXPECT_EQ(37, packing.font->packx);
    EXPECT_EQ(21, packing.font->packy);
    // The bottom is that of the tallest glyph on the shelf, 21 + 5 = 26, without the gap; the
    // glyph 4 high does not lower it.
    EXPECT_EQ(26, packing.font->shelfbottom);

    // The pixels between glyphs and shelves stay clear.
    std::vector<unsigned char> atlas = AtlasPixels(packing.font);
    // Column 60 lies between the first glyph, which ends at 59, and the second, which starts at
    // 61. Without such a gap a filtered read at a glyph's edge would mix in its neighbour.
    for (int y = 0; y < 20; ++y) EXPECT_EQ(0, PixelAt(atlas, 128, 60, y).a) << y;
    for (int x = 0; x < 128; ++x) EXPECT_EQ(0, PixelAt(atlas, 128, x, 20).a) << x;
    // The first byte of the second glyph's pattern has to come back as the alpha of its top-left
    // pixel.
    EXPECT_EQ(packing.Glyph(2).bitmap->PeekByte(0), PixelAt(atlas, 128, 61, 0).a);
}

TEST_F(FontTest, AtlasesDoubleForTallAndWideGlyphs)
{
    struct DoublingCase
    {
        const char* name;
        std::vector<std::pair<int, int>> sizes;
        int side;
    };
    // Two glyphs 100 wide do not share a shelf of 128, so seven of height 20 start at 0, 21, 42
    // and so on to 126, and the last would end at 146. For the exact fit the second shelf starts
    // at 64 and 64 + 64 = 128; one row more gives 129 and doubles the side. A height of 300 needs
    // two doublings, past 256 to 512.
    const DoublingCase cases[] = {
        {"shelves fill the height", std::vector<std::pair<int, int>>(7, {100, 20}), 256},
        {"a shelf ends exactly at the bottom", {{100, 63}, {100, 64}}, 128},
        {"one row past the bottom", {{100, 63}, {100, 65}}, 256},
        {"a glyph taller than the atlas", {{10, 300}}, 512},
        {"a glyph wider than the atlas", {{10, 10}, {200, 10}}, 256},
        {"a glyph as wide as the atlas", {{128, 10}}, 128},
    };
    for (const DoublingCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        PackingFont packing(test.sizes);
        ASSERT_TRUE(packing.font->BuildAtlas());
        int side = packing.font->GetTexture()->GetWidth();
        EXPECT_EQ(test.side, side);
        EXPECT_EQ(side, packing.font->GetTexture()->GetHeight());
        // Placed again from the top-left, every glyph inside the atlas.
        EXPECT_EQ(0, packing.Glyph(1).atlasx);
        EXPECT_EQ(0, packing.Glyph(1).atlasy);
        for (const auto& glyph : packing.font->glyphs)
        {
            EXPECT_LE(glyph.second->atlasx + glyph.second->width, side);
            EXPECT_LE(glyph.second->atlasy + glyph.second->height, side);
        }
    }

    // Beyond the adapter's largest texture the atlas cannot be made.
    int largest = driver->maxtexturesize;
    PackingFont toowide({{largest + 1, 1}});
    // Doubling ends at the adapter's limit: BuildAtlas returns false and leaves the font without a
    // texture.
    EXPECT_FALSE(toowide.font->BuildAtlas());
    EXPECT_EQ(nullptr, toowide.font->GetTexture());
}

TEST_F(FontTest, WrittenFontsMeetTheEdgeCases)
{
    // No "M": height 0. The box glyphs stand on the baseline, 13.3 pixels to the em at 10 points.
    Font* boxes = LoadWritten(BoxFont("ab"));
    ASSERT_NE(nullptr, boxes);
    // Without an M there is nothing to take the height from, but the load succeeds and the other
    // glyphs are there.
    EXPECT_EQ(0, boxes->GetHeight());
    const Character& a = *boxes->glyphs.at('a');
    EXPECT_EQ(2u, boxes->glyphs.size());
    // 10 points are 10 * 96 / 72 = 13.33 pixels. With 1000 units to the em, 600 units are 8.0
    // pixels, 50 are 0.67 and 700 are 9.33.
    EXPECT_EQ(8, a.advance);   // 600 units
    EXPECT_EQ(1, a.bearingx);  // 50 units, which hinting puts on the next pixel
    EXPECT_EQ(9, a.bearingy);  // 700 units
    EXPECT_EQ(7, a.width);
    EXPECT_EQ(10, a.height);  // rows the 9.3 pixels touch
    boxes->Release();

    // A glyph wider than the first atlas (2000 units, 27 pixels to the em here) doubles it.
    TestFont wide = BoxFont("AM");
    // 2000 units at 100 to the em are 20 ems, about 267 pixels at 13.3 each. That is too wide for
    // 128 and for 256, so the side ends at 512.
    wide.unitsperem = 100;
    wide.glyphs.push_back({'W', 0, 0, 2000, 50, 2000});
    Font* doubled = LoadWritten(wide);
    ASSERT_NE(nullptr, doubled);
    EXPECT_GT(doubled->glyphs.at('W')->width, 128);
    EXPECT_EQ(512, doubled->GetTexture()->GetWidth());
    doubled->Release();

    // One wider than the adapter's largest texture fails the load with the font line.
    TestFont huge = BoxFont("AM");
    // 30000 units at 16 to the em are 1875 ems, about 25000 pixels, while the coordinate still
    // fits the signed 16 bits of a TrueType outline.
    huge.unitsperem = 16;
    huge.glyphs.push_back({'W', 0, 0, 30000, 16, 30000});
    folder.Write("huge.ttf", WriteTrueType(huge));
    PrintCapture capture;
    EXPECT_EQ(nullptr, Font::Load("huge.ttf", 10, Font::Smooth, Font::English, Asset::Unmanaged));
    // Guards the index below: with fewer than two lines the test stops here.
    ASSERT_GE(capture.Lines().size(), 2u);
    EXPECT_EQ("Error: Failed to load font.", capture.Lines()[1]);
}

TEST_F(FontTest, VerticalFontsHaveSubPixelGlyphsOfTheirTrueWidth)
{
    TestFont upright = BoxFont("AM");
    upright.vertical = true;
    Font* font = LoadWritten(upright, 10, Font::LCD);
    ASSERT_NE(nullptr, font);
    EXPECT_TRUE(font->vertical);
    const Character& m = *font->glyphs.at('M');
    EXPECT_EQ(13, m.advance);  // the vertical advance: one em
    EXPECT_EQ(m.width * m.height * 3, m.bitmap->GetSize());
    // The same box is 7 pixels wide in the smooth style. A width counted in sub-pixels would be
    // about three times that and fall outside 6 to 9.
    EXPECT_GE(m.width, 6);
    EXPECT_LE(m.width, 9);
    font->Release();
}

TEST_F(FontTest, DrawTextPlacesEachGlyphAtThePen)
{
    Font* font = Font::Load(DejaVuSans, 10);
    ASSERT_NE(nullptr, font);
    // The recording driver becomes current only after the font has loaded, so the atlas belongs to
    // the real driver while DrawText sends its calls to the recorder.
    ScopedCurrent<CpuGraphicsDriver> recorder;
    const Character& t = *font->glyphs.at('T');
    const Character& o = *font->glyphs.at('o');
    int height = font->GetHeight();

    for (float kerning : {0.0f, 1.0f, 2.0f})
    {
        SCOPED_TRACE(kerning);
        // The byte 0x80 and the tab have no glyph, so two characters remain and the pen does not
        // move for the others. The escape ends before the o, which is not a hexadecimal digit.
        font->DrawText("T\x80o\t", 100, 50, kerning);
        // Kerning multiplies the advance and is not added to it, and 0 counts as 1. At 2 the
        // second glyph starts two advances of T along.
        float factor = kerning == 0 ? 1 : kerning;
        // The text's position goes to the driver apart from the glyphs, whose rectangles below are
        // relative to it.
        EXPECT_TRUE(recorder.driver->textorigin == Vec4(100, 50, 0, 0));
        ASSERT_EQ(2u, recorder.driver->characters.size());
        // The top of a glyph is the height less its bearing: with a height of 10, a glyph reaching
        // 7 above the baseline starts 3 rows down.
        EXPECT_TRUE(recorder.driver->characters[0] ==
                    Vec4(static_cast<float>(t.bearingx), static_cast<float>(height - t.bearingy),
                         static_cast<float>(t.width), static_cast<float>(t.height)));
        EXPECT_TRUE(recorder.driver->characters[1] ==
                    Vec4(o.bearingx + t.advance * factor, static_cast<float>(height - o.bearingy),
                         static_cast<float>(o.width), static_cast<float>(o.height)));
    }
    EXPECT_EQ(t.advance + o.advance, font->GetTextWidth("T\x80o\t"));
    // Three passes of the loop give three calls, so both glyphs of a text go out in one draw.
    EXPECT_EQ(3, recorder.driver->drawcalls);

    // Downwards for a vertical font.
    font->vertical = true;
    font->DrawText("To", 0, 0);
    ASSERT_EQ(2u, recorder.driver->characters.size());
    EXPECT_TRUE(recorder.driver->characters[1] ==
                Vec4(static_cast<float>(height - o.bearingx), static_cast<float>(o.bearingy + t.advance),
                     static_cast<float>(o.width), static_cast<float>(o.height)));
    font->Release();
}

TEST_F(FontTest, CopiesHaveTheirOwnAtlasAndGlyphs)
{
    Font* font = Font::Load(DejaVuSans, 11, Font::Pixel);
    ASSERT_NE(nullptr, font);
    Font* copy = static_cast<Font*>(font->Copy());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ("", copy->GetPath());
    EXPECT_EQ(font->driver, copy->driver);
    EXPECT_EQ(font->GetHeight(), copy->GetHeight());
    EXPECT_EQ(font->style, copy->style);
    EXPECT_EQ(font->size, copy->size);
    // The packing state is copied along with the glyphs and the atlas.
    EXPECT_EQ(font->shelfbottom, copy->shelfbottom);
    ASSERT_EQ(font->glyphs.size(), copy->glyphs.size());
    const Character& original = *font->glyphs.at('g');
    const Character& copied = *copy->glyphs.at('g');
    EXPECT_NE(&original, &copied);
    EXPECT_NE(original.bitmap.get(), copied.bitmap.get());
    EXPECT_EQ(original.advance, copied.advance);
    // The same rectangles are right for the copy only because its atlas has the same layout, which
    // the pixel comparison below confirms.
    EXPECT_TRUE(original.rectangle == copied.rectangle);
    EXPECT_EQ(0, std::memcmp(original.bitmap->GetBuffer(), copied.bitmap->GetBuffer(), original.bitmap->GetSize()));
    ASSERT_NE(font->GetTexture(), copy->GetTexture());
    EXPECT_EQ(AtlasPixels(font), AtlasPixels(copy));
    // Taken before the release, since original refers to a record inside the font that is about to
    // go.
    int advance = original.advance;
    font->Release();
    EXPECT_EQ(advance, copy->GetTextWidth("g"));  // the copy outlives the original
    copy->Release();
}

TEST_F(FontTest, StreamFontsReadTheRestOfTheStream)
{
    std::string dejavu = ReadWholeFile(DejaVuSans);
    Bank* bank = Bank::Create(static_cast<int>(dejavu.size()));
    bank->PokeMem(0, dejavu.data(), bank->GetSize());
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(bank, true));
    PrintCapture capture;
    Font* font = Font::Load(stream, 10);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ("", font->GetPath());
    // The 95 characters from 32 to 126, the same set as from the file.
    EXPECT_EQ(95u, font->glyphs.size());
    font->Release();
    // Neither the load nor the release prints a line for a font from a stream.
    EXPECT_TRUE(capture.Lines().empty());

    // Read to its end, the stream holds no font any more.
    EXPECT_EQ(nullptr, Font::Load(stream, 10));
    // Loading starts at the stream's current position, not at its beginning. From byte 4 the data
    // lacks the start of the font's header and is refused.
    stream->Seek(4);
    EXPECT_EQ(nullptr, Font::Load(stream, 10));
    // The cast picks the overload that takes a stream, as a bare null could also mean a path.
    EXPECT_EQ(nullptr, Font::Load(static_cast<Stream*>(nullptr), 10));
    // Three loads were refused, but two lines are printed in all.
    EXPECT_EQ(std::vector<std::string>(2, "Error: Failed to load font."), capture.Lines());
}

TEST_F(FontTest, TheFontsFolderIsTheGamesThenTheSystems)
{
    // The working folder has no such font yet, so the system's folders answer, and a bare file
    // name is found in a subfolder. This check has to come before the writes below.
    EXPECT_EQ(DejaVuSans, Font::FindFontFile("DejaVuSans.ttf"));
    EXPECT_EQ("", Font::FindFontFile("NoSuchFont.ttf"));
    // An empty name gives an empty result and not the path of a folder.
    EXPECT_EQ("", Font::FindFontFile(""));
    folder.Write("Fonts/DejaVuSans.ttf", ReadWholeFile(DejaVuSans));
    folder.Write("Fonts/Arial.ttf", ReadWholeFile(DejaVuSans));
    // Both places now have a file of this name, and the one in the working folder wins.
    EXPECT_EQ(FileSystem::RealPath("Fonts/DejaVuSans.ttf"), Font::FindFontFile("DejaVuSans.ttf"));
    // The file holds the data of another font, so the search goes by file name and not by the name
    // stored inside.
    EXPECT_EQ(FileSystem::RealPath("Fonts/Arial.ttf"), Font::FindFontFile("Arial.ttf"));
}
