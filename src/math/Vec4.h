#pragma once
#include <cmath>
#include <string>

#include "core/Object.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

// Four floats: colours and the rows of Mat4.
class Vec4 final : public Object
{
public:
    Vec4() = default;
    explicit Vec4(float a) : x(a), y(a), z(a), w(a) {}
    // A missing component repeats the one before it.
    Vec4(float x, float y) : x(x), y(y), z(y), w(y) {}
    Vec4(float x, float y, float z) : x(x), y(y), z(z), w(z) {}
    Vec4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    Vec4(const Vec3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}
    // "x,y,z,w"; a missing part repeats the one before it; the empty text gives zeros.
    explicit Vec4(const std::string& text);

    std::string GetClassName() const override { return "Vec4"; }
    // "_{x,y,z,w}" with six significant digits.
    std::string Debug() override { return static_cast<const Vec4&>(*this).Debug(); }
    std::string Debug() const;
    void Write(Stream* stream) override;
    void Read(Stream* stream) override;

    virtual Vec2 xy() const { return Vec2(x, y); }
    virtual Vec3 xyz() const { return Vec3(x, y, z); }
    // "%f, %f, %f, %f". Deliberately not an override of Object::ToString:
    // through Object a Vec4 answers its address text.
    virtual std::string ToString() const;
    virtual float Length() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    virtual float Dot(const Vec4& b) const { return x * b.x + y * b.y + z * b.z + w * b.w; }
    // No test for 0: a zero vector gives non-number components.
    virtual Vec4 Normalize() const
    {
        float length = Length();
        return Vec4(x / length, y / length, z / length, w / length);
    }
    virtual float DistanceToPoint(const Vec4& p) const
    {
        float dx = p.x - x;
        float dy = p.y - y;
        float dz = p.z - z;
        float dw = p.w - w;
        return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
    }

    bool operator==(const Vec4& b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    bool operator!=(const Vec4& b) const { return !(*this == b); }
    // 0, 1, 2 are x, y, z; any other index w.
    float& operator[](int index) { return index == 0 ? x : index == 1 ? y : index == 2 ? z : w; }
    float operator[](int index) const { return index == 0 ? x : index == 1 ? y : index == 2 ? z : w; }
    Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    Vec4 operator+(const Vec4& b) const { return Vec4(x + b.x, y + b.y, z + b.z, w + b.w); }
    float operator%(const Vec4& b) const { return Dot(b); }
    Vec4& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Vec4& operator+=(const Vec4& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        w += b.w;
        return *this;
    }
    Vec4& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
};

// Lexicographic and strict on x, y, z, w.
inline bool operator<(const Vec4& a, const Vec4& b)
{
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.z != b.z) return a.z < b.z;
    return a.w < b.w;
}
inline bool operator>(const Vec4& a, const Vec4& b)
{
    return b < a;
}
