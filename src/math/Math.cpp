/*
 * Holds the helpers that keep state, work on vectors or need several steps. Random and
 * RandomInteger advance one shared seed, so each draw shifts the sequence for later callers of
 * either. The angle functions first reduce both angles to a single turn, then lift one by 360 when
 * the shorter way crosses zero.
 */
#include "math/Math.h"

#include "core/String.h"
#include "math/Vec3.h"

namespace {
// The classic 15-bit linear congruential generator, seeded once with 1.
const uint32_t RandomMultiplier = 214013;
const uint32_t RandomIncrement = 2531011;
const int RandomMax = 32767;
uint32_t randomseed = 1;

int NextRandom()
{
    // The unsigned product wraps modulo 2^32, which the generator relies on.
    randomseed = randomseed * RandomMultiplier + RandomIncrement;
    return static_cast<int>((randomseed >> 16) & 0x7fff);
}

const double Log2Divisor = 0.693147;
}

Vec3 Math::Min(const Vec3& a, const Vec3& b)
{
    return Vec3(Min(a.x, b.x), Min(a.y, b.y), Min(a.z, b.z));
}

Vec3 Math::Max(const Vec3& a, const Vec3& b)
{
    return Vec3(Max(a.x, b.x), Max(a.y, b.y), Max(a.z, b.z));
}

float Math::Log2(float x)
{
    if (x == 0) return 0;
    return static_cast<float>(std::log(static_cast<double>(x)) / Log2Divisor);
}

int Math::Pow2(int n)
{
    if (n < 0) return 0;
    if (n == 0) return 1;
    // Exact on the bits: the rounded Log2 would round up just below large
    // powers of two (and overflow near 2^31).
    int result = 1;
    while (result <= n / 2) result *= 2;
    return result;
}

float Math::DeltaAngle(float a, float b)
{
    float c = static_cast<float>(Mod(a, 360));
    float d = static_cast<float>(Mod(b, 360));
    // From 350 to 10 the gap of 340 exceeds 20, so d becomes 370 and the result is 20.
    if (c - d > (d + 360) - c) d += 360;
    if (d - c > (c + 360) - d) c += 360;
    return d - c;
}

float Math::CurveAngle(float target, float current, float divisions)
{
    float e = static_cast<float>(Mod(target, 360));
    float f = static_cast<float>(Mod(current, 360));
    if (e - f > (f + 360) - e) f += 360;
    // Target 10, current 350, divisions 4: goal is 370 and the result 355.
    float goal = f - e > (e + 360) - f ? e + 360 : e;
    return f + (goal - f) / Max(divisions, 1.0f);
}

float Math::IncAngle(float target, float current, float step)
{
    // Measured from target to current, so a positive d means current must decrease.
    float d = DeltaAngle(target, current);
    if (d > 0) return current - Min(d, Abs(step));
    if (d < 0) return current + Min(-d, Abs(step));
    return current;
}

int Math::RandomInteger()
{
    return NextRandom();
}

float Math::Random(float min, float max)
{
    float r = static_cast<float>(NextRandom());
    return (max - min) * (r / RandomMax) + min;
}

std::string Math::Hex(int64_t value)
{
    return String::Hex(value);
}

std::string Math::HexAddress(const void* pointer)
{
    return String::HexAddress(pointer);
}
