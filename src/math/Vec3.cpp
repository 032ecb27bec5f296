#include "math/Vec3.h"

#include "core/Stream.h"
#include "core/String.h"
#include "math/Math.h"
#include "math/MathText.h"
#include "math/Quat.h"
#include "math/dVec3.h"

namespace {
// Beyond this |sin| of the X angle (within about 0.81 degrees of +-90) Y and Z
// can no longer be told apart: Z is taken as 0.
const float GimbalLimit = 0.9999f;
}

Vec3::Vec3(const dVec3& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z))
{
}

Vec3::Vec3(const Quat& q)
{
    float s = Math::Clamp(2 * q.z * q.y + 2 * q.x * q.w, -1, 1);
    x = -Math::ASin(s);
    if (Math::Abs(s) <= GimbalLimit)
    {
        y = -Math::ATan2(2 * q.y * q.w - 2 * q.z * q.x, 1 - 2 * q.y * q.y - 2 * q.x * q.x);
        z = -Math::ATan2(2 * q.z * q.w - 2 * q.y * q.x, 1 - 2 * q.z * q.z - 2 * q.x * q.x);
    }
    else
    {
        // The heading of the rotated X axis, as Mat4::SetRotation(q) gives it.
        y = -Math::ATan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
        z = 0;
    }
}

Vec3::Vec3(const std::string& text)
{
    MathText::ParseComponents(text, {&x, &y, &z});
}

std::string Vec3::Debug() const
{
    return "_{" + String::FromDouble(x) + "," + String::FromDouble(y) + "," + String::FromDouble(z) + "}";
}

std::string Vec3::ToString() const
{
    return MathText::Format("%f, %f, %f", x, y, z);
}

void Vec3::Write(Stream* stream)
{
    stream->WriteFloat(x);
    stream->WriteFloat(y);
    stream->WriteFloat(z);
}

void Vec3::Read(Stream* stream)
{
    x = stream->ReadFloat();
    y = stream->ReadFloat();
    z = stream->ReadFloat();
}

dVec3 Vec3::operator+(const dVec3& d) const
{
    return dVec3(static_cast<double>(x) + d.x, static_cast<double>(y) + d.y, static_cast<double>(z) + d.z);
}
