#pragma once
#include <cstdint>

#include "steam/client/SteamRecords.h"

// The six interfaces of the store client, fetched by the accessors of
// SteamApi.h while the client runs. Texts pass as C strings (null counts as
// ""). Cloud file names are relative: a name that is empty, absolute, holds a
// backslash, a drive letter, an empty segment or a "." or ".." segment names
// no file.

// Receives the client's messages: severity and text.
using SteamWarningHook = void (*)(int severity, const char* text);

class SteamClientInterface
{
public:
    // Messages queued before a hook was given (start-up warnings) arrive at once.
    void SetWarningMessageHook(SteamWarningHook hook);
};

class SteamUserInterface
{
public:
    bool BLoggedOn();
    // The logged-on user's id; 0 when nobody is logged on.
    uint64_t GetSteamID();
};

class SteamUtilsInterface
{
public:
    AppId GetAppID();
};

class SteamScreenshotsInterface
{
public:
    // Copies the image into the library; 0 when it cannot be read or the size is not positive.
    ScreenshotHandle AddScreenshotToLibrary(const char* path, const char* thumbnail, int width, int height);
};

// Pads of TriggerHapticPulse.
constexpr int SteamControllerLeftPad = 0;
constexpr int SteamControllerRightPad = 1;
// Controllers the client serves.
constexpr uint32_t SteamMaxControllers = 8;

class SteamControllerInterface
{
public:
    bool Init(const char* configurationpath);
    bool Shutdown();
    // Advances to the next controller frame.
    void RunFrame();
    // Fills state and answers true when the controller is connected in the current frame.
    bool GetControllerState(uint32_t controller, SteamControllerState_t* state);
    void TriggerHapticPulse(uint32_t controller, int pad, uint16_t microseconds);
};

class SteamRemoteStorageInterface
{
public:
    // The logged-on user's cloud files.
    bool IsCloudEnabledForAccount();
    bool IsCloudEnabledForApp();
    bool FileExists(const char* name);
    bool FileDelete(const char* name);
    // 0 for a missing file.
    int32_t GetFileSize(const char* name);
    // Copies up to count bytes of the file into buffer; answers the bytes copied.
    int32_t FileRead(const char* name, void* buffer, int32_t count);
    // The quota and what is left of it, in bytes.
    bool GetQuota(int32_t* total, int32_t* available);
    // A cloud file written in chunks lands whole when the stream closes; until
    // then an older file of that name stays as it was.
    WriteStreamHandle FileWriteStreamOpen(const char* name);
    bool FileWriteStreamWriteChunk(WriteStreamHandle stream, const void* data, int32_t count);
    // True when the file was stored (false past the quota).
    bool FileWriteStreamClose(WriteStreamHandle stream);
    // Drops what was written; an older file of that name stays.
    bool FileWriteStreamCancel(WriteStreamHandle stream);

    // Changes of an item: a handle collects them until the commit.
    UpdateHandle CreatePublishedFileUpdateRequest(PublishedFileId item);
    bool UpdatePublishedFileTitle(UpdateHandle update, const char* title);
    bool UpdatePublishedFileDescription(UpdateHandle update, const char* description);
    bool UpdatePublishedFileVisibility(UpdateHandle update, int32_t visibility);
    bool UpdatePublishedFileTags(UpdateHandle update, const SteamParamStringArray_t* tags);
    bool UpdatePublishedFileSetChangeDescription(UpdateHandle update, const char* note);

    // Downloads: the bytes received so far and the size; false before a download of content began.
    bool GetUGCDownloadProgress(ContentHandle content, int32_t* downloaded, int32_t* expected);
    // Copies up to count bytes of a finished download from offset; answers the bytes copied.
    int32_t UGCRead(ContentHandle content, void* buffer, int32_t count, uint32_t offset, int action);

    // Requests answered through SteamAPI_RunCallbacks: each gives a call
    // handle, 0 when the client refused the request.
    SteamCallHandle FileShare(const char* name);                                  // RemoteStorageFileShareResult_t
    SteamCallHandle PublishWorkshopFile(const char* file, const char* preview, AppId app, const char* title,
                                        const char* description, int32_t visibility,
                                        const SteamParamStringArray_t* tags, int32_t filetype);  // RemoteStoragePublishFileResult_t
    SteamCallHandle PublishVideo(int32_t provider, const char* account, const char* video, const char* preview,
                                 AppId app, const char* title, const char* description, int32_t visibility,
                                 const SteamParamStringArray_t* tags);  // RemoteStoragePublishFileResult_t
    SteamCallHandle CommitPublishedFileUpdate(UpdateHandle update);            // RemoteStorageUpdatePublishedFileResult_t
    SteamCallHandle DeletePublishedFile(PublishedFileId item);                 // RemoteStorageDeletePublishedFileResult_t
    SteamCallHandle GetPublishedFileDetails(PublishedFileId item, uint32_t maxage);  // RemoteStorageGetPublishedFileDetailsResult_t
    SteamCallHandle EnumerateUserPublishedFiles(uint32_t start);   // RemoteStorageEnumerateUserPublishedFilesResult_t
    SteamCallHandle EnumerateUserSubscribedFiles(uint32_t start);  // RemoteStorageEnumerateUserSubscribedFilesResult_t
    SteamCallHandle EnumeratePublishedWorkshopFiles(int32_t type, uint32_t start, uint32_t count, uint32_t days,
                                                    const SteamParamStringArray_t* tags,
                                                    const SteamParamStringArray_t* usertags);  // RemoteStorageEnumerateWorkshopFilesResult_t
    SteamCallHandle UGCDownload(ContentHandle content, uint32_t priority);  // RemoteStorageDownloadUGCResult_t
};
