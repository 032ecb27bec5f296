#include "graphics/freetype/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>

namespace {
constexpr int LcdSubpixels = 3;

FT_Int32 LoadFlags(FreeTypeFace::Rendering rendering)
{
    return rendering == FreeTypeFace::Rendering::Lcd ? FT_LOAD_TARGET_LCD : FT_LOAD_DEFAULT;
}

FT_Render_Mode RenderMode(FreeTypeFace::Rendering rendering)
{
    switch (rendering)
    {
    case FreeTypeFace::Rendering::Mono: return FT_RENDER_MODE_MONO;
    case FreeTypeFace::Rendering::Lcd: return FT_RENDER_MODE_LCD;
    default: return FT_RENDER_MODE_NORMAL;
    }
}

// Whole pixels an outline covers once rasterised, in each direction.
void OutlineSpan(FT_Outline* outline, int64_t& width, int64_t& height)
{
    FT_BBox box;
    FT_Outline_Get_CBox(outline, &box);
    width = ((box.xMax + 63) / 64) - (box.xMin / 64) + 1;
    height = ((box.yMax + 63) / 64) - (box.yMin / 64) + 1;
}

// The coverage of pixel (x, y) of a bitmap in one byte per pixel, or of
// sub-pixel s of an LCD bitmap. The bitmap's layout has been checked.
unsigned char Coverage(const FT_Bitmap& bitmap, int x, int y, int subpixel)
{
    const unsigned char* row = bitmap.buffer + static_cast<size_t>(y) * static_cast<unsigned>(bitmap.pitch);
    switch (bitmap.pixel_mode)
    {
    case FT_PIXEL_MODE_MONO: return (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0;
    case FT_PIXEL_MODE_LCD: return row[x * LcdSubpixels + subpixel];
    default: return row[x];
    }
}

// The pixels a bitmap holds per row, when its layout is one the coverage
// reader takes; 0 otherwise. Rows run downwards (positive pitch) and hold
// what they claim; an LCD bitmap holds three sub-pixels per pixel.
int BitmapPixels(const FT_Bitmap& bitmap)
{
    if (bitmap.pitch < 0 || (bitmap.buffer == nullptr && bitmap.rows > 0)) return 0;
    unsigned pitch = static_cast<unsigned>(bitmap.pitch);
    switch (bitmap.pixel_mode)
    {
    case FT_PIXEL_MODE_MONO: return pitch >= (bitmap.width + 7) / 8 ? static_cast<int>(bitmap.width) : 0;
    case FT_PIXEL_MODE_GRAY: return pitch >= bitmap.width ? static_cast<int>(bitmap.width) : 0;
    case FT_PIXEL_MODE_LCD:
        return pitch >= bitmap.width && bitmap.width % LcdSubpixels == 0 ? static_cast<int>(bitmap.width / LcdSubpixels)
                                                                         : 0;
    default: return 0;
    }
}
}

struct FreeTypeFace::Library
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~Library()
    {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

FreeTypeFace::FreeTypeFace() = default;

FreeTypeFace::~FreeTypeFace() = default;

FreeTypeFace::Opened FreeTypeFace::Open(const unsigned char* data, size_t size, int points, int dotsperinch)
{
    library = std::make_unique<Library>();
    if (FT_Init_FreeType(&library->library) != 0)
    {
        library->library = nullptr;
        return Opened::LibraryFailed;
    }
    if (FT_New_Memory_Face(library->library, data, static_cast<FT_Long>(size), 0, &library->face) != 0)
    {
        library->face = nullptr;
        return Opened::NotAFont;
    }
    FT_F26Dot6 height = static_cast<FT_F26Dot6>(points) * 64;
    if (FT_Set_Char_Size(library->face, 0, height, 0, static_cast<FT_UInt>(dotsperinch)) != 0) return Opened::SizeRefused;
    return Opened::Yes;
}

bool FreeTypeFace::IsVertical() const
{
    return library != nullptr && library->face != nullptr && FT_HAS_VERTICAL(library->face);
}

FreeTypeFace::Rendered FreeTypeFace::Render(int code, Rendering rendering, int largest, Glyph& glyph)
{
    if (library == nullptr || library->face == nullptr) return Rendered::Missing;
    FT_Face face = library->face;
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    if (index == 0) return Rendered::Missing;
    if (FT_Load_Glyph(face, index, LoadFlags(rendering)) != 0) return Rendered::Missing;
    FT_GlyphSlot slot = face->glyph;
    // Measured before rasterising: a glyph the caller cannot take is not drawn at all.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
    {
        int64_t width = 0, height = 0;
        OutlineSpan(&slot->outline, width, height);
        if (width > largest || height > largest) return Rendered::TooLarge;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, RenderMode(rendering)) != 0)
        return Rendered::Missing;

    const FT_Bitmap& bitmap = slot->bitmap;
    int width = BitmapPixels(bitmap);
    int height = static_cast<int>(bitmap.rows);
    if (width == 0 && bitmap.width > 0) return Rendered::Missing;
    if (width > largest || height > largest) return Rendered::TooLarge;
    // An LCD bitmap is never handed to a glyph of one byte per pixel.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD && rendering != Rendering::Lcd) return Rendered::Missing;

    glyph.bearingx = slot->metrics.horiBearingX;
    glyph.bearingy = slot->metrics.horiBearingY;
    glyph.horizontaladvance = slot->metrics.horiAdvance;
    glyph.verticaladvance = slot->metrics.vertAdvance;
    glyph.width = width;
    glyph.height = height;
    int channels = rendering == Rendering::Lcd ? LcdSubpixels : 1;
    glyph.pixels.assign(static_cast<size_t>(width) * height * channels, 0);
    bool subpixels = bitmap.pixel_mode == FT_PIXEL_MODE_LCD;
    unsigned char* out = glyph.pixels.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < channels; ++channel)
                *out++ = Coverage(bitmap, x, y, subpixels ? channel : 0);
    return Rendered::Yes;
}
