#include "math/Vec4.h"

#include "core/Stream.h"
#include "core/String.h"
#include "math/MathText.h"

Vec4::Vec4(const std::string& text)
{
    double values[4];
    MathText::Parse(text, values, 4, true);
    x = static_cast<float>(values[0]);
    y = static_cast<float>(values[1]);
    z = static_cast<float>(values[2]);
    w = static_cast<float>(values[3]);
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
