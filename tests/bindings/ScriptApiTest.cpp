// The whole script API, walked in a fresh Lua state against its description
// (ScriptApi.lua): classes, bases, collectors, members and their kinds,
// constants; then every function and field through the argument tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "support/ScriptTest.h"

namespace {
const std::string checksPath = ORVANTESK_SOURCE_DIR "/tests/bindings/ScriptApiChecks.lua";
const std::string descriptionPath = ORVANTESK_SOURCE_DIR "/tests/bindings/ScriptApi.lua";

class ScriptApiListing : public ScriptTest
{
protected:
    // Runs one check of ScriptApiChecks.lua; returns its differences, or the error that stopped it.
    static std::vector<std::string> Differences(const char* check)
    {
        lua_State* L = Interpreter::GetState();
        int top = lua_gettop(L);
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
        if (lua_pcall(L, 0, 1, 0) != 0)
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

    static void ExpectNone(const char* check)
    {
        for (const std::string& difference : Differences(check)) ADD_FAILURE() << difference;
    }
};
}

TEST_F(ScriptApiListing, EveryClassHasItsBaseCollectorAndMembers) { ExpectNone("Listing"); }

TEST_F(ScriptApiListing, EveryFunctionNamesItselfInTheErrorOfASurplusArgument) { ExpectNone("SurplusArguments"); }

TEST_F(ScriptApiListing, EveryStaticFunctionCalledWithADotAsksForItsClassTable) { ExpectNone("DotCalls"); }

TEST_F(ScriptApiListing, EveryFieldRefusesAValueOfTheWrongKind) { ExpectNone("FieldSetters"); }

TEST_F(ScriptApiListing, EveryObjectArgumentThatTakesNilGivesItsDefinedResult) { ExpectNone("NilArguments"); }
