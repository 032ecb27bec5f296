// The Lua host in-process: state creation, stack access, value texts, import.
// Paths that end the program are tested black-box in tests/program.
#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/Object.h"
#include "core/System.h"
#include "support/ScriptTest.h"

// Drives the Lua host from C++ and from Lua source run through ExecuteString, then judges it by
// Evaluate, by printed lines caught in a PrintCapture and by the stack size. The resting stack
// holds one value, the error handler that Reset leaves at index 1, so tests that push values go
// back to SetStackSize(1) and a size of 1 after a call means it left nothing behind. Native
// functions registered with lua_register take stack dumps while script functions are running, and
// the deepest of these tests swaps Lua's allocator to catch writes past a block.
TEST_F(ScriptTest, ResetPrintsRunsTheErrorScriptAndLeavesTheHandler)
{
    PrintCapture capture;
    Interpreter::Reset();
    EXPECT_EQ(std::vector<std::string>({"Initializing Lua...", "Executing file \"" + Path() + "/Scripts/Error.lua\""}),
              capture.Lines());
    EXPECT_EQ(1, Interpreter::GetStackSize());
    EXPECT_TRUE(Interpreter::IsFunction(1));
    EXPECT_EQ(-1, Interpreter::CheckError());
    EXPECT_EQ("true", Evaluate("DEBUG"));
    EXPECT_EQ("table table table table", Evaluate("type(componenttable) .. ' ' .. type(scriptbasetable) .. ' ' .."
                                                  " type(entityscripttable) .. ' ' .. type(posteffectscripttable)"));
}

TEST_F(ScriptTest, ResetMakesANewStateAndForgetsExecutedFiles)
{
    // The script counts its own runs, so a second import that ran it again would give 2. After
    // Reset the same import must give 1 once more: 2 would mean the old globals survived, nil that
    // the file was still recorded as executed.
    folder.Write("Scripts/Count.lua", "runs = (runs or 0) + 1\n");
    Interpreter::ExecuteString("componenttable.marker = 1");
    EXPECT_TRUE(import("Scripts/Count.lua"));
    EXPECT_TRUE(import("Scripts/Count.lua"));
    EXPECT_EQ("1", Evaluate("runs"));
    Interpreter::Reset();
    EXPECT_EQ("nil", Evaluate("componenttable.marker"));
    EXPECT_TRUE(import("Scripts/Count.lua"));
    EXPECT_EQ("1", Evaluate("runs"));
}

TEST_F(ScriptTest, ImportOfAMissingFileRaisesOnceThenCountsAsDone)
{
    PrintCapture capture;
    EXPECT_ENGINE_ERROR(import("Scripts/Missing.lua"), "Failed to import file \"" + Path() + "/Scripts/Missing.lua\".");
    // The read error is the second captured line, as one other line is printed before it.
    EXPECT_EQ("Error: Failed to read file \"" + Path() + "/Scripts/Missing.lua\".", capture.Lines().at(1));
    // The failed attempt is recorded too, so this import returns true without raising, although
    // the file still does not exist.
    EXPECT_TRUE(import("Scripts/Missing.lua"));
}

TEST_F(ScriptTest, StackSizeOnlyShrinks)
{
    Interpreter::PushInt(1);
    Interpreter::PushInt(2);
    // The handler and the two numbers make 3, so asking for the current size is accepted and
    // changes nothing.
    Interpreter::SetStackSize(3);
    EXPECT_EQ(3, Interpreter::GetStackSize());
    // Plain lua_settop would fill the new slot with nil; here growing is an error.
    EXPECT_ENGINE_ERROR(Interpreter::SetStackSize(4), "Stack size error.");
    Interpreter::Pop();
    EXPECT_EQ(2, Interpreter::GetStackSize());
    // Only two values are left, so popping five would go below the bottom of the stack.
    EXPECT_ENGINE_ERROR(Interpreter::Pop(5), "Stack size error.");
    Interpreter::SetStackSize(1);
}

