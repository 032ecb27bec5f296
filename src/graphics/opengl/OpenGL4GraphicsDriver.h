#pragma once
#include <cstddef>

#include "graphics/opengl/OpenGL2GraphicsDriver.h"

// The graphics driver that runs: OpenGL 4.1 core contexts (OpenGL 4.0 and
// GLSL 4.00 at least), frame-buffer render targets and the two uniform
// buffers of bone and instance matrices. Scripts see the class name (GetClassName).
class OpenGL4GraphicsDriver : public OpenGL2GraphicsDriver
{
public:
    // Uniform binding points and the size of each uniform buffer.
    static constexpr int BoneMatrixBinding = 0;
    static constexpr int InstanceMatrixBinding = 1;
    static constexpr int UniformBufferSize = 16384;  // bytes
    // The first of the four attribute locations of "vertex_instancerecord", one per column.
    static constexpr int InstanceRecordLocation = 10;

    OpenGL4GraphicsDriver();

    std::string GetClassName() const override { return "OpenGL4GraphicsDriver"; }

    Uniform* CreateUniform() override;
    // Prints the start-up lines; false when GL cannot be had at version 4.
    bool Initialize() override;
    int GetMaxTextureSamples() override { return maxtexturesamples; }
    // samples is clamped to what the probe found; anything but 2, 4, 8, 16 or 32 means none.
    Context* CreateContext(Window* window, int samples) override;
    Buffer* CreateBuffer(int width, int height, int colortextures, int depthtexture, int samples) override;
    Surface* CreateSurface() override;
    Shader* CreateShader() override;
    VertexArray* CreateVertexArray(int attribute, int datatype, int components) override;
    IndiceArray* CreateIndiceArray(int reason, int type) override;

    unsigned int bonematrixbuffer = 0;      // GL names
    unsigned int instancematrixbuffer = 0;
    unsigned int instancerecordbuffer = 0;  // vertex data: the records of "vertex_instancerecord"
    size_t instancerecordbytes = 0;         // what that buffer holds

private:
    // Binds the bone and instance matrix buffers to their binding points in the GL context in use.
    void BindUniformBuffers();
    // Finds the largest sample count a window context accepts.
    void ProbeMultisampling();
    static void KeepFreedHeapTop();
    static void StartShaderCompiler();

    bool probing = false;  // the probe asks for its sample counts unclamped
};
