#pragma once
#include <memory>

#include "core/Bank.h"
#include "math/Vec4.h"

// One rasterised glyph of a font: its metrics in pixels, its place in the
// font's atlas and its coverage.
class Character
{
public:
    Character() = default;
    virtual ~Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    // A new record with every field and a bitmap of its own holding the same bytes.
    virtual std::unique_ptr<Character> Copy();

    int code = 0;       // character code
    int bearingx = 0;   // pixels from the pen to the glyph's left edge
    int bearingy = 0;   // pixels from the baseline up to the glyph's top edge
    int width = 0;      // bitmap size, pixels
    int height = 0;
    int advance = 0;    // pixels the pen moves on, down for a vertical font
    int atlasx = 0;     // top-left corner in the atlas, pixels
    int atlasy = 0;
    Vec4 rectangle;     // left, top, right, bottom in atlas coordinates 0 to 1
    // width x height coverage bytes, or three per pixel (red, green, blue)
    // for LCD fonts; row by row from the top.
    std::unique_ptr<Bank> bitmap;
};
