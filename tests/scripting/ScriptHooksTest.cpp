// Core reaches the interpreter only through the script hooks: core works with
// none filled in, and a new Lua state fills them.
#include "core/Debug.h"
#include "core/Object.h"
#include "core/ScriptHooks.h"
#include "core/System.h"
#include "support/ScriptTest.h"

namespace {
int deletions = 0;

void CountDeletion(Object*)
{
    ++deletions;
}

// A new object whose deletion counts in deletions.
Object* CountedObject()
{
    Object* object = new Object;
    object->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(CountDeletion));
    return object;
}

// Core as it runs with no interpreter in the program: every hook empty while the test runs.
class NoInterpreter : public testing::Test
{
protected:
    void SetUp() override
    {
        deletions = 0;
        ScriptHooks::current = ScriptHooks();
    }
    void TearDown() override { ScriptHooks::current = saved; }

    ScriptHooks saved = ScriptHooks::current;
};
}

TEST_F(NoInterpreter, ErrorsStopsAndCollectionsNeedNoScripting)
{
    PrintCapture capture;
    EXPECT_ENGINE_ERROR(Debug::Error("Broken."), "Broken.");
    EXPECT_ENGINE_ERROR(Debug::Assert(false), "Assert failed.");
    Debug::Stop();
    EXPECT_EQ(std::vector<std::string>({"Error: Broken.", "Broken.", "Error: Assert failed.", "Assert failed."}),
              capture.Lines());

    // Released while collection is suspended: deleted when the last suspension ends.
    System::GCSuspend();
    CountedObject()->Release();
    EXPECT_EQ(0, deletions);
    System::GCResume();
    EXPECT_EQ(1, deletions);
}

TEST_F(NoInterpreter, ObjectsHaveNoLuaSide)
{
    Object* object = CountedObject();
    EXPECT_ENGINE_ERROR(object->Push(), "No Lua state to push an object onto.");
    EXPECT_ENGINE_ERROR(object->SetObjectTableEntry(true), "Object table not found.");
    object->SetObjectTableEntry(false);  // never entered: nothing to take out
    // Flags that a script side would clean up on destruction.
    object->SetLuaOwned(true);
    object->MarkScriptHandle();
    object->Release();
    EXPECT_EQ(1, deletions);
}

TEST_F(ScriptTest, ANewStateFillsTheHooks)
{
    ScriptHooks::current = ScriptHooks();
    Interpreter::Reset();

    // Debug learns that a script is running, and that no debugger listens.
    PrintCapture capture;
    Interpreter::ExecuteString("Debug:Stop()");
    EXPECT_EQ(std::vector<std::string>({"Interpreter is not connected to debugger."}), capture.Lines());

    // An object Lua owns goes with a collection that core starts.
    deletions = 0;
    Interpreter::PushObject(CountedObject(), true);
    Interpreter::Pop();
    System::CollectGarbage();
    EXPECT_EQ(1, deletions);
}
