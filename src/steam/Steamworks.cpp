// Start-up, shutdown, identity, the client's messages and screenshots.
#include "steam/SteamworksClient.h"

#include "core/Debug.h"

namespace {
// The client's messages of this severity end the program.
const int FatalSeverity = 1;
}

bool Steamworks::started = false;
bool Steamworks::controllersstarted = false;
SteamClientInterface* Steamworks::clientapi = nullptr;
SteamUserInterface* Steamworks::userapi = nullptr;
SteamUtilsInterface* Steamworks::utilsapi = nullptr;
SteamScreenshotsInterface* Steamworks::screenshotsapi = nullptr;
SteamRemoteStorageInterface* Steamworks::storageapi = nullptr;
SteamControllerInterface* Steamworks::controllerapi = nullptr;
Steamworks::ControllerSlot Steamworks::controllers[SteamMaxControllers];

// The interfaces are fetched only after SteamAPI_Init succeeds. A failed start leaves started
// false, so the next call tries again.
bool Steamworks::Initialize()
{
    if (started) return true;
    started = SteamAPI_Init();
    if (!started) return false;
    clientapi = SteamClient();
    userapi = SteamUser();
    clientapi->SetWarningMessageHook(WarningHook);
    utilsapi = SteamUtils();
    screenshotsapi = SteamScreenshots();
    storageapi = SteamRemoteStorage();
    controllerapi = SteamController();
    return true;
}

void Steamworks::Shutdown()
{
    if (controllersstarted)
    {
        // The controller interface belongs to the client, so it is shut down while the client
        // still runs.
        controllerapi->Shutdown();
        // The next start polls afresh: no state, and no press, carries over.
        for (ControllerSlot& slot : controllers) slot = ControllerSlot();
    }
    controllersstarted = false;
    if (started) SteamAPI_Shutdown();
    started = false;
}

uint64_t Steamworks::GetUserID()
{
    if (!Initialize()) return 0;
    return userapi->GetSteamID();
}

bool Steamworks::AddScreenshot(const std::string& path, int width, int height)
{
    if (!started) return false;
    // The null is the thumbnail path, which the library treats as optional; a handle of 0 means
    // failure.
    return screenshotsapi->AddScreenshotToLibrary(path.c_str(), nullptr, width, height) != 0;
}

void Steamworks::WarningHook(int severity, const char* text)
{
    // A std::string must not be built from a null pointer, so null text becomes an empty message.
    std::string message = text != nullptr ? text : "";
    if (severity == FatalSeverity) Debug::Error(message);
    Debug::Warning(message);
}

bool Steamworks::CloudAvailable()
{
    // The order matters: Initialize fills userapi and storageapi, which are null until the first
    // successful start, and && stops at the first failure before they are used.
    return Initialize() && userapi->BLoggedOn() && storageapi->IsCloudEnabledForAccount() &&
           storageapi->IsCloudEnabledForApp();
}
