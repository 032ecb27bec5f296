#pragma once
#include <map>
#include <memory>
#include <string>

#include "core/Ref.h"
#include "files/Asset.h"
#include "graphics/Character.h"

class FreeTypeFace;
class GraphicsDriver;
class Stream;
class Texture;

// Text from a TrueType or OpenType font file. Loading rasterises a fixed
// character set through FreeType at one size and style into a glyph record
// per character, packed on shelves into one square atlas texture; drawing is
// one textured quad per character through the graphics driver's text
// operations. A font loaded from a path is known by the composite path
// "<real path>|<size>|<style>|<character set>", which is also its cache key.
class Font : public Asset
{
public:
    // Styles.
    static constexpr int Pixel = 0;   // one bit per pixel, drawn unfiltered
    static constexpr int Smooth = 1;  // 8-bit coverage, filtered
    static constexpr int LCD = 2;     // coverage per sub-pixel
    // Character sets; English, the printable ASCII characters and the tab, is the only one.
    static constexpr int English = 0;

    // The font through the current driver's cache (one reference for the
    // caller); size in points at 96 dots per inch. Null with an error line
    // when the file cannot be read as a font.
    static Font* Load(const std::string& path, int size, int style = Smooth, int characterset = English,
                      int flags = 0);
    // A font from the rest of a stream, neither named nor cached; null when it
    // is no font (or there is no stream).
    static Font* Load(Stream* stream, int size, int style = Smooth, int characterset = English, int flags = 0);
    // A font file in the fonts folder: Fonts/<name> in the working folder, or
    // else the first file of that name under the system's TrueType folder,
    // searched through; "" when there is none.
    static std::string FindFontFile(const std::string& name);

    Font(GraphicsDriver* driver, int size, int style, int characterset);
    // Prints "Deleting font" with the path, when it has one.
    ~Font() override;

    std::string GetClassName() const override { return "Font"; }
    // Reads the font file named by the path's first part with the font's own
    // size, style and character set; prints the loading line.
    bool Reload(int flags) override;
    // Drops the atlas and every glyph.
    void Reset() override;
    // A font of the same driver, size, style, direction and height with a copy
    // of the atlas and of every glyph; no path, not cached.
    Asset* Copy() override;
    // Rasterises one character into a new glyph record of the map; null when
    // the face has no glyph for it. Only while Initialize runs.
    virtual Character* BuildGlyphs(int code);
    // Packs every glyph into a new atlas of the smallest power of two from
    // 128 that holds them; false when even the adapter's largest does not.
    virtual bool BuildAtlas();
    // Draws the text with its top-left origin at (x, y) of the current render
    // target; each character moves the pen on by its advance times kerning
    // (0 counts as 1). Bytes without a glyph are skipped.
    virtual void DrawText(const std::string& text, float x, float y, float kerning = 0);
    // The sum of the advances, in pixels.
    virtual int GetTextWidth(const std::string& text);
    // The line height: the height of the glyph of "M", 0 without one.
    virtual int GetHeight() { return height; }
    virtual Texture* GetTexture() { return atlas.Get(); }
    // Reads the rest of the stream as a font file and builds the glyphs and
    // the atlas; prints the error line of a failure.
    virtual bool Initialize(Stream* stream, int flags);

    Ref<Texture> atlas;
    int height = 0;       // pixels
    int packx = 0;        // where the last packing left its cursor, pixels
    int packy = 0;
    int shelfbottom = 0;
    std::map<int, std::unique_ptr<Character>> glyphs;  // by character code
    int style = Smooth;
    int size = 0;         // points
    bool vertical = false;  // glyphs advance downwards
    int characterset = English;

private:
    // Initialize's work once the face is made: opening it on the bytes, the glyphs and the atlas.
    bool BuildFromFace(const std::string& bytes);
    // The atlas's placements for a side of the given pixels; false when the glyphs do not fit.
    bool Pack(int side);
    // The adapter's largest texture, pixels.
    int LargestTexture();

    std::unique_ptr<FreeTypeFace> face;  // open only while Initialize runs
    bool glyphtoolarge = false;          // BuildGlyphs met a glyph no atlas can hold
};
