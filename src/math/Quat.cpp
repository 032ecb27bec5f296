/*
 * Builds rotations from text, Euler angles or an axis, and blends, compares and unpacks them.
 * Turns are stored as half angles, so the code halves on the way in and doubles on the way out.
 * Since q and -q are the same rotation, Slerp and AngularVelocity flip the sign of b when the dot
 * product is negative, to take the shorter way.
 */
#include "math/Quat.h"

#include "math/Math.h"
#include "math/MathText.h"

namespace {
// Below this squared length of the vector part the turn counts as none.
const float AngularVelocityEpsilon = 1e-5f * 1e-5f;
}

Quat::Quat(const std::string& text)
{
    MathText::ParseComponents(text, {&x, &y, &z, &w});
}

Quat::Quat(const Vec3& angles)
{
    // Qz * Qx * Qy, each the half angle negated, after wrapping into [0, 360).
    double ax = -Math::Mod(angles.x, 360) / 2;
    double ay = -Math::Mod(angles.y, 360) / 2;
    double az = -Math::Mod(angles.z, 360) / 2;
    float cx = static_cast<float>(Math::Cos(ax));
    float sx = static_cast<float>(Math::Sin(ax));
    float cy = static_cast<float>(Math::Cos(ay));
    float sy = static_cast<float>(Math::Sin(ay));
    float cz = static_cast<float>(Math::Cos(az));
    float sz = static_cast<float>(Math::Sin(az));
    // Angles (0, 90, 0) give ay = -45 and the quaternion (0, -0.7071, 0, 0.7071).
    x = cz * sx * cy - sz * cx * sy;
    y = cz * cx * sy + sz * sx * cy;
    z = sz * cx * cy + cz * sx * sy;
    w = cz * cx * cy - sz * sx * sy;
}

Quat::Quat(float angle, const Vec3& axis)
{
    double half = static_cast<double>(angle) / 2;
    float s = static_cast<float>(Math::Sin(half));
    x = s * axis.x;
    y = s * axis.y;
    z = s * axis.z;
    w = static_cast<float>(Math::Cos(half));
}

std::string Quat::ToString() const
{
    return MathText::Format("%f,%f,%f,%f", x, y, z, w);
}

Quat Quat::Slerp(const Quat& b, float t) const
{
    Quat to = b;
    float c = Dot(b);
    if (c < 0)
    {
        c = -c;
        to = Quat(-b.x, -b.y, -b.z, -b.w);
    }
    float k0 = 1 - t;
    float k1 = t;
    // At 1 or above the sine would be zero or the arc cosine undefined, so the linear weights
    // stay. At 60 degrees and t = 0.5 both weights are about 0.577.
    if (c < 1)
    {
        float angle = Math::ACos(c);
        float s = Math::Sin(angle);
        k0 = Math::Sin((1 - t) * angle) / s;
        k1 = Math::Sin(t * angle) / s;
    }
    return Quat(x * k0 + to.x * k1, y * k0 + to.y * k1, z * k0 + to.z * k1, w * k0 + to.w * k1);
}

Vec3 Quat::AngularVelocity(const Quat& b, double time) const
{
    if (Dot(b) < 0) return AngularVelocity(Quat(-b.x, -b.y, -b.z, -b.w), time);
    // Undoes this rotation, then applies b, leaving the turn between them.
    Quat d = Inverse() * b;
    Vec3 v(d.x, d.y, d.z);
    float e = v.Dot(v);
    if (e < AngularVelocityEpsilon) return Vec3();
    float length = std::sqrt(e);
    // For unit quaternions length is the sine of the half angle and d.w its cosine. A 90 degree
    // turn in time 0.5 gives a speed of 180.
    float angle = 2 * Math::ATan2(length, d.w);
    return v * static_cast<float>(angle / time / length);
}

void Quat::GetAxisAngle(float& angle, Vec3& axis) const
{
    float half = Math::ACos(w);
    angle = 2 * half;
    // Components only: the caller's vector keeps its own object header.
    float scale = angle > 0 ? 1 / Math::Sin(half) : 0;
    axis.x = angle > 0 ? x * scale : 0;
    axis.y = angle > 0 ? y * scale : 0;
    axis.z = angle > 0 ? z * scale : 0;
}
