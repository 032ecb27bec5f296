#pragma once
#include <cmath>
#include <vector>

#include "math/Transform.h"
#include "scene/Attractor.h"
#include "scene/Bone.h"
#include "scene/OctreeNode.h"
#include "math/PickInfo.h"
#include "scene/Pivot.h"
#include "scene/World.h"
#include "support/CpuGraphicsDriver.h"
#include "support/MathExpectations.h"
#include "support/ScopedCurrent.h"
#include "support/TestPhysicsDriver.h"
#include "support/TestSupport.h"

// A world made current with a test physics driver, released at the end; the
// scene's classes registered as the program registers them.
class SceneTest : public testing::Test
{
protected:
    SceneTest() : world(World::Create()) {}
    ~SceneTest() override
    {
        world->Release();
        World::SetCurrent(nullptr);
    }

    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<TestPhysicsDriver> physics;
    World* world;
};

// A point light for the octree's light bookkeeping: a pivot with the class id of one.
class FakePointLight : public Pivot
{
public:
    FakePointLight()
    {
        SetClass(PointLightClass);
        light = true;
        lights = 1;
    }
};

// The scene tests' tolerance: their values come through entity matrices, octree boxes and picks.
constexpr float SceneTolerance = 1e-4f;

// The entities of a list, front to back.
template <class List>
std::vector<Entity*> Members(const List& list)
{
    std::vector<Entity*> members;
    for (Entity* entity = list.Front(); entity != nullptr; entity = List::Next(entity)) members.push_back(entity);
    return members;
}
