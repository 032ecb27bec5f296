#pragma once
#include "entities/SpotLight.h"

// The spot light the OpenGL 4 driver makes: its shadow render draws its map.
class OpenGL4SpotLight : public SpotLight
{
public:
    // Registered as the OpenGL driver's spot-light kind (OpenGLEntityKinds).
    static SpotLight* Make() { return new OpenGL4SpotLight; }

    // LATER(shadows): the shadow map of the linked casters is drawn here.
    void RenderShadow() override {}
};
