#pragma once

// Plain integer records: grid cells, tile coordinates, pixel positions.
// Their < and > are true when ANY component is less (greater): they are
// not orderings, so both a < b and b < a can hold.
struct iVec2
{
    iVec2() = default;
    iVec2(int x, int y) : x(x), y(y) {}
    int x = 0;
    int y = 0;
};

struct iVec3
{
    iVec3() = default;
    iVec3(int x, int y, int z) : x(x), y(y), z(z) {}
    int x = 0;
    int y = 0;
    int z = 0;
};

struct iVec4
{
    iVec4() = default;
    iVec4(int x, int y, int z, int w) : x(x), y(y), z(z), w(w) {}
    int x = 0;
    int y = 0;
    int z = 0;
    int w = 0;
};

inline bool operator<(iVec2 a, iVec2 b) { return a.x < b.x || a.y < b.y; }
inline bool operator>(iVec2 a, iVec2 b) { return a.x > b.x || a.y > b.y; }
inline bool operator<(iVec3 a, iVec3 b) { return a.x < b.x || a.y < b.y || a.z < b.z; }
inline bool operator>(iVec3 a, iVec3 b) { return a.x > b.x || a.y > b.y || a.z > b.z; }
inline bool operator<(iVec4 a, iVec4 b) { return a.x < b.x || a.y < b.y || a.z < b.z || a.w < b.w; }
inline bool operator>(iVec4 a, iVec4 b) { return a.x > b.x || a.y > b.y || a.z > b.z || a.w > b.w; }
