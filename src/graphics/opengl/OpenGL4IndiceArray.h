#pragma once
#include "graphics/opengl/OpenGL2IndiceArray.h"

// The OpenGL 4 driver's index list: the base layer's upload and binding.
class OpenGL4IndiceArray : public OpenGL2IndiceArray
{
public:
    OpenGL4IndiceArray() = default;

    IndiceArray* Copy() override;
};
