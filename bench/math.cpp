// Mat4 and Vec3 arithmetic against the same arithmetic on plain float structs.
// The engine types carry the Object header; these figures show what it costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "math/Mat4.h"
#include "math/Vec3.h"

namespace {
// Each operation is timed twice, once on the engine's type and once on a plain struct, with the
// same operands and the same number of iterations. Inside a loop, DoNotOptimize on an operand
// makes the compiler assume it may have changed, so the work cannot be done once and moved out of
// the loop. DoNotOptimize on the result keeps the work from being dropped as unused. A change to
// one half of a pair must be made in the other, or their ratio loses its meaning.
const int64_t Products = 10000000;

struct PlainVec3
{
    float x, y, z;
};

inline PlainVec3 operator+(const PlainVec3& a, const PlainVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline PlainVec3 operator*(const PlainVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// For (1, 2, 3) the length is the root of 14, about 3.742, which gives about (0.267, 0.535,
// 0.802).
inline PlainVec3 Normalize(const PlainVec3& a)
{
    float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero vector comes back as zero; dividing would make each component 0/0, which is NaN.
    if (length == 0) return {0, 0, 0};
    return {a.x / length, a.y / length, a.z / length};
}

// Rows i, j, k, t of four floats each, the same product as Mat4::Multiply.
struct PlainMat4
{
    float m[16];
};

inline PlainMat4 operator*(const PlainMat4& a, const PlainMat4& b)
{
    PlainMat4 result;
    for (int row = 0; row < 4; ++row)
    {
        // Each result row is a row of b used as weights on the four rows of a, so the operands
        // cannot be swapped. For example, m[12] is b[12]*a[0] + b[13]*a[4] + b[14]*a[8] +
        // b[15]*a[12].
        const float* r = b.m + row * 4;
        for (int n = 0; n < 4; ++n)
            result.m[row * 4 + n] = r[0] * a.m[n] + r[1] * a.m[4 + n] + r[2] * a.m[8 + n] + r[3] * a.m[12 + n];
    }
    return result;
}

// The operand of both matrix benchmarks: a rotation with a small translation in its last row.
Mat4 Turn()
{
    Mat4 m;
    m.SetRotation(10, 20, 30);
    m.t = Vec4(0.001f, 0.002f, 0.003f, 1);
    return m;
}

PlainMat4 PlainTurn()
{
    Mat4 m = Turn();
    PlainMat4 p;
    // Copies the engine's own numbers, so both products multiply equal values; n = 14 reads
    // m[3][2].
    for (int n = 0; n < 16; ++n) p.m[n] = m[n / 4][n % 4];
    return p;
}

void Mat4Product(benchmark::State& state)
{
    Mat4 a = Turn();
    Mat4 b = Turn();
    for (auto _ : state)
    {
        // Only a is marked as changed, which is enough: the product depends on it, so it has to be
        // computed again.
        benchmark::DoNotOptimize(a);
        Mat4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}

void PlainMat4Product(benchmark::State& state)
{
    PlainMat4 a = PlainTurn();
    PlainMat4 b = PlainTurn();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        PlainMat4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}

void Vec3Add(benchmark::State& state)
{
    Vec3 a(1, 2, 3);
    Vec3 b(0.5f, 0.25f, 0.125f);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        Vec3 c = a + b;
        benchmark::DoNotOptimize(c);
    }
}

void PlainVec3Add(benchmark::State& state)
{
    PlainVec3 a{1, 2, 3};
    PlainVec3 b{0.5f, 0.25f, 0.125f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        PlainVec3 c = a + b;
        benchmark::DoNotOptimize(c);
    }
}

void Vec3Scale(benchmark::State& state)
{
    Vec3 a(1, 2, 3);
    float s = 1.5f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        Vec3 c = a * s;
        benchmark::DoNotOptimize(c);
    }
}

void PlainVec3Scale(benchmark::State& state)
{
    PlainVec3 a{1, 2, 3};
    float s = 1.5f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        PlainVec3 c = a * s;
        benchmark::DoNotOptimize(c);
    }
}

void Vec3Normalize(benchmark::State& state)
{
    Vec3 a(1, 2, 3);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        Vec3 c = a.Normalize();
        benchmark::DoNotOptimize(c);
    }
}

