/*
 * Turns a font file into drawable text. Initialize opens a FreeType face over the file's bytes,
 * BuildFromFace rasterises a fixed character set into glyph records, and BuildAtlas packs them
 * onto shelves in one square texture. Drawing and measuring then use the glyph map and the atlas
 * alone, because the face is closed when building ends. A font loaded by path carries its size,
 * style and character set as a suffix of that path, which Reload cuts off to find the file again.
 */
#include "graphics/Font.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/Bank.h"
#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "files/InputFile.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "graphics/freetype/FreeTypeFace.h"

namespace {
constexpr int DotsPerInch = 96;
constexpr int FirstAtlasSize = 128;  // pixels, doubled until the glyphs fit
constexpr int HeightCode = 'M';      // the glyph whose height is the font's
constexpr int GlyphGap = 1;          // empty pixels between glyphs and between shelves
constexpr int AtlasPixelSize = 4;    // RGBA bytes
constexpr int LcdChannels = 3;
// The characters every font rasterises: the printable ASCII characters and the tab.
const char* const CharacterSet =
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\t";
// Where the system keeps its TrueType fonts, searched after the working folder's Fonts/.
const char* const SystemFontsFolder = "/usr/share/fonts/truetype";

FreeTypeFace::Rendering RenderingOf(int style)
{
    switch (style)
    {
    case Font::Pixel: return FreeTypeFace::Rendering::Mono;
    case Font::LCD: return FreeTypeFace::Rendering::Lcd;
    default: return FreeTypeFace::Rendering::Gray;
    }
}
}

Font* Font::Load(const std::string& path, int size, int style, int characterset, int flags)
{
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    // The suffix keeps variants apart in the cache: one file at 10 and at 12 points gives
    // "|10|..." and "|12|...", hence two fonts.
    std::string suffix = "|" + String::FromInt(size) + "|" + String::FromInt(style) + "|" + String::FromInt(characterset);
    bool made = false;
    Font* font = Asset::LoadCached<Font>(
        driver, path, flags,
        [&] {
            // Set when the cache has to construct a font. A font that was already cached keeps the
            // path it was given the first time.
            made = true;
            return new Font(driver, size, style, characterset);
        },
        "Error: Failed to load font ", suffix);
    // The cache enters a font under its file's real path; its own name has the suffix too.
    if (font != nullptr && made) font->path = FileSystem::RealPath(path) + suffix;
    return font;
}

Font* Font::Load(Stream* stream, int size, int style, int characterset, int flags)
{
    if (stream == nullptr) return nullptr;
    // A font from a stream bypasses the cache and is given no path here, and Reload refuses a font
    // without one.
    Font* font = new Font(GraphicsDriver::GetCurrent(), size, style, characterset);
    if (!font->Initialize(stream, flags))
    {
        font->Release();
        return nullptr;
    }
    return font;
}

