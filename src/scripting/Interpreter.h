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

// The one Lua state of the process: created on first use with the Lua
// libraries, the engine's script bindings and the engine's global tables.
// Engine code moves values to and from Lua only through these functions, and
// calls Lua functions through ScriptCall, which restores the stack after.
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
    // Asserts that the bottom value of the current frame is a function; answers its negative index.
    static int CheckError();
    // A full Lua collection.
    static void CollectGarbage();
    // Bytes the state holds; 0 without a state.
    static long GetMemoryUsage();
    // The collection at the end of a garbage-collection suspension: none, full
    // or one incremental step, as far as the heap can have changed (ScriptHeap).
    static void CollectGarbageAtResume();
    // Reports the error message on the stack top and ends the program.
    [[noreturn]] static void HandleError();
    static int Panic(lua_State* state);
    // True while a call made through Invoke runs.
    static bool InProtectedCall() { return inprotectedcall; }

    // Stack access. Indices follow Lua: 1 is the bottom, -1 the top.
    // Every push first makes sure of this much room on the stack, for the
    // value and what its push looks up on the way (an object's class and
    // handle): Lua's own pushes do not check. It is what Lua grants a native
    // function on entry; past Lua's limit for one frame the push is an error.
    static constexpr int PushRoom = 20;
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

    // The remote script debugger (Debugger), under the names scripts call it by.
    static bool Connect(const std::string& hostname = "127.0.0.1", int port = 7777, int timeout = 5000);
    static bool Disconnect(int timeout = 5000);
    static bool IsConnected();

    // Creates the state when there is none; every stack operation does this first.
    static void EnsureState();
    // The state itself, for the scripting layer's own glue (object pushes, the bindings).
    static lua_State* GetState();
    // False before the first state is made and while Reset replaces it.
    static bool HasState() { return state != nullptr; }

    // Registers the script API (every bound class, function and constant) in a new state.
    using ApiOpener = int (*)(lua_State* state);
    // The script API sits above every subsystem, so the program hands its opener
    // over at start; without one a state has the Lua libraries only.
    static void SetApiOpener(ApiOpener opener) { apiopener = opener; }

private:
    static void EnterGlobalNamesAsReserved();
    // The state, made when there is none, with PushRoom free on its stack.
    static lua_State* StateWithPushRoom();

    static lua_State* state;
    static ApiOpener apiopener;
    static bool inprotectedcall;
};

// Runs a script file once per Lua state; true when it ran now or had run before.
bool import(const std::string& path);