void PlainVec3Normalize(benchmark::State& state)
{
    PlainVec3 a{1, 2, 3};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        PlainVec3 c = Normalize(a);
        benchmark::DoNotOptimize(c);
    }
}

// A copy takes the source's header as it stands (Object's copy rules).
void Vec3Copy(benchmark::State& state)
{
    Vec3 a(1, 2, 3);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        Vec3 c(a);
        benchmark::DoNotOptimize(c);
    }
}

void PlainVec3Copy(benchmark::State& state)
{
    PlainVec3 a{1, 2, 3};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        PlainVec3 c(a);
        benchmark::DoNotOptimize(c);
    }
}

// The in-place forms build no new value, so no object header is written.
void Vec3AddInPlace(benchmark::State& state)
{
    Vec3 a(1, 2, 3);
    Vec3 b(0.5f, 0.25f, 0.125f);
    for (auto _ : state)
    {
        // Here b is the operand marked as changed, since a carries its sum from one iteration to
        // the next.
        benchmark::DoNotOptimize(b);
        a += b;
        benchmark::DoNotOptimize(a);
    }
}

void PlainVec3AddInPlace(benchmark::State& state)
{
    PlainVec3 a{1, 2, 3};
    PlainVec3 b{0.5f, 0.25f, 0.125f};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(b);
        // After ten million steps the sum is (5000001, 2500002, 1250003), and each step is still
        // exact in a float. With many more iterations x would pass 8388608, where floats are 1
        // apart and adding 0.5 gets rounded.
        a.x += b.x;
        a.y += b.y;
        a.z += b.z;
        benchmark::DoNotOptimize(a);
    }
}

// A chain of updates as game code writes them: position += velocity * step, then a direction.
void Vec3Chain(benchmark::State& state)
{
    Vec3 position(1, 2, 3);
    Vec3 velocity(0.5f, 0.25f, 0.125f);
    float step = 1.0f / 60;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(velocity);
        // Each position needs the one before it, so iterations form a dependent chain, unlike the
        // single operations above. One step moves x by 0.5/60, about 0.0083.
        position = position + velocity * step;
        Vec3 direction = (position - velocity).Normalize();
        benchmark::DoNotOptimize(direction);
    }
}

void PlainVec3Chain(benchmark::State& state)
{
    PlainVec3 position{1, 2, 3};
    PlainVec3 velocity{0.5f, 0.25f, 0.125f};
    float step = 1.0f / 60;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(velocity);
        position = position + velocity * step;
        // The plain struct has no minus operator, so the difference is written out. The first one
        // is about (0.508, 1.754, 2.877).
        PlainVec3 difference{position.x - velocity.x, position.y - velocity.y, position.z - velocity.z};
        PlainVec3 direction = Normalize(difference);
        benchmark::DoNotOptimize(direction);
    }
}
}

// The count is fixed instead of chosen by the library, and each engine benchmark is registered
// just before its plain partner, so the two report next to each other.
BENCHMARK(Mat4Product)->Iterations(Products);
BENCHMARK(PlainMat4Product)->Iterations(Products);
BENCHMARK(Vec3Add)->Iterations(Products);
BENCHMARK(PlainVec3Add)->Iterations(Products);
BENCHMARK(Vec3Scale)->Iterations(Products);
BENCHMARK(PlainVec3Scale)->Iterations(Products);
BENCHMARK(Vec3Normalize)->Iterations(Products);
BENCHMARK(PlainVec3Normalize)->Iterations(Products);
BENCHMARK(Vec3Copy)->Iterations(Products);
BENCHMARK(PlainVec3Copy)->Iterations(Products);
BENCHMARK(Vec3AddInPlace)->Iterations(Products);
BENCHMARK(PlainVec3AddInPlace)->Iterations(Products);
BENCHMARK(Vec3Chain)->Iterations(Products);
BENCHMARK(PlainVec3Chain)->Iterations(Products);

// The sizes the figures above depend on, printed once before the benchmarks run.
const bool PrintedSizes = [] {
    std::printf("sizeof(Vec3) = %zu, sizeof(Vec4) = %zu, sizeof(Mat4) = %zu, sizeof(Object) = %zu\n", sizeof(Vec3),
                sizeof(Vec4), sizeof(Mat4), sizeof(Object));
    // The value only gives the constant something to hold; its initialiser runs the print during
    // static initialisation, ahead of main.
    return true;
}();
