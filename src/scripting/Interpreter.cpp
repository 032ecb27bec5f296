// The Lua state's life, script execution, protected calls and their errors.
#include "scripting/Interpreter.h"

#include <cstdlib>
#include <map>
#include <vector>

#include <lua.hpp>
#include <tolua++.h>

#include "core/Debug.h"
#include "core/ScriptHooks.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "files/InputFile.h"
#include "scripting/Debugger.h"
#include "scripting/ObjectScripting.h"
#include "scripting/ScriptHeap.h"
#include "scripting/ScriptNames.h"
#include "scripting/ScriptStackGuard.h"
#include "scripting/ScriptThreads.h"
#include "scripting/ToluaModule.h"

// Keeps the process's Lua state and runs scripts in it. Reset builds the state in a fixed order:
// allocator, debugger hook, libraries, bindings, then the error script, whose handler stays at the
// bottom of the stack. ExecuteFile and ExecuteString load a chunk and hand it to Invoke for the
// protected call; a failure there goes to HandleError, which ends the program, so false from
// ExecuteFile means an unreadable file. The two name maps belong to the current state and are
// emptied with it; GetStackDump uses one of them to leave engine names out of its listing.
lua_State* Interpreter::state = nullptr;
Interpreter::ApiOpener Interpreter::apiopener = nullptr;
bool Interpreter::inprotectedcall = false;

namespace {
const char* const ErrorScriptPath = "Scripts/Error.lua";
// Engine classes left out of the debugger's globals listing, entered before the bindings open (with the engine tables).
const char* const ReservedClassNames[] = {"Vec2", "Vec3", "Vec4", "Mat3", "Mat4", "AABB", "Window", "Buffer",
                                          "Context", "World", "Entity", "Model", "Camera", "Pivot", "Material",
                                          "Shader"};

// Keys are spelled as ValueToString writes them, so that the dump can look them up. Only presence
// counts; the bool is not read.
std::map<std::string, bool> reservednames;
// Lower-case real paths of every file ExecuteFile was asked to run since the last Reset.
std::map<std::string, bool> executedfiles;

// Lets core reach this layer (core/ScriptHooks.h).
void FillScriptHooks()
{
    ScriptHooks& hooks = ScriptHooks::current;
    hooks.inscriptcall = Interpreter::InProtectedCall;
    hooks.debuggerconnected = Debugger::IsConnected;
    hooks.reportstop = Debugger::ReportStop;
    hooks.reporterror = Debugger::ReportError;
    hooks.collectgarbage = Interpreter::CollectGarbage;
    hooks.collectgarbageatresume = Interpreter::CollectGarbageAtResume;
    hooks.pushobject = ObjectScripting::Push;
    hooks.forgetluaownership = ObjectScripting::ForgetLuaOwnership;
    hooks.emptyscripthandles = ObjectScripting::EmptyScriptHandles;
    hooks.narrowscripthandle = ObjectScripting::NarrowScriptHandle;
    hooks.setobjecttableentry = ObjectScripting::SetObjectTableEntry;
}

// Joins the trimmed lines of an error message with "|".
std::string JoinLines(const std::string& text)
{
    std::string line;
    for (const std::string& piece : String::Split(text, "\n"))
    {
        // No separator goes in while the result is still empty, so leading blank lines vanish:
        // "\na\n\tb" gives "a|b".
        if (!line.empty()) line += "|";
        line += String::Trim(piece);
    }
    return line;
}
}

