// Everything runs on the main thread: the link is polled, never served by a thread.
#include "scripting/Debugger.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <lua.hpp>

#include "core/Bank.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "core/Time.h"
#include "files/FileSystem.h"
#include "network/Address.h"
#include "network/Client.h"
#include "network/Message.h"
#include "network/NetworkDriver.h"
#include "platform/Window.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptThreads.h"

bool Debugger::connected = false;

namespace {
// Message ids, engine to debugger.
constexpr int StackDumpId = -101;
constexpr int ErrorTextId = -108;
// Message ids, debugger to engine.
constexpr int BreakId = -112;
constexpr int BreakpointsId = -111;
constexpr int StepOutId = -107;   // stop at the next return
constexpr int StepInId = -106;    // stop at the next call
constexpr int StepOverId = -105;  // stop at the next line
constexpr int ContinueId = -104;

// The highest UDP port.
constexpr int MaxPort = 65535;

// What the debugger link passes to the client's send.
constexpr int DebuggerChannel = 3;
constexpr int DebuggerSendFlags = Message::Sequenced;

// Where the hook stops next, besides breakpoints.
enum StepMode
{
    NoStep = 0,
    StepToLine = 1,
    StepToReturn = 2,
    StepToCall = 3,
};

// The events the hook watches while a thread has it.
constexpr int HookMask = LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE;

// The hook looks at the link at most this often while a script runs.
constexpr uint32_t PollIntervalMs = 200;
// Sleep between two polls of the link while waiting.
constexpr int PollSleepMs = 1;

// A break while held nests one hold deeper; past this depth a break is
// ignored, so that a flood of breaks cannot exhaust the stack.
constexpr int MaxNestedBreaks = 64;

// Breakpoint entry kind that sets; any other kind removes.
constexpr int SetBreakpointKind = 1;
// A breakpoint message announcing more entries than this is dropped whole.
constexpr int MaxBreakpointEntries = 65536;
// Bytes of the smallest entry: kind, an empty source's zero byte, line.
constexpr int MinBreakpointEntrySize = 4 + 1 + 4;

Client* client = nullptr;  // owned; made anew for every Lua state
Address address;           // of the last Connect
int stepmode = NoStep;     // survives Reset
int breakdepth = 0;        // holds opened by breaks that are still waiting
uint32_t lastpoll = 0;     // Time::Millisecs of the last periodic poll

// 0-based line to the sources (lower case, "/" separators) that break there; survives Reset.
std::map<int, std::set<std::string>> breakpoints;

std::string BreakpointSource(const std::string& source)
{
    return String::Lower(String::Replace(source, "\\", "/"));
}

// BreakpointSource of a chunk name, remembered for the last one asked: a
// script's lines mostly come from the same chunk, one after another.
const std::string& HookSource(const char* source)
{
    static std::string lastsource;
    static std::string lastkey;
    if (lastsource != source)
    {
        lastsource = source;
        lastkey = BreakpointSource(lastsource);
    }
    return lastkey;
}

bool Elapsed(uint32_t start, int timeout)
{
    return timeout > 0 && Time::Millisecs() - start > static_cast<uint32_t>(timeout);
}

void Send(int id, const std::string& text)
{
    if (client != nullptr) client->Send(id, text, DebuggerChannel, DebuggerSendFlags);
}

void SendStackDump()
{
    Send(StackDumpId, Interpreter::GetStackDump());
}

struct BreakpointChange
{
    bool set;
    std::string source;
    int line;
};

void DropBreakpointMessage(const std::string& reason)
{
    System::Print("Warning: Dropped a breakpoint message from the debugger: " + reason + ".");
}

// Reads a breakpoint message's payload (count, then kind, source text and line
// per entry) without reading past its end. False, with the reason printed,
// when the payload is shorter than its count announces or the count is out of
// bounds; the message is then dropped whole.
bool ReadBreakpointChanges(const Bank* data, std::vector<BreakpointChange>* changes)
{
    const int size = data != nullptr ? data->GetSize() : 0;
    const char* bytes = data != nullptr ? data->GetBuffer() : nullptr;
    int offset = 0;
    auto readint = [&](int* value) {
        if (size - offset < 4) return false;
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
        *value = static_cast<int>(word);
        offset += 4;
        return true;
    };

    int count = 0;
    if (!readint(&count))
    {
        DropBreakpointMessage("it has no entry count");
        return false;
    }
    if (count < 0 || count > MaxBreakpointEntries)
    {
        DropBreakpointMessage("entry count " + String::FromInt(count) + " is outside 0 to " +
                              String::FromInt(MaxBreakpointEntries));
        return false;
    }
    if (count > (size - offset) / MinBreakpointEntrySize)
    {
        DropBreakpointMessage("entry count " + String::FromInt(count) + " is more than its " + String::FromInt(size) +
                              " bytes can hold");
        return false;
    }
    for (int entry = 0; entry < count; ++entry)
    {
        BreakpointChange change;
        int kind = 0;
        const void* end = nullptr;
        if (readint(&kind)) end = std::memchr(bytes + offset, 0, static_cast<size_t>(size - offset));
        if (end == nullptr)
        {
            DropBreakpointMessage("entry " + String::FromInt(entry + 1) + " of " + String::FromInt(count) +
                                  " runs past the end");
            return false;
        }
        const int length = static_cast<int>(static_cast<const char*>(end) - (bytes + offset));
        change.set = kind == SetBreakpointKind;
        change.source.assign(bytes + offset, static_cast<size_t>(length));
        offset += length + 1;
        if (!readint(&change.line))
        {
            DropBreakpointMessage("entry " + String::FromInt(entry + 1) + " of " + String::FromInt(count) +
                                  " runs past the end");
            return false;
        }
        changes->push_back(change);
    }
    return true;
}

void ApplyBreakpointMessage(const Bank* data)
{
    std::vector<BreakpointChange> changes;
    if (!ReadBreakpointChanges(data, &changes)) return;
    for (const BreakpointChange& change : changes)
    {
        if (change.set)
            Debugger::SetBreakpoint(change.source, change.line);
        else
            Debugger::RemoveBreakpoint(change.source, change.line);
    }
}
}

