#pragma once
#include "entities/PointLight.h"

// The point light the OpenGL 4 driver makes: its shadow render draws its map.
class OpenGL4PointLight : public PointLight
{
public:
    // Registered as the OpenGL driver's point-light kind (OpenGLEntityKinds).
    static PointLight* Make() { return new OpenGL4PointLight; }

    // LATER(shadows): the shadow map of the linked casters is drawn here.
    void RenderShadow() override {}
};
