// Every interface method notes itself in the call log and forwards to the
// client's state; a test can refuse any of them or force the result of a request.
#include "steam/client/SteamInterfaces.h"

#include <string>
#include <vector>

#include "steam/client/LocalClient.h"

namespace {
// Constructing a std::string from a null pointer is undefined, so null is turned into "" before it
// reaches the log or the client's state.
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

// A null list, a null array or a count of 0 or less gives an empty vector. A null entry becomes ""
// and keeps its place, so the result has exactly count texts.
std::vector<std::string> Texts(const SteamParamStringArray_t* list)
{
    std::vector<std::string> texts;
    if (list == nullptr || list->strings == nullptr) return texts;
    for (int32_t i = 0; i < list->count; ++i) texts.push_back(Text(list->strings[i]));
    return texts;
}

// Gives a list one argument's place in the log: "a" and "b" become "[a,b]", and an empty list
// becomes "[]". Commas inside a text are kept as they are.
std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined = "[";
    for (size_t i = 0; i < texts.size(); ++i) joined += (i > 0 ? "," : "") + texts[i];
    return joined + "]";
}

// Numbers are logged in decimal. A narrow type such as uint16_t is widened to int by
// std::to_string, so it shows as a number and not as a character.
template <class Number>
std::string Arg(Number value)
{
    return std::to_string(value);
}

// Logs a call; false when the client does not run or a test refused the call.
bool Enter(const std::string& name, const std::vector<std::string>& arguments = {})
{
    LocalClient& client = LocalClient::Get();
    // Logging comes before the test below, so calls that are refused or made while the client is
    // not running are noted too.
    client.Log(name, arguments);
    // The name carries no arguments here, which is the form the test controls use:
    // "remotestorage.FileExists" matches that call for every file name.
    return client.IsRunning() && !client.Refused(name);
}

// A request: its answer is what work gives, unless a test forced a result
// (then nothing is done); 0 when refused.
template <class Record, class Work>
SteamCallHandle Request(const std::string& name, const std::vector<std::string>& arguments, uint64_t item, Work work)
{
    // A refused request queues nothing, so the caller must not wait for an answer to handle 0.
    if (!Enter(name, arguments)) return 0;
    LocalClient& client = LocalClient::Get();
    // 0 stands for "nothing forced", which means that a result of 0 cannot itself be forced.
    int32_t forced = client.ForcedResult(name, item);
    if (forced != 0)
    {
        // The record starts zeroed, so a forced answer holds the result and no ids, even when the
        // request named an item. As work is not run, a forced commit also leaves its pending
        // change in place and the handle usable.
        Record answer{};
        answer.result = forced;
        return client.Queue(answer);
    }
    // Passed to work by reference so that a request can set its own delay; work that ignores it
    // leaves 0.
    int pumps = 0;
    // The work is done here, inside the call. A deleted item's folder is thus already gone when
    // the handle is returned, though the answer is delivered later.
    Record answer = work(pumps);
    return client.Queue(answer, pumps);
}

// Looked up through the client on every use, so no reference to its workshop state is held between
// calls.
Workshop& Items()
{
    return LocalClient::Get().Items();
}

CloudStorage& Cloud()
{
    return LocalClient::Get().Cloud();
}
}

void SteamClientInterface::SetWarningMessageHook(SteamWarningHook hook)
{
    // When the call is refused the hook set earlier stays in force.
    if (Enter("client.SetWarningMessageHook")) LocalClient::Get().SetWarningHook(hook);
}

bool SteamUserInterface::BLoggedOn()
{
    return Enter("user.BLoggedOn") && LocalClient::Get().Settings().loggedon;
}

uint64_t SteamUserInterface::GetSteamID()
{
    // The configured user id is reported only while loggedon is set, so callers can take a nonzero
    // id as a sign of a logged-on user.
    if (!Enter("user.GetSteamID") || !LocalClient::Get().Settings().loggedon) return 0;
    return LocalClient::Get().Settings().userid;
}

AppId SteamUtilsInterface::GetAppID()
{
    // 0 covers both a stopped client and a refused call.
    return Enter("utils.GetAppID") ? LocalClient::Get().Settings().appid : 0;
}

ScreenshotHandle SteamScreenshotsInterface::AddScreenshotToLibrary(const char* path, const char* thumbnail, int width,
                                                                   int height)
{
    // The thumbnail path goes no further than the log; the library is given the image path and its
    // size.
    if (!Enter("screenshots.AddScreenshotToLibrary", {Text(path), Text(thumbnail), Arg(width), Arg(height)})) return 0;
    return LocalClient::Get().AddScreenshot(Text(path), width, height);
}

