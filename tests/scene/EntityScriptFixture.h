#pragma once
#include "scene/SceneFixture.h"
#include "support/ScopedCurrent.h"
#include "support/ScriptTest.h"

// A world with the test drivers inside a fresh script working folder.
class EntityScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        world = World::Create();
    }
    void TearDown() override
    {
        world->Release();
        World::SetCurrent(nullptr);
        ScriptTest::TearDown();
    }

    ScopedCurrent<TestPhysicsDriver> physics;
    World* world = nullptr;
};
