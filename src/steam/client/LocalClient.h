#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "steam/client/ClientSettings.h"
#include "steam/client/CloudStorage.h"
#include "steam/client/ContentDownloads.h"
#include "steam/client/ControllerScript.h"
#include "steam/client/SteamCallResult.h"
#include "steam/client/SteamInterfaces.h"
#include "steam/client/Workshop.h"

// The store client's state, one for the process: its folder and settings, the
// call log, the answers waiting for their pumps, the registered call results,
// and what the tests scripted. The interfaces and entry points reach it
// through Get().
class LocalClient
{
public:
    static LocalClient& Get();

    // Entry points.
    bool Init();
    void Shutdown();
    bool IsRunning() const { return running; }
    void RunCallbacks();
    void Register(CCallbackBase* callback, SteamCallHandle call);
    void Unregister(CCallbackBase* callback, SteamCallHandle call);

    // Notes a call: name is "interface.Method".
    void Log(const std::string& name, const std::vector<std::string>& arguments = {});
    void SetWarningHook(SteamWarningHook hook);
    void Warn(int severity, const std::string& text);
    // One warning per malformed line of a file.
    void WarnMalformed(const std::filesystem::path& file, const std::vector<int>& lines);

    // Requests: whether a test refused the call, the result it forced on an
    // answer (0 for none), and the answer's place in the queue.
    bool Refused(const std::string& name) const;
    int32_t ForcedResult(const std::string& name, uint64_t item) const;
    // Queues an answer, due after the pumps the settings name or after pumps, whichever is later.
    template <class Record>
    SteamCallHandle Queue(const Record& answer, int pumps = 0)
    {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&answer);
        return QueueBytes(Record::CallbackId, std::vector<unsigned char>(bytes, bytes + sizeof(Record)), pumps);
    }

    const ClientSettings& Settings() const { return settings; }
    const std::filesystem::path& Root() const { return root; }
    // users/<user id>.
    std::filesystem::path UserFolder() const;
    CloudStorage& Cloud() { return cloud; }
    Workshop& Items() { return workshop; }
    ContentDownloads& Downloads() { return downloads; }

    ScreenshotHandle AddScreenshot(const std::string& path, int width, int height);

    // The controller interface.
    bool StartControllers();
    void StopControllers();
    void RunControllerFrame() { ++controllerframe; }
    bool ControllerState(uint32_t controller, SteamControllerState_t& state) const;

    // Test controls (SteamClientControl.h).
    void SetRootFolder(const std::string& path) { rootsetting = path; }
    void Reset();
    bool ApplySetting(const std::string& line) { return settings.Apply(line); }
    void ForceResult(const std::string& name, int32_t result, uint64_t item);
    void Refuse(const std::string& name) { refused.insert(name); }
    const std::vector<std::string>& CallLog() const { return calllog; }
    void ClearCallLog() { calllog.clear(); }

private:
    struct PendingAnswer
    {
        SteamCallHandle call;
        int callbackid;
        std::vector<unsigned char> record;
        int pumpsleft;
    };
    struct Forced
    {
        std::string name;
        uint64_t item;  // 0: every item
        int32_t result;
    };

    SteamCallHandle QueueBytes(int callbackid, std::vector<unsigned char> record, int pumps);
    void ReadSettings();

    std::string rootsetting = "steam_client";  // as the tests or the default give it
    std::filesystem::path root;                // absolute, fixed at each start
    bool running = false;
    ClientSettings settings;
    std::vector<std::string> calllog;

    SteamWarningHook warninghook = nullptr;
    std::vector<std::pair<int, std::string>> heldwarnings;  // until a hook is given

    SteamCallHandle nextcall = 1;
    std::deque<PendingAnswer> pending;                        // in request order
    std::map<SteamCallHandle, CCallbackBase*> registrations;  // not owned
    ScreenshotHandle nextscreenshot = 1;

    bool controllersstarted = false;
    uint32_t controllerframe = 0;  // RunFrame calls since the controllers started
    ControllerScript controllers;

    CloudStorage cloud;
    Workshop workshop;
    ContentDownloads downloads;

    std::vector<Forced> forced;
    std::set<std::string> refused;
};