bool SteamControllerInterface::Init(const char* configurationpath)
{
    // The configuration path is logged but not passed on, so StartControllers behaves the same for
    // every path. It runs only if Enter succeeds.
    return Enter("controller.Init", {Text(configurationpath)}) && LocalClient::Get().StartControllers();
}

bool SteamControllerInterface::Shutdown()
{
    // Once the call is let through the answer is true, whether or not Init was called before.
    if (!Enter("controller.Shutdown")) return false;
    LocalClient::Get().StopControllers();
    return true;
}

void SteamControllerInterface::RunFrame()
{
    // A refused call skips the step, so the script does not move on to its next frame.
    if (Enter("controller.RunFrame")) LocalClient::Get().RunControllerFrame();
}

bool SteamControllerInterface::GetControllerState(uint32_t controller, SteamControllerState_t* state)
{
    // The state is read into a local first, so the caller's record keeps its old content whenever
    // the answer is false. The null test follows Enter, so a call with a null state is still
    // logged.
    SteamControllerState_t read{};
    if (!Enter("controller.GetControllerState", {Arg(controller)}) || state == nullptr ||
        !LocalClient::Get().ControllerState(controller, read))
        return false;
    *state = read;
    return true;
}

void SteamControllerInterface::TriggerHapticPulse(uint32_t controller, int pad, uint16_t microseconds)
{
    // The log entry is the whole effect of a pulse. Enter's answer is not needed, as there is
    // nothing to forward and nothing to return.
    Enter("controller.TriggerHapticPulse", {Arg(controller), Arg(pad), Arg(microseconds)});
}

bool SteamRemoteStorageInterface::IsCloudEnabledForAccount()
{
    // The account switch and the app switch are reported separately; neither method takes the
    // other's setting into account.
    return Enter("remotestorage.IsCloudEnabledForAccount") && LocalClient::Get().Settings().cloudaccount;
}

bool SteamRemoteStorageInterface::IsCloudEnabledForApp()
{
    return Enter("remotestorage.IsCloudEnabledForApp") && LocalClient::Get().Settings().cloudapp;
}

bool SteamRemoteStorageInterface::FileExists(const char* name)
{
    // Enter stands first in the condition, so the cloud is not asked when the call is refused. The
    // other forwarding methods rely on the same order.
    return Enter("remotestorage.FileExists", {Text(name)}) && Cloud().Exists(Text(name));
}

bool SteamRemoteStorageInterface::FileDelete(const char* name)
{
    // A refused delete never reaches the cloud storage, so the file stays.
    return Enter("remotestorage.FileDelete", {Text(name)}) && Cloud().Delete(Text(name));
}

int32_t SteamRemoteStorageInterface::GetFileSize(const char* name)
{
    // A refused call gives 0 as well, so 0 alone does not prove that the file is missing.
    return Enter("remotestorage.GetFileSize", {Text(name)}) ? Cloud().Size(Text(name)) : 0;
}

int32_t SteamRemoteStorageInterface::FileRead(const char* name, void* buffer, int32_t count)
{
    // The log gets the name and the requested count, not the bytes read.
    return Enter("remotestorage.FileRead", {Text(name), Arg(count)}) ? Cloud().Read(Text(name), buffer, count) : 0;
}

bool SteamRemoteStorageInterface::GetQuota(int32_t* total, int32_t* available)
{
    // Both pointers are required: if either is null the answer is false and the other value is not
    // written.
    if (!Enter("remotestorage.GetQuota") || total == nullptr || available == nullptr) return false;
    Cloud().Quota(*total, *available);
    return true;
}

WriteStreamHandle SteamRemoteStorageInterface::FileWriteStreamOpen(const char* name)
{
    // A refused open gives 0, the value that stands for no handle.
    return Enter("remotestorage.FileWriteStreamOpen", {Text(name)}) ? Cloud().Open(Text(name)) : 0;
}

bool SteamRemoteStorageInterface::FileWriteStreamWriteChunk(WriteStreamHandle stream, const void* data, int32_t count)
{
    // Only the handle and the chunk's size are logged. A call refused by name stops here, before
    // the cloud storage sees the chunk.
    return Enter("remotestorage.FileWriteStreamWriteChunk", {Arg(stream), Arg(count)}) &&
           Cloud().WriteChunk(stream, data, count);
}

bool SteamRemoteStorageInterface::FileWriteStreamClose(WriteStreamHandle stream)
{
    // A refused close does not reach the cloud storage, so the stream is neither stored nor
    // dropped by it.
    return Enter("remotestorage.FileWriteStreamClose", {Arg(stream)}) && Cloud().Close(stream);
}

bool SteamRemoteStorageInterface::FileWriteStreamCancel(WriteStreamHandle stream)
{
    return Enter("remotestorage.FileWriteStreamCancel", {Arg(stream)}) && Cloud().Cancel(stream);
}

