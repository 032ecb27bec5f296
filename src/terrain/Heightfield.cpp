#include "terrain/Heightfield.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/ClampToInteger.h"
#include "math/Math.h"

namespace {
const int LargestByte = 255;
const int LargestShort = 65535;
const float RandomMax = 32767.0f;
const int PermutationSize = 256;
const int PermutationMask = 255;
// Simplex noise: eight gradient directions, octaves fading by this share.
const int GradientCount = 8;
const float GradientStep = 0.7853982f;  // a quarter of pi
const float SimplexAmplitudeFade = 0.65f;
const float SimplexStartMin = 100000.0f;
const float SimplexStartMax = -100000.0f;
// Cellular noise: two octaves, each this much finer and fainter, offset by this much.
const int CellularOctaves = 2;
const float CellularFrequency = 2.0f;
const float CellularFrequencyStep = 3.0f;
const float CellularAmplitudeFade = 0.35f;
const float CellularOctaveOffset = 7.0f;
const float CellularStartMin = 10000.0f;
const float CellularStartMax = 0.0f;
// Smooth's window reaches this far each way.
const int SmoothRadius = 2;
// Mix by slope: nothing below the first angle, all from the first plus the width.
const float MixSlopeStart = 25.0f;
const float MixSlopeWidth = 10.0f;
// Perturb: the noise fields move a point by up to half this many sample steps.
const float PerturbReach = 50.0f;
const float PerturbLacunarity = 2.0f;
const int PerturbOctaves = 6;
// Hydraulic erosion: the slope where a moving drop starts to erode, and the width of the ramp.
const float ErosionSlopeStart = 35.0f;
const float ErosionSlopeWidth = 15.0f;
const float ErosionShare = 0.1f;
const int DepositSpread = 4;

int ClampedSize(int size)
{
    return size < 0 || size > Heightfield::MaxSize ? 0 : size;
}

// An integer sample of value (0 to 1) scaled to largest, rounded and clamped; NaN gives 0.
int IntegerSample(float value, int largest)
{
    float n = value * largest + 0.5f;
    if (!(n > 0)) return 0;
    if (n > largest) return largest;
    return static_cast<int>(n);
}

float Contribution(float x, float y, const Vec3& gradient)
{
    float c = 0.5f - x * x - y * y;
    if (c < 0) return 0;
    return c * c * c * c * gradient.Dot(Vec3(x, y, 0));
}
}

Heightfield::Heightfield(int bytespersample, int size)
    : scale(0, 0, 0), random(Math::RandomInteger), size(ClampedSize(size)), bytespersample(bytespersample)
{
    std::memset(permutation, 0, sizeof(permutation));
    if (bytespersample != 1 && bytespersample != 2 && bytespersample != 4) return;
    data = std::malloc(static_cast<size_t>(this->size) * this->size * bytespersample + 1);
    ownsdata = data != nullptr;
    if (data == nullptr) this->size = 0;
}

Heightfield::Heightfield(unsigned char* samples, int size)
    : scale(0, 0, 0), random(Math::RandomInteger), data(samples), size(ClampedSize(size)), bytespersample(1)
{
    std::memset(permutation, 0, sizeof(permutation));
}

Heightfield::Heightfield(unsigned short* samples, int size)
    : scale(0, 0, 0), random(Math::RandomInteger), data(samples), size(ClampedSize(size)), bytespersample(2)
{
    std::memset(permutation, 0, sizeof(permutation));
}

Heightfield::Heightfield(float* samples, int size)
    : scale(0, 0, 0), random(Math::RandomInteger), data(samples), size(ClampedSize(size)), bytespersample(4)
{
    std::memset(permutation, 0, sizeof(permutation));
}

Heightfield::Heightfield() : scale(1, 1, 1), random(Math::RandomInteger)
{
    std::memset(permutation, 0, sizeof(permutation));
}

Heightfield::~Heightfield()
{
    if (ownsdata) std::free(data);
}

int Heightfield::Clamp(int coordinate) const
{
    return std::clamp(coordinate, 0, size - 1);
}

