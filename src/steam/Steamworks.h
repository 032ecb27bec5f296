#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "math/Vec2.h"
#include "steam/WorkshopFile.h"

class Stream;
class SteamClientInterface;
class SteamControllerInterface;
class SteamRemoteStorageInterface;
class SteamScreenshotsInterface;
class SteamUserInterface;
class SteamUtilsInterface;

// The store integration: the store client (steam/client) started on demand,
// the user's identity, screenshots, up to eight game controllers, cloud files
// and workshop items. Nothing starts the client at program start; the
// operations that need it call Initialize first (all but GetInitialized,
// Shutdown, UpdateControllers, AddScreenshot and GetPublishedFileDetails).
// Operations answer false, 0, null, an empty list or (0, 0) when the client,
// the logged-on user or the cloud is not available. Main thread only.
//
// The workshop operations are blocking calls: each waits for the client's
// answer, pumping its callbacks, until the answer arrives, the caller's
// progress callback cancels, or a time-out passes.
class Steamworks
{
public:
    // Progress from 0 to 1; answering 0 cancels.
    using ProgressCallback = int (*)(float progress);
    // The item's id and the download's progress from 0 to 1; answering 0 cancels.
    using DownloadProgressCallback = int (*)(uint64_t item, float progress);

    Steamworks() = delete;

    // Start-up, shutdown and identity.
    // Starts the client; true while it runs (at once when it does already).
    static bool Initialize();
    // Whether the client runs; never starts it.
    static bool GetInitialized() { return started; }
    // Stops the controllers, then the client, when they were started; otherwise nothing.
    static void Shutdown();
    // The logged-on user's id; 0 when the client cannot start.
    static uint64_t GetUserID();
    // Hands a written image file to the user's screenshot library; false while the client is not running.
    static bool AddScreenshot(const std::string& path, int width, int height);
    // The client's messages: severity 1 is fatal (Debug::Error), others print "Warning: " and the text.
    static void WarningHook(int severity, const char* text);

    // Controllers 0 to 7, buttons 1 to 64 (button b is bit b-1), pads 0 (left) and 1 (right).
    // Starts the controller interface (and the client) on first use and polls once.
    static bool InitializeController();
    // One controller frame; nothing while the controller interface is not started.
    static void UpdateControllers();
    // 8, or 0 when the controllers cannot start.
    static int GetMaxSteamControllers();
    static bool IsControllerEnabled(int controller);
    static bool ButtonDown(int controller, unsigned int button);
    // True once per press: again only after a poll has seen the button released.
    static bool ButtonHit(int controller, unsigned int button);
    // The pad's position divided by 32767.
    static Vec2 GetPadPosition(int controller, int pad);
    // Durations from 100 to 2000 microseconds reach the controller; others do nothing.
    static void TriggerHapticPulse(int controller, int pad, int duration);
    static uint64_t GetControllerButtons(int controller);
    static uint32_t GetControllerPacketNumber(int controller);

    // Cloud files of the logged-on user. Writes go in chunks of 10,240 bytes
    // with a progress callback (called after each chunk) and of 94,371,840
    // bytes without; a refused or cancelled write leaves an older file of the
    // name as it was.
    static bool CloudFileExists(const std::string& name);
    static int GetCloudFileSize(const std::string& name);
    static bool DeleteCloudFile(const std::string& name);
    // A new stream over the whole file (one reference for the caller), or null.
    static Stream* ReadCloudFile(const std::string& name);
    // "Warning: File quata exceeded." when the size does not fit what is left of the quota.
    static bool WriteCloudFile(const std::string& name, const void* data, int size, ProgressCallback progress = nullptr);
    // Writes the whole stream; its position stays.
    static bool UploadStream(Stream* source, const std::string& name, ProgressCallback progress = nullptr);
    // Lists nothing: the client offers no listing.
    static std::vector<std::string> ListCloudFiles();

