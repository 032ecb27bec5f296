#pragma once
#include <string>

class AABB;
class Mat3;
class Mat4;
class Object;
class Vec2;
class Vec3;
class Vec4;
struct lua_State;
struct lua_Debug;

// The one Lua state of the process: created on first use with the Lua
// libraries, the engine's script bindings and the engine's global tables.
// Engine code moves values to and from Lua only through these functions.
// A failed protected call or a script that does not compile ends the
// program with a "Lua Error: " line and exit code 1.
class Interpreter
{
public:
    // Creates (or re-creates) the state. Refused with a warning while a script runs,
    // since closing the state would pull it from under the running call.
    static void Reset();
    // Runs a script file (a ".luo" file stands in for a missing ".lua" file); false when unreadable.
    static bool ExecuteFile(const std::string& path);
    static bool ExecuteString(const std::string& source);
    // Compiles without running; false when unreadable (no message) or not compilable ("Lua:" line).
    static bool EvaluateFile(const std::string& path);
    static bool EvaluateString(const std::string& source);
    // Protected call of the function below the arguments; errorfunction is the handler's stack index.
    static bool Invoke(int argumentcount, int resultcount, int errorfunction);
    // Asserts that the bottom value is a function; answers its negative index.
    static int CheckError();
    static void CollectGarbage();
    // Reports the error message on the stack top and ends the program.
    [[noreturn]] static void HandleError();
    static int Panic(lua_State* state);
    // True while a call made through Invoke runs.
    static bool InProtectedCall() { return inprotectedcall; }

    // Stack access. Indices follow Lua: 1 is the bottom, -1 the top.
    static int GetStackSize();
    static void SetStackSize(int size);
    static void Pop(int count = 1);
    static void Remove(int index);
    static void PushValue(int index);
    static void PushNull();
    static void NewTable();
    static void PushBool(bool value);
    // Passed through single precision and rounded, as the engine's numbers always were.
    static void PushInt(int value);
    static void PushFloat(float value);
    static void PushString(const std::string& text);
    static void PushCObject(void* pointer);
    // Null pushes nil; owned hands the object to Lua's collector.
    static void PushObject(Object* object, bool owned = false);
    // Each pushes a new copy that Lua owns (a box is made again from its corners).
    static void PushVec2(const Vec2& value);
    static void PushVec3(const Vec3& value);
    static void PushVec4(const Vec4& value);
    static void PushMat3(const Mat3& value);
    static void PushMat4(const Mat4& value);
    static void PushAABB(const AABB& value);
    static bool IsBool(int index = -1);
    static bool IsFunction(int index = -1);
    static bool IsTable(int index = -1);
    static bool IsNumber(int index = -1);
    static bool IsString(int index = -1);
    static bool IsObject(int index = -1);
    static bool ToBool(int index = -1);
    static float ToNumber(int index = -1);
    static std::string ToString(int index = -1);
    static Object* ToObject(int index = -1);
    static void GetGlobal(const std::string& name);
    static void SetGlobal(const std::string& name);
    static void GetField(const std::string& name, int index = -1);
    static void SetField(const std::string& name, int index = -2);
    static void GetTable(int index = -2);
    static void SetTable(int index = -3);
    // Copies every key and value of the table at source into the table at target (one level).
    static void CopyTable(int source, int target);

    // Text of one value; depth limits how far tables are opened.
    static std::string ValueToString(int index, int depth, bool quotestrings);
    // The call stack with its locals and the game's globals, as the debugger reads it.
    static std::string GetStackDump();
    static int CountStackLevels();
    static int Release(Object* object);
    // Hands the object to Lua's collector, which later releases it.
    static void TakeOwnership(Object* object);

    // Remote script debugger: the engine connects to the debugger tool, reports
    // stops and errors, and obeys its break, step and continue commands.
    // Connects and waits for the link; a time-out of 0 or less waits without limit.
    // A port outside 0 to 65535 gives false at once.
    static bool Connect(const std::string& hostname = "127.0.0.1", int port = 7777, int timeout = 5000);
    // False when the debugger did not confirm in time: the link is then dropped at once.
    static bool Disconnect(int timeout = 5000);
    static bool IsConnected() { return connected; }
    // Asks the client to connect again to the last address; does not wait.
    static bool Reconnect();
    static bool LoadBreakpoints(const std::string& path);
    // Lines are 0-based; sources compare in lower case with "/" separators.
    static void SetBreakpoint(const std::string& source, int line);
    static void RemoveBreakpoint(const std::string& source, int line);
    // The Lua line is 1-based.
    static bool IsBreakpoint(const std::string& source, int lualine);
    // Installed for call, return and line events: step and breakpoint stops, and a look at the link every 200 ms.
    static void DebugHook(lua_State* state, lua_Debug* record);
    // Handles the debugger's messages with the game clock paused; with wait, holds until it lets the program go on.
    static void PollDebugger(bool wait);
    // Sends the stack dump and the error text to the debugger and holds until it lets go.
    static void ReportError(const std::string& text);
    // Sends the stack dump and holds until the debugger lets go.
    static void ReportStop();

    // Creates the state when there is none; every stack operation does this first.
    static void EnsureState();
    // The state itself, for the scripting layer's own glue (object pushes, the bindings).
    static lua_State* GetState();
    // False before the first state is made and while Reset replaces it.
    static bool HasState() { return state != nullptr; }

private:
    static void CreateDebuggerClient();
    static void DeleteDebuggerClient();
    static void EnterGlobalNamesAsReserved();

    static lua_State* state;
    static bool inprotectedcall;
    static bool connected;
};

// Runs a script file once per Lua state; true when it ran now or had run before.
bool import(const std::string& path);
