#pragma once
#include "entities/opengl/OpenGL2Camera.h"

// The camera the OpenGL 4 driver makes. Its render runs the camera's "Render"
// script function, gathers what the camera sees (calling the entities'
// drawing and queueing occlusion queries), sets the camera's projection and
// the driver's matrices, issues the queries, and leaves the 2-D state for
// what follows. Drawing the view itself (clear, geometry buffer, batches,
// lighting, post effects) comes later; until then the target is left as it was.
class OpenGL4Camera : public OpenGL2Camera
{
public:
    // Registered as the OpenGL driver's camera kind (OpenGLEntityKinds).
    static Camera* Make(Entity* parent);

    OpenGL4Camera();

    void Render(Entity* entity = nullptr) override;

private:
    // The projection of this render; false for a projection mode that has none.
    bool BuildProjection(float width, float height, bool mirror);
};