void Interpreter::Reset()
{
    if (inprotectedcall)
    {
        System::Print("Warning: Interpreter reset refused while a script is running.");
        return;
    }
    if (state != nullptr)
    {
        // Collectors that run while the state closes must not stop for the debugger.
        lua_sethook(state, nullptr, 0, 0);
        // The field still holds the state during the close, so a collector that calls GetState
        // gets the closing state and does not start a second Reset.
        lua_close(state);
    }
    state = nullptr;
    // Comes after the close, because lua_close still frees its blocks through
    // ScriptHeap::Allocate.
    ScriptHeap::Reset();
    Debugger::Restart();
    reservednames.clear();
    executedfiles.clear();
    System::Print("Initializing Lua...");
    FillScriptHooks();
    for (const char* name : ScriptNames::EngineTables) reservednames[name] = true;
    for (const char* name : ReservedClassNames) reservednames[name] = true;

    // From here on the field is set, so the GetState calls made further down, by Invoke for
    // example, do not enter Reset again.
    state = lua_newstate(ScriptHeap::Allocate, nullptr);
    Debugger::FollowHook(state);
    // Set before the libraries open: that work runs outside any protected call, and an error there
    // would reach the panic function.
    lua_atpanic(state, Panic);
    luaL_openlibs(state);
    ScriptThreads::Install(state);
    tolua_open(state);
    if (apiopener != nullptr) apiopener(state);
    ToluaModule::Guard(state);

    int bindingsize = lua_gettop(state);
    // Taken after the bindings and before any script runs, so library and binding names count as
    // reserved while globals made by scripts do not.
    EnterGlobalNamesAsReserved();
    for (const char* name : ScriptNames::EngineTables)
    {
        lua_newtable(state);
        lua_setglobal(state, name);
    }
    lua_settop(state, bindingsize);
    // The stack must be empty here, or the error handler pushed below would not become the bottom
    // value.
    Debug::Assert(bindingsize == 0);

    Debug::Assert(ExecuteFile(ErrorScriptPath));
    GetGlobal(ScriptNames::ErrorHandler);
    // The handler stays as the bottom value for the life of the state: CheckError reports it.
    Debug::Assert(IsFunction(-GetStackSize()), "LuaErrorHandler() function not found.");
    // Runs after the reserved names were collected, so DEBUG shows up among the globals of a stack
    // dump.
    ExecuteString("DEBUG=true\n");
}

void Interpreter::EnterGlobalNamesAsReserved()
{
    int size = lua_gettop(state);
    lua_getglobal(state, "_G");
    if (lua_istable(state, -1))
    {
        lua_pushnil(state);
        while (lua_next(state, -2) != 0)
        {
            // ValueToString leaves the key on the stack unchanged. A plain lua_tostring would turn
            // a number key into a string in place and confuse lua_next.
            reservednames[ValueToString(-2, 0, false)] = true;
            // Drops the value only; lua_next needs the key to find the next entry.
            lua_pop(state, 1);
        }
    }
    lua_settop(state, size);
}

void Interpreter::EnsureState()
{
    if (state == nullptr) Reset();
}

lua_State* Interpreter::GetState()
{
    EnsureState();
    return state;
}

bool Interpreter::ExecuteFile(const std::string& path)
{
    ScriptStackGuard stack;
    std::string realpath = FileSystem::RealPath(path);
    if (String::Lower(FileSystem::ExtractExt(path)) == "lua")
    {
        // The precompiled file is taken only when the source is missing: with both Main.lua and
        // Main.luo present, Main.lua runs.
        std::string precompiled = FileSystem::StripExt(path) + ".luo";
        if (FileSystem::GetFileType(precompiled) == FileSystem::File &&
            FileSystem::GetFileType(realpath) != FileSystem::File)
            realpath = precompiled;
    }
    // Recorded before anything is read, so a file that imports itself does not run again.
    executedfiles[String::Lower(FileSystem::RealPath(path))] = true;

    System::Print("Executing file \"" + realpath + "\"");
    Stream* stream = InputFile::Open(realpath);
    if (stream == nullptr) return false;
    std::string bytes = stream->ReadAll();
    stream->Release();

    // The chunk name is the path as it stands: breakpoints match it.
    if (luaL_loadbuffer(state, bytes.data(), bytes.size(), realpath.c_str()) != 0) HandleError();
    return Invoke(0, 0, 0);
}

