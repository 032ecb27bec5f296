/*
 * Appends one face to surfaces that may already hold others; the lines reuse the triangle
 * surface's vertex numbers, so both must start with equal vertex counts.
 */
#include "physics/bullet/BulletDebugPolygon.h"

#include "graphics/Surface.h"
#include "math/Triangle.h"

void AddDebugPolygon(Surface* triangles, Surface* lines, const Vec3* corners, int count)
{
    int base = triangles->CountVertices();
    Vec3 normal = count > 2 ? Triangle(corners[0], corners[1], corners[2]).GetNormal() : Vec3(0, 0, 0);
    for (int i = 0; i < count; ++i)
    {
        int c = triangles->AddVertex(corners[i], normal);
        lines->AddVertex(corners[i], normal);
        // With base 8 a quad gives 8, 9, 10 and 8, 10, 11.
        if (i >= 2) triangles->AddTriangle(base, c - 1, c);
        if (i >= 1)
        {
            lines->AddIndice(c);
            lines->AddIndice(c - 1);
        }
        if (i == count - 1)
        {
            lines->AddIndice(c);
            lines->AddIndice(base);
        }
    }
}
