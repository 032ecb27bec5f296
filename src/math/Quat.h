#pragma once
#include <cmath>
#include <string>

#include "core/Object.h"
#include "math/Vec3.h"

// A rotation as four floats; the identity is (0, 0, 0, 1). Nothing keeps it
// normalised: every operation uses the values as they stand. It has no stream
// record and keeps Object's Debug.
class Quat final : public Object
{
public:
    Quat() = default;
    Quat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // "x,y,z,w"; a missing part repeats the one before it; the empty text gives zeros.
    explicit Quat(const std::string& text);
    // From Euler angles in degrees. Its matrix (Mat4::SetRotation) turns the Y
    // angle the other way from Mat4::SetRotation(x, y, z): it equals SetRotation(x, -y, z).
    explicit Quat(const Vec3& angles);
    // angle degrees about axis; the axis is used as given, not normalised.
    Quat(float angle, const Vec3& axis);

    std::string GetClassName() const override { return "Quat"; }
    // "%f,%f,%f,%f" (no spaces).
    std::string ToString() override { return static_cast<const Quat&>(*this).ToString(); }
    std::string ToString() const;

    // The Hamilton product: rotates by this first, then by b.
    Quat Multiply(const Quat& b) const
    {
        return Quat(w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                    w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z);
    }
    Quat operator*(const Quat& b) const { return Multiply(b); }
    // (x, y, z) crossed with v; w kept.
    Quat CrossVector(const Vec3& v) const
    {
        Vec3 c = Vec3(x, y, z).Cross(v);
        return Quat(c.x, c.y, c.z, w);
    }
    Quat operator*(const Vec3& v) const { return CrossVector(v); }
    float Dot(const Quat& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    // The conjugate, not divided by the squared length.
    Quat Inverse() const { return Quat(-x, -y, -z, w); }
    // No test for 0.
    Quat Normalize() const
    {
        float length = std::sqrt(x * x + y * y + z * z + w * w);
        return Quat(x / length, y / length, z / length, w / length);
    }
    // Spherical interpolation from this (t = 0) to b (t = 1) the shorter way; not normalised.
    Quat Slerp(const Quat& b, float t) const;
    // Degrees per unit of time about the turn's axis that takes this orientation to b in time.
    Vec3 AngularVelocity(const Quat& b, double time) const;
    // angle in degrees; axis (0, 0, 0) when the angle is 0.
    void GetAxisAngle(float& angle, Vec3& axis) const;

    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
};
