// Engine objects in Lua: pushes, Lua ownership and the object table.
#include <lua.hpp>

#include <new>

#include "bindings/EngineBindings.h"
#include "core/Event.h"
#include "core/Object.h"
#include "core/System.h"
#include "files/Asset.h"
#include "support/CountsDestruction.h"
#include "support/ScriptTest.h"

namespace {
// Counts its destruction; its class is not bound, so it reaches Lua as an Object.
class Probe : public CountsDestruction<Object>
{
public:
    using CountsDestruction::CountsDestruction;
    std::string GetClassName() const override { return "Probe"; }
};
}

TEST_F(ScriptTest, AnUnboundClassIsPushedAsObject)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    Interpreter::PushObject(probe);
    Interpreter::SetGlobal("probe");
    EXPECT_EQ("Object Probe 1", Evaluate("tolua.type(probe) .. ' ' .. probe:GetClassName() .. ' ' .. probe:GetRefCount()"));
    Interpreter::GetGlobal("probe");
    EXPECT_EQ(probe, Interpreter::ToObject(-1));
    Interpreter::SetStackSize(1);
    probe->Release();
    EXPECT_EQ(1, destroyed);
}

TEST_F(ScriptTest, AnObjectMadeWhereADeadOneLivedGetsAHandleOfItsOwn)
{
    // Two objects in turn at one address, as the allocator often gives; the
    // script keeps the first one's handles after it is gone.
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    int destroyed = 0;
    Probe* first = new (storage) Probe(&destroyed);
    Event* event = new Event(1, first);
    Interpreter::PushObject(first);
    Interpreter::SetGlobal("first");
    Interpreter::PushObject(event);
    Interpreter::SetGlobal("event");
    // The engine's own push and the bindings' push (a field getter) both make handles.
    Interpreter::ExecuteString("first.mine = 'kept' source = event.source");
    first->~Probe();
    // Its handles are emptied, and the event forgot it.
    EXPECT_EQ("invalid 'self' in function 'GetClassName' true nil",
              Evaluate("select(2, pcall(first.GetClassName, first)) .. ' ' .. tostring(rawequal(first, source)) .. ' ' "
                       ".. tostring(event.source)"));

    Probe* second = new (storage) Probe(&destroyed);
    event->source = second;
    Interpreter::PushObject(second);
    Interpreter::SetGlobal("second");
    EXPECT_EQ("false false nil", Evaluate("tostring(rawequal(first, second)) .. ' ' .."
                                          " tostring(rawequal(source, event.source)) .. ' ' .. tostring(second.mine)"));
    event->Release();
    second->~Probe();
    EXPECT_EQ(2, destroyed);
}

TEST_F(ScriptTest, LuaOwnedEngineObjectIsReleasedWhenCollected)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    probe->AddRef();  // the engine keeps one reference of its own
    Interpreter::TakeOwnership(probe);
    EXPECT_EQ(1, Interpreter::GetStackSize());
    Interpreter::CollectGarbage();
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1, probe->GetRefCount());
    EXPECT_FALSE(probe->IsLuaOwned());
    probe->Release();
    EXPECT_EQ(1, destroyed);
}

namespace {
// An asset of a kind the script API does not know: it reaches Lua as an Object.
class ProbeAsset : public Asset
{
public:
    std::string GetClassName() const override { return "ProbeAsset"; }
    bool Reload(int) override { return true; }
    void Reset() override {}
    Asset* Copy() override { return nullptr; }
};
}

TEST_F(ScriptTest, ALuaOwnedObjectKeepsItsCollectorUnderAMoreDerivedClass)
{
    ProbeAsset* asset = new ProbeAsset;
    asset->AddRef();  // the engine keeps one reference of its own
    Interpreter::TakeOwnership(asset);
    // The bindings push it under its bound base class, as a function returning an Asset would.
    ScriptPushUserType(Interpreter::GetState(), asset, "Asset");
    Interpreter::SetGlobal("asset");
    EXPECT_EQ("Asset", Evaluate("tolua.type(asset)"));
    Interpreter::ExecuteString("asset = nil");
    Interpreter::CollectGarbage();
    // Collected, it gives back the one reference Lua held instead of being freed.
    EXPECT_EQ(1, asset->GetRefCount());
    asset->Release();
}

TEST_F(ScriptTest, PushingOwnedFromAScriptHandsOverItsReference)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    // The script holds the probe's one reference, as one a script function that makes objects gives it.
    probe->SetScriptOwned(true);
    Interpreter::PushObject(probe);
    Interpreter::SetGlobal("probe");
    Interpreter::ExecuteString("Interpreter:PushObject(probe, true) probe = nil collectgarbage('collect')");
    EXPECT_EQ(1, destroyed);
}

TEST_F(ScriptTest, PushingOwnedFromAScriptLeavesAReferenceItDoesNotHold)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    // The engine keeps the probe's one reference: the script only reaches it.
    Interpreter::PushObject(probe);
    Interpreter::SetGlobal("probe");
    Interpreter::ExecuteString("Interpreter:PushObject(probe, true) probe = nil collectgarbage('collect')");
    EXPECT_EQ(0, destroyed);
    EXPECT_FALSE(probe->IsLuaOwned());
    EXPECT_EQ(1, probe->GetRefCount());
    probe->Release();
    EXPECT_EQ(1, destroyed);
}

TEST_F(ScriptTest, ReleasingALuaOwnedValueLeavesTheCollectorNothingToDelete)
{
    // The second deletion by the collector would crash the test program.
    Interpreter::ExecuteString("local e = Event(1) e:Release() e = nil collectgarbage('collect')");
    Interpreter::ExecuteString("local e = Event:new_local(2) e:AddRef() e:Release() e = nil collectgarbage('collect')");
    // Released while deletion is suspended, the value waits in the queue: collecting its handle must not delete it.
    Interpreter::ExecuteString("System:GCSuspend() local e = Event(3) e:Release() e = nil collectgarbage('collect')"
                               " System:GCResume()");
    EXPECT_EQ(1, Interpreter::GetStackSize());
}

TEST_F(ScriptTest, ValuesMadeWithNewSurviveCollection)
{
    Interpreter::ExecuteString("kept = Event:new(9) owned = Event(8) collectgarbage('collect')");
    Interpreter::GetGlobal("owned");
    EXPECT_TRUE(Interpreter::ToObject(-1)->IsLuaOwned());
    Interpreter::GetGlobal("kept");
    Event* event = static_cast<Event*>(Interpreter::ToObject(-1));
    Interpreter::SetStackSize(1);
    ASSERT_NE(nullptr, event);
    EXPECT_FALSE(event->IsLuaOwned());
    Interpreter::ExecuteString("kept = nil collectgarbage('collect')");
    EXPECT_EQ(9, event->id);
    event->Release();
}

TEST_F(ScriptTest, ObjectTableMapsRegisteredObjectsToThemselves)
{
    Object* object = new Object;
    EXPECT_ENGINE_ERROR(object->SetObjectTableEntry(true), "Object table not found.");
    EXPECT_EQ(1, Interpreter::GetStackSize());
    object->SetObjectTableEntry(false);

    Interpreter::ExecuteString("objecttable = {}");
    object->SetObjectTableEntry(true);
    Interpreter::PushObject(object);
    Interpreter::SetGlobal("o");
    EXPECT_EQ("true", Evaluate("objecttable[o] == o"));
    object->Release();
    EXPECT_EQ("nil", Evaluate("next(objecttable)"));
}