bool Debugger::HandleMessage(const Message& message)
{
    switch (message.id)
    {
    case BreakId:
        if (breakdepth >= MaxNestedBreaks)
        {
            System::Print("Warning: Ignored a break from the debugger: the program is already held " +
                          String::FromInt(breakdepth) + " breaks deep.");
            return false;
        }
        ++breakdepth;
        SendStackDump();
        Debugger::Poll(true);
        --breakdepth;
        return false;
    case BreakpointsId:
        ApplyBreakpointMessage(message.data);
        return false;
    case StepOutId:
        stepmode = StepToReturn;
        return true;
    case StepInId:
        stepmode = StepToCall;
        return true;
    case StepOverId:
        stepmode = StepToLine;
        return true;
    case ContinueId:
    {
        // The game gets the focus back from the debugger's window.
        Window* window = Window::GetCurrent();
        if (window != nullptr) window->Activate();
        stepmode = NoStep;
        return true;
    }
    case Message::Disconnect:
        return true;
    default:
        return false;
    }
}

namespace {
// Whether a stop could hold the program or a step is pending.
bool Watching()
{
    return Debugger::IsConnected() || stepmode != NoStep;
}

bool StepStopsAt(int event)
{
    switch (stepmode)
    {
    case StepToLine: return event == LUA_HOOKLINE;
    case StepToReturn: return event == LUA_HOOKRET || event == LUA_HOOKTAILRET;
    case StepToCall: return event == LUA_HOOKCALL;
    default: return false;
    }
}
}

void Debugger::FollowHook(lua_State* L)
{
    if (Watching())
    {
        if (lua_gethook(L) != Hook || lua_gethookmask(L) != HookMask) lua_sethook(L, Hook, HookMask, 0);
    }
    else if (lua_gethook(L) == Hook)
    {
        lua_sethook(L, nullptr, 0, 0);
    }
}

void Debugger::Restart()
{
    delete client;
    client = nullptr;
    connected = false;
    // Without a network driver there is no link to make.
    NetworkDriver* driver = NetworkDriver::GetCurrent();
    client = driver != nullptr ? driver->CreateClient() : nullptr;
}

bool Debugger::Connect(const std::string& hostname, int port, int timeout)
{
    lastpoll = Time::Millisecs();
    Interpreter::EnsureState();
    // A port the transport cannot name must not wrap round to one it can.
    if (port < 0 || port > MaxPort) return false;
    address = Address(hostname, static_cast<uint16_t>(port));
    // The client drops any present connection at once.
    connected = false;
    if (client == nullptr || client->Connect(address) == nullptr) return false;

    const uint32_t start = Time::Millisecs();
    for (;;)
    {
        std::unique_ptr<Message> message(client->Update(0));
        if (message != nullptr && message->id == Message::Connect)
        {
            connected = true;
            // A script that connects goes on under the hook, and so does the
            // main thread; coroutines take it when they are resumed.
            lua_State* mainthread = Interpreter::GetState();
            FollowHook(mainthread);
            FollowHook(ScriptThreads::Running(mainthread));
            return true;
        }
        // The transport gave up on the attempt: no connect event can follow.
        if (message != nullptr && message->id == Message::Disconnect) return false;
        if (Elapsed(start, timeout)) return false;
        Time::Delay(PollSleepMs);
    }
}

