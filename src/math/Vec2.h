#pragma once
#include <cmath>
#include <string>

#include "core/Object.h"

// Two floats: texture coordinates, screen positions, sizes.
class Vec2 final : public Object
{
public:
    Vec2() = default;
    explicit Vec2(float a) : x(a), y(a) {}
    Vec2(float x, float y) : x(x), y(y) {}
    // "x,y"; one part gives (x, x); the empty text (0, 0).
    explicit Vec2(const std::string& text);

    std::string GetClassName() const override { return "Vec2"; }
    // "_{x,y}".
    std::string Debug() override { return static_cast<const Vec2&>(*this).Debug(); }
    std::string Debug() const;
    void Write(Stream* stream) override;
    void Read(Stream* stream) override;

    // 0 is x and 1 is y; any other index is an engine error.
    float& operator[](int index);
    float operator[](int index) const { return const_cast<Vec2&>(*this)[index]; }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2& operator*=(const Vec2& b)
    {
        x *= b.x;
        y *= b.y;
        return *this;
    }
    Vec2& operator+=(const Vec2& b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    Vec2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }

    float Length() const { return std::sqrt(x * x + y * y); }
    // (0, 0) for the zero vector.
    Vec2 Normalize() const
    {
        float length = Length();
        if (length == 0) return Vec2();
        return Vec2(x / length, y / length);
    }
    float DistanceToPoint(const Vec2& p) const
    {
        float dx = p.x - x;
        float dy = p.y - y;
        return std::sqrt(dx * dx + dy * dy);
    }
    // "%f, %f"; not virtual: through Object it is the address text.
    std::string ToString() const;

    float x = 0;
    float y = 0;
};

// Lexicographic: x decides unless equal, then y.
inline bool operator<(const Vec2& a, const Vec2& b)
{
    if (a.x != b.x) return a.x < b.x;
    return a.y < b.y;
}
inline bool operator>(const Vec2& a, const Vec2& b)
{
    return b < a;
}