std::string Font::FindFontFile(const std::string& name)
{
    if (name.empty()) return "";
    // The game's own file wins, and the system folder is not searched at all when it exists.
    if (FileSystem::GetFileType("Fonts/" + name) == FileSystem::File) return FileSystem::RealPath("Fonts/" + name);
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    // With the error_code overloads a missing system folder leaves the list empty instead of
    // throwing.
    std::error_code error;
    for (fs::recursive_directory_iterator entry(SystemFontsFolder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && entry != end; entry.increment(error))
        if (entry->path().filename() == name && entry->is_regular_file(error)) found.push_back(entry->path().string());
    // The same answer on every run, whatever order the folders list in.
    return found.empty() ? "" : *std::min_element(found.begin(), found.end());
}

Font::Font(GraphicsDriver* owner, int size, int style, int characterset)
    : style(style), size(size), characterset(characterset)
{
    driver = owner;
}

Font::~Font()
{
    Reset();
    if (!path.empty()) System::Print("Deleting font \"" + path + "\"");
}

bool Font::Reload(int flags)
{
    if (path.empty()) return false;
    // The old glyphs go before the file is opened, so a failed reload leaves a font that draws
    // nothing and measures 0.
    Reset();
    // The part before the first bar is the file: "Fonts/a.ttf|10|..." gives "Fonts/a.ttf".
    std::string file = String::Split(path, "|").front();
    System::Print("Loading font \"" + file + "\" (" + String::FromInt(size) + ", " + String::FromInt(style) + ", " +
                  String::FromInt(characterset) + ")...");
    std::string real = FileSystem::RealPath(file);
    // The font loader's own fixed text: no "Error:" (its failure line follows).
    Ref<Stream> stream = Ref<Stream>::Adopt(InputFile::Open(real, InputFile::FailureLine::Quoted));
    if (stream == nullptr) return false;
    return Initialize(stream, flags);
}

void Font::Reset()
{
    atlas = nullptr;
    glyphs.clear();
}

Asset* Font::Copy()
{
    Font* copy = new Font(dynamic_cast<GraphicsDriver*>(driver), size, style, English);
    copy->height = height;
    copy->packx = packx;
    copy->packy = packy;
    copy->shelfbottom = shelfbottom;
    copy->vertical = vertical;
    // The copy gets its own texture and its own glyph records, so resetting either font leaves the
    // other intact.
    if (atlas != nullptr) copy->atlas = Ref<Texture>::Adopt(static_cast<Texture*>(atlas->Copy()));
    for (const auto& glyph : glyphs) copy->glyphs[glyph.first] = glyph.second->Copy();
    return copy;
}

bool Font::Initialize(Stream* stream, int)
{
    // The bytes outlive the face, which closes (and FreeType stops) on every way out.
    std::string bytes = stream != nullptr ? stream->ReadAll() : "";
    // The face exists just while the font is being built; BuildGlyphs returns null without it.
    face = std::make_unique<FreeTypeFace>();
    bool built = BuildFromFace(bytes);
    face.reset();
    return built;
}

bool Font::BuildFromFace(const std::string& bytes)
{
    switch (face->Open(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), size, DotsPerInch))
    {
    case FreeTypeFace::Opened::LibraryFailed: return Debug::Failure("Failed to initialize FreeType library.");
    case FreeTypeFace::Opened::NotAFont: return Debug::Failure("Failed to load font.");
    case FreeTypeFace::Opened::SizeRefused: return Debug::Failure("Error setting font size.");
    case FreeTypeFace::Opened::Yes: break;
    }
    // English is the one character set that can be built; other values fail here, after the file
    // itself has been accepted.
    if (characterset != English) return Debug::Failure("Failed to load font.");
    // Has to be known before the first glyph, since BuildGlyphs picks the vertical or horizontal
    // advance by it.
    vertical = face->IsVertical();

    // No atlas holds more pixels than the adapter's largest texture: a font
    // whose glyphs would need more fails before they take the memory.
    int64_t largest = LargestTexture();
    // 64 bits are needed for the limit as well as the sum: a largest side of 65536 squares to
    // 4294967296, beyond a 32-bit integer.
    int64_t area = 0;
    // BuildGlyphs only raises this flag, so a reload must lower it or an earlier failure would
    // repeat.
    glyphtoolarge = false;
    for (const char* c = CharacterSet; *c != '\0'; ++c)
    {
        // A character the face cannot render gives null and is left out of the font; a glyph that
        // is too large fails the whole font.
        Character* glyph = BuildGlyphs(static_cast<unsigned char>(*c));
        if (glyph != nullptr) area += static_cast<int64_t>(glyph->width) * glyph->height;
        if (glyphtoolarge || area > largest * largest) return Debug::Failure("Failed to load font.");
    }
    if (!BuildAtlas()) return Debug::Failure("Failed to load font.");
    return true;
}

