#pragma once
// The store client: a local client with the contract of the Steam client
// library. Its state is a folder, "steam_client" in the working folder (see
// SteamClientControl.h for its files); without that folder SteamAPI_Init
// answers false and games run as with no client.
#include "steam/client/SteamCallResult.h"
#include "steam/client/SteamInterfaces.h"
#include "steam/client/SteamRecords.h"

// Starts the client; true when it runs. Nothing else may be called before.
bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Delivers every answer that is due to the object registered for its call
// (CCallResult); an answer nobody waits for is dropped.
void SteamAPI_RunCallbacks();

// The interfaces, null while the client does not run.
SteamClientInterface* SteamClient();
SteamUserInterface* SteamUser();
SteamUtilsInterface* SteamUtils();
SteamScreenshotsInterface* SteamScreenshots();
SteamRemoteStorageInterface* SteamRemoteStorage();
SteamControllerInterface* SteamController();