bool Interpreter::ExecuteString(const std::string& source)
{
    ScriptStackGuard stack;
    if (luaL_loadbuffer(state, source.data(), source.size(), "") != 0) HandleError();
    return Invoke(0, 0, 0);
}

bool Interpreter::EvaluateFile(const std::string& path)
{
    EnsureState();
    Stream* stream = FileSystem::ReadFile(FileSystem::RealPath(path));
    if (stream == nullptr) return false;
    std::string bytes = stream->ReadAll();
    stream->Release();
    return EvaluateString(bytes);
}

bool Interpreter::EvaluateString(const std::string& source)
{
    ScriptStackGuard stack;
    if (luaL_loadbuffer(state, source.data(), source.size(), "") == 0) return true;
    // lua_tostring gives null for a value that is neither string nor number, and a std::string
    // must not be built from null.
    const char* message = lua_tostring(state, -1);
    System::Print(std::string("Lua:") + (message != nullptr ? message : ""));
    return false;
}

bool Interpreter::Invoke(int argumentcount, int resultcount, int errorfunction)
{
    lua_State* L = GetState();
    int size = lua_gettop(L);
    // Counts and indices that reach outside the stack would make Lua read or write out of bounds.
    if (argumentcount < 0 || argumentcount >= size || resultcount < LUA_MULTRET || resultcount >= LUAI_MAXCSTACK ||
        !lua_checkstack(L, resultcount + 1))
        Debug::Error("Invalid Lua call arguments.");
    // 0 means no handler. A negative index must be right for the stack as it is now, with the
    // function and its arguments already pushed.
    if (errorfunction != 0 && (errorfunction > size || errorfunction < -size))
        Debug::Error("Error in error function index.");

    // A script may drop what it holds without allocating.
    ScriptHeap::NoteChange();
    // Calls nest when a script calls the engine and the engine calls Lua again. Restoring the old
    // value, not false, keeps the outer call marked as running, and Reset refused, after the inner
    // one returns.
    bool saved = inprotectedcall;
    inprotectedcall = true;
    if (errorfunction > 0) Debug::Assert(IsFunction(errorfunction), "Error in error function index.");
    if (lua_pcall(L, argumentcount, resultcount, errorfunction) != 0) HandleError();
    inprotectedcall = saved;
    return true;
}

int Interpreter::CheckError()
{
    int size = GetStackSize();
    Debug::Assert(size > 0 && IsFunction(-size));
    // With 4 values this gives -4. The index names the bottom value only while the stack keeps
    // this height: one more push and -4 is the second value.
    return -size;
}

void Interpreter::CollectGarbage()
{
    if (state != nullptr) ScriptHeap::CollectFully(state);
}

void Interpreter::CollectGarbageAtResume()
{
    if (state != nullptr) ScriptHeap::CollectAtResume(state);
}

long Interpreter::GetMemoryUsage()
{
    if (state == nullptr) return 0;
    // Lua reports whole kilobytes and the remaining bytes apart: 3 and 512 make 3584.
    return 1024L * lua_gc(state, LUA_GCCOUNT, 0) + lua_gc(state, LUA_GCCOUNTB, 0);
}

void Interpreter::HandleError()
{
    // Lua allows any value as an error, but only a string or a number converts to text; for others
    // lua_tostring would give null.
    Debug::Assert(lua_isstring(state, -1) != 0);
    System::Print("Lua Error: " + JoinLines(lua_tostring(state, -1)));
    std::exit(1);
}

int Interpreter::Panic(lua_State*)
{
    // Lua comes here for an error raised outside any protected call. There is no call to return
    // to, so the error ends here.
    Debug::Error("Lua panic triggered.");
}

bool Interpreter::Connect(const std::string& hostname, int port, int timeout)
{
    return Debugger::Connect(hostname, port, timeout);
}

bool Interpreter::Disconnect(int timeout)
{
    return Debugger::Disconnect(timeout);
}

bool Interpreter::IsConnected()
{
    return Debugger::IsConnected();
}

