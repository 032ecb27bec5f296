// Math values in Lua: who owns each copy and when it goes, the engine's math
// pushes, and math values stored in components.
#include "core/Event.h"
#include "math/AABB.h"
#include "math/Mat3.h"
#include "math/Mat4.h"
#include "math/Quat.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "scripting/Component.h"
#include "support/ScriptTest.h"

namespace {
// Checks how long math objects live on both sides of the Lua border by hooking their deletion and
// counting in this variable. A test makes or pushes a value, watches it through the fixture, drops
// the Lua references, forces full collections and compares the count. SetUp and MakeValue set it
// back to zero, so a value must be watched before whatever may delete it. The tests cover values
// made by scripts, copies pushed from C++ and copies stored in a component's table.
int deletions = 0;
// The object is ignored, so the count does not tell which watched object went.
void CountDeletion(Object*)
{
    ++deletions;
}

class MathScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        // The base goes first, as the fixture's helpers need the interpreter it prepares.
        ScriptTest::SetUp();
        deletions = 0;
    }

    // The engine object at the stack top, watched for its deletion.
    static Object* WatchTop()
    {
        Object* object = Interpreter::ToObject(-1);
        // A null object passes through unhooked, which leaves the caller to assert on it.
        if (object != nullptr) object->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(CountDeletion));
        return object;
    }

    // The engine object a global holds, watched for its deletion.
    static Object* Watch(const std::string& global)
    {
        // Taken before the push and restored after it: a value left on the stack would count as a
        // reference and keep the collector from taking it.
        int size = Interpreter::GetStackSize();
        Interpreter::GetGlobal(global);
        Object* object = WatchTop();
        Interpreter::SetStackSize(size);
        return object;
    }

    // Sets the global value to a Lua expression and watches the value, with no deletions counted yet.
    static Object* MakeValue(const std::string& expression)
    {
        deletions = 0;
        Interpreter::ExecuteString("value = " + expression);
        return Watch("value");
    }

    // Two full cycles: a value held only through a collected field value goes in the second.
    static void Collect() { Interpreter::ExecuteString("collectgarbage('collect') collectgarbage('collect')"); }
};
}

TEST_F(MathScriptTest, ValuesLuaOwnsAreDeletedOnceWhenCollected)
{
    // Constructors, new_local, operators, method results and indexed rows are all listed, since
    // each way of making a value has to hand it to the collector.
    const char* expressions[] = {
        "Vec3(1, 2, 3)", "Vec3:new_local(1, 2, 3)", "Vec3('1,2')", "Vec2(1, 2)", "Vec4(1)", "dVec3(1, 2, 3)",
        "Quat()", "Plane()", "Mat3()", "Mat4('1,2')", "AABB(0, 0, 0, 1, 1, 1)", "Vec3(1, 2, 3) + 1",
        "dVec3(1, 2, 3) * 2", "Mat4():Inverse()", "Mat4()[2]", "Mat3()[1]", "Vec4(1):xyz()",
        "Plane(1, 2, 3, 4):Inverse()", "Quat():Slerp(Quat(), 0.5)", "Mat4() * Vec3()",
        "Transform:Point(Vec3(), Mat4(), Mat4())"};
    for (const char* expression : expressions)
    {
        SCOPED_TRACE(expression);
        Object* value = MakeValue(expression);
        ASSERT_NE(nullptr, value);
        EXPECT_TRUE(value->IsLuaOwned());
        Collect();
        // The global still holds the value, so a collection must not touch it; only after the
        // global is cleared may the count reach 1.
        EXPECT_EQ(0, deletions);
        Interpreter::ExecuteString("value = nil");
        Collect();
        EXPECT_EQ(1, deletions);
    }
    Interpreter::Reset();
    // Closing the state must not delete the last value a second time.
    EXPECT_EQ(1, deletions);
}

