// The bindings' caches: type answers kept per call site and method lookups
// kept per class must answer as tolua++'s own tests and lookups would, for
// every class a site meets, after a state is replaced, and once scripts patch
// classes or objects.
#include <lua.hpp>

#include "bindings/EngineBindings.h"
#include "scripting/ScriptTypeCheck.h"
#include "support/ScriptTest.h"

namespace {
class BindingCachesTest : public ScriptTest
{
protected:
    // Runs a snippet and answers what it left in the global "result".
    static std::string Result(const std::string& snippet)
    {
        Interpreter::ExecuteString("result = nil " + snippet);
        return Evaluate("result");
    }

    // The error a call raises, through pcall at a call site of its own.
    static std::string ErrorOf(const std::string& call)
    {
        return Result("local ok, e = pcall(function() " + call + " end) result = ok and 'no error' or e");
    }
};
}

TEST_F(BindingCachesTest, ACallSiteAnswersForEveryClassItMeetsInTurn)
{
    // One wrapper's check and one Lua call site meet seven classes in turn, more than a site keeps.
    EXPECT_EQ("Event Vec3 Mat4 Quat AABB Plane Vec2|Event Vec3 Mat4 Quat AABB Plane Vec2",
              Result("local objects = {Event(), Vec3(), Mat4(), Quat(), AABB(), Plane(), Vec2()} local names = {}\n"
                  "for round = 1, 3 do for _, o in ipairs(objects) do names[#names + 1] = o:GetClassName() end end\n"
                  "result = table.concat(names, ' ', 1, 7) .. '|' .. table.concat(names, ' ', 15, 21)"));
    // Overloads tried in turn reject the same argument classes each time, and
    // accept the right one: Vec3 + Vec3, Vec3 + dVec3 (a dVec3), Vec3 + number.
    EXPECT_EQ("5 dVec3 2 5 dVec3 2 5 dVec3 2",
              Result("local v, w, d = Vec3(1, 2, 3), Vec3(4, 5, 6), dVec3(1, 1, 1) local seen = {}\n"
                  "for round = 1, 3 do\n"
                  "  seen[#seen + 1] = (v + w).x seen[#seen + 1] = tolua.type(v + d) seen[#seen + 1] = (v + 1).x\n"
                  "end\n"
                  "result = table.concat(seen, ' ')"));
}

TEST_F(BindingCachesTest, WrongArgumentsRaiseTheSameErrorsEveryTime)
{
    struct Case
    {
        const char* call;
        const char* error;  // the end of the message, after the position
    };
    const Case cases[] = {
        {"Driver.GetName(Event())", "error in function 'GetName'.\n     argument #1 is 'Event'; 'Driver' expected.\n"},
        {"Time.Millisecs(Event())", "error in function 'Millisecs'.\n     argument #1 is 'Event'; 'Time' expected.\n"},
        {"Time.Millisecs(System)", "error in function 'Millisecs'.\n     argument #1 is 'class System'; 'Time' expected.\n"},
        {"Time.Millisecs()", "error in function 'Millisecs'.\n     argument #1 is '[no object]'; 'Time' expected.\n"},
        {"Event():GetClass(1)", "error in function 'GetClass'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
        {"Object.GetClass(Object)", "error in function 'GetClass'.\n     argument #1 is 'class Object'; 'Object' expected.\n"},
        // A table with a class's metatable is no object of it.
        {"Object.GetRefCount(setmetatable({}, Event))",
         "error in function 'GetRefCount'.\n     argument #1 is 'table'; 'Object' expected.\n"},
        {"Vec3(1, 2, 3):Cross(Event())", "error in function 'Cross'.\n     argument #2 is 'Event'; 'const Vec3' expected.\n"},
        {"Object.GetClass(nil)", "invalid 'self' in function 'GetClass'"},
        // An object deleted under its handle.
        {"local e = Event() e:GetRefCount() e:Release() e:GetRefCount()", "invalid 'self' in function 'GetRefCount'"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.call);
        // The first call finds nothing kept; the later ones answer from the cache.
        const std::string first = ErrorOf(test.call);
        EXPECT_EQ(test.error, first.substr(first.find(": ") + 2));
        EXPECT_EQ(first, ErrorOf(test.call));
        EXPECT_EQ(first, ErrorOf(test.call));
    }
}

TEST_F(BindingCachesTest, PatchedClassesAndObjectsAreSeenAtOnce)
{
    const char* const steps[][2] = {
        {"e = Event() f = Event() result = e:GetRefCount()", "1"},
        // Replaced where it is held.
        {"Object.GetRefCount = function() return 42 end result = e:GetRefCount()", "42"},
        // Replaced in the class that holds it, then taken away there.
        {"local v = Vec3(3, 4, 0) local a = v:Length() Vec3.Length = function() return -1 end\n"
         "result = a .. ' ' .. v:Length()",
         "5 -1"},
        {"Vec3.Length = nil result = tostring(Vec3(3, 4, 0).Length)", "nil"},
        // A name found nowhere, then given to the root class.
        {"result = tostring(e.Missing)", "nil"},
        {"Object.Missing = 'found' result = e.Missing", "found"},
        // An object's own field (its peer table) comes first, for that object only.
        {"e.GetRefCount = function() return 5 end result = e:GetRefCount() .. ' ' .. f:GetRefCount()", "5 42"},
        {"tolua.setpeer(e, {GetRefCount = function() return 9 end}) result = e:GetRefCount()", "9"},
        {"tolua.setpeer(e, nil) result = e:GetRefCount()", "42"},
        // Fields and index operators still reach their getters.
        {"local v = Vec3(1, 2, 3) result = v.y .. ' ' .. v[2] .. ' ' .. v.b", "2 3 3"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step[0]);
        EXPECT_EQ(step[1], Result(step[0]));
    }
}

TEST_F(BindingCachesTest, KeptTypeAnswersEndWithTheirState)
{
    // Answers kept in one state are not found once it closes (a later state
    // may put another table at the address of one of its classes), nor after
    // another state has opened the bindings.
    lua_State* L = Interpreter::GetState();
    // (tolua++'s tests take indices from the bottom only, as the generated code passes them.)
    ScriptTypeCache cache;
    tolua_Error error;
    Interpreter::ExecuteString("kept = Event()");
    lua_getglobal(L, "kept");
    ASSERT_TRUE(ScriptIsUserType(L, lua_gettop(L), "Object", 0, &error, cache));
    lua_getmetatable(L, -1);
    const void* eventclass = lua_topointer(L, -1);
    lua_pop(L, 2);
    ASSERT_NE(nullptr, ScriptTypeChecks::Find(cache, eventclass, "Object"));

    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    tolua_engine_open(other);
    EXPECT_EQ(nullptr, ScriptTypeChecks::Find(cache, eventclass, "Object"));
    lua_getglobal(L, "kept");
    ASSERT_TRUE(ScriptIsUserType(L, lua_gettop(L), "Object", 0, &error, cache));
    lua_pop(L, 1);
    ASSERT_NE(nullptr, ScriptTypeChecks::Find(cache, eventclass, "Object"));
    lua_close(other);
    EXPECT_EQ(nullptr, ScriptTypeChecks::Find(cache, eventclass, "Object"));

    lua_getglobal(L, "kept");
    ASSERT_TRUE(ScriptIsUserType(L, lua_gettop(L), "Object", 0, &error, cache));
    lua_pop(L, 1);
    Interpreter::Reset();
    EXPECT_EQ(nullptr, ScriptTypeChecks::Find(cache, eventclass, "Object"));
}