float Heightfield::GetHeight(int x, int y)
{
    if (data == nullptr || size <= 0) return 0;
    size_t index = static_cast<size_t>(Clamp(y)) * size + Clamp(x);
    switch (bytespersample)
    {
    case 1: return static_cast<unsigned char*>(data)[index] / static_cast<float>(LargestByte);
    case 2: return static_cast<unsigned short*>(data)[index] / static_cast<float>(LargestShort);
    case 4: return static_cast<float*>(data)[index];
    default: return 0;
    }
}

void Heightfield::SetHeight(int x, int y, float value)
{
    if (data == nullptr || size <= 0) return;
    size_t index = static_cast<size_t>(Clamp(y)) * size + Clamp(x);
    switch (bytespersample)
    {
    case 1:
        static_cast<unsigned char*>(data)[index] = static_cast<unsigned char>(IntegerSample(value, LargestByte));
        break;
    case 2:
        static_cast<unsigned short*>(data)[index] = static_cast<unsigned short>(IntegerSample(value, LargestShort));
        break;
    case 4: static_cast<float*>(data)[index] = value; break;
    default: break;
    }
}

float Heightfield::GetElevation(float x, float y)
{
    int x0 = WholeFloor(x);
    int x1 = WholeCeil(x);
    int y0 = WholeFloor(y);
    int y1 = WholeCeil(y);
    float fx = x - x0;
    float fy = y - y0;
    float a = GetHeight(x1, y0) * fx + GetHeight(x0, y0) * (1 - fx);
    float b = GetHeight(x1, y1) * fx + GetHeight(x0, y1) * (1 - fx);
    return b * fy + a * (1 - fy);
}

Vec3 Heightfield::GetNormal(int x, int y)
{
    x = Clamp(x);
    y = Clamp(y);
    Vec3 left(-scale.x, GetHeight(x - 1, y) * scale.y, 0);
    Vec3 right(scale.x, GetHeight(x + 1, y) * scale.y, 0);
    Vec3 back(0, GetHeight(x, y - 1) * scale.y, -scale.z);
    Vec3 front(0, GetHeight(x, y + 1) * scale.y, scale.z);
    Vec3 a = (right - left).Normalize();
    Vec3 b = (front - back).Normalize();
    Vec3 n = b.Cross(a);
    if (n.y < 0) n = n * -1.0f;
    return n.Normalize();
}

float Heightfield::GetSlope(int x, int y)
{
    return Math::ACos(GetNormal(x, y).y);
}

void Heightfield::Normalize()
{
    float min = GetHeight(0, 0);
    float max = min;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float v = GetHeight(x, y);
            min = std::min(min, v);
            max = std::max(max, v);
        }
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) SetHeight(x, y, max > min ? (GetHeight(x, y) - min) / (max - min) : 0.0f);
}

void Heightfield::Ceiling(float level, float softness)
{
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float v = GetHeight(x, y);
            if (!(v > level)) continue;
            float t = (v - level) / level;
            SetHeight(x, y, level + level * Math::Sin(t * 90.0f) * (1 - softness));
        }
}

void Heightfield::Floor(float level, float softness)
{
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float v = GetHeight(x, y);
            if (!(v < level)) continue;
            float t = (level - v) / level;
            SetHeight(x, y, level - level * Math::Sin(t * 90.0f) * (1 - softness));
        }
}

void Heightfield::Crater(float strength)
{
    int centre = size / 2;
    float half = size / 2.0f;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float dx = static_cast<float>(x - centre);
            float dy = static_cast<float>(y - centre);
            float d = Math::Clamp(std::sqrt(dx * dx + dy * dy) / half, 0, 1);
            float rim = 1 - Math::Cos(d * 90.0f);
            float p = rim * rim * 0.5f + 0.5f;
            float v = GetHeight(x, y);
            if (p > v) SetHeight(x, y, v * (1 - strength) + p * strength);
        }
}

void Heightfield::Terrace(float stepheight, float strength)
{
    float step = stepheight / scale.y * scale.x;
    // A zero scale leaves no step to terrace by.
    if (!(step > 0) || !std::isfinite(step)) return;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float v = GetHeight(x, y);
            float base = std::floor(v / step) * step;
            float f = (v - base) / step;
            float g = Math::Sin(f * 180.0f - 90.0f) / 2 + 0.5f;
            SetHeight(x, y, v * (1 - strength) + (base + g * step) * strength);
        }
}

