/*
 * Duplicates a glyph record so that copy and original share nothing: plain fields are assigned,
 * and the coverage bank is cloned when there is one.
 */
#include "graphics/Character.h"

Character::~Character() = default;

std::unique_ptr<Character> Character::Copy()
{
    auto copy = std::make_unique<Character>();
    copy->code = code;
    copy->bearingx = bearingx;
    copy->bearingy = bearingy;
    copy->width = width;
    copy->height = height;
    copy->advance = advance;
    copy->atlasx = atlasx;
    copy->atlasy = atlasy;
    copy->rectangle = rectangle;
    if (bitmap != nullptr) copy->bitmap.reset(bitmap->Copy());
    return copy;
}
