// Workshop queries, downloads and the local cache of the user's subscriptions.
#include <algorithm>
#include <cctype>
#include <memory>

#include "core/Ref.h"
#include "core/Stream.h"
#include "files/Directory.h"
#include "files/FileSystem.h"
#include "steam/BlockingCall.h"
#include "steam/SteamTags.h"
#include "steam/SteamworksClient.h"

namespace {
// Pauses after each pump: queries wait briefly, downloads longer.
const int QueryPause = 5;      // ms
const int DownloadPause = 10;  // ms
// Details of any age will do.
const uint32_t AnyAge = 0xffffffff;
// Listings of the workshop cover the last thirty days.
const uint32_t ListingDays = 30;
// Chunks of a download: small with a progress callback, so that it reports
// often; without one, any file up to 90 MiB is read in one call.
const int ProgressChunkSize = 10240;
const int PlainChunkSize = 94371840;
// Read action of the client's UGCRead: a plain read from the offset.
const int PlainRead = 0;
const char* const CacheFolder = "/Orvantesk/Workshop/Cache/";

// A file name from an item's author, joined to a folder of ours: it must stay
// inside. Absolute names, backslashes, drive letters and empty, "." or ".."
// segments are refused. The check is the engine's own, whatever the client
// behind it checks.
bool StaysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    // Every segment, the one after a trailing "/" included.
    for (size_t start = 0;;)
    {
        size_t slash = name.find('/', start);
        std::string segment = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string Decimal(uint64_t value)
{
    return std::to_string(value);
}

// The details' texts, cut at their terminating zero byte (the field's end at the latest).
template <size_t Size>
std::string FieldText(const char (&field)[Size])
{
    return std::string(field, std::find(field, field + Size, '\0'));
}

// Fetches the details of each listed id and appends the items that have them.
template <class Record>
void AppendItems(const Record& listing, std::vector<WorkshopFile>& files)
{
    int count = std::clamp(listing.resultsreturned, 0, MaxListedFiles);
    for (int i = 0; i < count; ++i)
    {
        WorkshopFile file;
        if (!Steamworks::GetPublishedFileDetails(listing.publishedfileids[i], &file.details)) continue;
        file.owner = file.details.owner;
        file.id = listing.publishedfileids[i];
        file.previewfile = file.details.previewfile;
        file.filename = FieldText(file.details.filename);
        file.title = FieldText(file.details.title);
        file.description = FieldText(file.details.description);
        file.url = FieldText(file.details.url);
        files.push_back(file);
    }
}
}

bool Steamworks::GetPublishedFileDetails(uint64_t item, RemoteStorageGetPublishedFileDetailsResult_t* details)
{
    if (!started || details == nullptr) return false;
    BlockingCall<RemoteStorageGetPublishedFileDetailsResult_t> call;
    if (!call.Wait(storageapi->GetPublishedFileDetails(item, AnyAge), QueryPause) || !call.Succeeded()) return false;
    *details = call.Answer();
    return true;
}

RemoteStorageEnumerateUserPublishedFilesResult_t Steamworks::EnumerateUserPublishedFiles(uint32_t start)
{
    RemoteStorageEnumerateUserPublishedFilesResult_t none{};
    none.result = ResultFailure;
    if (!CloudAvailable()) return none;
    BlockingCall<RemoteStorageEnumerateUserPublishedFilesResult_t> call;
    if (!call.Wait(storageapi->EnumerateUserPublishedFiles(start), QueryPause)) return none;
    return call.Answer();
}

bool Steamworks::GetSubscribedFiles(std::vector<WorkshopFile>& files, uint32_t start)
{
    if (!CloudAvailable()) return false;
    BlockingCall<RemoteStorageEnumerateUserSubscribedFilesResult_t> call;
    if (!call.Wait(storageapi->EnumerateUserSubscribedFiles(start), QueryPause) || !call.Succeeded()) return false;
    AppendItems(call.Answer(), files);
    return true;
}

bool Steamworks::EnumeratePublishedWorkshopFiles(std::vector<WorkshopFile>& files, int type, uint32_t start,
                                                 uint32_t count, const std::vector<std::string>& tags,
                                                 const std::vector<std::string>& usertags)
{
    if (!CloudAvailable()) return false;
    SteamTags tagarray(tags);
    SteamTags usertagarray(usertags);
    BlockingCall<RemoteStorageEnumerateWorkshopFilesResult_t> call;
    SteamCallHandle request = storageapi->EnumeratePublishedWorkshopFiles(type, start, count, ListingDays,
                                                                          tagarray.Get(), usertagarray.Get());
    if (!call.Wait(request, QueryPause) || !call.Succeeded()) return false;
    AppendItems(call.Answer(), files);
    return true;
}

bool Steamworks::DownloadWorkshopFile(const RemoteStorageGetPublishedFileDetailsResult_t& details, bool preview,
                                      const std::string& folder, DownloadProgressCallback progress)
{
    if (!CloudAvailable()) return false;
    ContentHandle content = preview ? details.previewfile : details.file;
    uint64_t item = details.publishedfileid;
    std::function<bool()> report;
    if (progress != nullptr)
    {
        report = [&] {
            int32_t received = 0;
            int32_t expected = 0;
            float fraction = 0.0f;
            if (storageapi->GetUGCDownloadProgress(content, &received, &expected) && expected > 0)
                fraction = static_cast<float>(static_cast<double>(received) / expected);
            return progress(item, fraction) != 0;
        };
    }
    BlockingCall<RemoteStorageDownloadUGCResult_t> call;
    if (!call.Wait(storageapi->UGCDownload(content, 0), DownloadPause, report) || !call.Succeeded()) return false;
    const RemoteStorageDownloadUGCResult_t& answer = call.Answer();
    std::string name = FieldText(answer.filename);
    if (!StaysInside(name) || answer.sizeinbytes < 0) return false;

    std::string path = folder + name;
    FileSystem::CreateDir(FileSystem::ExtractDir(path), true);
    if (!FileSystem::CreateFile(path)) return false;
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::WriteFile(path));
    if (stream == nullptr) return false;

