#pragma once
#include "entities/PointLight.h"

// The point light the OpenGL 4 driver makes: its shadow render draws the six
// faces of a depth cube map. In cached mode (Static, Dynamic and Buffered) a
// second cube keeps the static casters, redrawn only when they change and
// copied into the live map with one blit per face before the dynamic casters.
class OpenGL4PointLight : public PointLight
{
public:
    // Registered as the OpenGL driver's point-light kind (OpenGLEntityKinds).
    static PointLight* Make() { return new OpenGL4PointLight; }

    void RenderShadow() override;
};
