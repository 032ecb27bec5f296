#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "steam/client/SteamRecords.h"

// A workshop item as the client keeps it: workshop/<id>/item.cfg, with the
// item's file and preview beside it ("file", "preview"). item.cfg holds
// "key=value" lines; texts are escaped (a backslash, CR and LF as "\\", "\r"
// and "\n"), tags come one per "tag=" line:
//   owner=1000001     the author's user id
//   app=1000
//   title=Start       description=...
//   filename=map.zip  the name the file is downloaded under
//   preview=shot.jpg  the name the preview is downloaded under
//   url=...           video=...   (a published video's identifier)
//   created=1700000000            updated=1700000000   (seconds since 1970)
//   type=0            visibility=0
//   tag=maps
struct WorkshopItem
{
    PublishedFileId id = 0;  // the folder's name
    uint64_t owner = 0;
    AppId app = 0;
    std::string title;
    std::string description;
    std::string filename;
    std::string previewname;
    std::string url;
    std::string video;
    uint32_t created = 0;
    uint32_t updated = 0;
    int32_t filetype = 0;
    int32_t visibility = 0;
    std::vector<std::string> tags;

    // Reads item.cfg; the numbers (from 1) of the malformed lines, which change nothing.
    std::vector<int> Read(const std::string& text);
    // item.cfg's text.
    std::string Write() const;
    // True when it carries every one of tags.
    bool HasTags(const std::vector<std::string>& wanted) const;
    // The details record, texts cut to their fields.
    RemoteStorageGetPublishedFileDetailsResult_t Details() const;

    // Content handles: an item's file and preview have handles of their own.
    static ContentHandle FileHandle(PublishedFileId id) { return id * 2; }
    static ContentHandle PreviewHandle(PublishedFileId id) { return id * 2 + 1; }
    // The largest id an item can have, so that both handles fit.
    static constexpr PublishedFileId MaxId = (uint64_t(1) << 62) - 1;

private:
    bool ReadLine(const std::string& line);
};
