#include "steam/client/WorkshopItem.h"

#include <algorithm>
#include <limits>

#include "steam/client/ClientText.h"

namespace {
bool ParseTime(const std::string& text, uint32_t& value)
{
    uint64_t parsed = 0;
    if (!ClientText::ParseUnsigned(text, std::numeric_limits<uint32_t>::max(), parsed)) return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ParseInt32(const std::string& text, int32_t& value)
{
    int64_t parsed = 0;
    if (!ClientText::ParseSigned(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), parsed))
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

std::string Line(const std::string& key, const std::string& value)
{
    return key + "=" + ClientText::Escape(value) + "\n";
}
}

std::vector<int> WorkshopItem::Read(const std::string& text)
{
    std::vector<int> malformed;
    std::vector<std::string> lines = ClientText::Lines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (ClientText::IsBlankOrComment(lines[i])) continue;
        if (!ReadLine(lines[i])) malformed.push_back(static_cast<int>(i + 1));
    }
    return malformed;
}

bool WorkshopItem::ReadLine(const std::string& line)
{
    std::string key;
    std::string raw;
    std::string value;
    if (!ClientText::SplitSetting(line, key, raw) || !ClientText::Unescape(raw, value)) return false;
    uint64_t number = 0;
    if (key == "owner")
    {
        if (!ClientText::ParseUnsigned(value, std::numeric_limits<uint64_t>::max(), number)) return false;
        owner = number;
        return true;
    }
    if (key == "app")
    {
        if (!ClientText::ParseUnsigned(value, std::numeric_limits<AppId>::max(), number)) return false;
        app = static_cast<AppId>(number);
        return true;
    }
    if (key == "created") return ParseTime(value, created);
    if (key == "updated") return ParseTime(value, updated);
    if (key == "type") return ParseInt32(value, filetype);
    if (key == "visibility") return ParseInt32(value, visibility);
    std::string* text = key == "title"         ? &title
                        : key == "description" ? &description
                        : key == "filename"    ? &filename
                        : key == "preview"     ? &previewname
                        : key == "url"         ? &url
                        : key == "video"       ? &video
                                               : nullptr;
    if (text != nullptr)
    {
        *text = value;
        return true;
    }
    if (key == "tag")
    {
        tags.push_back(value);
        return true;
    }
    return false;
}

std::string WorkshopItem::Write() const
{
    std::string text = "owner=" + std::to_string(owner) + "\n" + "app=" + std::to_string(app) + "\n";
    text += Line("title", title) + Line("description", description) + Line("filename", filename);
    text += Line("preview", previewname) + Line("url", url) + Line("video", video);
    text += "created=" + std::to_string(created) + "\nupdated=" + std::to_string(updated) + "\n";
    text += "type=" + std::to_string(filetype) + "\nvisibility=" + std::to_string(visibility) + "\n";
    for (const std::string& tag : tags) text += Line("tag", tag);
    return text;
}

bool WorkshopItem::HasTags(const std::vector<std::string>& wanted) const
{
    for (const std::string& tag : wanted)
        if (std::find(tags.begin(), tags.end(), tag) == tags.end()) return false;
    return true;
}

RemoteStorageGetPublishedFileDetailsResult_t WorkshopItem::Details() const
{
    RemoteStorageGetPublishedFileDetailsResult_t details{};
    details.result = ResultSuccess;
    details.publishedfileid = id;
    details.file = FileHandle(id);
    details.previewfile = PreviewHandle(id);
    details.owner = owner;
    details.timecreated = created;
    details.timeupdated = updated;
    details.filetype = filetype;
    ClientText::CopyToField(details.title, title);
    ClientText::CopyToField(details.description, description);
    ClientText::CopyToField(details.filename, filename);
    ClientText::CopyToField(details.url, url);
    return details;
}
