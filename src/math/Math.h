#pragma once
#include <cmath>
#include <cstdint>
#include <string>

class Vec3;

// Scalar helpers. Every angle is in degrees; the float forms compute in double
// and return a float.
class Math
{
public:
    static float Sin(float angle) { return static_cast<float>(std::sin(angle * DegreesToRadians)); }
    static float Cos(float angle) { return static_cast<float>(std::cos(angle * DegreesToRadians)); }
    static float Tan(float angle) { return static_cast<float>(std::tan(angle * DegreesToRadians)); }
    static double Sin(const double& angle) { return std::sin(angle * DegreesToRadians); }
    static double Cos(const double& angle) { return std::cos(angle * DegreesToRadians); }
    static double Tan(const double& angle) { return std::tan(angle * DegreesToRadians); }
    static float ASin(float x) { return static_cast<float>(std::asin(static_cast<double>(x)) * RadiansToDegrees); }
    static float ACos(float x) { return static_cast<float>(std::acos(static_cast<double>(x)) * RadiansToDegrees); }
    static float ATan(float x) { return static_cast<float>(std::atan(static_cast<double>(x)) * RadiansToDegrees); }
    static float ATan2(float y, float x)
    {
        return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * RadiansToDegrees);
    }

    static float Radians(float degrees) { return static_cast<float>(degrees * DegreesToRadians); }
    static float DegToRad(float degrees) { return Radians(degrees); }
    static float Degrees(float radians) { return static_cast<float>(radians * RadiansToDegrees); }
    static float RadToDeg(float radians) { return Degrees(radians); }

    // -0.0 stays -0.0.
    static float Abs(float x) { return x < 0 ? -x : x; }
    // 1 for 0.
    static float Sgn(float x) { return x < 0 ? -1.0f : 1.0f; }
    // Halves go up: 2.5 gives 3, -2.5 gives -2.
    static float Round(float x)
    {
        float low = std::floor(x);
        return x - low < 0.5f ? low : std::ceil(x);
    }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a < b ? b : a; }
    static Vec3 Min(const Vec3& a, const Vec3& b);
    static Vec3 Max(const Vec3& a, const Vec3& b);
    // high wins when low > high.
    static float Clamp(float x, float low, float high) { return Min(Max(x, low), high); }
    static float Lerp(float a, float b, float t)
    {
        double s = t;
        return static_cast<float>((1.0 - s) * a + s * b);
    }
    // The remainder with the sign of b: Mod(-90, 360) is 270.
    static double Mod(double a, double b)
    {
        double quotient = a / b;
        double fraction;
        // The fraction std::modf gives (with the quotient's sign, on 0 too),
        // without its call while the whole part fits a long long: particles
        // take several a frame each.
        if (std::fabs(quotient) < WholeDoubles)
            fraction =
                std::copysign(quotient - static_cast<double>(static_cast<long long>(quotient)), quotient);
        else
        {
            double whole;
            fraction = std::modf(quotient, &whole);
        }
        double result = fraction * b;
        if (result < 0) result += b;
        return result;
    }
    // ln x / 0.693147; 0 for 0.
    static float Log2(float x);
    // The largest power of two not above n; 1 for 0 and 0 for a negative n.
    static int Pow2(int n);

    // One step of an easing towards target; divisions below 1 count as 1.
    static float Curve(float target, float current, float divisions)
    {
        return current + (target - current) / Max(divisions, 1.0f);
    }
    // Curve the shorter way round; the result is not wrapped (it lies in [0, 720)).
    static float CurveAngle(float target, float current, float divisions);
    // The signed turn from a to b the shorter way, in [-180, 180].
    static float DeltaAngle(float a, float b);
    // Moves current towards target by at most step.
    static float Inc(float target, float current, float step)
    {
        return target > current ? Min(target, current + step) : Max(target, current - step);
    }
    // Inc the shorter way round; the result is not wrapped.
    static float IncAngle(float target, float current, float step);

    // A value from 0 to max, both included.
    static float Random(float max) { return Random(0.0f, max); }
    // A value from min to max, both included, from the engine's own 15-bit generator.
    static float Random(float min, float max);
    // The generator's next raw draw, 0 to 32767.
    static int RandomInteger();

    // "0x" and the lower-case hex digits, at least eight; a negative value
    // prints its 64-bit two's complement.
    static std::string Hex(int64_t value);
    // "0x" and all sixteen hex digits of the address. A template so that a
    // literal 0 still means the number.
    template <class T>
    static std::string Hex(const T* pointer)
    {
        return HexAddress(static_cast<const void*>(pointer));
    }

private:
    static std::string HexAddress(const void* pointer);

    static constexpr double DegreesToRadians = 0.0174532925;
    // 2 to the 52: every double this large or larger is a whole number.
    static constexpr double WholeDoubles = 4503599627370496.0;
    // Not 180/pi (57.29577951308232): the engine's own value.
    static constexpr double RadiansToDegrees = 57.2957795785523;
};