bool Debugger::Disconnect(int timeout)
{
    if (!connected) return true;
    client->Disconnect(false);
    const uint32_t start = Time::Millisecs();
    for (;;)
    {
        std::unique_ptr<Message> message(client->Update(0));
        if (message != nullptr && message->id == Message::Disconnect)
        {
            connected = false;
            return true;
        }
        if (Elapsed(start, timeout))
        {
            client->Disconnect(true);
            connected = false;
            return false;
        }
        Time::Delay(PollSleepMs);
    }
}

bool Debugger::Reconnect()
{
    return client != nullptr && client->Connect(address) != nullptr;
}

void Debugger::Hook(lua_State* L, lua_Debug* record)
{
    // The debugger went, or the last step stopped: this thread runs without the hook again.
    if (!Watching())
    {
        FollowHook(L);
        return;
    }
    if (stepmode != NoStep && StepStopsAt(record->event))
    {
        stepmode = NoStep;
        ReportStop();
        return;
    }
    // Without a debugger a stop would send nothing and hold nothing: the
    // ordinary path ends here, with no lookup and no clock read.
    if (!connected) return;

    // Lua sets the current line of a line event itself; the source is fetched
    // only for lines that have breakpoints.
    if (record->event == LUA_HOOKLINE && !breakpoints.empty())
    {
        auto entry = breakpoints.find(record->currentline - 1);
        if (entry != breakpoints.end())
        {
            lua_getinfo(L, "S", record);
            if (entry->second.count(HookSource(record->source)) != 0)
            {
                ReportStop();
                return;
            }
        }
    }

    const uint32_t now = Time::Millisecs();
    if (now - lastpoll >= PollIntervalMs)
    {
        lastpoll = now;
        Poll(false);
    }
}

void Debugger::Poll(bool wait)
{
    if (!connected || client == nullptr) return;
    const bool waspaused = Time::IsPaused();
    Time::Pause();
    // A lost connection ends every wait, nested ones included.
    while (connected)
    {
        std::unique_ptr<Message> message(client->Update(0));
        if (message == nullptr && !wait) break;
        if (message != nullptr)
        {
            if (message->id == Message::Disconnect) connected = false;
            if (HandleMessage(*message)) break;
        }
        Time::Delay(PollSleepMs);
    }
    if (!waspaused) Time::Resume();
}

void Debugger::ReportError(const std::string& text)
{
    if (!connected) return;
    SendStackDump();
    Send(ErrorTextId, text);
    Poll(true);
}

void Debugger::ReportStop()
{
    if (!connected) return;
    SendStackDump();
    Poll(true);
}

void Debugger::SetBreakpoint(const std::string& source, int line)
{
    std::string key = BreakpointSource(source);
    System::Print("Setting breakpoint " + key + " (" + String::FromInt(line) + ")");
    breakpoints[line].insert(key);
}

void Debugger::RemoveBreakpoint(const std::string& source, int line)
{
    std::string key = BreakpointSource(source);
    System::Print("Removing breakpoint " + key + " (" + String::FromInt(line) + ")");
    auto entry = breakpoints.find(line);
    if (entry == breakpoints.end()) return;
    entry->second.erase(key);
    if (entry->second.empty()) breakpoints.erase(entry);
}

bool Debugger::IsBreakpoint(const std::string& source, int lualine)
{
    auto entry = breakpoints.find(lualine - 1);
    return entry != breakpoints.end() && entry->second.count(BreakpointSource(source)) != 0;
}

bool Debugger::LoadBreakpoints(const std::string& path)
{
    Stream* stream = FileSystem::ReadFile(path);
    if (stream == nullptr) return false;
    while (!stream->Eof())
    {
        std::string source = stream->ReadLine();
        if (stream->Eof()) break;
        for (const std::string& item : String::Split(stream->ReadLine(), ","))
            SetBreakpoint(source, String::Int(item));
    }
    stream->Release();
    return true;
}
