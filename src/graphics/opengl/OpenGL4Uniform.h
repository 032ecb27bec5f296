#pragma once
#include "graphics/opengl/OpenGL2Uniform.h"

// The OpenGL 4 driver's uniform: integers also reach the 1-D, shadow and
// multisample samplers.
class OpenGL4Uniform : public OpenGL2Uniform
{
public:
    bool SetInt(int value) override;
};