TEST_F(MathScriptTest, ValuesMadeWithNewLiveUntilReleased)
{
    const char* expressions[] = {"Vec3:new(1, 2, 3)", "Vec4:new('1')", "Mat4:new()", "AABB:new()", "Quat:new('1,2')",
                                 "dVec3:new(1, 2)"};
    for (const char* expression : expressions)
    {
        SCOPED_TRACE(expression);
        Object* value = MakeValue(expression);
        ASSERT_NE(nullptr, value);
        // Values made with new are outside the collector's care, so the C++ pointer stays valid
        // after the global is gone and Release below is what deletes it.
        EXPECT_FALSE(value->IsLuaOwned());
        Interpreter::ExecuteString("value = nil");
        Collect();
        EXPECT_EQ(0, deletions);
        value->Release();
        EXPECT_EQ(1, deletions);
    }
}

TEST_F(MathScriptTest, AValueTheScriptReleasesIsNotCollectedAgain)
{
    Interpreter::ExecuteString("value = Mat4(2)");
    Watch("value");
    // The release deletes at once, while the global still holds a handle to the value. Collecting
    // that handle later must leave the count at 1.
    Interpreter::ExecuteString("value:Release()");
    EXPECT_EQ(1, deletions);
    Interpreter::ExecuteString("value = nil");
    Collect();
    EXPECT_EQ(1, deletions);
}

TEST_F(MathScriptTest, AFieldValueKeepsItsOwnerAlive)
{
    // The owners are unreachable right away; their fields must not outlive them.
    Interpreter::ExecuteString("owner = AABB(0, 0, 0, 1, 2, 3) field = owner.max owner = nil");
    // Here t is the fourth row, 13 14 15 16, so row.z reads 15 below; field is the corner (1, 2,
    // 3), whose y is 2.
    Interpreter::ExecuteString("row = Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16).t");
    Interpreter::ExecuteString("box = AABB(0, 0, 0, 1, 1, 1) other = box.min");
    Watch("box");
    Interpreter::ExecuteString("box = nil");
    Collect();
    // The box has no global of its own any more, but other is one of its corners and keeps it
    // alive.
    EXPECT_EQ(0, deletions);
    EXPECT_EQ("2 15", Evaluate("field.y .. ' ' .. row.z"));
    // Writes go through to the kept owner as well. Indices count from zero, so row[1] is y.
    Interpreter::ExecuteString("field.y = 7 row[1] = 0");
    EXPECT_EQ("7 0", Evaluate("field.y .. ' ' .. row.y"));

    Interpreter::ExecuteString("other = nil");
    Collect();
    // The corner has to go before the box it holds is free to go, so the collections are repeated.
    Collect();
    EXPECT_EQ(1, deletions);
}

TEST_F(MathScriptTest, EngineMathPushesAreLuaOwnedCopies)
{
    int size = Interpreter::GetStackSize();
    Vec3 source(1, 2, 3);
    // The source lives on the C++ stack; this extra reference is given back at the end of the
    // test.
    source.AddRef();
    Interpreter::PushVec3(source);
    // Changed after the push: the script must still read 1, which shows that it got a copy.
    source.x = 9;
    Object* copy = WatchTop();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(&source, copy);
    EXPECT_TRUE(copy->IsLuaOwned());
    // The copy starts with a count of its own; the reference added to the source is not carried
    // over.
    EXPECT_EQ(1, copy->GetRefCount());
    Interpreter::SetGlobal("pushed");
    EXPECT_EQ("Vec3 1 2 3", Evaluate("tolua.type(pushed) .. ' ' .. pushed.x .. ' ' .. pushed.y .. ' ' .. pushed.z"));

    Interpreter::PushVec2(Vec2(1, 2));
    Interpreter::PushVec4(Vec4(1, 2, 3, 4));
    Interpreter::PushMat3(Mat3(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9)));
    Interpreter::PushMat4(Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
    // The box is made again from its corners: what else it held is derived anew.
    AABB box(Vec3(0, 0, 0), Vec3(2, 4, 6));
    box.center = Vec3(9, 9, 9);
    Interpreter::PushAABB(box);
    // SetGlobal takes the top value, so the names run in the reverse order of the pushes, with the
    // box first.
    for (const char* name : {"box", "m4", "m3", "v4", "v2"}) Interpreter::SetGlobal(name);
    EXPECT_EQ(size, Interpreter::GetStackSize());
    EXPECT_EQ("Vec2 2", Evaluate("tolua.type(v2) .. ' ' .. v2.y"));
    EXPECT_EQ("Vec4 4", Evaluate("tolua.type(v4) .. ' ' .. v4.w"));
    EXPECT_EQ("Mat3 6", Evaluate("tolua.type(m3) .. ' ' .. m3[1].z"));
    EXPECT_EQ("Mat4 16", Evaluate("tolua.type(m4) .. ' ' .. m4.t.w"));
    // The centre is the middle of the corners (0, 0, 0) and (2, 4, 6), not the 9s written into it
    // before the push.
    EXPECT_EQ("AABB 1 2 3",
              Evaluate("tolua.type(box) .. ' ' .. box.center.x .. ' ' .. box.center.y .. ' ' .. box.center.z"));

    Interpreter::ExecuteString("pushed = nil");
    Collect();
    EXPECT_EQ(1, deletions);
    source.Release();
}

