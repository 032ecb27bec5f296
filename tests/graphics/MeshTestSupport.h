#pragma once
// Surfaces on the CPU-only graphics driver: their arrays live in banks only,
// and the driver counts uploads and live arrays.
#include <gtest/gtest.h>

#include "core/Ref.h"
#include "graphics/Surface.h"
#include "support/CpuGraphicsDriver.h"
#include "support/MathExpectations.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

class MeshTest : public testing::Test
{
protected:
    // A new empty surface of the CPU driver, released at the end of the test.
    Surface* NewSurface()
    {
        made.push_back(Ref<Surface>::Adopt(Surface::Create()));
        return made.back().Get();
    }

    // The quad (0,0,0) (1,0,0) (1,0,1) (0,0,1) as two triangles over four
    // shared vertices, wound so that both triangle normals are (0, 1, 0).
    Surface* NewQuad()
    {
        Surface* quad = NewSurface();
        quad->AddVertex(0, 0, 0);
        quad->AddVertex(1, 0, 0);
        quad->AddVertex(1, 0, 1);
        quad->AddVertex(0, 0, 1);
        quad->AddTriangle(0, 2, 1);
        quad->AddTriangle(0, 3, 2);
        return quad;
    }

    // A unit cube of 24 vertices (4 per face, no normals) and 12 triangles,
    // wound outward.
    Surface* NewCube()
    {
        static const float faces[6][4][3] = {
            {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
            {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
            {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}};
        Surface* cube = NewSurface();
        for (const auto& face : faces)
        {
            int first = cube->CountVertices();
            for (const auto& corner : face) cube->AddVertex(corner[0], corner[1], corner[2]);
            cube->AddTriangle(first, first + 1, first + 2);
            cube->AddTriangle(first, first + 2, first + 3);
        }
        return cube;
    }

    ScopedCurrent<CpuGraphicsDriver> graphics;
    std::vector<Ref<Surface>> made;  // released before the driver
};
