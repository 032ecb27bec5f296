// When the end of a collection suspension collects Lua's garbage: not at all
// when nothing can have become garbage, fully while that is cheap, by steps
// for a heap whose full collection the engine clock finds slow; an explicit
// collection always in full.
#include <functional>
#include <memory>

#include <lua.hpp>

#include "core/Object.h"
#include "core/System.h"
#include "core/Time.h"
#include "scripting/ScriptHeap.h"
#include "scripting/ScriptStackGuard.h"
#include "support/CountsDestruction.h"
#include "support/ScriptTest.h"

namespace {
// The engine clock, made to find every collection slow: each reading moves it on.
uint32_t fakenow = 0;
constexpr uint32_t ReadingStepMs = 5;
uint32_t SlowClock()
{
    return fakenow += ReadingStepMs;
}
void NoSleep(uint32_t)
{
}

class ScriptHeapTest : public ScriptTest
{
protected:
    void TearDown() override
    {
        Time::SetClock(nullptr, nullptr);
        ScriptTest::TearDown();
    }

    // A new object whose one reference Lua's collector holds, on the stack top.
    void PushOwnedProbe() { Interpreter::PushObject(new CountsDestruction<Object>(&destroyed), true); }

    static void Frame()
    {
        System::GCSuspend();
        System::GCResume();
    }

    int destroyed = 0;
    std::unique_ptr<ScriptStackGuard> scope;
};
}

TEST_F(ScriptHeapTest, EveryWayTheEngineDropsAValueLetsTheNextResumeCollectIt)
{
    Interpreter::ExecuteString("function drop() held = nil end\n"
                               "proxy = setmetatable({}, {__index = function() held = nil end})");
    // Each case holds the probe somewhere (stack position 2 when on the
    // stack), then drops it through one engine operation only: what it reads
    // besides goes through the bare Lua calls, which note nothing.
    lua_State* L = Interpreter::GetState();
    struct Case
    {
        const char* name;
        const char* holder;  // a statement that moves "held" elsewhere, or null: held, or on the stack
        bool onstack;
        std::function<void()> drop;
    };
    const std::vector<Case> cases = {
        {"a script ran", nullptr, false, [L] {
             lua_getglobal(L, "drop");
             Interpreter::Invoke(0, 0, 0);
         }},
        {"a metamethod ran", nullptr, false, [L] {
             lua_getglobal(L, "proxy");
             Interpreter::GetField("missing");
             lua_settop(L, 1);
         }},
        {"popped", nullptr, true, [] { Interpreter::Pop(); }},
        {"stack shrunk", nullptr, true, [] { Interpreter::SetStackSize(1); }},
        {"removed", nullptr, true, [] { Interpreter::Remove(2); }},
        // The scope began below the probe (see the loop).
        {"left behind by a scope", nullptr, true, [this] { scope.reset(); }},
        {"global replaced", nullptr, false, [L] {
             lua_pushnil(L);
             Interpreter::SetGlobal("held");
         }},
        {"field replaced", "holder.value = held held = nil", false, [L] {
             lua_getglobal(L, "holder");
             lua_pushnil(L);
             Interpreter::SetField("value");
             lua_settop(L, 1);
         }},
        {"table entry replaced", "holder[1] = held held = nil", false, [L] {
             lua_getglobal(L, "holder");
             lua_pushnumber(L, 1);
             lua_pushnil(L);
             Interpreter::SetTable();
             lua_settop(L, 1);
         }},
        {"table copied over", "holder.value = held held = nil source.value = 1", false, [L] {
             lua_getglobal(L, "source");
             lua_getglobal(L, "holder");
             Interpreter::CopyTable(-2, -1);
             lua_settop(L, 1);
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Whatever an earlier case left goes first.
        lua_settop(L, 1);
        Interpreter::ExecuteString("held = nil holder = {} source = {}");
        System::CollectGarbage();
        destroyed = 0;
        if (std::string(test.name) == "left behind by a scope") scope = std::make_unique<ScriptStackGuard>();
        PushOwnedProbe();
        if (!test.onstack) Interpreter::SetGlobal("held");
        if (test.holder != nullptr) Interpreter::ExecuteString(test.holder);
        System::CollectGarbage();
        EXPECT_EQ(0, destroyed);
        // Nothing changed since the full collection: the resume collects nothing.
        const int full = ScriptHeap::GetStatistics().fullcollections;
        Frame();
        EXPECT_EQ(full, ScriptHeap::GetStatistics().fullcollections);

        test.drop();
        Frame();
        EXPECT_EQ(1, destroyed);
        EXPECT_EQ(1, Interpreter::GetStackSize());
    }
}

TEST_F(ScriptHeapTest, AHeapWhoseFullCollectionIsSlowIsCollectedBySteps)
{
    Interpreter::ExecuteString("live = {} for i = 1, 20000 do live[i] = {i} end");
    Time::SetClock(SlowClock, NoSleep);
    // Timed slow: from now on the resumes step.
    System::CollectGarbage();
    const size_t live = ScriptHeap::GetStatistics().livebytes;
    ScriptHeap::ResetStatistics();

    PushOwnedProbe();
    Interpreter::SetGlobal("held");
    Interpreter::ExecuteString("held = nil");
    constexpr int Frames = 200;
    for (int frame = 0; frame < Frames; ++frame)
    {
        Interpreter::ExecuteString("for i = 1, 1000 do local garbage = {i, i, i} end");
        Frame();
    }
    const ScriptHeap::Statistics& statistics = ScriptHeap::GetStatistics();
    EXPECT_EQ(0, statistics.fullcollections);
    EXPECT_EQ(Frames, statistics.steps);
    // Well over a hundred times the live heap was allocated; the heap stayed near it.
    EXPECT_LT(statistics.peakbytes, live * 3);
    EXPECT_EQ(1, destroyed) << "the steps finalize a dropped value too";
}

TEST_F(ScriptHeapTest, AnExplicitCollectionIsAlwaysFull)
{
    Interpreter::ExecuteString("live = {} for i = 1, 20000 do live[i] = {i} end");
    Time::SetClock(SlowClock, NoSleep);
    System::CollectGarbage();
    ScriptHeap::ResetStatistics();

    PushOwnedProbe();
    Interpreter::SetGlobal("held");
    Interpreter::ExecuteString("held = nil");
    Frame();
    EXPECT_EQ(1, ScriptHeap::GetStatistics().steps);
    Interpreter::ExecuteString("System:CollectGarbage()");
    EXPECT_EQ(1, ScriptHeap::GetStatistics().fullcollections);
    EXPECT_EQ(1, destroyed);
}
