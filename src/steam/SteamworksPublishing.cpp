// Publishing workshop items, and changing or deleting the user's own.
#include "core/Ref.h"
#include "core/Stream.h"
#include "files/FileSystem.h"
#include "steam/BlockingCall.h"
#include "steam/SteamTags.h"
#include "steam/SteamworksClient.h"

namespace {
// Pause after each pump of a publishing wait.
const int PublishPause = 10;  // ms
// File types and the visibility of published files.
const int32_t CommunityItem = 0;
const int32_t MicrotransactionItem = 1;
const int32_t ScreenshotItem = 5;
const int32_t PublicVisibility = 0;
const char* const WorkshopCloudFolder = "Workshop/";
const char* const ScreenshotCloudPrefix = "Screenshots/screenshot";

// The wait's check: the caller's callback sees 1.0 each time.
std::function<bool()> ReportDone(Steamworks::ProgressCallback progress)
{
    if (progress == nullptr) return nullptr;
    return [progress] { return progress(1.0f) != 0; };
}

// Waits for a publish answer; the new item's id, 0 on failure.
uint64_t PublishedId(SteamCallHandle call, Steamworks::ProgressCallback progress)
{
    BlockingCall<RemoteStoragePublishFileResult_t> publish;
    if (!publish.Wait(call, PublishPause, ReportDone(progress)) || !publish.Succeeded()) return 0;
    return publish.Answer().publishedfileid;
}
}

uint64_t Steamworks::PublishFile(const std::string& name, const std::string& title, const std::string& description,
                                 const std::string& preview, const std::vector<std::string>&, int microtransaction,
                                 ProgressCallback progress, int screenshot)
{
    if (!CloudAvailable()) return 0;
    std::string itemtitle = title.empty() ? FileSystem::StripAll(name) : title;
    int32_t filetype = screenshot != 0 ? ScreenshotItem : microtransaction != 0 ? MicrotransactionItem : CommunityItem;
    std::string previewname = screenshot != 0 ? name : preview;

    BlockingCall<RemoteStorageFileShareResult_t> share;
    if (!share.Wait(storageapi->FileShare(name.c_str()), PublishPause, ReportDone(progress)) || !share.Succeeded())
        return 0;
    SteamTags notags(std::vector<std::string>{});
    return PublishedId(storageapi->PublishWorkshopFile(name.c_str(), previewname.c_str(), utilsapi->GetAppID(),
                                                       itemtitle.c_str(), description.c_str(), PublicVisibility,
                                                       notags.Get(), filetype),
                       progress);
}

uint64_t Steamworks::PublishWorkshopFile(const std::string& path, const std::string& previewpath,
                                         const std::string& title, const std::string& description,
                                         const std::vector<std::string>& tags, int microtransaction,
                                         ProgressCallback progress)
{
    if (!CloudAvailable()) return 0;
    std::string itemtitle = title.empty() ? FileSystem::StripAll(path) : title;
    SteamTags tagarray(tags);
    int32_t filetype = microtransaction != 0 ? MicrotransactionItem : CommunityItem;
    std::string cloudfile = WorkshopCloudFolder + FileSystem::StripDir(path);
    std::string cloudpreview = WorkshopCloudFolder + FileSystem::StripDir(previewpath);

    Ref<Stream> file = Ref<Stream>::Adopt(FileSystem::ReadFile(path));
    Ref<Stream> preview = Ref<Stream>::Adopt(FileSystem::ReadFile(previewpath));
    if (file == nullptr || preview == nullptr) return 0;
    if (!UploadStream(file, cloudfile, progress) || !UploadStream(preview, cloudpreview, progress)) return 0;
    return PublishedId(storageapi->PublishWorkshopFile(cloudfile.c_str(), cloudpreview.c_str(), utilsapi->GetAppID(),
                                                       itemtitle.c_str(), description.c_str(), PublicVisibility,
                                                       tagarray.Get(), filetype),
                       progress);
}

uint64_t Steamworks::PublishScreenshot(const std::string& path, const std::string& title,
                                       const std::string& description, ProgressCallback progress)
{
    if (!Initialize() || !userapi->BLoggedOn()) return 0;
    Ref<Stream> image = Ref<Stream>::Adopt(FileSystem::ReadFile(path));
    if (image == nullptr) return 0;
    // The first number free among screenshots of the image's own extension.
    std::string extension = FileSystem::ExtractExt(path);
    std::string cloudname;
    for (int number = 1;; ++number)
    {
        cloudname = ScreenshotCloudPrefix + std::to_string(number) + "." + extension;
        if (!CloudFileExists(cloudname)) break;
    }
    if (!UploadStream(image, cloudname, progress)) return 0;
    if (progress != nullptr) progress(1.0f);
    return PublishFile(cloudname, title, description, "", {}, 0, progress, 1);
}

uint64_t Steamworks::PublishVideo(const std::string& video, const std::string& title, const std::string& description,
                                  int visibility, const std::vector<std::string>& tags, ProgressCallback progress)
{
    if (!CloudAvailable()) return 0;
    AppId app = utilsapi->GetAppID();
    SteamTags tagarray(tags);
    const int32_t noprovider = 0;
    return PublishedId(storageapi->PublishVideo(noprovider, "", video.c_str(), "", app, title.c_str(),
                                                description.c_str(), visibility, tagarray.Get()),
                       progress);
}

uint64_t Steamworks::CreatePublishedFileUpdateRequest(const RemoteStorageGetPublishedFileDetailsResult_t& details)
{
    if (!CloudAvailable() || userapi->GetSteamID() != details.owner) return 0;
    return storageapi->CreatePublishedFileUpdateRequest(details.publishedfileid);
}

bool Steamworks::SetPublishedFileTitle(uint64_t update, const std::string& title)
{
    return CloudAvailable() && update != 0 && storageapi->UpdatePublishedFileTitle(update, title.c_str());
}

bool Steamworks::SetPublishedFileDescription(uint64_t update, const std::string& description)
{
    return CloudAvailable() && update != 0 && storageapi->UpdatePublishedFileDescription(update, description.c_str());
}

bool Steamworks::SetPublishedFileTags(uint64_t update, const std::vector<std::string>& tags)
{
    if (!CloudAvailable() || update == 0) return false;
    SteamTags tagarray(tags);
    return storageapi->UpdatePublishedFileTags(update, tagarray.Get());
}

bool Steamworks::SetPublishedFileVisibility(uint64_t update, int visibility)
{
    return CloudAvailable() && update != 0 && storageapi->UpdatePublishedFileVisibility(update, visibility);
}

bool Steamworks::CommitPublishedFileUpdate(uint64_t update, const std::string& note)
{
    if (!CloudAvailable() || update == 0) return false;
    if (!note.empty()) storageapi->UpdatePublishedFileSetChangeDescription(update, note.c_str());
    BlockingCall<RemoteStorageUpdatePublishedFileResult_t> commit;
    return commit.Wait(storageapi->CommitPublishedFileUpdate(update), PublishPause) && commit.Succeeded();
}

bool Steamworks::DeletePublishedFile(const RemoteStorageGetPublishedFileDetailsResult_t& details)
{
    if (!CloudAvailable() || userapi->GetSteamID() != details.owner) return false;
    BlockingCall<RemoteStorageDeletePublishedFileResult_t> removal;
    return removal.Wait(storageapi->DeletePublishedFile(details.publishedfileid), PublishPause) && removal.Succeeded();
}
