// The remote script debugger's side in the engine. The link runs over the
// network driver's client; until that driver exists no connection can be
// made, so the hook, the polling and the reports have nothing to talk to.
// Breakpoints are kept already: they need no link.
#include <map>
#include <set>

#include <lua.hpp>

#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "scripting/Interpreter.h"

bool Interpreter::connected = false;

namespace {
// 0-based line to the sources (lower case, "/" separators) that break there.
std::map<int, std::set<std::string>> breakpoints;

std::string BreakpointSource(const std::string& source)
{
    return String::Lower(String::Replace(source, "\\", "/"));
}
}

void Interpreter::CreateDebuggerClient()
{
    // The network driver's client is made here once the network driver exists.
}

void Interpreter::DeleteDebuggerClient()
{
}

bool Interpreter::Connect(const std::string&, int, int)
{
    GetState();
    // No network client yet: the connection request is refused.
    return false;
}

bool Interpreter::Disconnect(int)
{
    if (!connected) return true;
    connected = false;
    return true;
}

bool Interpreter::Reconnect()
{
    return false;
}

void Interpreter::DebugHook(lua_State*, lua_Debug*)
{
    // Step and breakpoint stops and the periodic poll go here; without a
    // connection none of them has anything to do.
}

void Interpreter::PollDebugger(bool)
{
    if (!connected) return;
}

void Interpreter::ReportError(const std::string&)
{
    if (!connected) return;
}

void Interpreter::ReportStop()
{
    if (!connected) return;
}

void Interpreter::SetBreakpoint(const std::string& source, int line)
{
    std::string key = BreakpointSource(source);
    System::Print("Setting breakpoint " + key + " (" + String::FromInt(line) + ")");
    breakpoints[line].insert(key);
}

void Interpreter::RemoveBreakpoint(const std::string& source, int line)
{
    std::string key = BreakpointSource(source);
    System::Print("Removing breakpoint " + key + " (" + String::FromInt(line) + ")");
    auto entry = breakpoints.find(line);
    if (entry == breakpoints.end()) return;
    entry->second.erase(key);
    if (entry->second.empty()) breakpoints.erase(entry);
}

bool Interpreter::IsBreakpoint(const std::string& source, int lualine)
{
    auto entry = breakpoints.find(lualine - 1);
    return entry != breakpoints.end() && entry->second.count(BreakpointSource(source)) != 0;
}

bool Interpreter::LoadBreakpoints(const std::string& path)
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