UpdateHandle SteamRemoteStorageInterface::CreatePublishedFileUpdateRequest(PublishedFileId item)
{
    // The item is not looked up at this point. An id without an item still gets a handle, and the
    // commit then answers ResultMissing.
    return Enter("remotestorage.CreatePublishedFileUpdateRequest", {Arg(item)}) ? Items().CreateUpdate(item) : 0;
}

namespace {
// A setter of a pending change: false for an unknown handle.
template <class Set>
bool Change(const std::string& name, UpdateHandle update, const std::string& value, Set set)
{
    // The new value is logged before the handle is looked up, so a call with an unknown handle
    // leaves a trace as well.
    if (!Enter(name, {Arg(update), value})) return false;
    // A handle that was already committed counts as unknown, because Commit removes its change.
    Workshop::Change* change = Items().ChangeOf(update);
    if (change == nullptr) return false;
    set(*change);
    return true;
}
}

bool SteamRemoteStorageInterface::UpdatePublishedFileTitle(UpdateHandle update, const char* title)
{
    // Assigning marks the title as changed, even when the text is empty: a null or "" title clears
    // the item's title at the commit, while never calling this keeps it. The last call before the
    // commit wins.
    return Change("remotestorage.UpdatePublishedFileTitle", update, Text(title),
                  [&](Workshop::Change& change) { change.title = Text(title); });
}

bool SteamRemoteStorageInterface::UpdatePublishedFileDescription(UpdateHandle update, const char* description)
{
    return Change("remotestorage.UpdatePublishedFileDescription", update, Text(description),
                  [&](Workshop::Change& change) { change.description = Text(description); });
}

bool SteamRemoteStorageInterface::UpdatePublishedFileVisibility(UpdateHandle update, int32_t visibility)
{
    // The number is stored as given, with no range test in this method.
    return Change("remotestorage.UpdatePublishedFileVisibility", update, Arg(visibility),
                  [&](Workshop::Change& change) { change.visibility = visibility; });
}

bool SteamRemoteStorageInterface::UpdatePublishedFileTags(UpdateHandle update, const SteamParamStringArray_t* tags)
{
    // The list replaces the item's tags as a whole at the commit; nothing is merged. A null or
    // empty list therefore removes all its tags.
    return Change("remotestorage.UpdatePublishedFileTags", update, Joined(Texts(tags)),
                  [&](Workshop::Change& change) { change.tags = Texts(tags); });
}

bool SteamRemoteStorageInterface::UpdatePublishedFileSetChangeDescription(UpdateHandle update, const char* note)
{
    return Change("remotestorage.UpdatePublishedFileSetChangeDescription", update, Text(note),
                  [&](Workshop::Change& change) { change.note = Text(note); });
}

bool SteamRemoteStorageInterface::GetUGCDownloadProgress(ContentHandle content, int32_t* downloaded, int32_t* expected)
{
    // The values go through locals so that the caller's two numbers are written together or, when
    // the answer is false, not at all.
    int32_t received = 0;
    int32_t size = 0;
    if (!Enter("remotestorage.GetUGCDownloadProgress", {Arg(content)}) || downloaded == nullptr ||
        expected == nullptr || !LocalClient::Get().Downloads().Progress(content, received, size))
        return false;
    *downloaded = received;
    *expected = size;
    return true;
}

int32_t SteamRemoteStorageInterface::UGCRead(ContentHandle content, void* buffer, int32_t count, uint32_t offset,
                                             int action)
{
    // The action is logged only; the read depends on content, count and offset. A refused call
    // counts as 0 bytes copied.
    if (!Enter("remotestorage.UGCRead", {Arg(content), Arg(count), Arg(offset), Arg(action)})) return 0;
    return LocalClient::Get().Downloads().Read(content, buffer, count, offset);
}

SteamCallHandle SteamRemoteStorageInterface::FileShare(const char* name)
{
    // The item is 0 because a cloud file has no workshop id. Capturing by reference is sound here
    // and in the requests below, since Request runs the work before it returns and does not keep
    // it.
    return Request<RemoteStorageFileShareResult_t>("remotestorage.FileShare", {Text(name)}, 0,
                                                   [&](int&) { return Items().Share(Text(name)); });
}

SteamCallHandle SteamRemoteStorageInterface::PublishWorkshopFile(const char* file, const char* preview, AppId app,
                                                                 const char* title, const char* description,
                                                                 int32_t visibility, const SteamParamStringArray_t* tags,
                                                                 int32_t filetype)
{
    // The item is 0 because the id of a new item is chosen only inside Publish, after the forced
    // result has been looked up.
    return Request<RemoteStoragePublishFileResult_t>(
        "remotestorage.PublishWorkshopFile",
        {Text(file), Text(preview), Arg(app), Text(title), Text(description), Arg(visibility), Joined(Texts(tags)),
         Arg(filetype)},
        0, [&](int&) {
            return Items().Publish(Text(file), Text(preview), app, Text(title), Text(description), visibility,
                                   Texts(tags), filetype);
        });
}