TEST_F(ScriptTest, IndicesOutsideTheStackAreRefusedOrReadAsNothing)
{
    // Only index 1, also reachable as -1, is in use here. Reads elsewhere give false, null or a
    // placeholder text, while calls that would push, remove or invoke raise an error.
    EXPECT_FALSE(Interpreter::ToBool(5));
    EXPECT_EQ(nullptr, Interpreter::ToObject(-7));
    EXPECT_FALSE(Interpreter::IsTable(1000000));
    EXPECT_EQ("(?)", Interpreter::ValueToString(-3, 1, true));
    EXPECT_ENGINE_ERROR(Interpreter::PushValue(-1000000), "Lua index -1000000 is out of range.");
    EXPECT_ENGINE_ERROR(Interpreter::Remove(2), "Lua index 2 is out of range.");
    EXPECT_ENGINE_ERROR(Interpreter::Invoke(3, 0, 0), "Invalid Lua call arguments.");
    // The lowest int has no negation: it is refused like any index below the stack.
    EXPECT_ENGINE_ERROR(Interpreter::PushValue(INT_MIN), "Lua index -2147483648 is out of range.");
    EXPECT_FALSE(Interpreter::IsString(INT_MIN));
    // A count of INT_MAX has no room for even one more slot in an int, so a check that adds to it
    // before comparing would overflow.
    EXPECT_ENGINE_ERROR(Interpreter::Invoke(0, INT_MAX, 0), "Invalid Lua call arguments.");
    // None of the refused calls may have pushed or removed anything, so the handler is still
    // alone.
    EXPECT_EQ(1, Interpreter::GetStackSize());
}

TEST_F(ScriptTest, NumbersCrossInSinglePrecision)
{
    // 16777217 is 2^24 + 1, one more than the 24 significant bits of a float can hold, so it comes
    // back as 16777216.
    Interpreter::PushInt(16777217);
    EXPECT_EQ(16777216.0f, Interpreter::ToNumber(-1));
    Interpreter::PushString("2.5");
    EXPECT_EQ(2.5f, Interpreter::ToNumber(-1));
    // Text that is no number reads as 0 without an error, unlike the table further down, which
    // raises one.
    Interpreter::PushString("word");
    EXPECT_EQ(0.0f, Interpreter::ToNumber(-1));
    Interpreter::PushFloat(3.0f);
    EXPECT_EQ("3", Interpreter::ToString(-1));
    Interpreter::NewTable();
    EXPECT_ENGINE_ERROR(Interpreter::ToString(-1), "Lua index -1 is not a string.");
    EXPECT_ENGINE_ERROR(Interpreter::ToNumber(-1), "Lua index -1 is not a string.");
    Interpreter::SetStackSize(1);
}

TEST_F(ScriptTest, ValueTexts)
{
    // One row of the table below: value is Lua source for an expression, depth is how many levels
    // of tables are opened, and quote puts strings in quotation marks and their line breaks on one
    // line.
    struct Case
    {
        const char* value;
        int depth;
        bool quote;
        const char* text;
    };
    // Depth is used up by nesting: {x = 1} shows its field at 1 but only {} at 0, and in {t = {}}
    // the inner table is reached with 0 left. A string that reads as a number stays unquoted even
    // with quote set, so '12' and 12 give the same text. The doubled backslash leaves the escape
    // to Lua, which makes a real line break of it.
    const Case cases[] = {
        {"12", 0, true, "12"},
        {"'12'", 0, true, "12"},
        {"'a\\nb'", 0, true, "\"a b\""},
        {"'a\\nb'", 0, false, "a\nb"},
        {"{x = 1}", 1, true, "{x=1}"},
        {"{x = 1}", 0, true, "{}"},
        {"{t = {}}", 1, true, "{t={}}"},
        {"{s = 'v'}", 2, true, "{s=\"v\"}"},
        {"nil", 1, true, "nil"},
        {"print", 1, true, "[CFunction]"},
        {"function() end", 1, true, "[Function]"},
        {"coroutine.create(function() end)", 1, true, "[Thread]"},
        {"newproxy()", 1, true, "<userdata>"},
        {"true", 1, true, "true"},
        {"Event(1)", 1, true, "{id=1,source=0x00000000,data=0,x=0,y=0,z=0}"},
    };
    for (const Case& c : cases)
    {
        Interpreter::ExecuteString(std::string("value = ") + c.value);
        Interpreter::GetGlobal("value");
        // The expression is streamed into the failure message, since every row fails at this same
        // line.
        EXPECT_EQ(c.text, Interpreter::ValueToString(-1, c.depth, c.quote)) << c.value;
        Interpreter::SetStackSize(1);
    }
    Interpreter::ExecuteString("value = Event(1)");
    Interpreter::GetGlobal("value");
    // With no depth left, an engine object is shown by its address instead of the field list that
    // the last row expects at depth 1.
    EXPECT_EQ(Object::GetAddress(Interpreter::ToObject(-1)), Interpreter::ValueToString(-1, 0, true));
    Interpreter::PushCObject(nullptr);
    EXPECT_EQ("[LightUserData]", Interpreter::ValueToString(-1, 1, true));
    Interpreter::SetStackSize(1);
}

