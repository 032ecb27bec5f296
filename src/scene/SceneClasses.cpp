#include "scene/SceneClasses.h"

#include "graphics/SceneHooks.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "scripting/Interpreter.h"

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

bool CountBatch(int polygons, bool shadowpass)
{
    World* world = World::GetCurrent();
    if (world == nullptr) return false;
    ++world->batches;
    (shadowpass ? world->shadowpolygons : world->polygons) += polygons;
    return true;
}

bool ModelRootPose(Entity* entity, SkinningPose& pose)
{
    Entity* root = entity->GetFileRoot();
    if (root == nullptr) return false;
    pose = root->GetSkinningPose();
    return true;
}

bool CurrentWorldStatistics(WorldStatistics& statistics)
{
    World* world = World::GetCurrent();
    if (world == nullptr) return false;
    statistics.polygons = world->polygons;
    statistics.shadowpolygons = world->shadowpolygons;
    statistics.lightsdrawn = world->lightsdrawn;
    statistics.shadowsrendered = world->shadowsrendered;
    statistics.batches = world->batches;
    statistics.drawcalls = world->drawcalls;
    statistics.rendertime = world->rendertime;
    statistics.updatetime = world->updatetime;
    return true;
}
}

void SceneClasses::Register()
{
    Object::RegisterClass(Object::PivotClass, NewPivot);
    // The graphics layer reads the current world's lighting for the shaders' built-in uniforms.
    SceneHooks::current.currentworld = CurrentWorldLighting;
    // And, for the statistics overlay of 2-D drawing, the world's counters and the Lua state's memory.
    SceneHooks::current.worldstatistics = CurrentWorldStatistics;
    SceneHooks::current.scriptmemory = Interpreter::GetMemoryUsage;
    // Batch drawing counts into the world's statistics and skins instances with their model's skeleton.
    SceneHooks::current.countbatch = CountBatch;
    SceneHooks::current.skinningpose = ModelRootPose;
    // The entity kinds above the scene (cameras and the rest) register in EntityClasses::Register.
}
