#pragma once
#include <vector>

#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

class Batch;
class Shader;

// What the graphics layer reads of the camera that is rendering (cameras are
// entities and live above it): the render mode that chooses materials'
// shaders, the values of the camera group of built-in shader uniforms, and
// what instance batches ask of the camera that draws them.
class RenderingCamera
{
public:
    // The camera group of built-in uniforms, in the order they are set.
    struct Uniforms
    {
        Mat4 projectioncameramatrix;  // projection x inverse global matrix of this render
        Vec3 position;                // global
        int drawmode = 4;             // polygon mode: 1 points, 2 lines, 4 filled
        int projectionmode = 1;       // 1 perspective, 2 orthographic
        Vec4 ambient;                 // the ambient light of the camera's world
        Vec2 range;                   // near, far
        float zoom = 1;
        Mat4 matrix;                  // global
        Mat4 previousprojectioncameramatrix;
    };

    virtual ~RenderingCamera() = default;
    // 0 wireframe, 1 solid, 2 textured, 3 the materials' own shaders, 4 shadow.
    virtual int GetRenderMode() = 0;
    virtual void GetUniforms(Uniforms& uniforms) = 0;
    // The batches to draw this render, in the order of their first instance.
    virtual std::vector<Batch*>& GetBatches() = 0;
    // A light renders its shadow maps: batches draw the shadow pass.
    virtual bool IsLight() = 0;
    // 1 points, 2 lines, 4 filled.
    virtual int GetPolygonMode() = 0;
    // Counts triangles drawn for this camera.
    virtual void AddPolygonsDrawn(int polygons) = 0;
    // The program a material draws with, given the one its render mode chose;
    // untextured: the material has no texture on unit 0 (the blank white one is bound there).
    virtual Shader* GetDrawingShader(Shader* chosen, bool /*untextured*/) { return chosen; }
};