TEST_F(MathScriptTest, ComponentsHoldLuaOwnedCopiesOfValues)
{
    folder.Write("scripts/marker.lua", "Script.size = 1 --float\n");
    Component* component = Component::Load("scripts/marker.lua");
    ASSERT_NE(nullptr, component);
    Interpreter::PushObject(component);
    // The component itself is the key of its table in componenttable, so the scripts below need it
    // as a global.
    Interpreter::SetGlobal("c");

    Vec3 spot(1, 2, 3);
    component->SetObject("spot", spot);
    // Changed after the call, so the 1 read back below proves that SetObject stored a copy.
    spot.x = 9;
    component->SetObject("turn", Quat(0, 0, 0, 1));
    Mat4 frame;
    frame.i.x = 2;
    component->SetObject("frame", frame);
    component->SetObject("bounds", AABB(0, 0, 0, 1, 1, 1));
    component->SetObject("event", Event(Event::KeyDown, nullptr, 65));
    EXPECT_EQ("Vec3 1 2 3", Evaluate("tolua.type(componenttable[c].spot) .. ' ' .. componenttable[c].spot.x .. ' ' .."
                                     " componenttable[c].spot.y .. ' ' .. componenttable[c].spot.z"));
    EXPECT_EQ("Quat Mat4 2 AABB 0.5 Event 65",
              Evaluate("tolua.type(componenttable[c].turn) .. ' ' .. tolua.type(componenttable[c].frame) .. ' ' .."
                       " componenttable[c].frame.i.x .. ' ' .. tolua.type(componenttable[c].bounds) .. ' ' .."
                       " componenttable[c].bounds.center.x .. ' ' .. tolua.type(componenttable[c].event) .. ' ' .."
                       " componenttable[c].event.data"));

    // Only script values can be copied; nothing is stored and the stack is left as it was.
    int size = Interpreter::GetStackSize();
    Object plain;
    EXPECT_ENGINE_ERROR(component->SetObject("plain", plain), "Class Object is not a script value.");
    EXPECT_EQ(size, Interpreter::GetStackSize());
    EXPECT_EQ("nil", Evaluate("componenttable[c].plain"));

    // Walks to componenttable[c].spot by hand: GetTable replaces the pushed key with the
    // component's table, and GetField then puts the stored copy on top for WatchTop.
    Interpreter::GetGlobal("componenttable");
    Interpreter::PushObject(component);
    Interpreter::GetTable(-2);
    Interpreter::GetField("spot");
    Object* copy = WatchTop();
    // Drops the copy and both tables, which would otherwise keep it from being collected.
    Interpreter::SetStackSize(size);
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->IsLuaOwned());
    Interpreter::ExecuteString("c = nil");
    // With the global cleared and the component released, nothing holds its table any longer, so
    // the stored copy goes with it. Only spot is watched, hence a count of 1.
    component->Release();
    Collect();
    EXPECT_EQ(1, deletions);
}
