#pragma once
#include "graphics/Batch.h"

class OpenGL4GraphicsDriver;

// The OpenGL 4 driver's batch. A shader with the block "instancematrices"
// receives the instances in chunks of up to 256 records (the 16384-byte
// instance buffer) with one instanced draw per chunk; one with the
// per-instance attribute "vertex_instancerecord" (the camera's programs for
// instances alone) receives them all in one instanced draw; a shader with
// neither, or a skinned surface under a shader with the block
// "bonematrices", draws the instances one by one with "entitymatrix" (and
// each instance's skeleton in the bone buffer). The surface's material (the
// driver's fallback one without) chooses the shader for the pass: a light
// draws its shadow pass.
class OpenGL4Batch : public Batch
{
public:
    explicit OpenGL4Batch(Surface* surface) : Batch(surface) {}

    void Draw(RenderingCamera* camera, int first, int flushat) override;

    // Draws count instance records (RecordFloats each) of the enabled surface
    // with the current shader's block "instancematrices", in the chunks the
    // instance buffer holds, or with its attribute "vertex_instancerecord":
    // the batch's own drawing, and passes that draw what a batch drew once
    // more with a program of their own.
    static void DrawRecords(Surface* surface, const float* records, int count);

private:
    static void DrawRecordAttributes(OpenGL4GraphicsDriver* driver, Surface* surface, const float* records,
                                     int count);
};
