#pragma once
#include "entities/DirectionalLight.h"

// The directional light the OpenGL 4 driver makes: its render draws the
// shadow cascades around the camera whose lighting pass asks for them.
class OpenGL4DirectionalLight : public DirectionalLight
{
public:
    // Registered as the OpenGL driver's directional-light kind (OpenGLEntityKinds).
    static DirectionalLight* Make() { return new OpenGL4DirectionalLight; }

    // LATER(shadows): the cascades around the viewing camera (the entity argument) are drawn here.
    void Render(Entity* = nullptr) override {}
};
