#pragma once
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

// One whole vertex by value, as the surface operations that rebuild a mesh
// (welding, splitting, smoothing) gather, compare and emit it again. Plain
// floats rather than the math value types: those carry an object header each,
// and a rebuild holds a record per corner of a million-triangle mesh.
struct Vertex
{
    Vertex() = default;
    // Binormal, tangent and the bone slots keep their defaults.
    Vertex(const Vec3& position, const Vec3& normal, const Vec2& texcoords0, const Vec2& texcoords1,
           const Vec4& color);

    Vec3 GetPosition() const { return Vec3(position[0], position[1], position[2]); }
    Vec3 GetNormal() const { return Vec3(normal[0], normal[1], normal[2]); }
    Vec2 GetTexCoords(int set) const { return Vec2(texcoords[set][0], texcoords[set][1]); }
    Vec4 GetColor() const { return Vec4(color[0], color[1], color[2], color[3]); }
    Vec3 GetBinormal() const { return Vec3(binormal[0], binormal[1], binormal[2]); }
    Vec3 GetTangent() const { return Vec3(tangent[0], tangent[1], tangent[2]); }

    // The exact ordering of maps of vertices: position, normal, both texture
    // coordinate sets and the colour ascending, component by component; then
    // each bone slot's index and weight DESCENDING. Binormal, tangent and the
    // index take no part.
    bool operator<(const Vertex& other) const;

    float position[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float texcoords[2][2] = {{0, 0}, {0, 0}};
    float color[4] = {1, 1, 1, 1};  // r, g, b, a in 0..1
    float binormal[3] = {0, 0, 0};
    float tangent[3] = {0, 0, 0};
    float boneweights[4] = {0, 0, 0, 0};  // 0..1
    int boneindices[4] = {0, 0, 0, 0};
    int index = 0;  // the vertex's number in a rebuilt surface; welding sets and reads it
};
