/*
 * Text and stream conversions of the four-float vector. The record is four bare floats, x to w, so
 * Read must mirror Write's order or components change places.
 */
#include "math/Vec4.h"

#include "core/Stream.h"
#include "core/String.h"
#include "math/MathText.h"

Vec4::Vec4(const std::string& text)
{
    // The order of the pointers matters, as parts fill from the left: "1,2" gives (1, 2, 2, 2).
    MathText::ParseComponents(text, {&x, &y, &z, &w});
}

std::string Vec4::Debug() const
{
    return "_{" + String::FromDouble(x) + "," + String::FromDouble(y) + "," + String::FromDouble(z) + "," +
           String::FromDouble(w) + "}";
}

std::string Vec4::ToString() const
{
    return MathText::Format("%f, %f, %f, %f", x, y, z, w);
}

void Vec4::Write(Stream* stream)
{
    stream->WriteFloat(x);
    stream->WriteFloat(y);
    stream->WriteFloat(z);
    stream->WriteFloat(w);
}

void Vec4::Read(Stream* stream)
{
    x = stream->ReadFloat();
    y = stream->ReadFloat();
    z = stream->ReadFloat();
    w = stream->ReadFloat();
}
