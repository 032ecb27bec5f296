#pragma once
#include "graphics/opengl/OpenGL2Shader.h"

// The OpenGL 4 driver's shader: it reads shader files, binds the fragment
// outputs and bone attributes, the uniform blocks "bonematrices" (binding 0)
// and "instancematrices" (binding 1) to the driver's uniform buffers, and the
// samplers "texture0" to "texture15" to their units.
class OpenGL4Shader : public OpenGL2Shader
{
public:
    OpenGL4Shader() = default;

    // Reads the file at the path, compiles each stage it has and links when
    // there is a vertex stage. False only for an empty path or a file that
    // cannot be read: a shader that does not compile or link still loads,
    // without a program.
    bool Reload(int flags) override;
    // A new shader of the same driver with the path and sources, compiled and
    // linked; not in the cache. Always one, program or not.
    Asset* Copy() override;
    // The blocks first, then the built-in and texture uniforms.
    void FindBuiltInUniforms() override;
    void BindTextureUnits() override;
    void BindAttributes() override;
};
