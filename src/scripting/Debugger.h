#pragma once
#include <string>

class Message;
struct lua_State;
struct lua_Debug;

// The engine's end of the remote script debugger: a network client that
// connects to the debugger tool, reports stops and engine errors with the Lua
// stack, and obeys the tool's break, step and continue commands. Breakpoints
// live here, and a Lua hook tests them. Scripts reach Connect, Disconnect and
// IsConnected through Interpreter, under those names.
class Debugger
{
public:
    // Connects and waits for the link; a time-out of 0 or less waits without
    // limit. A port outside 0 to 65535 gives false at once. Creates the Lua
    // state when there is none, and with it the client.
    static bool Connect(const std::string& hostname, int port, int timeout);
    // False when the debugger did not confirm in time: the link is then dropped at once.
    static bool Disconnect(int timeout);
    static bool IsConnected() { return connected; }
    // Asks the client to connect again to the last address; does not wait.
    static bool Reconnect();
    // A new client, unconnected: the interpreter calls it for every new Lua state.
    // Breakpoints and the step mode stay.
    static void Restart();

    static bool LoadBreakpoints(const std::string& path);
    // Lines are 0-based; sources compare in lower case with "/" separators.
    static void SetBreakpoint(const std::string& source, int line);
    static void RemoveBreakpoint(const std::string& source, int line);
    // The Lua line is 1-based.
    static bool IsBreakpoint(const std::string& source, int lualine);

    // Gives the thread the hook the debugger needs now, or takes it away.
    // Without a debugger and with no step pending a stop would send nothing
    // and hold nothing, so no thread has the hook then: scripts run at full
    // speed. Called for a new state, for the threads that run when a debugger
    // connects, and by the coroutine wrappers whenever control moves to a
    // thread (scripting/ScriptThreads.h), so that every thread that runs while
    // a debugger is connected or a step is pending has the hook.
    static void FollowHook(lua_State* thread);
    // Step and breakpoint stops, and a look at the link every 200 ms.
    static void Hook(lua_State* state, lua_Debug* record);
    // Handles the debugger's messages with the game clock paused; with wait, holds until it lets the program go on.
    static void Poll(bool wait);
    // Handles one message of the debugger (Poll passes each it receives); true
    // when it lets the program go on. Its payload is untrusted.
    static bool HandleMessage(const Message& message);
    // Sends the stack dump and the error text to the debugger and holds until it lets go.
    static void ReportError(const std::string& text);
    // Sends the stack dump and holds until the debugger lets go.
    static void ReportStop();

private:
    static bool connected;
};
