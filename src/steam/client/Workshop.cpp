/*
 * Keeps each workshop item as a folder on disk and answers requests by reading and writing those
 * folders, with no copy of an item held between calls. Publishing loads the named cloud files,
 * picks the next free id and saves a new folder. An edit gathers in memory under a handle from
 * CreateUpdate and reaches the disk only through Commit, which uses the handle up. Listings
 * collect matching ids and cut one page from them. The root folder, the user and the cloud files
 * all come from the shared LocalClient.
 */
#include "steam/client/Workshop.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <system_error>

#include "steam/client/ClientFiles.h"
#include "steam/client/ClientText.h"
#include "steam/client/LocalClient.h"

namespace fs = std::filesystem;

namespace {
// Load needs this file, so a folder without it answers as missing and is left out of the published
// and tag listings.
const char* const ItemFile = "item.cfg";
const char* const ContentFile = "file";
const char* const PreviewFile = "preview";
const char* const SubscriptionsFile = "subscriptions.txt";
// Ids of new items start here.
const PublishedFileId FirstItemId = 1000;

uint32_t Now()
{
    // A clock failure gives -1, which becomes 0. A time beyond 32 bits stays at 4294967295 instead
    // of wrapping round to an early date.
    std::time_t now = std::time(nullptr);
    if (now < 0) return 0;
    return static_cast<uint64_t>(now) > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                              : static_cast<uint32_t>(now);
}

// The cloud file's name without its folders.
std::string LastSegment(const std::string& name)
{
    // "Workshop/start.map" gives "start.map"; a name without a slash is returned whole.
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A folder or line naming an item: decimal digits without a leading zero, in range.
bool ParseId(const std::string& text, PublishedFileId& id)
{
    // FolderOf writes ids without leading zeros, so "01000" must not pass as a second spelling of
    // 1000. The same test refuses "0", which means no item.
    if (text.empty() || text[0] == '0' || text.find_first_not_of("0123456789") != std::string::npos) return false;
    return ClientText::ParseUnsigned(text, WorkshopItem::MaxId, id);
}

// Fills one page of a listing: the ids from start, at most limit of them.
template <class Record>
Record Page(const std::vector<PublishedFileId>& ids, uint32_t start, uint32_t limit)
{
    // Zeroed first, so the entries after the last id, and any further arrays of the record, read
    // as 0.
    Record record{};
    record.result = ResultSuccess;
    // Counts the whole list and not the page, which lets a caller see whether to ask for more.
    record.totalresults = static_cast<int32_t>(std::min<size_t>(ids.size(), std::numeric_limits<int32_t>::max()));
    // The record has room for 50 ids, so a limit of 200 is cut to 50 to keep the loop inside the
    // array.
    uint32_t count = std::min<uint32_t>(limit, MaxListedFiles);
    // With 120 ids and start 100 this fills 20 ids and the total stays 120. A start past the end
    // gives an empty page that still counts as a success.
    for (size_t i = start; i < ids.size() && record.resultsreturned < static_cast<int32_t>(count); ++i)
        record.publishedfileids[record.resultsreturned++] = ids[i];
    return record;
}

bool CurrentUserOwns(const WorkshopItem& item)
{
    return item.owner == LocalClient::Get().Settings().userid;
}
}

fs::path Workshop::FolderOf(PublishedFileId id) const
{
    return LocalClient::Get().Root() / "workshop" / std::to_string(id);
}

bool Workshop::Load(PublishedFileId id, WorkshopItem& item) const
{
    std::string text;
    fs::path file = FolderOf(id) / ItemFile;
    // The range is tested before the read, so an id of 0 or above the maximum never touches the
    // disk.
    if (id == 0 || id > WorkshopItem::MaxId || !ClientFiles::Read(file, ClientFiles::MaxTextFileSize, text))
        return false;
    WorkshopItem loaded;
    // Malformed lines lead to a warning only; the item still loads with what could be read.
    LocalClient::Get().WarnMalformed(file, loaded.Read(text));
    // The folder decides the id, whatever the text says. The caller's item is assigned last and so
    // is unchanged on failure.
    loaded.id = id;
    item = loaded;
    return true;
}

std::vector<PublishedFileId> Workshop::Ids() const
{
    std::vector<PublishedFileId> ids;
    std::error_code error;
    // The error code forms do not throw, so a workshop folder that does not exist yet simply gives
    // no ids.
    for (fs::directory_iterator entry(LocalClient::Get().Root() / "workshop", error), end; !error && entry != end;
         entry.increment(error))
    {
        PublishedFileId id = 0;
        if (ParseId(entry->path().filename().string(), id) && ClientFiles::IsFolder(entry->path())) ids.push_back(id);
    }
    // Directory order is unspecified. Sorting keeps pages steady between calls and makes the last
    // id the highest, which Create depends on.
    std::sort(ids.begin(), ids.end());
    return ids;
}

RemoteStorageGetPublishedFileDetailsResult_t Workshop::Details(PublishedFileId id) const
{
    WorkshopItem item;
    if (Load(id, item)) return item.Details();
    RemoteStorageGetPublishedFileDetailsResult_t missing{};
    missing.result = ResultMissing;
    missing.publishedfileid = id;
    return missing;
}

RemoteStorageFileShareResult_t Workshop::Share(const std::string& name)
{
    RemoteStorageFileShareResult_t answer{};
    answer.result = LocalClient::Get().Cloud().Exists(name) ? ResultSuccess : ResultMissing;
    // Every successful share takes a new handle, even for the same name; a failed one takes none
    // and leaves file at 0.
    if (answer.result == ResultSuccess) answer.file = nextshare++;
    return answer;
}

RemoteStoragePublishFileResult_t Workshop::Publish(const std::string& file, const std::string& preview, AppId app,
                                                   const std::string& title, const std::string& description,
                                                   int32_t visibility, const std::vector<std::string>& tags,
                                                   int32_t filetype)
{
    // Create reads an empty file name as an item without content, which only a video may be, so it
    // has to be refused here.
    if (file.empty())
    {
        RemoteStoragePublishFileResult_t missing{};
        missing.result = ResultMissing;
        return missing;
    }
    WorkshopItem item;
    item.app = app;
    item.title = title;
    item.description = description;
    item.visibility = visibility;
    item.tags = tags;
    item.filetype = filetype;
    item.filename = LastSegment(file);
    return Create(item, file, preview);
}

RemoteStoragePublishFileResult_t Workshop::PublishVideo(const std::string& video, const std::string& preview, AppId app,
                                                        const std::string& title, const std::string& description,
                                                        int32_t visibility, const std::vector<std::string>& tags)
{
    WorkshopItem item;
    item.app = app;
    item.title = title;
    item.description = description;
    item.visibility = visibility;
    item.tags = tags;
    item.video = video;
    // The empty name tells Create to store no content file; the video is kept by name in the item.
    return Create(item, "", preview);
}

RemoteStoragePublishFileResult_t Workshop::Create(WorkshopItem item, const std::string& file, const std::string& preview)
{
    RemoteStoragePublishFileResult_t answer{};
    const CloudStorage& cloud = LocalClient::Get().Cloud();
    std::string filebytes;
    std::string previewbytes;
    // Both cloud files are loaded before anything is written, so a missing preview cannot leave
    // half an item behind.
    if ((!file.empty() && !cloud.Load(file, filebytes)) || (!preview.empty() && !cloud.Load(preview, previewbytes)))
    {
        answer.result = ResultMissing;
        return answer;
    }
    std::vector<PublishedFileId> ids = Ids();
    // Ids 1000 and 1005 give 1006, so gaps are not filled. If the only folder is 7, the result is
    // 1000. Ids also counts folders without an item.cfg, so their numbers are not taken again.
    item.id = ids.empty() ? FirstItemId : std::max(FirstItemId, ids.back() + 1);
    item.owner = LocalClient::Get().Settings().userid;
    item.created = item.updated = Now();
    if (!preview.empty()) item.previewname = LastSegment(preview);
    if (item.id > WorkshopItem::MaxId ||
        !Save(item, file.empty() ? nullptr : &filebytes, preview.empty() ? nullptr : &previewbytes))
    {
        answer.result = ResultFailure;
        return answer;
    }
    answer.result = ResultSuccess;
    answer.publishedfileid = item.id;
    return answer;
}

// A null pointer leaves that part as it is on disk. The item.cfg is written last, so a new item
// can be loaded only after its content and preview were stored.
bool Workshop::Save(const WorkshopItem& item, const std::string* file, const std::string* preview)
{
    fs::path folder = FolderOf(item.id);
    if (file != nullptr && !ClientFiles::Write(folder / ContentFile, *file)) return false;
    if (preview != nullptr && !ClientFiles::Write(folder / PreviewFile, *preview)) return false;
    return ClientFiles::Write(folder / ItemFile, item.Write());
}

UpdateHandle Workshop::CreateUpdate(PublishedFileId id)
{
    UpdateHandle handle = nextupdate++;
    // Indexing creates an empty change, in which no field is marked as changed yet.
    changes[handle].id = id;
    return handle;
}

Workshop::Change* Workshop::ChangeOf(UpdateHandle update)
{
    // The pointer leads into the map and must not be used after Commit has erased the entry.
    auto found = changes.find(update);
    return found == changes.end() ? nullptr : &found->second;
}

RemoteStorageUpdatePublishedFileResult_t Workshop::Commit(UpdateHandle update)
{
    RemoteStorageUpdatePublishedFileResult_t answer{};
    answer.result = ResultFailure;
    auto found = changes.find(update);
    if (found == changes.end()) return answer;
    // Copied because erasing destroys the entry. The handle is used up before the checks, so a
    // commit that ends in ResultMissing or ResultNotOwner cannot be repeated with it; a second try
    // gives ResultFailure and item 0.
    Change change = found->second;
    changes.erase(found);
    answer.publishedfileid = change.id;
    WorkshopItem item;
    if (!Load(change.id, item))
    {
        answer.result = ResultMissing;
        return answer;
    }
    if (!CurrentUserOwns(item))
    {
        answer.result = ResultNotOwner;
        return answer;
    }
    // Fields that were never set keep the value just loaded from disk.
    if (change.title) item.title = *change.title;
    if (change.description) item.description = *change.description;
    if (change.visibility) item.visibility = *change.visibility;
    if (change.tags) item.tags = *change.tags;
    item.updated = Now();
    answer.result = Save(item, nullptr, nullptr) ? ResultSuccess : ResultFailure;
    return answer;
}

RemoteStorageDeletePublishedFileResult_t Workshop::Delete(PublishedFileId id)
{
    RemoteStorageDeletePublishedFileResult_t answer{};
    answer.publishedfileid = id;
    WorkshopItem item;
    // Existence is tested first, since the owner is known only once the item is loaded.
    if (!Load(id, item))
        answer.result = ResultMissing;
    else if (!CurrentUserOwns(item))
        answer.result = ResultNotOwner;
    else
    {
        std::error_code error;
        // Takes the content and preview along with the item.cfg. The error code form reports a
        // failure in the answer instead of throwing.
        fs::remove_all(FolderOf(id), error);
        answer.result = error ? ResultFailure : ResultSuccess;
    }
    return answer;
}

RemoteStorageEnumerateUserPublishedFilesResult_t Workshop::EnumeratePublished(uint32_t start) const
{
    std::vector<PublishedFileId> own;
    for (PublishedFileId id : Ids())
    {
        WorkshopItem item;
        // Filtering comes before paging, so start counts the user's own items and not all items.
        if (Load(id, item) && CurrentUserOwns(item)) own.push_back(id);
    }
    return Page<RemoteStorageEnumerateUserPublishedFilesResult_t>(own, start, MaxListedFiles);
}

RemoteStorageEnumerateUserSubscribedFilesResult_t Workshop::EnumerateSubscribed(uint32_t start) const
{
    // Ids keep the order of the subscriptions file, repeats included, and are listed even if the
    // item no longer exists.
    return Page<RemoteStorageEnumerateUserSubscribedFilesResult_t>(Subscriptions(), start, MaxListedFiles);
}

RemoteStorageEnumerateWorkshopFilesResult_t Workshop::EnumerateAll(uint32_t start, uint32_t count,
                                                                   const std::vector<std::string>& tags) const
{
    std::vector<PublishedFileId> matching;
    for (PublishedFileId id : Ids())
    {
        WorkshopItem item;
        // Matches are gathered in rising id order, and Page then limits count to 50.
        if (Load(id, item) && item.HasTags(tags)) matching.push_back(id);
    }
    return Page<RemoteStorageEnumerateWorkshopFilesResult_t>(matching, start, count);
}

std::vector<PublishedFileId> Workshop::Subscriptions() const
{
    std::vector<PublishedFileId> ids;
    std::string text;
    fs::path file = LocalClient::Get().UserFolder() / SubscriptionsFile;
    // A file that cannot be read means no subscriptions, and no warning is given.
    if (!ClientFiles::Read(file, ClientFiles::MaxTextFileSize, text)) return ids;
    std::vector<int> malformed;
    std::vector<std::string> lines = ClientText::Lines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (ClientText::IsBlankOrComment(lines[i])) continue;
        PublishedFileId id = 0;
        if (ParseId(ClientText::Trim(lines[i]), id))
            ids.push_back(id);
        else
            malformed.push_back(static_cast<int>(i + 1));
    }
    LocalClient::Get().WarnMalformed(file, malformed);
    return ids;
}
