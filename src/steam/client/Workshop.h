#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "steam/client/SteamRecords.h"
#include "steam/client/WorkshopItem.h"

// The workshop as the client serves it: the items in workshop/<id>/ and the
// logged-on user's subscriptions (users/<user id>/subscriptions.txt, one item
// id per line). Listings give at most 50 ids per page, with the total.
class Workshop
{
public:
    // The item of that id; false when there is none (malformed lines are skipped with a warning).
    bool Load(PublishedFileId id, WorkshopItem& item) const;
    // Every item's id, in ascending order.
    std::vector<PublishedFileId> Ids() const;
    std::filesystem::path FolderOf(PublishedFileId id) const;

    RemoteStorageGetPublishedFileDetailsResult_t Details(PublishedFileId id) const;
    // Shares a cloud file for publishing.
    RemoteStorageFileShareResult_t Share(const std::string& name);
    // A new item owned by the logged-on user, its file and preview copied from the cloud.
    RemoteStoragePublishFileResult_t Publish(const std::string& file, const std::string& preview, AppId app,
                                             const std::string& title, const std::string& description,
                                             int32_t visibility, const std::vector<std::string>& tags, int32_t filetype);
    RemoteStoragePublishFileResult_t PublishVideo(const std::string& video, const std::string& preview, AppId app,
                                                  const std::string& title, const std::string& description,
                                                  int32_t visibility, const std::vector<std::string>& tags);

    // A change collects its parts under a handle until the commit.
    UpdateHandle CreateUpdate(PublishedFileId id);
    struct Change
    {
        PublishedFileId id = 0;
        std::optional<std::string> title;
        std::optional<std::string> description;
        std::optional<int32_t> visibility;
        std::optional<std::vector<std::string>> tags;
        std::optional<std::string> note;
    };
    // The change of a handle; null for an unknown one.
    Change* ChangeOf(UpdateHandle update);
    // Applies a change to an item of the logged-on user.
    RemoteStorageUpdatePublishedFileResult_t Commit(UpdateHandle update);
    // Deletes an item of the logged-on user.
    RemoteStorageDeletePublishedFileResult_t Delete(PublishedFileId id);

    RemoteStorageEnumerateUserPublishedFilesResult_t EnumeratePublished(uint32_t start) const;
    RemoteStorageEnumerateUserSubscribedFilesResult_t EnumerateSubscribed(uint32_t start) const;
    // Every item carrying all of tags, count at most (and 50) from start.
    RemoteStorageEnumerateWorkshopFilesResult_t EnumerateAll(uint32_t start, uint32_t count,
                                                             const std::vector<std::string>& tags) const;

    // Drops the pending changes (the client shut down).
    void Forget() { changes.clear(); }

private:
    bool Save(const WorkshopItem& item, const std::string* file, const std::string* preview);
    RemoteStoragePublishFileResult_t Create(WorkshopItem item, const std::string& file, const std::string& preview);
    std::vector<PublishedFileId> Subscriptions() const;

    std::map<UpdateHandle, Change> changes;
    UpdateHandle nextupdate = 1;
    ContentHandle nextshare = ContentHandle(1) << 63;  // above every item's handles
};
