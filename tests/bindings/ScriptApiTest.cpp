// The whole script API, walked in a fresh Lua state against its description
// (ScriptApi.lua): classes, bases, collectors, members and their kinds,
// constants; then every function and field through the argument tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>
#include <tolua++.h>

#include "bindings/EngineBindings.h"
#include "support/ScriptTest.h"

namespace {
const std::string checksPath = ORVANTESK_SOURCE_DIR "/tests/bindings/ScriptApiChecks.lua";
const std::string descriptionPath = ORVANTESK_SOURCE_DIR "/tests/bindings/ScriptApi.lua";

class ScriptApiListing : public ScriptTest
{
protected:
    // Runs one check of ScriptApiChecks.lua; returns its differences, or the error that stopped it.
    // (With a state of the test's own when given, and the check's argument on its top.)
    static std::vector<std::string> Differences(const char* check, lua_State* L = Interpreter::GetState(),
                                                int argument = 0)
    {
        int top = lua_gettop(L) - (argument != 0 ? 1 : 0);
        lua_pushstring(L, descriptionPath.c_str());
        lua_setglobal(L, "ScriptApiDescription");
        std::vector<std::string> differences;
        if (luaL_dofile(L, checksPath.c_str()) != 0)
        {
            differences.push_back(lua_tostring(L, -1));
            lua_settop(L, top);
            return differences;
        }
        lua_getfield(L, -1, check);
        if (argument != 0) lua_pushvalue(L, top + 1);
        if (lua_pcall(L, argument, 1, 0) != 0)
        {
            differences.push_back(lua_tostring(L, -1));
            lua_settop(L, top);
            return differences;
        }
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i)
        {
            lua_rawgeti(L, -1, i);
            differences.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_settop(L, top);
        return differences;
    }

    static void ExpectNone(const char* check, lua_State* L = Interpreter::GetState(), int argument = 0)
    {
        for (const std::string& difference : Differences(check, L, argument)) ADD_FAILURE() << difference;
    }
};
}

TEST_F(ScriptApiListing, EveryClassHasItsBaseCollectorAndMembers) { ExpectNone("Listing"); }

TEST_F(ScriptApiListing, EveryFunctionNamesItselfInTheErrorOfASurplusArgument) { ExpectNone("SurplusArguments"); }

TEST_F(ScriptApiListing, OverloadsRegisterInOrderAndTheFirstNamesTheError) { ExpectNone("FirstOverloads"); }

TEST_F(ScriptApiListing, EveryStaticFunctionCalledWithADotAsksForItsClassTable) { ExpectNone("DotCalls"); }

TEST_F(ScriptApiListing, EveryFieldRefusesAValueOfTheWrongKind) { ExpectNone("FieldSetters"); }

TEST_F(ScriptApiListing, EveryObjectArgumentThatTakesNilGivesItsDefinedResult) { ExpectNone("NilArguments"); }

TEST_F(ScriptApiListing, DerivedClassTablesDoNotReachTheirBasesStaticFunctionsAndConstants)
{
    ExpectNone("DerivedTables");
}

// The registration into a bare state with the Lua libraries and the runtime adds
// the class tables and import, and nothing else.
TEST_F(ScriptApiListing, TheRegistrationAddsOnlyTheClassTablesAndImport)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0)
    {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, -4);
    }
    tolua_open(L);
    EXPECT_EQ(1, tolua_engine_open(L));
    EXPECT_EQ(1, lua_gettop(L));
    ExpectNone("Globals", L, 1);
    lua_close(L);
}

// Every state that Reset makes gets the whole registration again.
TEST_F(ScriptApiListing, ANewStateIsRegisteredAgain)
{
    Interpreter::ExecuteString("Vec3 = nil Object.GetClass = nil");
    Interpreter::Reset();
    ExpectNone("Listing");
    ExpectNone("DotCalls");
}