TEST_F(ScriptTest, UserDataOfAnotherLibraryHoldsNoObject)
{
    // tolua++'s type test leaves values behind for it; a table walk then lost its place.
    Interpreter::ExecuteString("value = {f = io.stdout}");
    // io.stdout is a userdata with the metatable of Lua's own io library, so it is not an engine
    // object although it is a full userdata.
    Interpreter::GetGlobal("value");
    EXPECT_EQ("{f=<userdata>}", Interpreter::ValueToString(-1, 1, true));
    Interpreter::GetField("f", -1);
    EXPECT_EQ(nullptr, Interpreter::ToObject(-1));
    // The handler, the table and its field f make 3; a value left behind by the type test would
    // make it more.
    EXPECT_EQ(3, Interpreter::GetStackSize());
    Interpreter::SetStackSize(1);
}

TEST_F(ScriptTest, StackDumpWithoutARunningFunctionListsTheGamesGlobals)
{
    Interpreter::ExecuteString("score = 7 function helper() end");
    std::string dump = Interpreter::GetStackDump();
    // With no function running there are no levels to list, so the dump opens with the globals.
    // The expected text is 12 characters long, escapes counted as one each.
    EXPECT_EQ("\n\tGlobals {\n", dump.substr(0, 12));
    EXPECT_EQ("\t}}", dump.substr(dump.size() - 3));
    EXPECT_NE(std::string::npos, dump.find("\tscore=7\n"));
    EXPECT_NE(std::string::npos, dump.find("\tDEBUG=true\n"));
    // Functions are left out of the globals, and so are the engine's own tables checked below;
    // otherwise they would bury the game's values.
    EXPECT_EQ(std::string::npos, dump.find("helper"));
    EXPECT_EQ(std::string::npos, dump.find("Interpreter="));
    EXPECT_EQ(std::string::npos, dump.find("componenttable"));
    EXPECT_EQ(1, Interpreter::GetStackSize());
}

namespace {
// Keeps the dump for the test to read, because the levels it describes are gone once ExecuteString
// returns.
std::string dumpseen;
// A native function a script calls, so the dump sees two script levels below it.
int DumpHere(lua_State*)
{
    dumpseen = Interpreter::GetStackDump();
    return 0;
}
}

TEST_F(ScriptTest, StackDumpShowsLevelsAndLocals)
{
    lua_State* L = Interpreter::GetState();
    lua_register(L, "dumphere", DumpHere);
    // The parameter a is listed like a local. A leading underscore hides a name, while a trailing
    // one as in x_ does not.
    Interpreter::ExecuteString("function inner(a) local _hidden, x_ = 1, 'two' dumphere() end inner(5)");
    // Level 2 is the chunk, 1 the function inner, 0 the native function.
    EXPECT_EQ(0u, dumpseen.find("Level2 {\n"));
    EXPECT_NE(std::string::npos, dumpseen.find("\n\tLevel1 {\n"));
    EXPECT_NE(std::string::npos, dumpseen.find("\t\tname: inner\n"));
    EXPECT_NE(std::string::npos, dumpseen.find("\t\t\ta=5\n"));
    EXPECT_NE(std::string::npos, dumpseen.find("\t\t\tx_=\"two\"\n"));
    EXPECT_EQ(std::string::npos, dumpseen.find("_hidden"));
    EXPECT_NE(std::string::npos, dumpseen.find("\t\t\t}\n\t\t}\n\t}\n\n\tGlobals {\n"));
}

namespace {
// Lua's allocator with guard bytes past the end of every block it makes from
// the moment it is installed (blocks made before pass through to the old one):
// a write past the end of the Lua stack shows in the guard.
struct GuardedAllocator
{
    static constexpr size_t GuardSize = 256;
    static constexpr unsigned char GuardByte = 0xa5;
    // Allocator and data in use before the swap, needed only to free the blocks they made.
    lua_Alloc previous = nullptr;
    void* previousdata = nullptr;
    std::map<void*, size_t> blocks;  // block -> size Lua asked for
    // Once false it stays false, so one check at the end of the test covers every check made
    // before it.
    bool intact = true;

