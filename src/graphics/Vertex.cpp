/*
 * Builds vertex records and gives them the strict order that maps of vertices rely on, where two
 * records count as one when neither sorts before the other. Each group of components is compared
 * only while all earlier groups tie.
 */
#include "graphics/Vertex.h"

namespace {
// -1, 0 or 1 as a is below, equal to or above b, over count floats.
int CompareAscending(const float* a, const float* b, int count)
{
    for (int n = 0; n < count; ++n)
    {
        // Only less-than is used, so 0 and -0 tie.
        if (a[n] < b[n]) return -1;
        if (b[n] < a[n]) return 1;
    }
    return 0;
}
}

Vertex::Vertex(const Vec3& position, const Vec3& normal, const Vec2& texcoords0, const Vec2& texcoords1,
               const Vec4& color)
    : position{position.x, position.y, position.z},
      normal{normal.x, normal.y, normal.z},
      texcoords{{texcoords0.x, texcoords0.y}, {texcoords1.x, texcoords1.y}},
      color{color.x, color.y, color.z, color.w}
{
}

bool Vertex::operator<(const Vertex& other) const
{
    int order = CompareAscending(position, other.position, 3);
    if (order == 0) order = CompareAscending(normal, other.normal, 3);
    if (order == 0) order = CompareAscending(texcoords[0], other.texcoords[0], 2);
    if (order == 0) order = CompareAscending(texcoords[1], other.texcoords[1], 2);
    if (order == 0) order = CompareAscending(color, other.color, 4);
    if (order != 0) return order < 0;
    for (int slot = 0; slot < 4; ++slot)
    {
        // The larger value sorts first: in slot 0, index 5 comes before index 2 whatever the
        // weights.
        if (boneindices[slot] != other.boneindices[slot]) return boneindices[slot] > other.boneindices[slot];
        if (boneweights[slot] != other.boneweights[slot]) return boneweights[slot] > other.boneweights[slot];
    }
    // A full tie must answer false, or a map could not recognise equal keys.
    return false;
}
