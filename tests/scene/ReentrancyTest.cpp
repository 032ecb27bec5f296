// Scripts that destroy what the engine is working on while it calls them: the
// entity whose script starts, the world that is clearing or walking, the
// siblings of a dying entity. Whatever they do, nothing is destroyed twice or
// touched after its end.
#include <functional>

#include "core/Watch.h"
#include "scene/EntityScriptFixture.h"

namespace {
// Each entity's "Delete" appends its name to the Lua list "told".
const char* const TellDelete = "  table.insert(told, (self.entity:GetKeyValue('name')))\n";

Pivot* NamedPivot(const std::string& name, Entity* parent = nullptr)
{
    Pivot* pivot = Pivot::Create(parent);
    pivot->SetKeyValue("name", name);
    return pivot;
}
}

TEST_F(EntityScriptTest, AStartThatDestroysItsEntityEndsTheAttachQuietly)
{
    const std::pair<const char*, const char*> starts[] = {
        {"releases it", "function Script:Start() self.entity:Release() end\n"},
        {"clears its world", "function Script:Start() World:GetCurrent():Clear(true) end\n"},
        {"releases it under a collection suspension",
         "function Script:Start() System:GCSuspend() self.entity:Release() System:GCResume() end\n"},
    };
    for (const auto& [what, script] : starts)
    {
        SCOPED_TRACE(what);
        folder.Write("scripts/start.lua", script);
        Pivot* pivot = Pivot::Create();
        Watch<Entity> alive(pivot);
        EXPECT_TRUE(pivot->SetScript("scripts/start.lua"));
        EXPECT_EQ(nullptr, alive);
        EXPECT_EQ(0, world->CountEntities());
    }

    // A start that keeps its entity leaves it counted as before.
    folder.Write("scripts/start.lua", "function Script:Start() end\nfunction Script:Draw() end\n");
    Pivot* kept = Pivot::Create();
    EXPECT_TRUE(kept->SetScript("scripts/start.lua"));
    EXPECT_EQ(1, kept->GetRefCount());
    EXPECT_TRUE(kept->hasdraw);
    kept->Release();
}

// Clears started from "Delete" functions while the world clears: every entity is
// told once, whatever the two clears are.
TEST_F(EntityScriptTest, AClearInsideAClearTakesEachEntityOnce)
{
    struct Case
    {
        bool outer;
        const char* inner;
    };
    const Case cases[] = {{true, "true"}, {true, "false"}, {false, "true"}, {false, "false"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.outer ? "Clear(true)" : "Clear(false)") + " around Clear(" + c.inner + ")");
        folder.Write("scripts/clear.lua", std::string("function Script:Delete()\n") + TellDelete +
                                              "  World:GetCurrent():Clear(" + c.inner + ")\nend\n");
        folder.Write("scripts/tell.lua", std::string("function Script:Delete()\n") + TellDelete + "end\n");
        Interpreter::ExecuteString("told = {}");
        Pivot* first = NamedPivot("first");
        NamedPivot("child", first)->SetScript("scripts/tell.lua", false);
        NamedPivot("clearing")->SetScript("scripts/clear.lua", false);
        NamedPivot("last")->SetScript("scripts/tell.lua", false);
        first->SetScript("scripts/tell.lua", false);

        world->Clear(c.outer);
        EXPECT_EQ(0, world->CountEntities());
        EXPECT_TRUE(world->cleararray.empty());
        // Releasing or deleting, a clear takes the entities in list order, children too.
        EXPECT_EQ("last clearing child first", Evaluate("table.concat(told, ' ')"));
    }
}

TEST_F(EntityScriptTest, ADeleteFunctionThatReleasesItsEntityDoesNotDeleteItAgain)
{
    folder.Write("scripts/release.lua", "function Script:Delete() self.entity:Release() end\n");
    Pivot* held = Pivot::Create();
    held->AddRef();
    ASSERT_TRUE(held->SetScript("scripts/release.lua", false));
    ASSERT_TRUE(Pivot::Create()->SetScript("scripts/release.lua", false));
    // Both deleted whatever their counts; each script's release lands on an entity already going.
    world->Clear(true);
    EXPECT_EQ(0, world->CountEntities());
}

TEST_F(EntityScriptTest, ADyingParentsChildMayDestroyItsSiblings)
{
    folder.Write("scripts/sibling.lua",
                 "function Script:Delete()\n"
                 "  local sibling = World:GetCurrent():FindEntity('older')\n"
                 "  if sibling then sibling:Release() end\n"
                 "  World:GetCurrent():FindEntity('parent'):SetParent(nil)\n"
                 "end\n");
    Pivot* parent = NamedPivot("parent");
    NamedPivot("older", parent);
    Pivot* adopter = NamedPivot("adopter");
    NamedPivot("younger", parent)->SetScript("scripts/sibling.lua", false);
    folder.Write("scripts/adopt.lua",
                 "function Script:Delete() World:GetCurrent():FindEntity('adopter'):SetParent(self.entity) end\n");
    parent->SetScript("scripts/adopt.lua", false);
    parent->Release();
    // The adopter stays a root: a dying entity takes no children.
    EXPECT_EQ(1, world->CountEntities());
    EXPECT_EQ(nullptr, adopter->GetParent());
    adopter->Release();
}

// Every walk that calls scripts or hooks holds its world: a world released by
// a callback goes when the walk ends, after every entity was visited.
TEST_F(EntityScriptTest, AWorldReleasedDuringAWalkGoesWhenTheWalkEnds)
{
    folder.Write("scripts/walker.lua",
                 "function Script:UpdateWorld() Visit(self.entity) end\n"
                 "function Script:PostRender() Visit(self.entity) end\n");
    Interpreter::ExecuteString(
        "function Visit() visits = visits + 1 if visits == 1 then World:GetCurrent():Release() end end");
    const AABB everywhere(Vec3(-10, -10, -10), Vec3(10, 10, 10));
    const std::pair<const char*, std::function<void(World*)>> walks[] = {
        {"ForEachEntityInAABBDo with a script function",
         [&](World* walked) { walked->ForEachEntityInAABBDo(everywhere, "Visit"); }},
        {"ForEachEntityInAABBDo with a native callback",
         [&](World* walked) {
             walked->ForEachEntityInAABBDo(everywhere, +[](Entity*, void*) { Interpreter::ExecuteString("Visit()"); },
                                           nullptr);
         }},
        {"Update", [](World* walked) { walked->Update(); }},
        {"Render", [](World* walked) { walked->Render(); }},
    };
    for (const auto& [walk, run] : walks)
    {
        SCOPED_TRACE(walk);
        World* walked = World::Create();
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(Pivot::Create()->SetScript("scripts/walker.lua", false));
        Watch<World> alive(walked);
        Interpreter::ExecuteString("visits = 0");
        run(walked);
        EXPECT_EQ("2", Evaluate("visits"));
        EXPECT_EQ(nullptr, alive);
    }
    World::SetCurrent(world);
}
