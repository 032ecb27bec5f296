#pragma once
#include "graphics/opengl/OpenGL2VertexArray.h"

// The OpenGL 4 driver's vertex array: the base layer's upload and binding.
class OpenGL4VertexArray : public OpenGL2VertexArray
{
public:
    using OpenGL2VertexArray::OpenGL2VertexArray;

    VertexArray* Copy() override;
};