void Heightfield::RaiseLowlands()
{
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float v = GetHeight(x, y);
            // Negative float samples have no square root: they stay.
            if (v >= 0 && v < 0.5f) SetHeight(x, y, std::sqrt(v / 0.5f) * 0.5f);
        }
}

void Heightfield::Smooth()
{
    const float window = static_cast<float>((2 * SmoothRadius + 1) * (2 * SmoothRadius + 1));
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float sum = 0;
            for (int i = -SmoothRadius; i <= SmoothRadius; ++i)
                for (int j = -SmoothRadius; j <= SmoothRadius; ++j) sum += GetHeight(x + i, y + j);
            SetHeight(x, y, sum / window);
        }
}

void Heightfield::Mix(Heightfield* other, float strength, bool byslope)
{
    if (other == nullptr) return;
    std::unique_ptr<Heightfield> before;
    if (byslope)
    {
        before = std::make_unique<Heightfield>(4, size);
        before->scale = scale;
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y) before->SetHeight(x, y, GetHeight(x, y));
    }
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float w = strength;
            if (byslope) w = Math::Clamp((before->GetSlope(x, y) - MixSlopeStart) / MixSlopeWidth, 0, 1) * strength;
            if (!(w > 0)) continue;
            SetHeight(x, y, GetHeight(x, y) * (1 - w) + other->GetHeight(x, y) * w);
        }
}

void Heightfield::WriteNormalized(const std::vector<float>& values, float min, float max)
{
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float v = values[static_cast<size_t>(y) * size + x];
            SetHeight(x, y, max > min ? (v - min) / (max - min) : 0.0f);
        }
}

void Heightfield::SimplexNoise(float lacunarity, int octaves)
{
    Vec3 gradients[GradientCount];
    for (int k = 0; k < GradientCount; ++k)
        gradients[k] = Vec3(std::cos(k * GradientStep), std::sin(k * GradientStep), 0);
    int p[PermutationSize];
    for (int i = 0; i < PermutationSize; ++i) p[i] = i;
    for (int i = 0; i < PermutationSize; ++i)
    {
        // A draw of exactly the maximum would name entry 256: the last entry stands for it.
        int j = std::min(WholeTruncate(Random(static_cast<float>(PermutationSize))), PermutationMask);
        std::swap(p[i], p[j]);
    }
    auto at = [&p](int index) { return p[static_cast<unsigned>(index) & PermutationMask]; };
    const float F = (std::sqrt(3.0f) - 1) * 0.5f;
    const float G = (3 - std::sqrt(3.0f)) / 6;

    auto noise = [&](float u, float w) {
        float s = (u + w) * F;
        int i = WholeFloor(u + s);
        int j = WholeFloor(w + s);
        float t = (i + j) * G;
        float x0 = u - i + t;
        float y0 = w - j + t;
        int i1 = x0 > y0 ? 1 : 0;
        int j1 = x0 > y0 ? 0 : 1;
        float x1 = x0 - i1 + G;
        float y1 = y0 - j1 + G;
        float x2 = x0 - 1 + 2 * G;
        float y2 = y0 - 1 + 2 * G;
        int gi0 = at(i + at(j)) & (GradientCount - 1);
        int gi1 = at(i + i1 + at(j + j1)) & (GradientCount - 1);
        int gi2 = at(i + 1 + at(j + 1)) & (GradientCount - 1);
        return Contribution(x0, y0, gradients[gi0]) + Contribution(x1, y1, gradients[gi1]) +
               Contribution(x2, y2, gradients[gi2]);
    };

    std::vector<float> sums(static_cast<size_t>(size) * size);
    float min = SimplexStartMin;
    float max = SimplexStartMax;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float sum = 0;
            float amplitude = 1;
            float frequency = 1.0f / size;
            for (int o = 0; o < octaves; ++o)
            {
                sum += noise(x * frequency, y * frequency) * amplitude;
                amplitude *= SimplexAmplitudeFade;
                frequency *= lacunarity;
            }
            sums[static_cast<size_t>(y) * size + x] = sum;
            min = std::min(min, sum);
            max = std::max(max, sum);
        }
    WriteNormalized(sums, min, max);
}

int Heightfield::RandomByte()
{
    return random() & PermutationMask;
}

