#pragma once
// A store client folder of its own for each test, a clock that only moves when
// the code under test pauses, and the user's data folder inside the test.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/Time.h"
#include "fixtures/StoreClientFiles.h"
#include "steam/Steamworks.h"
#include "steam/client/SteamClientControl.h"
#include "support/TestSupport.h"

// The user the client logs on, and the game.
constexpr uint64_t TestUser = 76561190000000042ull;
constexpr uint32_t TestApp = 4321;

// An item of the test's game.
inline TestWorkshopItem Item(uint64_t owner, const std::string& title = "", const std::string& filename = "",
                             const std::string& preview = "")
{
    TestWorkshopItem item;
    item.owner = owner;
    item.app = TestApp;
    item.title = title;
    item.filename = filename;
    item.preview = preview;
    return item;
}

class SteamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Steamworks::Shutdown();
        SteamClientControl::Reset();
        SteamClientControl::SetRootFolder(ClientFolder());
        WriteSettings({});
        Time::SetClock(Clock, Sleep);
        now = 500000;
        pauses.clear();
        const char* datahome = std::getenv("XDG_DATA_HOME");
        hadhome = datahome != nullptr;
        if (hadhome) previoushome = datahome;
        ::setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
    }

    void TearDown() override
    {
        Steamworks::Shutdown();
        SteamClientControl::Reset();
        Time::SetClock(nullptr, nullptr);
        if (hadhome)
            ::setenv("XDG_DATA_HOME", previoushome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    std::string ClientFolder() const { return folder / "steam_client"; }
    std::string CloudFolder() const { return ClientFolder() + "/users/" + std::to_string(TestUser) + "/cloud"; }

    // client.cfg: a running client with the test user logged on, then the lines given.
    void WriteSettings(const std::vector<std::pair<std::string, std::string>>& more)
    {
        std::vector<std::pair<std::string, std::string>> settings = {
            {"running", "1"}, {"userid", std::to_string(TestUser)}, {"appid", std::to_string(TestApp)}};
        settings.insert(settings.end(), more.begin(), more.end());
        folder.Write("steam_client/client.cfg", ClientConfig(settings));
    }
    void WriteCloudFile(const std::string& name, const std::string& bytes) const
    {
        folder.Write("steam_client/users/" + std::to_string(TestUser) + "/cloud/" + name, bytes);
    }
    std::string CloudFile(const std::string& name) const { return ReadWholeFile(CloudFolder() + "/" + name); }
    void WriteItem(uint64_t id, const TestWorkshopItem& item, const std::string& file = "",
                   const std::string& preview = "") const
    {
        std::string itemfolder = "steam_client/workshop/" + std::to_string(id);
        folder.Write(itemfolder + "/item.cfg", ItemConfig(item));
        folder.Write(itemfolder + "/file", file);
        folder.Write(itemfolder + "/preview", preview);
    }
    void WriteSubscriptions(const std::vector<uint64_t>& items) const
    {
        folder.Write("steam_client/users/" + std::to_string(TestUser) + "/subscriptions.txt", Subscriptions(items));
    }

    // The calls logged since the last ClearCallLog whose names start with prefix.
    static std::vector<std::string> Calls(const std::string& prefix = "")
    {
        std::vector<std::string> calls;
        for (const std::string& call : SteamClientControl::CallLog())
            if (call.compare(0, prefix.size(), prefix) == 0) calls.push_back(call);
        return calls;
    }
    static int CountCalls(const std::string& prefix) { return static_cast<int>(Calls(prefix).size()); }

    // Starts the client and forgets the start's calls.
    void Start()
    {
        ASSERT_TRUE(Steamworks::Initialize());
        SteamClientControl::ClearCallLog();
    }

    TempDir folder;  // holds steam_client/
    TempDir data;    // the user's data folder (XDG_DATA_HOME)
    static inline uint32_t now = 0;
    static inline std::vector<uint32_t> pauses;  // every pause, in milliseconds

private:
    static uint32_t Clock() { return now; }
    static void Sleep(uint32_t milliseconds)
    {
        pauses.push_back(milliseconds);
        now += milliseconds;
    }

    bool hadhome = false;
    std::string previoushome;
};