SteamCallHandle SteamRemoteStorageInterface::PublishVideo(int32_t provider, const char* account, const char* video,
                                                          const char* preview, AppId app, const char* title,
                                                          const char* description, int32_t visibility,
                                                          const SteamParamStringArray_t* tags)
{
    // Provider and account appear in the log alone; the item made from this call holds the video
    // name but neither of them.
    return Request<RemoteStoragePublishFileResult_t>(
        "remotestorage.PublishVideo",
        {Arg(provider), Text(account), Text(video), Text(preview), Arg(app), Text(title), Text(description),
         Arg(visibility), Joined(Texts(tags))},
        0, [&](int&) {
            return Items().PublishVideo(Text(video), Text(preview), app, Text(title), Text(description), visibility,
                                        Texts(tags));
        });
}

SteamCallHandle SteamRemoteStorageInterface::CommitPublishedFileUpdate(UpdateHandle update)
{
    // Forced results are kept by item, while the caller holds only an update handle, so the item
    // is found first. With a handle made for item 1005, a result forced for 1005 applies. The id
    // must be read before the work runs, because Commit erases the change this points to. An
    // unknown handle gives item 0.
    Workshop::Change* change = Items().ChangeOf(update);
    return Request<RemoteStorageUpdatePublishedFileResult_t>("remotestorage.CommitPublishedFileUpdate", {Arg(update)},
                                                             change != nullptr ? change->id : 0,
                                                             [&](int&) { return Items().Commit(update); });
}

SteamCallHandle SteamRemoteStorageInterface::DeletePublishedFile(PublishedFileId item)
{
    // A result forced for this item leaves its folder on disk, as Delete is then not run.
    return Request<RemoteStorageDeletePublishedFileResult_t>("remotestorage.DeletePublishedFile", {Arg(item)}, item,
                                                             [&](int&) { return Items().Delete(item); });
}

SteamCallHandle SteamRemoteStorageInterface::GetPublishedFileDetails(PublishedFileId item, uint32_t maxage)
{
    // The accepted age is logged but has no influence: Details reads the item from disk each time.
    return Request<RemoteStorageGetPublishedFileDetailsResult_t>("remotestorage.GetPublishedFileDetails",
                                                                 {Arg(item), Arg(maxage)}, item,
                                                                 [&](int&) { return Items().Details(item); });
}

SteamCallHandle SteamRemoteStorageInterface::EnumerateUserPublishedFiles(uint32_t start)
{
    // Start is an index into the user's items counted from 0, so with full pages of 50 the second
    // page is asked for with 50.
    return Request<RemoteStorageEnumerateUserPublishedFilesResult_t>(
        "remotestorage.EnumerateUserPublishedFiles", {Arg(start)}, 0, [&](int&) { return Items().EnumeratePublished(start); });
}

SteamCallHandle SteamRemoteStorageInterface::EnumerateUserSubscribedFiles(uint32_t start)
{
    return Request<RemoteStorageEnumerateUserSubscribedFilesResult_t>(
        "remotestorage.EnumerateUserSubscribedFiles", {Arg(start)}, 0,
        [&](int&) { return Items().EnumerateSubscribed(start); });
}

SteamCallHandle SteamRemoteStorageInterface::EnumeratePublishedWorkshopFiles(int32_t type, uint32_t start, uint32_t count,
                                                                             uint32_t days,
                                                                             const SteamParamStringArray_t* tags,
                                                                             const SteamParamStringArray_t* usertags)
{
    // The type, the days and the user tags are only logged. The listing is narrowed by tags alone,
    // then cut by start and count.
    return Request<RemoteStorageEnumerateWorkshopFilesResult_t>(
        "remotestorage.EnumeratePublishedWorkshopFiles",
        {Arg(type), Arg(start), Arg(count), Arg(days), Joined(Texts(tags)), Joined(Texts(usertags))}, 0,
        [&](int&) { return Items().EnumerateAll(start, count, Texts(tags)); });
}

SteamCallHandle SteamRemoteStorageInterface::UGCDownload(ContentHandle content, uint32_t priority)
{
    // Halving a content handle gives its item, so 2000 and 2001 both belong to item 1000 and a
    // result forced for 1000 covers either. This is the one request that hands pumps on, letting
    // Start decide how long the answer waits.
    return Request<RemoteStorageDownloadUGCResult_t>("remotestorage.UGCDownload", {Arg(content), Arg(priority)},
                                                     content / 2, [&](int& pumps) {
                                                         return LocalClient::Get().Downloads().Start(content, pumps);
                                                     });
}
