#include "core/System.h"

#include <malloc.h>

#include <cstdio>
#include <map>
#include <vector>

#include "core/Debug.h"
#include "core/Object.h"
#include "core/ScriptHooks.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/Watch.h"

// The address sanitizer replaces the C allocator, whose statistics then stay at zero.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANTESK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTESK_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ORVANTESK_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

std::string System::applicationname = "Orvantesk";
int System::gcsuspendcount = 0;
int System::enginesuspendcount = 0;
int System::postponingcount = 0;
System::EventCallback System::eventcallback = nullptr;
System::ErrorCallback System::errorcallback = nullptr;
System::TexturePathCallback System::texturepathcallback = nullptr;
System::MessageBoxFunction System::messagebox = nullptr;

namespace {
bool printenabled = true;
std::multimap<int, System::Hook> systemhooks;
std::map<std::string, std::string> commandline;  // never saved
std::map<std::string, std::string> settings;     // the settings file's contents

// Work waiting for the end of the work that postpones deletions, with the object it is for.
struct DeferredWork
{
    Watch<Object> object;
    void (*work)(Object* object);
};
std::vector<DeferredWork> deferredwork;

void RunDeferredWork()
{
    // The work may begin and end suspensions of its own, and defer more.
    while (!deferredwork.empty())
    {
        std::vector<DeferredWork> due;
        due.swap(deferredwork);
        for (DeferredWork& item : due)
            if (item.object != nullptr) item.work(item.object);
    }
}

// The end of the last suspension: Lua collects only as far as its heap can
// have changed since the last full collection (a large heap by steps); the
// queue empties as always.
void CollectAtResume()
{
    if (ScriptHooks::current.collectgarbageatresume != nullptr) ScriptHooks::current.collectgarbageatresume();
    Object::DeleteQueuedObjects();
}

bool HoldsLineEnd(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}
}

void System::Print(const std::string& text)
{
    if (!printenabled) return;
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    CallHooks(PrintHook, text);
}

void System::Print(Object& object) { Print(object.ToString()); }
void System::Print(Object* object) { Print(object != nullptr ? object->ToString() : std::string("0x00000000")); }
void System::Print(int value) { Print(String::FromInt(value)); }
void System::Print(long value) { Print(String::FromLong(value)); }
void System::Print(unsigned long value) { Print(String::FromULong(value)); }
void System::Print(float value) { Print(String::FromDouble(value)); }
void System::Print(double value) { Print(String::FromDouble(value)); }
void System::SetPrintEnabled(bool enabled) { printenabled = enabled; }

void System::AddHook(int id, Hook function)
{
    if (function != nullptr) systemhooks.emplace(id, function);
}

void System::RemoveHook(int id, Hook function)
{
    auto range = systemhooks.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == function)
        {
            systemhooks.erase(it);
            return;
        }
    }
}

void System::CallHooks(int id, const std::string& text)
{
    auto range = systemhooks.equal_range(id);
    if (range.first == range.second) return;
    std::string buffer = text;  // hooks get their own zero-terminated copy
    for (auto it = range.first; it != range.second; ++it) it->second(buffer.c_str());
}

void System::CallHooks(int id)
{
    auto range = systemhooks.equal_range(id);
    for (auto it = range.first; it != range.second; ++it) it->second(nullptr);
}

std::string System::GetProperty(const std::string& key, const std::string& defaultvalue)
{
    auto it = commandline.find(key);
    if (it != commandline.end()) return it->second;
    it = settings.find(key);
    if (it != settings.end()) return it->second;
    return defaultvalue;
}

void System::SetProperty(const std::string& key, const std::string& value)
{
    commandline.erase(key);
    if (value.empty())
        settings.erase(key);
    else
        settings[key] = value;
}

void System::ClearProperties()
{
    commandline.clear();
    settings.clear();
}

void System::ReadSettings(Stream* stream)
{
    while (!stream->Eof())
    {
        std::vector<std::string> pieces = String::Split(stream->ReadLine(), "=");
        if (pieces.size() != 2) continue;
        settings[String::Trim(pieces[0])] = String::Trim(pieces[1]);
    }
}

bool System::WriteSettings(Stream* stream)
{
    for (const auto& setting : settings)
    {
        if (setting.second.empty()) continue;
        // A line end in a key or value (the reader also ends lines at a zero byte)
        // would let it inject settings of its own.
        if (HoldsLineEnd(setting.first) || HoldsLineEnd(setting.second))
        {
            Debug::Warning("Setting \"" + setting.first + "\" holds a line break and was not saved.");
            continue;
        }
        stream->WriteLine(setting.first + "=" + setting.second);
    }
    return stream->Flush();
}

void System::ParseCommandLine(int argc, const char* const* argv)
{
    std::string pendingkey;
    bool pending = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (pending)
        {
            commandline[pendingkey] = argument;
            pending = false;
            continue;
        }
        if (argument.size() < 2) continue;
        if (argument[0] == '+')
        {
            pendingkey = argument.substr(1);
            pending = true;
        }
        else if (argument[0] == '-')
        {
            commandline[argument.substr(1)] = "1";
        }
    }
}

int System::GCSuspend()
{
    return ++gcsuspendcount;
}

void System::GCResume()
{
    // A script resumes only what it suspended itself: the engine's own
    // suspensions end with the work they protect.
    if (enginesuspendcount != 0 && gcsuspendcount <= enginesuspendcount) return;
    --gcsuspendcount;
    if (gcsuspendcount == 0) CollectAtResume();
}

void System::CollectGarbage()
{
    if (ScriptHooks::current.collectgarbage != nullptr) ScriptHooks::current.collectgarbage();
    // What is released during the engine's work may still be in its hands.
    if (enginesuspendcount == 0) Object::DeleteQueuedObjects();
}

void System::BeginEngineSuspension(bool postponedeletions)
{
    ++gcsuspendcount;
    ++enginesuspendcount;
    if (postponedeletions) ++postponingcount;
}

void System::EndEngineSuspension(bool postponedeletions)
{
    // The deferred work runs while this suspension still counts: what it releases waits for the collection below.
    if (postponedeletions && --postponingcount == 0) RunDeferredWork();
    --enginesuspendcount;
    --gcsuspendcount;
    if (gcsuspendcount == 0 && enginesuspendcount == 0) CollectAtResume();
}

void System::AfterPostponedDeletions(Object* object, void (*work)(Object* object))
{
    if (postponingcount == 0)
        work(object);
    else
        deferredwork.push_back({Watch<Object>(object), work});
}

void System::ShowMessage(const std::string& text)
{
    if (messagebox == nullptr || !messagebox(text)) Print(text);
}

long System::GetMemoryUsage()
{
#ifdef ORVANTESK_ADDRESS_SANITIZER
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
#endif
}

void System::SetCallback(int type, void* function)
{
    switch (type)
    {
    case EventCallbackType: eventcallback = reinterpret_cast<EventCallback>(function); break;
    case ErrorCallbackType: errorcallback = reinterpret_cast<ErrorCallback>(function); break;
    case TexturePathCallbackType: texturepathcallback = reinterpret_cast<TexturePathCallback>(function); break;
    default: break;
    }
}
