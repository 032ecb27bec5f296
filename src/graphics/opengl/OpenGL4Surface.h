#pragma once
#include "graphics/Surface.h"
#include "graphics/opengl/OpenGL4Batch.h"

// The OpenGL 4 driver's surface. Its arrays carry the GL work; the surface
// issues the draw call. What was uploaded is checked when it is uploaded: a
// surface whose largest index is not below the vertex count every drawn array
// holds, or whose arrays hold fewer vertices than it draws, is not drawn, so
// no draw reads past a buffer whatever a script or a file put in the arrays.
// Its instances are drawn by an OpenGL4Batch.
class OpenGL4Surface : public Surface
{
public:
    explicit OpenGL4Surface(GraphicsDriver* driver) : Surface(driver) { batch = std::make_unique<OpenGL4Batch>(this); }

    // A new OpenGL 4 surface of the current driver holding a copy of this one.
    Surface* Copy() override;
    void Enable(int flags = 0, int mode = 0) override;
    void EnableArrays() override;
    void UploadArrays() override;
    // Triangles (patches of three under a shader with a tessellation control
    // stage), lines, points, or quads as patches of four, which need such a
    // stage. A draw the current program cannot take draws nothing; a
    // primitive type outside 1-4 is the fatal error "Invalid draw mode.".
    void Draw(int instances = 0) override;

private:
    // Checks what the arrays hold on the adapter after an upload.
    void CheckUploadedArrays();

    bool drawable = false;  // the uploaded arrays hold every vertex a draw reads
    int drawcount = 0;      // indices, or vertices without indices, a draw hands over
    unsigned long checkedupload = 0;  // the index upload the largest index was read from
    unsigned int largestindex = 0;
};
