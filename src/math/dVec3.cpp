/*
 * Builds the double vector from a quaternion or text, and turns it into text or a stream record of
 * three floats, x first.
 */
#include "math/dVec3.h"

#include "core/Stream.h"
#include "core/String.h"
#include "math/Math.h"
#include "math/MathText.h"
#include "math/Quat.h"

dVec3::dVec3(const Quat& q)
{
    // Rounding can carry the sine just past 1, where an arcsine has no value. With q.x = q.w =
    // 0.7071 and the rest 0, s is about 1 and x about -90.
    float s = Math::Clamp(2 * q.z * q.y + 2 * q.x * q.w, -1, 1);
    x = -Math::ASin(s);
    y = -Math::ATan2(2 * q.y * q.w - 2 * q.z * q.x, 1 - 2 * q.y * q.y - 2 * q.x * q.x);
    z = -Math::ATan2(2 * q.z * q.w - 2 * q.y * q.x, 1 - 2 * q.z * q.z - 2 * q.x * q.x);
}

dVec3::dVec3(const std::string& text)
{
    MathText::ParseComponents(text, {&x, &y, &z});
}

std::string dVec3::Debug() const
{
    return "_{" + String::FromDouble(x) + "," + String::FromDouble(y) + "," + String::FromDouble(z) + "}";
}

std::string dVec3::ToString() const
{
    return MathText::Format("%f, %f, %f", x, y, z);
}

void dVec3::Write(Stream* stream)
{
    // The narrowing rounds large values: 16777217 comes back from Read as 16777216.
    stream->WriteFloat(static_cast<float>(x));
    stream->WriteFloat(static_cast<float>(y));
    stream->WriteFloat(static_cast<float>(z));
}

void dVec3::Read(Stream* stream)
{
    x = stream->ReadFloat();
    y = stream->ReadFloat();
    z = stream->ReadFloat();
}
