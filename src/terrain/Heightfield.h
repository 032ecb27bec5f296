#pragma once
#include <memory>
#include <vector>

#include "math/Vec3.h"

// A square grid of height samples with a toolkit for making and shaping
// terrain procedurally: generators (fractal simplex noise, two-octave cellular
// noise, diamond-square), a noise-driven warp, shaping filters, thermal and
// hydraulic erosion, and sampling. The samples are 8-bit, 16-bit or float, in
// a block the grid allocates and owns or merely wraps; integer samples read
// as 0 to 1, float samples as stored. Every operation reads and writes
// through GetHeight and SetHeight, whose coordinates clamp into the grid, so
// no operation reads or writes outside it. Not an Object: its owner deletes it.
//
// Random draws come from the engine's 15-bit generator (Math::RandomInteger),
// never seeded, so a grid made by the same calls in a fresh process is the
// same every time; a caller may give the grid another source.
class Heightfield
{
public:
    // The largest samples per side: size x size samples of 4 bytes stay within memory a process can address.
    static constexpr int MaxSize = 16384;

    using RandomSource = int (*)();

    // A block of size x size samples of bytespersample bytes (1, 2 or 4; other
    // widths get no block and hold nothing). A size outside 0 .. MaxSize gives an empty grid.
    Heightfield(int bytespersample, int size);
    // Wraps the caller's block, which must outlive the grid.
    Heightfield(unsigned char* samples, int size);
    Heightfield(unsigned short* samples, int size);
    Heightfield(float* samples, int size);
    // No samples, scale (1, 1, 1).
    Heightfield();
    virtual ~Heightfield();
    Heightfield(const Heightfield&) = delete;
    Heightfield& operator=(const Heightfield&) = delete;

    // --- Sampling.
    // The sample at the point, coordinates clamped into the grid; 0 for a grid without samples.
    virtual float GetHeight(int x, int y);
    // Integer widths round to the nearest step and clamp (NaN stores 0); floats are stored as given.
    virtual void SetHeight(int x, int y, float value);
    // Bilinear between the four surrounding samples.
    virtual float GetElevation(float x, float y);
    // Unit normal, y up, from the four neighbours and the scale.
    virtual Vec3 GetNormal(int x, int y);
    // Degrees between the normal and the vertical.
    virtual float GetSlope(int x, int y);

    // --- Shaping filters.
    // Stretches the values onto 0 to 1; all equal: all 0.
    virtual void Normalize();
    // Compresses values above level along a quarter sine; softness 1 flattens them onto it.
    virtual void Ceiling(float level, float softness);
    // The same below level.
    virtual void Floor(float level, float softness);
    // Raises the grid towards a bowl: 0.5 at the centre, 1 from the inscribed circle outward.
    virtual void Crater(float strength);
    // Steps of stepheight world units (scale.y for a value of 1, scale.x per sample step).
    virtual void Terrace(float stepheight, float strength);
    // Lifts values below 0.5 along a square-root curve.
    virtual void RaiseLowlands();
    // 5 x 5 box average, written back in place as the grid is walked.
    virtual void Smooth();
    // Blends other in by strength; bySlope weights each point by its slope
    // (nothing below 25 degrees, all from 35). A null grid changes nothing.
    virtual void Mix(Heightfield* other, float strength, bool byslope = false);

    // --- Generators (they overwrite every sample).
    virtual void SimplexNoise(float lacunarity, int octaves);
    virtual void CellularNoise();
    virtual void DiamondSquare(float roughness, float cornerrange);
    // Warps the grid by two simplex noise fields, up to 25 sample steps each way.
    virtual void Perturb(float strength);

    // --- Erosion.
    virtual void ThermalErosion(float talusangle, int iterations);
    virtual void HydraulicErosion(float radius, int steps, int drops);

    // Distances between two points of the grid's plane.
    static float DistanceSquared(float ax, float ay, float bx, float by);
    static float ManhattanDistance(float ax, float ay, float bx, float by);
    static float QuadraticDistance(float ax, float ay, float bx, float by);
    // The smaller of the two axis distances.
    static float MinAxisDistance(float ax, float ay, float bx, float by);

    int GetSize() const { return size; }
    int GetBytesPerSample() const { return bytespersample; }
    const void* GetData() const { return data; }

    // x: spacing along the first axis; y: the height a value of 1 stands for; z: spacing along the second.
    Vec3 scale;
    // Where the generators and the erosion draw from: 0 to 32767.
    RandomSource random;

private:
    // A draw from 0 to max, both included.
    float Random(float max);
    int RandomByte();
    float CellHash(int i, int j, int c);
    float CellValue(float u, float v);
    int Clamp(int coordinate) const;
    // Writes (v - min) / (max - min) of values into the grid, or 0 everywhere when they are all equal.
    void WriteNormalized(const std::vector<float>& values, float min, float max);

    void* data = nullptr;
    int size = 0;
    int bytespersample = 0;
    int permutation[256];
    bool ownsdata = false;
};
