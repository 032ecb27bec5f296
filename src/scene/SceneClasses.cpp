#include "scene/SceneClasses.h"

#include "graphics/SceneHooks.h"
#include "scene/Pivot.h"
#include "scene/World.h"

namespace {
Object* NewPivot()
{
    return new Pivot;
}

bool CurrentWorldLighting(Vec4& ambientlight, float& tessellationquality)
{
    World* world = World::GetCurrent();
    if (world == nullptr) return false;
    ambientlight = world->GetAmbientLight();
    tessellationquality = world->GetTessellationQuality();
    return true;
}
}

void SceneClasses::Register()
{
    Object::RegisterClass(Object::PivotClass, NewPivot);
    // The graphics layer reads the current world's lighting for the shaders' built-in uniforms.
    SceneHooks::current.currentworld = CurrentWorldLighting;
    // The entity kinds above the scene (cameras and the rest) register in EntityClasses::Register.
}