    // Workshop publishing. The publishing operations give the new item's id,
    // 0 on failure; the progress callback is called with 1.0 while a wait lasts.
    // Publishes a cloud file; an empty title becomes the name without folder and extension.
    static uint64_t PublishFile(const std::string& name, const std::string& title, const std::string& description,
                                const std::string& preview, const std::vector<std::string>& tags, int microtransaction,
                                ProgressCallback progress, int screenshot);
    // Uploads a local file and its preview as "Workshop/" + their names, then publishes them.
    static uint64_t PublishWorkshopFile(const std::string& path, const std::string& previewpath, const std::string& title,
                                        const std::string& description, const std::vector<std::string>& tags,
                                        int microtransaction, ProgressCallback progress);
    // Uploads an image as "Screenshots/screenshot" + the first free number + its extension, then publishes it.
    static uint64_t PublishScreenshot(const std::string& path, const std::string& title, const std::string& description,
                                      ProgressCallback progress);
    static uint64_t PublishVideo(const std::string& video, const std::string& title, const std::string& description,
                                 int visibility, const std::vector<std::string>& tags, ProgressCallback progress);
    // Changes of the user's own items: a request, any of the setters, then the commit.
    // 0 for another user's item.
    static uint64_t CreatePublishedFileUpdateRequest(const RemoteStorageGetPublishedFileDetailsResult_t& details);
    static bool SetPublishedFileTitle(uint64_t update, const std::string& title);
    static bool SetPublishedFileDescription(uint64_t update, const std::string& description);
    static bool SetPublishedFileTags(uint64_t update, const std::vector<std::string>& tags);
    static bool SetPublishedFileVisibility(uint64_t update, int visibility);
    // An empty note sends no change description.
    static bool CommitPublishedFileUpdate(uint64_t update, const std::string& note);
    static bool DeletePublishedFile(const RemoteStorageGetPublishedFileDetailsResult_t& details);

    // Workshop queries and downloads.
    // Fills details when the client answered with success; never starts the client.
    static bool GetPublishedFileDetails(uint64_t item, RemoteStorageGetPublishedFileDetailsResult_t* details);
    // The answer as the client gave it; result 2 and no ids when it gave none.
    static RemoteStorageEnumerateUserPublishedFilesResult_t EnumerateUserPublishedFiles(uint32_t start);
    // Append the items of one page whose details could be fetched, in the page's order.
    static bool GetSubscribedFiles(std::vector<WorkshopFile>& files, uint32_t start);
    static bool EnumeratePublishedWorkshopFiles(std::vector<WorkshopFile>& files, int type, uint32_t start,
                                                uint32_t count, const std::vector<std::string>& tags,
                                                const std::vector<std::string>& usertags);
    // Writes the item's file (or preview) as folder + the name its author gave
    // it (the folder ends in "/"). A name that would leave the folder, a
    // cancel, a refusal or a read that stops short fail, and leave no file.
    static bool DownloadWorkshopFile(const RemoteStorageGetPublishedFileDetailsResult_t& details, bool preview,
                                     const std::string& folder, DownloadProgressCallback progress);
    // GetAppDataPath() + "/Orvantesk/Workshop/Cache/" + the user's id; nothing is created.
    static std::string GetWorkshopCachePath();
    // Brings the cache folder in line with every subscription: downloads items
    // that are missing or older than the workshop's copy, deletes folders of
    // items no longer subscribed. Items whose details cannot be fetched stay as
    // they are. A cancel by the progress callback deletes nothing.
    static bool UpdateWorkshopCache(ProgressCallback progress);

private:
    // One controller's state as the last poll left it (SteamworksClient.h).
    struct ControllerSlot;

    // Initialize, a logged-on user and the cloud enabled for the account and the game.
    static bool CloudAvailable();
    // InitializeController, and a controller index within range.
    static ControllerSlot* Controller(int controller);

    static bool started;
    static bool controllersstarted;
    // The client's interfaces, fetched at each start; valid while started.
    static SteamClientInterface* clientapi;
    static SteamUserInterface* userapi;
    static SteamUtilsInterface* utilsapi;
    static SteamScreenshotsInterface* screenshotsapi;
    static SteamRemoteStorageInterface* storageapi;
    static SteamControllerInterface* controllerapi;
    static ControllerSlot controllers[];  // one per controller the client serves
};
