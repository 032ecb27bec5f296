#pragma once
#include <cmath>
#include <string>

#include "core/Object.h"
#include "math/Vec3.h"

class Quat;

// Three doubles, for positions that need more than float precision. Its
// stream record and several results are single precision, as noted.
class dVec3 final : public Object
{
public:
    dVec3() = default;
    explicit dVec3(const double& a) : x(a), y(a), z(a) {}
    // The missing z repeats y.
    dVec3(const double& x, const double& y) : x(x), y(y), z(y) {}
    dVec3(const double& x, const double& y, const double& z) : x(x), y(y), z(z) {}
    // Each component widened.
    explicit dVec3(const Vec3& v) : x(v.x), y(v.y), z(v.z) {}
    // The Euler angles of the rotation, computed in single precision with no
    // special case near X = +-90.
    explicit dVec3(const Quat& q);
    // "x,y,z" read at double precision; a missing part repeats the one before it.
    explicit dVec3(const std::string& text);

    std::string GetClassName() const override { return "dVec3"; }
    // "_{x,y,z}" with six significant digits.
    std::string Debug() override { return static_cast<const dVec3&>(*this).Debug(); }
    std::string Debug() const;
    // "%f, %f, %f" of the doubles.
    std::string ToString() override { return static_cast<const dVec3&>(*this).ToString(); }
    std::string ToString() const;
    // Three floats: the record keeps only single precision.
    void Write(Stream* stream) override;
    void Read(Stream* stream) override;

    // Computed in double, returned as float.
    virtual float Length() const { return static_cast<float>(std::sqrt(x * x + y * y + z * z)); }
    // Divides by the float length; (0, 0, 0) when that is exactly 0.
    virtual dVec3 Normalize() const
    {
        double length = Length();
        if (length == 0) return dVec3();
        return dVec3(x / length, y / length, z / length);
    }
    virtual dVec3 Inverse() const { return Multiply(-1.0f); }
    virtual double DistanceToPoint(const Vec3& p) const { return DistanceToPoint(dVec3(p)); }
    virtual double DistanceToPoint(const dVec3& p) const
    {
        double dx = p.x - x;
        double dy = p.y - y;
        double dz = p.z - z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    virtual dVec3 Cross(const dVec3& b) const { return dVec3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    virtual dVec3 Add(const dVec3& b) const { return dVec3(x + b.x, y + b.y, z + b.z); }
    virtual dVec3 Subtract(const dVec3& b) const { return dVec3(x - b.x, y - b.y, z - b.z); }
    // The float scalar is widened; the products are double.
    virtual dVec3 Multiply(float s) const { return dVec3(x * s, y * s, z * s); }
    virtual dVec3 Multiply(const dVec3& b) const { return dVec3(x * b.x, y * b.y, z * b.z); }
    virtual dVec3 Divide(float s) const { return dVec3(x / s, y / s, z / s); }
    virtual dVec3 Divide(const dVec3& b) const { return dVec3(x / b.x, y / b.y, z / b.z); }
    // Computed in double, returned as float.
    virtual float Dot(const dVec3& b) const { return static_cast<float>(x * b.x + y * b.y + z * b.z); }
    // Pushes this vector on the Lua stack as a "dVec3" that Lua does not own.
    virtual void PushToScript() { Push(false); }

    bool operator==(const dVec3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const dVec3& b) const { return !(*this == b); }
    // 1 is y, 2 is z, any other index x.
    double& operator[](int index) { return index == 1 ? y : index == 2 ? z : x; }
    double operator[](int index) const { return index == 1 ? y : index == 2 ? z : x; }
    operator std::string() const { return ToString(); }

    dVec3 operator+(const dVec3& b) const { return Add(b); }
    dVec3 operator-(const dVec3& b) const { return Subtract(b); }
    dVec3 operator*(const dVec3& b) const { return Multiply(b); }
    dVec3 operator/(const dVec3& b) const { return Divide(b); }
    dVec3 operator+(const Vec3& v) const { return Add(dVec3(v)); }
    dVec3 operator-(const Vec3& v) const { return Subtract(dVec3(v)); }
    // The scalar is narrowed to float first.
    dVec3 operator*(double s) const { return Multiply(static_cast<float>(s)); }
    dVec3 operator/(double s) const { return Divide(static_cast<float>(s)); }
    dVec3 operator-() const { return dVec3(-x, -y, -z); }
    float operator%(const dVec3& b) const { return Dot(b); }
    dVec3 operator^(const dVec3& b) const { return Cross(b); }

    dVec3& operator+=(const dVec3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    dVec3& operator-=(const dVec3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    dVec3& operator*=(const dVec3& b)
    {
        x *= b.x;
        y *= b.y;
        z *= b.z;
        return *this;
    }
    dVec3& operator/=(const dVec3& b)
    {
        x /= b.x;
        y /= b.y;
        z /= b.z;
        return *this;
    }
    // Full double precision, unlike a * s.
    dVec3& operator*=(double s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    dVec3& operator/=(double s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    double x = 0;
    double y = 0;
    double z = 0;
};

// Lexicographic and strict: x decides unless equal, then y, then z.
inline bool operator<(const dVec3& a, const dVec3& b)
{
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}
inline bool operator>(const dVec3& a, const dVec3& b)
{
    return b < a;
}
