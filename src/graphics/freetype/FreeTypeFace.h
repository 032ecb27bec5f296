#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One face of a font file opened by FreeType from bytes in memory, with the
// library instance it lives in, and its glyphs rasterised into plain
// coverage images. The font class reads font files through it; FreeType's
// own types stay inside this folder. The bytes must outlive the face.
class FreeTypeFace
{
public:
    enum class Opened
    {
        Yes,
        LibraryFailed,  // FreeType did not start
        NotAFont,       // the bytes are no face FreeType reads
        SizeRefused,    // the face takes no such size
    };

    // How glyphs are rasterised: one bit per pixel, 8-bit coverage, or
    // coverage per red, green and blue sub-pixel.
    enum class Rendering
    {
        Mono,
        Gray,
        Lcd,
    };

    enum class Rendered
    {
        Yes,
        Missing,   // no glyph for the code, or none FreeType could rasterise
        TooLarge,  // wider or taller than the caller takes
    };

    // A glyph's metrics as FreeType gives them, in 26.6 fixed point (64ths of
    // a pixel), and its pixels.
    struct Glyph
    {
        int64_t bearingx = 0;
        int64_t bearingy = 0;
        int64_t horizontaladvance = 0;
        int64_t verticaladvance = 0;
        int width = 0;   // pixels
        int height = 0;
        // Row by row from the top: width x height coverage bytes (0 to 255,
        // Mono as 0 or 255), or three per pixel (red, green, blue) for Lcd.
        std::vector<unsigned char> pixels;
    };

    FreeTypeFace();
    // Closes the face and stops the library.
    ~FreeTypeFace();
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    // Starts the library, opens the first face of the bytes and sets the
    // character size in points at the resolution in dots per inch.
    Opened Open(const unsigned char* data, size_t size, int points, int dotsperinch);
    // The face has vertical metrics: its text runs downwards.
    bool IsVertical() const;
    // The glyph of a character code; largest is the most pixels it may span
    // in either direction.
    Rendered Render(int code, Rendering rendering, int largest, Glyph& glyph);

private:
    struct Library;                    // FreeType's handles, known to the implementation only
    std::unique_ptr<Library> library;  // null until Open starts it
};
