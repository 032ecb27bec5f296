#include "steam/client/LocalClient.h"

#include <algorithm>
#include <system_error>

#include "steam/client/ClientFiles.h"

namespace fs = std::filesystem;

namespace {
const char* const SettingsFile = "client.cfg";
const char* const ControllersFile = "controllers.txt";
const char* const CallLogFile = "calls.log";
const char* const ScreenshotsFolder = "screenshots";
// The log in memory keeps this many calls; older ones leave in halves (the file keeps them all).
const size_t MaxLoggedCalls = 200000;
// The client's own messages: a plain warning (1 would be fatal to the engine).
const int WarningSeverity = 0;
}

LocalClient& LocalClient::Get()
{
    // Never destroyed: call results may unregister from static destructors.
    static LocalClient* client = new LocalClient;
    return *client;
}

bool LocalClient::Init()
{
    if (running)
    {
        Log("SteamAPI_Init");
        return true;
    }
    std::error_code error;
    root = fs::absolute(rootsetting, error);
    Log("SteamAPI_Init");
    if (error || !ClientFiles::IsFolder(root)) return false;
    ReadSettings();
    running = settings.running;
    return running;
}

void LocalClient::ReadSettings()
{
    // Each start reads the file afresh, and only its own warnings wait for the hook.
    settings = ClientSettings();
    heldwarnings.clear();
    std::string text;
    fs::path file = root / SettingsFile;
    if (ClientFiles::Read(file, ClientFiles::MaxTextFileSize, text)) WarnMalformed(file, settings.Read(text));
}

void LocalClient::Shutdown()
{
    Log("SteamAPI_Shutdown");
    running = false;
    warninghook = nullptr;
    StopControllers();
    pending.clear();
    registrations.clear();
    cloud.Forget();
    workshop.Forget();
    downloads.Forget();
}

void LocalClient::RunCallbacks()
{
    Log("SteamAPI_RunCallbacks");
    if (!running) return;
    downloads.Pump();
    // Due answers leave the queue before any is delivered: a receiver may make new requests.
    std::vector<PendingAnswer> due;
    for (auto answer = pending.begin(); answer != pending.end();)
    {
        if (--answer->pumpsleft > 0)
        {
            ++answer;
            continue;
        }
        due.push_back(std::move(*answer));
        answer = pending.erase(answer);
    }
    for (PendingAnswer& answer : due)
    {
        auto registered = registrations.find(answer.call);
        if (registered == registrations.end() || registered->second->GetCallbackId() != answer.callbackid) continue;
        CCallbackBase* callback = registered->second;
        registrations.erase(registered);
        callback->Run(answer.record.data(), static_cast<int>(answer.record.size()), false, answer.call);
    }
}

void LocalClient::Register(CCallbackBase* callback, SteamCallHandle call)
{
    if (callback != nullptr && call != 0) registrations[call] = callback;
}

void LocalClient::Unregister(CCallbackBase* callback, SteamCallHandle call)
{
    auto registered = registrations.find(call);
    if (registered != registrations.end() && registered->second == callback) registrations.erase(registered);
}

void LocalClient::Log(const std::string& name, const std::vector<std::string>& arguments)
{
    std::string line = name + "(";
    for (size_t i = 0; i < arguments.size(); ++i) line += (i > 0 ? ", " : "") + arguments[i];
    line += ")";
    if (calllog.size() >= MaxLoggedCalls) calllog.erase(calllog.begin(), calllog.begin() + MaxLoggedCalls / 2);
    calllog.push_back(line);
    if (!root.empty() && ClientFiles::IsFolder(root)) ClientFiles::AppendLine(root / CallLogFile, line);
}

void LocalClient::SetWarningHook(SteamWarningHook hook)
{
    warninghook = hook;
    std::vector<std::pair<int, std::string>> held;
    held.swap(heldwarnings);
    for (const auto& warning : held) Warn(warning.first, warning.second);
}

void LocalClient::Warn(int severity, const std::string& text)
{
    if (warninghook == nullptr)
        heldwarnings.emplace_back(severity, text);
    else
        warninghook(severity, text.c_str());
}

void LocalClient::WarnMalformed(const fs::path& file, const std::vector<int>& lines)
{
    for (int line : lines)
        Warn(WarningSeverity, "Skipped malformed line " + std::to_string(line) + " of \"" + file.string() + "\".");
}

bool LocalClient::Refused(const std::string& name) const
{
    return refused.count(name) > 0;
}

int32_t LocalClient::ForcedResult(const std::string& name, uint64_t item) const
{
    for (const Forced& entry : forced)
        if (entry.name == name && (entry.item == 0 || entry.item == item)) return entry.result;
    return 0;
}

void LocalClient::ForceResult(const std::string& name, int32_t result, uint64_t item)
{
    for (Forced& entry : forced)
        if (entry.name == name && entry.item == item)
        {
            entry.result = result;
            return;
        }
    forced.push_back({name, item, result});
}

SteamCallHandle LocalClient::QueueBytes(int callbackid, std::vector<unsigned char> record, int pumps)
{
    SteamCallHandle call = nextcall++;
    pending.push_back({call, callbackid, std::move(record), std::max(settings.answerpumps, pumps)});
    return call;
}

fs::path LocalClient::UserFolder() const
{
    return root / "users" / std::to_string(settings.userid);
}

ScreenshotHandle LocalClient::AddScreenshot(const std::string& path, int width, int height)
{
    std::string bytes;
    if (width <= 0 || height <= 0 || !ClientFiles::Read(path, ClientFiles::MaxContentSize, bytes)) return 0;
    // Numbered on from the library's files, so that a later run adds rather than replaces.
    std::string extension = fs::path(path).extension().string();
    std::error_code error;
    while (fs::exists(root / ScreenshotsFolder / (std::to_string(nextscreenshot) + extension), error)) ++nextscreenshot;
    if (!ClientFiles::Write(root / ScreenshotsFolder / (std::to_string(nextscreenshot) + extension), bytes)) return 0;
    return nextscreenshot++;
}

bool LocalClient::StartControllers()
{
    std::string text;
    fs::path file = root / ControllersFile;
    controllers = ControllerScript();
    if (ClientFiles::Read(file, ClientFiles::MaxTextFileSize, text)) WarnMalformed(file, controllers.Read(text));
    controllerframe = 0;
    controllersstarted = true;
    return true;
}

void LocalClient::StopControllers()
{
    controllersstarted = false;
    controllerframe = 0;
}

bool LocalClient::ControllerState(uint32_t controller, SteamControllerState_t& state) const
{
    return controllersstarted && controllers.State(controllerframe, controller, state);
}

void LocalClient::Reset()
{
    if (running) Shutdown();
    warninghook = nullptr;
    heldwarnings.clear();
    rootsetting = "steam_client";
    root.clear();
    settings = ClientSettings();
    calllog.clear();
    pending.clear();
    registrations.clear();
    forced.clear();
    refused.clear();
    cloud.FailChunk(-1);
    downloads.CutRead(-1, 0);
}
