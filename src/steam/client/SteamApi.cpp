#include "steam/client/SteamApi.h"

#include "steam/client/LocalClient.h"

namespace {
// The interfaces hold no state of their own: one of each serves the process.
SteamClientInterface clientinterface;
SteamUserInterface userinterface;
SteamUtilsInterface utilsinterface;
SteamScreenshotsInterface screenshotsinterface;
SteamRemoteStorageInterface remotestorageinterface;
SteamControllerInterface controllerinterface;

// Logs the accessor's call; the interface while the client runs, else null.
template <class Interface>
Interface* Fetch(const char* name, Interface& instance)
{
    LocalClient& client = LocalClient::Get();
    client.Log(name);
    return client.IsRunning() ? &instance : nullptr;
}
}

bool SteamAPI_Init()
{
    return LocalClient::Get().Init();
}

void SteamAPI_Shutdown()
{
    LocalClient::Get().Shutdown();
}

void SteamAPI_RunCallbacks()
{
    LocalClient::Get().RunCallbacks();
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamCallHandle call)
{
    LocalClient::Get().Register(callback, call);
}

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamCallHandle call)
{
    LocalClient::Get().Unregister(callback, call);
}

SteamClientInterface* SteamClient()
{
    return Fetch("SteamClient", clientinterface);
}

SteamUserInterface* SteamUser()
{
    return Fetch("SteamUser", userinterface);
}

SteamUtilsInterface* SteamUtils()
{
    return Fetch("SteamUtils", utilsinterface);
}

SteamScreenshotsInterface* SteamScreenshots()
{
    return Fetch("SteamScreenshots", screenshotsinterface);
}

SteamRemoteStorageInterface* SteamRemoteStorage()
{
    return Fetch("SteamRemoteStorage", remotestorageinterface);
}

SteamControllerInterface* SteamController()
{
    return Fetch("SteamController", controllerinterface);
}
