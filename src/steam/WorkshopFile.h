#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "steam/client/SteamRecords.h"

// One workshop item as the listings give it: the details record as the client
// delivered it, and its fields the engine reads.
struct WorkshopFile
{
    RemoteStorageGetPublishedFileDetailsResult_t details{};
    uint64_t owner = 0;        // the author's user id
    uint64_t id = 0;           // the item's id, as the listing gave it
    uint64_t previewfile = 0;  // the preview's content handle
    std::string filename;
    std::string title;
    std::string description;
    std::string url;

    // The later of the item's creation and update times (seconds since 1970).
    uint32_t GetTime() const { return std::max(details.timecreated, details.timeupdated); }
};
