// What a frame collects of Lua's garbage: with a small heap, a value a script
// dropped during the update is finalized before World::Update returns.
#include "core/Object.h"
#include "core/System.h"
#include "scene/EntityScriptFixture.h"
#include "scripting/ScriptHeap.h"
#include "support/CountsDestruction.h"

TEST_F(EntityScriptTest, ASmallHeapFinalizesWhatAScriptDroppedBeforeTheUpdateReturns)
{
    folder.Write("scripts/dropper.lua", "function Script:UpdateWorld() held = nil end\n");
    Pivot* dropper = Pivot::Create();
    ASSERT_TRUE(dropper->SetScript("scripts/dropper.lua", false));
    int destroyed = 0;
    // Lua's collector holds the object's one reference.
    Interpreter::PushObject(new CountsDestruction<Object>(&destroyed), true);
    Interpreter::SetGlobal("held");
    // The heap's cost per byte is the least of the last few timed full
    // collections: several, so that one slowed by a busy machine does not count.
    for (int i = 0; i < 4; ++i) System::CollectGarbage();
    const int full = ScriptHeap::GetStatistics().fullcollections;

    world->Update();
    EXPECT_EQ(1, destroyed);
    EXPECT_GT(ScriptHeap::GetStatistics().fullcollections, full);
    dropper->Release();
}
