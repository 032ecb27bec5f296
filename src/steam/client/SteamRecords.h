#pragma once
#include <cstdint>

// The values and answer records that pass between the Steam integration and
// the store client. Every answer record begins with its result code; the
// fields are the ones the engine reads. Texts are cut to their field and
// always end with a zero byte.

// Handles and ids are 64-bit; 0 means none.
using SteamCallHandle = uint64_t;     // an asynchronous request, until its answer
using PublishedFileId = uint64_t;     // a workshop item
using ContentHandle = uint64_t;       // an item's file or preview, for downloads
using UpdateHandle = uint64_t;        // a pending change of an item
using WriteStreamHandle = uint64_t;   // a cloud file being written
using ScreenshotHandle = uint32_t;    // a screenshot in the user's library
using AppId = uint32_t;

// Result codes of the answers.
constexpr int32_t ResultSuccess = 1;
constexpr int32_t ResultFailure = 2;
constexpr int32_t ResultMissing = 9;
constexpr int32_t ResultNotOwner = 15;

// Ids per page of every listing.
constexpr int MaxListedFiles = 50;
// Text fields, with their terminating zero byte.
constexpr int TitleFieldSize = 129;
constexpr int DescriptionFieldSize = 8000;
constexpr int FileNameFieldSize = 260;
constexpr int UrlFieldSize = 256;

struct RemoteStorageFileShareResult_t
{
    static constexpr int CallbackId = 1307;
    int32_t result;
    ContentHandle file;
};

struct RemoteStoragePublishFileResult_t
{
    static constexpr int CallbackId = 1309;
    int32_t result;
    PublishedFileId publishedfileid;
};

struct RemoteStorageDeletePublishedFileResult_t
{
    static constexpr int CallbackId = 1311;
    int32_t result;
    PublishedFileId publishedfileid;
};

struct RemoteStorageEnumerateUserPublishedFilesResult_t
{
    static constexpr int CallbackId = 1312;
    int32_t result;
    int32_t resultsreturned;  // ids filled in publishedfileids
    int32_t totalresults;     // the user's items in all
    PublishedFileId publishedfileids[MaxListedFiles];
};

struct RemoteStorageEnumerateUserSubscribedFilesResult_t
{
    static constexpr int CallbackId = 1314;
    int32_t result;
    int32_t resultsreturned;
    int32_t totalresults;
    PublishedFileId publishedfileids[MaxListedFiles];
    uint32_t timesubscribed[MaxListedFiles];  // seconds since 1970
};

struct RemoteStorageUpdatePublishedFileResult_t
{
    static constexpr int CallbackId = 1316;
    int32_t result;
    PublishedFileId publishedfileid;
};

struct RemoteStorageDownloadUGCResult_t
{
    static constexpr int CallbackId = 1317;
    int32_t result;
    ContentHandle file;
    AppId app;
    int32_t sizeinbytes;
    char filename[FileNameFieldSize];  // the name the item's author gave the file
    uint64_t owner;
};

struct RemoteStorageGetPublishedFileDetailsResult_t
{
    static constexpr int CallbackId = 1318;
    int32_t result;
    PublishedFileId publishedfileid;
    ContentHandle file;
    ContentHandle previewfile;
    uint64_t owner;         // the author's user id
    uint32_t timecreated;   // seconds since 1970
    uint32_t timeupdated;   // seconds since 1970
    int32_t filetype;       // 0 community item, 1 microtransaction item, 5 screenshot
    char title[TitleFieldSize];
    char description[DescriptionFieldSize];
    char filename[FileNameFieldSize];
    char url[UrlFieldSize];
};

struct RemoteStorageEnumerateWorkshopFilesResult_t
{
    static constexpr int CallbackId = 1319;
    int32_t result;
    int32_t resultsreturned;
    int32_t totalresults;
    PublishedFileId publishedfileids[MaxListedFiles];
    float scores[MaxListedFiles];
};

// One controller as the last controller frame saw it.
struct SteamControllerState_t
{
    uint32_t packetnumber;
    uint64_t buttons;  // button b is bit b-1
    int16_t leftpadx;  // full scale 32767
    int16_t leftpady;
    int16_t rightpadx;
    int16_t rightpady;
};

// A list of texts for a request: null and 0 when empty.
struct SteamParamStringArray_t
{
    const char** strings;
    int32_t count;
};