float Heightfield::Random(float max)
{
    return max * (static_cast<float>(random()) / RandomMax);
}

float Heightfield::CellHash(int i, int j, int c)
{
    auto at = [this](int index) { return permutation[static_cast<unsigned>(index) & PermutationMask]; };
    return at(i + at(j + at(c))) / static_cast<float>(PermutationSize);
}

float Heightfield::CellValue(float u, float v)
{
    int cx = WholeTruncate(u);
    int cy = WholeTruncate(v);
    float f1 = FLT_MAX;
    float f2 = FLT_MAX;
    for (int a = 0; a <= 2; ++a)
        for (int b = 0; b <= 2; ++b)
        {
            int i = cx + a - 1;
            int j = cy + b - 1;
            float d = DistanceSquared(u, v, i + CellHash(i, j, 1), j + CellHash(i, j, 2));
            if (d < f1)
            {
                if (f1 < f2) f2 = f1;
                f1 = d;
            }
            else if (d < f2)
                f2 = d;
        }
    return (f1 + f2) / 2;
}

void Heightfield::CellularNoise()
{
    for (int i = 0; i < PermutationSize; ++i) permutation[i] = i;
    for (int i = 0; i < PermutationSize; ++i) std::swap(permutation[i], permutation[RandomByte()]);
    std::vector<float> sums(static_cast<size_t>(size) * size);
    float min = CellularStartMin;
    float max = CellularStartMax;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float sum = 0;
            float frequency = CellularFrequency / size;
            float amplitude = 1;
            for (int o = 0; o < CellularOctaves; ++o)
            {
                float offset = CellularOctaveOffset * o;
                sum += amplitude * CellValue(x * frequency + offset, y * frequency + offset);
                frequency *= CellularFrequencyStep;
                amplitude *= CellularAmplitudeFade;
            }
            sums[static_cast<size_t>(y) * size + x] = sum;
            min = std::min(min, sum);
            max = std::max(max, sum);
        }
    WriteNormalized(sums, min, max);
}

void Heightfield::DiamondSquare(float roughness, float cornerrange)
{
    const int n = size;
    if (n <= 0) return;
    SetHeight(0, 0, Random(cornerrange));
    SetHeight(0, n - 1, Random(cornerrange));
    SetHeight(n - 1, n - 1, Random(cornerrange));
    SetHeight(n - 1, 0, Random(cornerrange));
    int step = n;
    float range = 1;
    while (step > 1)
    {
        int half = step / 2;
        for (int y = 0; y < n - 1; y += step)
            for (int x = 0; x < n - 1; x += step)
            {
                float mean = (GetHeight(x, y) + GetHeight(x + step, y) + GetHeight(x, y + step) +
                              GetHeight(x + step, y + step)) / 4;
                SetHeight(x + half, y + half, mean + Random(range) - range / 2);
            }
        for (int y = 0; y < n; y += half)
            for (int x = (y + half) % step; x < n; x += step)
            {
                float left = x == 0 ? GetHeight(n - 1 - half, y) : GetHeight(x - half, y);
                float right = x == n - 1 ? GetHeight(half, y) : GetHeight(x + half, y);
                float up = y == 0 ? GetHeight(x, n - 1 - half) : GetHeight(x, y - half);
                float down = y == n - 1 ? GetHeight(x, half) : GetHeight(x, y + half);
                SetHeight(x, y, (left + right + up + down) / 4 + Random(range) - range / 2);
            }
        range *= roughness;
        step = half;
    }
}

void Heightfield::Perturb(float strength)
{
    Heightfield a(2, size);
    Heightfield b(2, size);
    a.random = random;
    b.random = random;
    a.SimplexNoise(PerturbLacunarity, PerturbOctaves);
    b.SimplexNoise(PerturbLacunarity, PerturbOctaves);
    std::vector<float> warped(static_cast<size_t>(size) * size);
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
        {
            float dx = (a.GetHeight(x, y) - 0.5f) * PerturbReach;
            float dy = (b.GetHeight(x, y) - 0.5f) * PerturbReach;
            warped[static_cast<size_t>(y) * size + x] =
                GetHeight(x, y) * (1 - strength) + GetElevation(x + dx, y + dy) * strength;
        }
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) SetHeight(x, y, warped[static_cast<size_t>(y) * size + x]);
}

