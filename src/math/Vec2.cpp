/*
 * Gives the two-float vector its text forms and its stream record. Write and Read must keep the
 * same order, x then y, because the record carries no component names or count.
 */
#include "math/Vec2.h"

#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "math/MathText.h"

Vec2::Vec2(const std::string& text)
{
    MathText::ParseComponents(text, {&x, &y});
}

std::string Vec2::Debug() const
{
    return "_{" + String::FromDouble(x) + "," + String::FromDouble(y) + "}";
}

std::string Vec2::ToString() const
{
    return MathText::Format("%f, %f", x, y);
}

void Vec2::Write(Stream* stream)
{
    stream->WriteFloat(x);
    stream->WriteFloat(y);
}

void Vec2::Read(Stream* stream)
{
    x = stream->ReadFloat();
    y = stream->ReadFloat();
}

float& Vec2::operator[](int index)
{
    if (index == 0) return x;
    if (index == 1) return y;
    Debug::Error("Index out of range.");
}
