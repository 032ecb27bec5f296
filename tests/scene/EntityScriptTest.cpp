// Entity scripts seen from the engine: the calls into the script table, the
// fields read and written without a call, and scripts that act while their
// entity is being destroyed.
#include "scene/SceneFixture.h"
#include "scripting/ScriptFolder.h"

namespace {
const char* const ProbeScript =
    "Script.speed = 2.5 --float\n"
    "Script.label = 'probe' --string\n"
    "Script.open = true --bool\n"
    "Script.digits = '12'\n"
    "function Script:Collision(entity, position, normal, speed)\n"
    "  hit = tostring(entity == other) .. ' ' .. position.x .. ',' .. normal.y .. ' ' .. speed\n"
    "end\n"
    "function Script:Draw() end\n";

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
}

TEST_F(EntityScriptTest, ScriptValuesAndCallsLeaveTheStackAsTheyFoundIt)
{
    folder.Write("scripts/probe.lua", ProbeScript);
    Pivot* plain = Pivot::Create();
    Pivot* other = Pivot::Create();
    int size = Interpreter::GetStackSize();

    // Without a script every getter gives its default and every setter does nothing.
    plain->SetFloat("speed", 3);
    plain->SetString("label", "x");
    EXPECT_EQ(0, plain->GetFloat("speed"));
    EXPECT_EQ("", plain->GetString("label"));
    EXPECT_FALSE(plain->GetBool("open"));
    EXPECT_EQ(nullptr, plain->GetObject("target"));
    EXPECT_FALSE(plain->CallFunction("Draw"));
    EXPECT_EQ(size, Interpreter::GetStackSize());

    Pivot* entity = Pivot::Create();
    ASSERT_TRUE(entity->SetScript("scripts/probe.lua", false));
    EXPECT_FLOAT_EQ(2.5f, entity->GetFloat("speed"));
    EXPECT_FLOAT_EQ(12, entity->GetFloat("digits"));  // a number-like string reads as a number
    EXPECT_EQ("probe", entity->GetString("label"));
    EXPECT_TRUE(entity->GetBool("open"));
    EXPECT_FALSE(entity->GetBool("speed"));  // not a boolean
    entity->SetObject("target", other);
    EXPECT_EQ(other, entity->GetObject("target"));
    entity->SetString("label", "changed");
    entity->SetFloat("speed", 4);
    EXPECT_EQ("changed", entity->GetString("label"));
    EXPECT_FLOAT_EQ(4, entity->GetFloat("speed"));

    // The script draws: the entity counts itself among the renderables; it has no "DrawEach".
    EXPECT_TRUE(entity->hasdraw);
    EXPECT_FALSE(entity->hasdraweach);
    EXPECT_TRUE(entity->hascollision);
    EXPECT_EQ(1, entity->renderables);

    // The collision form hands over the other entity, copies of the two vectors and the speed.
    Interpreter::PushObject(other);
    Interpreter::SetGlobal("other");
    EXPECT_TRUE(entity->CallFunction("Collision", other, Vec3(1.5f, 0, 0), Vec3(0, 1, 0), 3));
    EXPECT_EQ("true 1.5,1 3", Evaluate("hit"));
    EXPECT_FALSE(entity->CallFunction("Missing"));
    EXPECT_EQ(size, Interpreter::GetStackSize());

    for (Pivot* pivot : {plain, other, entity}) pivot->Release();
}

TEST_F(EntityScriptTest, ScriptAttachedWhileTheEntityIsDestroyedLeavesNoListBehind)
{
    // "Delete" gives its entity a new script, which would put it back on the world's update lists.
    folder.Write("scripts/relink.lua",
                 "function Script:Delete() self.entity:SetScript('scripts/plain.lua', false) end\n");
    folder.Write("scripts/plain.lua", "function Script:UpdateWorld() end\nfunction Script:PostRender() end\n");
    Pivot* entity = Pivot::Create();
    ASSERT_TRUE(entity->SetScript("scripts/relink.lua", false));
    world->Update();
    world->Render();
    EXPECT_FALSE(entity->inupdateworldlist);
    entity->Release();
    EXPECT_TRUE(world->updateworldlist.Empty());
    EXPECT_TRUE(world->updatephysicslist.Empty());
    EXPECT_TRUE(world->postrenderlist.Empty());
    EXPECT_EQ(0, world->CountEntities());
    world->Update();
    world->Render();
}