bool import(const std::string& path)
{
    std::string realpath = FileSystem::RealPath(path);
    Interpreter::EnsureState();
    // A file counts as soon as its run begins: when A imports B and B imports A, the second import
    // of A returns true while A is still unfinished. Files run directly through ExecuteFile count
    // as well, and letter case makes no difference.
    if (executedfiles.count(String::Lower(realpath)) != 0) return true;
    if (Interpreter::ExecuteFile(realpath)) return true;
    Debug::Error("Failed to import file \"" + realpath + "\".");
}

std::string Interpreter::GetStackDump()
{
    ScriptStackGuard stack;
    // Room for what the walks push: a level's function and one local, or the globals table, a key and a value.
    if (!lua_checkstack(state, 3)) return "";
    int levels = CountStackLevels();
    std::string dump;
    std::string indent;
    for (int i = 0; i < levels; ++i)
    {
        // Outermost call first: with 3 levels the order is 2, 1, 0, where 0 is the running
        // function. Each level is nested one tab deeper inside its caller.
        int level = levels - 1 - i;
        lua_Debug record;
        lua_getstack(state, level, &record);
        dump += indent + "Level" + String::FromInt(level) + " {\n";
        // The "f" option also pushes the level's function, which the end of the loop body pops.
        lua_getinfo(state, "nSluf", &record);
        dump += indent + "\tsource: " + record.source + "\n";
        dump += indent + "\tshort_src: " + record.short_src + "\n";
        dump += indent + "\tlinedefined: " + String::FromInt(record.linedefined) + "\n";
        dump += indent + "\tlastlinedefined: " + String::FromInt(record.lastlinedefined) + "\n";
        dump += indent + "\twhat: " + record.what + "\n";
        dump += indent + "\tcurrentline: " + String::FromInt(record.currentline) + "\n";
        if (record.name != nullptr) dump += indent + "\tname: " + record.name + "\n";
        if (record.namewhat != nullptr && record.namewhat[0] != '\0') dump += indent + "\tnamewhat: " + record.namewhat + "\n";
        dump += indent + "\tnups: " + String::FromInt(record.nups) + "\n";
        dump += indent + "\tlocals {\n";
        for (int local = 1;; ++local)
        {
            // Pushes the local's value along with giving its name. Past the last local it returns
            // null and pushes nothing, so the loop leaves before the pop.
            const char* name = lua_getlocal(state, &record, local);
            if (name == nullptr) break;
            std::string localname = name;
            // Names in "(*" are Lua's own temporaries; they and names with a leading underscore
            // are left out, but their values must still be popped.
            if (localname.compare(0, 2, "(*") != 0 && localname.compare(0, 1, "_") != 0)
                dump += indent + "\t\t" + localname + "=" + ValueToString(-1, 3, true) + "\n";
            lua_pop(state, 1);
        }
        dump += indent + "\t}\n";
        indent += "\t";
        // The function goes again: a deep stack must not pile one value per level on the frame.
        lua_pop(state, 1);
    }
    // Closes every level but the outermost: with 3 levels, two braces at 2 tabs and 1 tab. The
    // outermost stays open so that the globals fall inside it, and the final "}}" closes both.
    for (int i = 0; i + 1 < levels; ++i) dump += std::string(static_cast<size_t>(levels - 1 - i), '\t') + "}\n";

    dump += "\n\tGlobals {\n";
    lua_getglobal(state, "_G");
    if (lua_istable(state, -1))
    {
        lua_pushnil(state);
        while (lua_next(state, -2) != 0)
        {
            if (!lua_isfunction(state, -1))
            {
                std::string key = ValueToString(-2, 0, false);
                // The same conversion made the reserved keys, so the spellings agree. A depth of 3
                // opens tables three deep and shows deeper ones as "{}".
                if (reservednames.count(key) == 0) dump += "\t" + key + "=" + ValueToString(-1, 3, true) + "\n";
            }
            lua_pop(state, 1);
        }
    }
    dump += "\t}}";
    return dump;
}
