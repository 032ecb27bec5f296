#pragma once
#include "entities/DirectionalLight.h"

// The directional light the OpenGL 4 driver makes: its render draws the
// shadow cascades around the camera whose lighting pass asks for them, side
// by side in one depth texture (one column per stage).
class OpenGL4DirectionalLight : public DirectionalLight
{
public:
    // Registered as the OpenGL driver's directional-light kind (OpenGLEntityKinds).
    static DirectionalLight* Make() { return new OpenGL4DirectionalLight; }

    // The stage count of a light quality: 2, 3 or 4.
    static int CountStages(int quality);

    // Renders the cascades for the viewing camera (the entity, a Camera) and
    // records it as the light's viewing camera; nothing for another entity.
    // Stages nearer than everything the camera's render drew are placed but not drawn.
    void Render(Entity* viewer = nullptr) override;

private:
    // Points the light at stage i around the viewing camera (its matrices for the lighting pass).
    void PlaceStage(Camera* viewer, int stage, int edge);
};