Character* Font::BuildGlyphs(int code)
{
    if (face == nullptr) return nullptr;
    FreeTypeFace::Glyph image;
    FreeTypeFace::Rendered rendered = face->Render(code, RenderingOf(style), LargestTexture(), image);
    if (rendered == FreeTypeFace::Rendered::TooLarge) glyphtoolarge = true;
    if (rendered != FreeTypeFace::Rendered::Yes) return nullptr;

    if (code == HeightCode) height = image.height;
    auto glyph = std::make_unique<Character>();
    glyph->code = code;
    // FreeType measures in 64ths of a pixel, so 640 becomes 10. The fraction is cut towards zero:
    // -96 becomes -1.
    glyph->bearingx = static_cast<int>(image.bearingx / 64);
    glyph->bearingy = static_cast<int>(image.bearingy / 64);
    glyph->width = image.width;
    glyph->height = image.height;
    glyph->advance = static_cast<int>((vertical ? image.verticaladvance : image.horizontaladvance) / 64.0);
    // LCD coverage is kept inverted, as the LCD text shader takes it.
    if (style == LCD)
        for (unsigned char& value : image.pixels) value = static_cast<unsigned char>(255 - value);
    glyph->bitmap.reset(Bank::Create(static_cast<int>(image.pixels.size())));
    // A glyph with no pixels, as a space may be, has nothing to copy but still keeps its record
    // for the advance.
    if (!image.pixels.empty()) glyph->bitmap->PokeMem(0, image.pixels.data(), static_cast<int>(image.pixels.size()));
    // The plain pointer is taken before the move hands the glyph to the map; it stays valid while
    // the map keeps that entry.
    Character* made = glyph.get();
    glyphs[code] = std::move(glyph);
    return made;
}

bool Font::BuildAtlas()
{
    int largest = LargestTexture();
    int side = FirstAtlasSize;
    while (!Pack(side))
    {
        // Comparing with half the limit stops the doubling before it passes the limit. With 4096
        // allowed, 2048 may still double, while 4096 gives up.
        if (side > largest / 2) return false;
        side *= 2;
    }
    // Catches a limit below the starting side, including the 0 that LargestTexture gives without a
    // graphics driver: the glyphs may fit in 128 pixels, yet no such texture can be made.
    if (side > largest) return false;

    atlas = nullptr;
    Texture* texture = Texture::Create(side, side, Texture::RGBA8, 0, 1, 0);
    if (texture == nullptr) return false;
    atlas = Ref<Texture>::Adopt(texture);
    atlas->SetFilter(style == Smooth ? Texture::Smooth : Texture::Pixel);

    // Zero filling leaves the gaps between glyphs fully transparent. The cast comes first so that
    // the product is computed in size_t and not in int.
    std::vector<unsigned char> image(static_cast<size_t>(side) * side * AtlasPixelSize, 0);
    for (const auto& entry : glyphs)
    {
        const Character& glyph = *entry.second;
        const unsigned char* pixels = reinterpret_cast<const unsigned char*>(glyph.bitmap->GetBuffer());
        for (int j = 0; j < glyph.height; ++j)
            for (int i = 0; i < glyph.width; ++i)
            {
                // Atlas row times side plus column, four bytes each: with side 128 and a glyph at
                // (10, 5), its pixel i = 2, j = 1 starts at byte (6 * 128 + 12) * 4 = 3120.
                unsigned char* out =
                    &image[(static_cast<size_t>(glyph.atlasy + j) * side + glyph.atlasx + i) * AtlasPixelSize];
                size_t pixel = static_cast<size_t>(j) * glyph.width + i;
                if (style == LCD)
                {
                    // LCD glyphs carry a separate coverage for red, green and blue, so these fill
                    // the colour channels and alpha is simply opaque.
                    out[0] = pixels[pixel * LcdChannels];
                    out[1] = pixels[pixel * LcdChannels + 1];
                    out[2] = pixels[pixel * LcdChannels + 2];
                    out[3] = 255;
                }
                else
                {
                    // With one coverage value per pixel the colour is plain white and the shape
                    // lies in alpha alone.
                    out[0] = out[1] = out[2] = 255;
                    out[3] = pixels[pixel];
                }
            }
    }
    atlas->SetPixels(reinterpret_cast<const char*>(image.data()));
    return true;
}