void Heightfield::ThermalErosion(float talusangle, int iterations)
{
    // Heights are measured in sample steps: without a spacing there are none.
    if (scale.x == 0) return;
    const float threshold = Math::Sin(talusangle);
    const float up = scale.y / scale.x;
    const int diagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int iteration = 0; iteration < iterations; ++iteration)
        for (int x = 1; x < size - 1; ++x)
            for (int y = 1; y < size - 1; ++y)
            {
                float h = GetHeight(x, y) * up;
                float drop = 0;
                const int* lowest = nullptr;
                for (const int* d : diagonals)
                {
                    float difference = h - GetHeight(x + d[0], y + d[1]) * up;
                    if (difference > drop)
                    {
                        drop = difference;
                        lowest = d;
                    }
                }
                if (lowest == nullptr || !(drop > threshold)) continue;
                float mean = (h - drop / 2) / up;
                SetHeight(x, y, mean);
                SetHeight(x + lowest[0], y + lowest[1], mean);
            }
}

void Heightfield::HydraulicErosion(float radius, int steps, int drops)
{
    // The amount is in sample values: without a height scale there is none.
    if (scale.y == 0 || size <= 0) return;
    const float amount = radius * 0.5f / scale.y * scale.x;
    Heightfield snapshot(4, size);
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) snapshot.SetHeight(x, y, GetHeight(x, y));
    const int brush = WholeTruncate(std::clamp(radius, 0.0f, static_cast<float>(MaxSize)));
    for (int drop = 0; drop < drops; ++drop)
    {
        int px = WholeTruncate(Random(static_cast<float>(size - 1)));
        int py = WholeTruncate(Random(static_cast<float>(size - 1)));
        for (int s = 0; s < steps; ++s)
        {
            float h0 = snapshot.GetHeight(px, py);
            float deepest = 0;
            int cx = px;
            int cy = py;
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b)
                {
                    float difference = h0 - snapshot.GetHeight(px + a, py + b);
                    if (difference > deepest)
                    {
                        deepest = difference;
                        cx = px + a;
                        cy = py + b;
                    }
                }
            bool stopped = !(deepest > 0);
            bool depositing = stopped || s == steps - 1;
            int r = depositing ? brush * DepositSpread : brush;
            float fade = 1 - static_cast<float>(s) / steps;
            for (int m = cx - r; m < cx + r; ++m)
                for (int n = cy - r; n < cy + r; ++n)
                {
                    float d = std::min(std::sqrt(DistanceSquared(static_cast<float>(cx), static_cast<float>(cy),
                                                                 static_cast<float>(m), static_cast<float>(n))) /
                                           r,
                                       1.0f);
                    float f = Math::Cos(d * 90.0f) * fade;
                    float v = GetHeight(m, n);
                    if (!depositing)
                    {
                        float w = Math::Clamp((GetSlope(m, n) - ErosionSlopeStart) / ErosionSlopeWidth, 0, 1) * f;
                        SetHeight(m, n, std::max(v - amount * ErosionShare * w, snapshot.GetHeight(m, n) - amount));
                    }
                    // The deposit lands only on points strictly inside the grid.
                    else if (m > 0 && m < size - 1 && n > 0 && n < size - 1)
                        SetHeight(m, n, std::min(v + amount * f, snapshot.GetHeight(m, n) + 2 * amount));
                }
            if (stopped) break;
            px = cx;
            py = cy;
        }
    }
}

float Heightfield::DistanceSquared(float ax, float ay, float bx, float by)
{
    float dx = ax - bx;
    float dy = ay - by;
    return dx * dx + dy * dy;
}

float Heightfield::ManhattanDistance(float ax, float ay, float bx, float by)
{
    return std::fabs(ax - bx) + std::fabs(ay - by);
}

float Heightfield::QuadraticDistance(float ax, float ay, float bx, float by)
{
    float dx = ax - bx;
    float dy = ay - by;
    return dx * dx + dx * dy + dy * dy;
}

float Heightfield::MinAxisDistance(float ax, float ay, float bx, float by)
{
    return std::min(std::fabs(ax - bx), std::fabs(ay - by));
}
