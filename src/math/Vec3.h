#pragma once
#include <cmath>
#include <string>

#include "core/Object.h"
#include "math/Vec2.h"

class dVec3;
class Quat;

// Three floats: the engine's main value type (positions, directions, scales,
// colours, Euler angles in degrees: x about X, y about Y, z about Z).
// Final, so the virtual arithmetic compiles to direct inline calls.
class Vec3 final : public Object
{
public:
    Vec3() = default;
    explicit Vec3(float a) : x(a), y(a), z(a) {}
    // The missing z repeats y.
    Vec3(float x, float y) : x(x), y(y), z(y) {}
    Vec3(float x, float y, float z) : x(x), y(y), z(z) {}
    // Each component narrowed to float.
    explicit Vec3(const dVec3& v);
    // The Euler angles of the rotation.
    explicit Vec3(const Quat& q);
    // "x,y,z"; a missing part repeats the one before it; the empty text gives (0, 0, 0).
    explicit Vec3(const std::string& text);

    std::string GetClassName() const override { return "Vec3"; }
    // "_{x,y,z}" with six significant digits.
    std::string Debug() override { return static_cast<const Vec3&>(*this).Debug(); }
    std::string Debug() const;
    // "%f, %f, %f".
    std::string ToString() override { return static_cast<const Vec3&>(*this).ToString(); }
    std::string ToString() const;
    void Write(Stream* stream) override;
    void Read(Stream* stream) override;

    virtual Vec2 xy() const { return Vec2(x, y); }
    virtual Vec2 zy() const { return Vec2(z, y); }
    virtual Vec2 xz() const { return Vec2(x, z); }
    virtual float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // (0, 0, 0) when the length is exactly 0.
    virtual Vec3 Normalize() const
    {
        float length = Length();
        if (length == 0) return Vec3();
        return Vec3(x / length, y / length, z / length);
    }
    // The vector times -1.
    virtual Vec3 Inverse() const { return Multiply(-1.0f); }
    virtual float DistanceToPoint(const Vec3& p) const
    {
        float dx = p.x - x;
        float dy = p.y - y;
        float dz = p.z - z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    virtual Vec3 Cross(const Vec3& b) const { return Vec3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x); }
    virtual Vec3 Add(const Vec3& b) const { return Vec3(x + b.x, y + b.y, z + b.z); }
    virtual Vec3 Subtract(const Vec3& b) const { return Vec3(x - b.x, y - b.y, z - b.z); }
    virtual Vec3 Multiply(float s) const { return Vec3(x * s, y * s, z * s); }
    virtual Vec3 Multiply(const Vec3& b) const { return Vec3(x * b.x, y * b.y, z * b.z); }
    virtual Vec3 Divide(float s) const { return Vec3(x / s, y / s, z / s); }
    virtual Vec3 Divide(const Vec3& b) const { return Vec3(x / b.x, y / b.y, z / b.z); }
    virtual float Dot(const Vec3& b) const { return x * b.x + y * b.y + z * b.z; }
    // Pushes this vector on the Lua stack as a "Vec3" that Lua does not own.
    virtual void PushToScript() { Push(false); }

    bool operator==(const Vec3& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Vec3& b) const { return !(*this == b); }
    // 1 is y, 2 is z, any other index x.
    float& operator[](int index) { return index == 1 ? y : index == 2 ? z : x; }
    float operator[](int index) const { return index == 1 ? y : index == 2 ? z : x; }
    operator std::string() const { return ToString(); }

    Vec3 operator+(const Vec3& b) const { return Add(b); }
    Vec3 operator-(const Vec3& b) const { return Subtract(b); }
    Vec3 operator*(const Vec3& b) const { return Multiply(b); }
    Vec3 operator/(const Vec3& b) const { return Divide(b); }
    Vec3 operator*(float s) const { return Multiply(s); }
    Vec3 operator/(float s) const { return Divide(s); }
    Vec3 operator+(float s) const { return Vec3(x + s, y + s, z + s); }
    Vec3 operator-(float s) const { return Vec3(x - s, y - s, z - s); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    // The sum in double.
    dVec3 operator+(const dVec3& d) const;
    float operator%(const Vec3& b) const { return Dot(b); }
    Vec3 operator^(const Vec3& b) const { return Cross(b); }

    Vec3& operator+=(const Vec3& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    Vec3& operator*=(const Vec3& b)
    {
        x *= b.x;
        y *= b.y;
        z *= b.z;
        return *this;
    }
    Vec3& operator/=(const Vec3& b)
    {
        x /= b.x;
        y /= b.y;
        z /= b.z;
        return *this;
    }
    Vec3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vec3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    float x = 0;
    float y = 0;
    float z = 0;
};

// Lexicographic and strict: x decides unless equal, then y, then z.
inline bool operator<(const Vec3& a, const Vec3& b)
{
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}
inline bool operator>(const Vec3& a, const Vec3& b)
{
    return b < a;
}
