// Calls from engine code into Lua: what the function receives, the handler it
// runs under, and the stack left exactly as it was on every path.
#include <cstdio>
#include <functional>

#include "core/System.h"
#include "math/Vec3.h"
#include "scripting/Component.h"
#include "scripting/ScriptCall.h"
#include "support/ScriptTest.h"
#include "scripting/ScriptStackGuard.h"

namespace {
// Lua chunk loaded before each test. C++ cannot see what a Lua function was passed, so describe,
// open and count store what they received in the global got, which the tests read back with
// Evaluate. describe wraps its first argument in tostring because Lua cannot concatenate nil.
const char* const Functions =
    "function describe(a, v, n) got = tostring(a) .. ' ' .. v.x .. ',' .. v.y .. ',' .. v.z .. ' ' .. n end\n"
    "door = {name = 'door'}\n"
    "function door:open(n) got = self.name .. ' ' .. n end\n"
    "function three() return 1, 2, 3 end\n"
    "function count(...) got = select('#', ...) end\n"
    "function fail() error('broken') end\n"
    "number = 5\n";

class ScriptCallTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first: it resets the interpreter, so globals defined before it
        // would be lost.
        ScriptTest::SetUp();
        Interpreter::ExecuteString(Functions);
    }
};

// Prints to standard error, where a death test reads the dying program's lines.
void PrintToStandardError(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}
}

TEST_F(ScriptCallTest, FunctionsReceiveSelfAndTheArgumentsInOrder)
{
    // Compared once at the end, so it covers all three ways of making a call together.
    int before = Interpreter::GetStackSize();
    {
        ScriptCall call;
        ASSERT_TRUE(call.Global("describe"));
        EXPECT_TRUE(call.Push(nullptr).Push(Vec3(1, 2, 3)).Push(2.5f).Run());
    }
    EXPECT_EQ("nil 1,2,3 2.5", Evaluate("got"));
    {
        ScriptCall call;
        // The table is pushed after the call object exists, so it lies above the level the object
        // restores and goes with it. Method then finds open in the table on top and passes the
        // table as self, which is why got starts with the door's own name.
        Interpreter::GetGlobal("door");
        ASSERT_TRUE(call.Method("open"));
        EXPECT_TRUE(call.Push(4.0f).Run());
    }
    EXPECT_EQ("door 4", Evaluate("got"));

    folder.Write("scripts/door.lua", "function Script:Open(other) got = tostring(self.component == other) end\n");
    Component* component = Component::Load("scripts/door.lua");
    ASSERT_NE(nullptr, component);
    {
        // This constructor looks the function up itself, so Exists reports what Global and Method
        // return as a bool.
        ScriptCall call(component, "Open");
        ASSERT_TRUE(call.Exists());
        call.Push(component).Run();
    }
    EXPECT_EQ("true", Evaluate("got"));
    component->Release();
    EXPECT_EQ(before, Interpreter::GetStackSize());
}