bool Font::Pack(int side)
{
    // Packing starts over for each side tried, and positions from a failed attempt are overwritten
    // by the next one.
    packx = packy = shelfbottom = 0;
    for (const auto& entry : glyphs)
    {
        Character& glyph = *entry.second;
        // A glyph that would cross the right edge opens a new shelf under the tallest glyph so
        // far. With side 128, one 10 wide at x = 120 does not fit; if the shelf ends at 12, the
        // next begins at 13.
        if (packx + glyph.width > side)
        {
            packx = 0;
            packy = shelfbottom + GlyphGap;
            shelfbottom = packy;
        }
        // A glyph wider than the atlas doubles it, as a tall one does.
        if (glyph.width > side || packy + glyph.height > side) return false;
        glyph.atlasx = packx;
        glyph.atlasy = packy;
        float scale = static_cast<float>(side);
        // Dividing by the side gives texture coordinates: in a 128 atlas a glyph 16 wide at x = 32
        // spans 0.25 to 0.375.
        glyph.rectangle = Vec4(packx / scale, packy / scale, (packx + glyph.width) / scale,
                               (packy + glyph.height) / scale);
        shelfbottom = std::max(shelfbottom, packy + glyph.height);
        // The gap may run past the right edge without harm, as only the glyph's own width is
        // tested; a glyph ending exactly at the edge still fits.
        packx += glyph.width + GlyphGap;
    }
    return true;
}

void Font::DrawText(const std::string& text, float x, float y, float kerning)
{
    // Zero would stack all the characters on one spot, so it counts as normal spacing.
    if (kerning == 0) kerning = 1;
    GraphicsDriver* graphics = GraphicsDriver::GetCurrent();
    if (atlas != nullptr) atlas->Bind(0);
    // The driver places the characters relative to this origin, and EndText must follow once they
    // are queued. The last argument selects the LCD variant.
    graphics->BeginText(x, y, style == LCD ? 1 : 0);
    float pen = 0;
    for (char byte : text)
    {
        // Bytes above 127 are negative codes, which no glyph has.
        auto found = glyphs.find(static_cast<signed char>(byte));
        // A character without a glyph is skipped and does not move the pen.
        if (found == glyphs.end()) continue;
        const Character& glyph = *found->second;
        float width = static_cast<float>(glyph.width);
        float tall = static_cast<float>(glyph.height);
        // Vertical fonts advance the pen down, horizontal ones to the right. The font height
        // stands in for the ascent: with height 10, a glyph whose top is 7 above the baseline
        // starts at y = 3.
        if (vertical)
            graphics->DrawCharacter(static_cast<float>(height - glyph.bearingx), glyph.bearingy + pen, width, tall,
                                    glyph.rectangle);
        else
            graphics->DrawCharacter(glyph.bearingx + pen, static_cast<float>(height - glyph.bearingy), width, tall,
                                    glyph.rectangle);
        // Kerning scales the whole advance, so 7 pixels at 1.5 move the pen 10.5; the pen is a
        // float to keep such halves.
        pen += glyph.advance * kerning;
    }
    graphics->EndText();
}

int Font::GetTextWidth(const std::string& text)
{
    // Uses the same lookup as DrawText but unscaled advances, so text drawn with another kerning
    // needs the result multiplied by it. For a vertical font the sum is the length downwards.
    int width = 0;
    for (char byte : text)
    {
        auto found = glyphs.find(static_cast<signed char>(byte));
        if (found != glyphs.end()) width += found->second->advance;
    }
    return width;
}

int Font::LargestTexture()
{
    GraphicsDriver* graphics = dynamic_cast<GraphicsDriver*>(driver);
    // Zero makes building fail, since no atlas side is within that limit.
    return graphics != nullptr ? graphics->maxtexturesize : 0;
}
