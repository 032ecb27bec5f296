#pragma once
#include "entities/SpotLight.h"

// The spot light the OpenGL 4 driver makes: its shadow render draws one
// perspective depth map along its cone (field of view twice the outer angle);
// in cached mode it keeps a static map as the point light keeps its cube.
class OpenGL4SpotLight : public SpotLight
{
public:
    // Registered as the OpenGL driver's spot-light kind (OpenGLEntityKinds).
    static SpotLight* Make() { return new OpenGL4SpotLight; }

    void RenderShadow() override;
};