TEST_F(ScriptCallTest, TheStackIsRestoredOnEveryPath)
{
    struct PathCase
    {
        const char* name;
        std::function<void()> path;
    };
    // Each path creates its scope object inside the lambda, so the destructor has already run when
    // the loop measures the stack.
    std::vector<PathCase> cases = {
        {"missing global", [] { ScriptCall call; EXPECT_FALSE(call.Global("nothing")); EXPECT_FALSE(call.Run()); }},
        {"global that is no function", [] { ScriptCall call; EXPECT_FALSE(call.Global("number")); }},
        {"method of no table", [] { ScriptCall call; Interpreter::GetGlobal("number"); EXPECT_FALSE(call.Method("open")); }},
        {"missing method", [] { ScriptCall call; Interpreter::GetGlobal("door"); EXPECT_FALSE(call.Method("close")); }},
        {"named but never run", [] { ScriptCall call; call.Global("describe"); call.Push(1.0f); }},
        {"results left behind", [] { ScriptCall call; call.Global("three"); EXPECT_TRUE(call.Run(3)); }},
        {"second call on one object", [] { ScriptCall call; call.Global("three"); call.Run(3); call.Global("three"); call.Run(1); }},
        {"engine error while arguments go on",
         [] {
             ScriptCall call;
             call.Global("describe");
             // The function just named is on top, so reading it as a string raises the engine
             // error. It is caught while call is still alive, and the scope then ends normally.
             EXPECT_ENGINE_ERROR(Interpreter::ToString(-1), "Lua index -1 is not a string.");
         }},
        {"engine error thrown out of the scope",
         [] {
             // Here the call object lives inside the checked statement, so the error leaves its
             // scope and the stack is restored during unwinding.
             EXPECT_ENGINE_ERROR(
                 {
                     ScriptCall call;
                     call.Global("describe");
                     Interpreter::ToString(-1);
                 },
                 "Lua index -1 is not a string.");
         }},
        {"guard restored early and again",
         [] { ScriptStackGuard stack; Interpreter::PushInt(1); stack.Restore(); Interpreter::PushInt(2); }},
    };
    // A value below the calls, which no path may touch.
    Interpreter::PushString("below");
    // Taken after the push, so the size includes the marker string.
    int before = Interpreter::GetStackSize();
    for (const PathCase& test : cases)
    {
        test.path();
        EXPECT_EQ(before, Interpreter::GetStackSize()) << test.name;
        // The size alone would miss a path that popped one value too many and left another in its
        // place.
        EXPECT_EQ("below", Interpreter::ToString(-1)) << test.name;
    }
    Interpreter::Pop();
}

TEST_F(ScriptCallTest, AKeptResultIsTheOneValueLeft)
{
    int before = Interpreter::GetStackSize();
    {
        ScriptCall call;
        call.Global("three");
        // three returns 1, 2, 3, but only one result is asked for, so Lua drops 2 and 3 and
        // KeepResult leaves 1 on the stack.
        call.Run(1);
        call.KeepResult();
    }
    ASSERT_EQ(before + 1, Interpreter::GetStackSize());
    EXPECT_EQ("1", Interpreter::ToString(-1));
    Interpreter::Pop();
}

TEST_F(ScriptCallTest, ManyArgumentsGetStackRoom)
{
    // Far more than the 20 free slots Lua guarantees to C code, so the stack has to grow while
    // arguments are pushed.
    const int Arguments = 1000;
    {
        ScriptCall call;
        call.Global("count");
        for (int i = 0; i < Arguments; ++i) call.Push(static_cast<float>(i));
        call.Run();
    }
    EXPECT_EQ(std::to_string(Arguments), Evaluate("got"));
}

TEST_F(ScriptCallTest, AFailingCallEndsTheProgramThroughTheHandlerItWasMadeWith)
{
    // In this style the child process runs the test again from its start, so it also goes through
    // SetUp and defines the handler itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Interpreter::ExecuteString("function LuaErrorHandler(message) return 'handled: ' .. message end");
    // The exit and the print hook stay in the child process. The pattern allows text before
    // "broken" because Lua's error puts the script position in front of the message.
    EXPECT_EXIT(
        {
            System::AddHook(System::PrintHook, PrintToStandardError);
            ScriptCall call;
            call.Global("fail");
            call.Run();
        },
        testing::ExitedWithCode(1), "Lua Error: handled: .*broken");
    // A walk pushes the handler once; a script that replaces the global meanwhile does not change it.
    EXPECT_EXIT(
        {
            System::AddHook(System::PrintHook, PrintToStandardError);
            ScriptStackGuard walk;
            int handler = ScriptCall::PushHandler();
            Interpreter::ExecuteString("function LuaErrorHandler(message) return 'replaced' end");
            ScriptCall call(handler);
            call.Global("fail");
            call.Run();
        },
        testing::ExitedWithCode(1), "Lua Error: handled: .*broken");
}