    const int size = answer.sizeinbytes;
    const int chunksize = std::min(progress != nullptr ? ProgressChunkSize : PlainChunkSize, std::max(size, 1));
    std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(chunksize)]);
    uint32_t offset = 0;
    bool complete = true;
    for (int64_t done = 0; done < size && complete; done += chunksize)
    {
        int length = static_cast<int>(std::min<int64_t>(chunksize, size - done));
        int read = storageapi->UGCRead(content, buffer.get(), length, offset, PlainRead);
        // A read that stops short leaves a partial file, which is no download.
        complete = read == length;
        if (complete) stream->Write(buffer.get(), read);
        offset += static_cast<uint32_t>(length);
    }
    complete = complete && stream->Flush();
    stream = nullptr;  // closed before it is kept or removed
    if (!complete) FileSystem::DeleteFile(path);
    return complete;
}

std::string Steamworks::GetWorkshopCachePath()
{
    return FileSystem::GetAppDataPath() + CacheFolder + Decimal(GetUserID());
}

bool Steamworks::UpdateWorkshopCache(ProgressCallback progress)
{
    if (!CloudAvailable()) return false;
    std::string cache = GetWorkshopCachePath();
    std::vector<std::string> stale;
    if (std::unique_ptr<Directory> listing = FileSystem::LoadDir(cache)) stale = listing->files;

    // Every page of the subscriptions, so that no subscribed item counts as stale.
    std::vector<PublishedFileId> subscribed;
    for (uint32_t start = 0;;)
    {
        BlockingCall<RemoteStorageEnumerateUserSubscribedFilesResult_t> page;
        if (!page.Wait(storageapi->EnumerateUserSubscribedFiles(start), QueryPause) || !page.Succeeded()) return false;
        const RemoteStorageEnumerateUserSubscribedFilesResult_t& answer = page.Answer();
        int count = std::clamp(answer.resultsreturned, 0, MaxListedFiles);
        subscribed.insert(subscribed.end(), answer.publishedfileids, answer.publishedfileids + count);
        start += static_cast<uint32_t>(count);
        if (count == 0 || start >= static_cast<uint32_t>(std::max(answer.totalresults, 0))) break;
    }

    for (size_t i = 0; i < subscribed.size(); ++i)
    {
        std::string id = Decimal(subscribed[i]);
        stale.erase(std::remove(stale.begin(), stale.end(), id), stale.end());
        // An item whose details cannot be had now stays as it is in the cache.
        RemoteStorageGetPublishedFileDetailsResult_t details{};
        bool known = GetPublishedFileDetails(subscribed[i], &details);
        std::string filename = FieldText(details.filename);
        if (known && StaysInside(filename))
        {
            std::string local = cache + "/" + id + "/" + filename;
            uint32_t time = std::max(details.timecreated, details.timeupdated);
            if (FileSystem::GetFileType(local) != FileSystem::File ||
                time > static_cast<uint32_t>(FileSystem::GetFileTime(local)))
                DownloadWorkshopFile(details, false, cache + "/" + id + "/", nullptr);
        }
        if (progress != nullptr && progress(static_cast<float>(i) / static_cast<float>(subscribed.size())) == 0)
            return false;
    }
    for (const std::string& name : stale) FileSystem::DeleteDir(cache + "/" + name, true);
    return true;
}
