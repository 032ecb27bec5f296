#pragma once
#include <vector>

#include "graphics/RenderingCamera.h"

// A rendering camera without an entity behind it, for tests of materials and
// batches: every answer is a field the test sets.
class TestRenderingCamera : public RenderingCamera
{
public:
    int GetRenderMode() override { return rendermode; }
    void GetUniforms(Uniforms& uniforms) override { uniforms = values; }
    std::vector<Batch*>& GetBatches() override { return batches; }
    bool IsLight() override { return light; }
    int GetPolygonMode() override { return polygonmode; }
    void AddPolygonsDrawn(int polygons) override { polygonsdrawn += polygons; }

    int rendermode = 3;
    Uniforms values;
    std::vector<Batch*> batches;
    bool light = false;
    int polygonmode = 4;
    int polygonsdrawn = 0;
};