    // Follows Lua's allocator contract: newsize 0 frees and returns null, anything else returns a
    // block with the old content. It never resizes in place. Growing a known block from 40 to 80
    // bytes takes 336, fills bytes 80 to 335 with the guard, copies 40, then checks and frees the
    // old block.
    static void* Allocate(void* data, void* block, size_t oldsize, size_t newsize)
    {
        auto* self = static_cast<GuardedAllocator*>(data);
        // A null block is never a key, so a fresh allocation finds nothing and skips both release
        // branches. The iterator stays valid through the insertion below, as std::map insertions
        // do not disturb others.
        auto known = self->blocks.find(block);
        void* moved = nullptr;
        if (newsize > 0)
        {
            auto* bytes = static_cast<unsigned char*>(std::malloc(newsize + GuardSize));
            // Leaves before the old block is touched, since Lua goes on using it when a
            // reallocation fails.
            if (bytes == nullptr) return nullptr;
            std::memset(bytes + newsize, GuardByte, GuardSize);
            if (block != nullptr) std::memcpy(bytes, block, std::min(oldsize, newsize));
            self->blocks[bytes] = newsize;
            moved = bytes;
        }
        if (known != self->blocks.end())
        {
            // The last chance to see damage to this block, as its guard goes with it.
            self->CheckBlock(known->first, known->second);
            self->blocks.erase(known);
            std::free(block);
        }
        else if (block != nullptr)
        {
            // A block from before the swap has no guard and must return to the allocator that made
            // it; size 0 asks that one to free it.
            self->previous(self->previousdata, block, oldsize, 0);
        }
        return moved;
    }
    void CheckBlock(void* block, size_t size)
    {
        const auto* guard = static_cast<const unsigned char*>(block) + size;
        for (size_t i = 0; i < GuardSize; ++i)
            if (guard[i] != GuardByte) intact = false;
    }
    // Covers the blocks still in use, the running Lua stack among them, which Allocate checks only
    // when they are moved or freed.
    void CheckAll()
    {
        for (const auto& entry : blocks) CheckBlock(entry.first, entry.second);
    }
};
// Lua keeps a pointer to this as its allocator data, so it has to outlive the state that uses it.
GuardedAllocator guarded;

int DumpAndCheck(lua_State*)
{
    Interpreter::GetStackDump();
    guarded.CheckAll();
    return 0;
}
}

TEST_F(ScriptTest, StackDumpStaysInsideTheLuaStackAtAnyDepth)
{
    lua_State* L = Interpreter::GetState();
    // Read before the swap; afterwards this would return the guarding allocator itself.
    guarded.previous = lua_getallocf(L, &guarded.previousdata);
    lua_setallocf(L, GuardedAllocator::Allocate, &guarded);
    lua_register(L, "dumpandcheck", DumpAndCheck);
    // Locals open tables three deep. Frames of several sizes at several depths
    // put the native call at every distance from the end of the stack, which a
    // full collection shrinks (and so moves into a guarded block) before each run.
    Interpreter::ExecuteString("for pad = 0, 8 do\n"
                               "  local locals = pad > 0 and ('local ' .. string.rep('p,', pad - 1) .. 'p\\n') or ''\n"
                               "  local deep = assert(loadstring('local deep deep = function(n) ' .. locals ..\n"
                               "    'local t = {a = {b = {c = 1}}}'..\n"
                               "    ' if n == 0 then dumpandcheck() else deep(n - 1) end end return deep'))()\n"
                               "  for depth = 0, 24 do collectgarbage() collectgarbage() deep(depth) end\n"
                               "end\n");
    EXPECT_TRUE(guarded.intact);
    // The state goes while the allocator that made its blocks is still in place.
    Interpreter::Reset();
}

TEST_F(ScriptTest, EvaluateCompilesWithoutRunning)
{
    PrintCapture capture;
    EXPECT_FALSE(Interpreter::EvaluateString("x ="));
    // A syntax error is printed and reported as false, not raised as an engine error.
    EXPECT_EQ("Lua:[string \"\"]:1: unexpected symbol near '<eof>'", capture.Lines().at(0));
    EXPECT_TRUE(Interpreter::EvaluateString("evaluatedonly = 1"));
    // True only says that the text compiled: the assignment never ran, so the global is still nil.
    EXPECT_EQ("nil", Evaluate("evaluatedonly"));
    EXPECT_FALSE(Interpreter::EvaluateFile("Scripts/Missing.lua"));
    // Neither the compiled chunk nor an error message may stay on the stack.
    EXPECT_EQ(1, Interpreter::GetStackSize());
}
