// Workshop listings, downloads, the local cache of the subscriptions, and
// file names from item authors that must not leave their folder.
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "steam/SteamTestSupport.h"

namespace fs = std::filesystem;

namespace {
const uint32_t ItemTime = 1700000000;

// Kept at namespace level because the callbacks are plain functions with no parameter for the
// test's state. SetUp empties it, and cancelafter counts from its start.
std::vector<float> progressseen;
int cancelafter = -1;  // the report at which a callback cancels; -1 never

// Answers 0 to cancel and 1 to go on. The index is taken after the push, so with cancelafter 1 the
// second report makes the size 2, 2 - 1 matches and the callback cancels; no index equals -1.
int RecordDownload(uint64_t, float progress)
{
    progressseen.push_back(progress);
    return static_cast<int>(progressseen.size()) - 1 == cancelafter ? 0 : 1;
}

int RecordProgress(float progress)
{
    return RecordDownload(0, progress);
}

// The pattern repeats every 23 bytes, which does not divide the 10240-byte chunks: the second
// chunk starts at 10240 % 23 = 5, an 'F'. A chunk that is repeated or written in another's place
// therefore changes the contents.
std::string Bytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + i % 23);
    return bytes;
}

void SetModified(const std::string& path, uint32_t time)
{
    struct utimbuf times = {static_cast<time_t>(time), static_cast<time_t>(time)};
    ASSERT_EQ(0, ::utime(path.c_str(), &times)) << path;
}

class WorkshopTest : public SteamTest
{
protected:
    void SetUp() override
    {
        SteamTest::SetUp();
        progressseen.clear();
        cancelafter = -1;
    }

    void WriteNamedItem(uint64_t id, const std::string& filename, const std::string& bytes, uint32_t time = ItemTime)
    {
        TestWorkshopItem item = Item(TestUser + 7, "Item " + std::to_string(id), filename);
        item.created = time;
        item.updated = time;
        WriteItem(id, item, bytes);
    }

    static RemoteStorageGetPublishedFileDetailsResult_t Details(uint64_t item)
    {
        RemoteStorageGetPublishedFileDetailsResult_t details{};
        EXPECT_TRUE(Steamworks::GetPublishedFileDetails(item, &details)) << item;
        return details;
    }

    // The byte counts asked of each read since the log was cleared.
    static std::vector<int> ReadLengths()
    {
        std::vector<int> lengths;
        for (const std::string& call : Calls("remotestorage.UGCRead("))
        {
            // The length is the second argument: from behind the first comma and space up to the
            // next comma. A call logged as UGCRead(9, 4520, ...) gives 4520.
            size_t first = call.find(", ") + 2;
            lengths.push_back(std::stoi(call.substr(first, call.find(',', first) - first)));
        }
        return lengths;
    }

    std::string Cache() const { return data.Path() + "/Orvantesk/Workshop/Cache/" + std::to_string(TestUser); }
};
}

TEST_F(WorkshopTest, ListingsKeepTheItemsWhoseDetailsCouldBeFetched)
{
    WriteNamedItem(11, "a.map", "a");
    WriteNamedItem(12, "b.map", "b");
    WriteNamedItem(13, "c.map", "c");
    WriteSubscriptions({13, 12, 11});
    Start();
    SteamClientControl::ForceResult("remotestorage.GetPublishedFileDetails", 2, 12);

    std::vector<WorkshopFile> files;
    // An entry already in the list shows that the listing appends: 1 old and 2 fetched make 3,
    // with the new ones from index 1 in subscription order, 13 then 11.
    files.push_back(WorkshopFile());
    ASSERT_TRUE(Steamworks::GetSubscribedFiles(files, 0));
    ASSERT_EQ(3u, files.size());
    EXPECT_EQ(13u, files[1].id);
    EXPECT_EQ(11u, files[2].id);
    EXPECT_EQ("c.map", files[1].filename);
    EXPECT_EQ("Item 13", files[1].title);
    EXPECT_EQ(TestUser + 7, files[1].owner);
    EXPECT_EQ(files[1].details.previewfile, files[1].previewfile);
    EXPECT_EQ(ItemTime, files[1].GetTime());

    files.clear();
    // Start index 1 passes over item 11, and item 12's details still fail, which leaves 13. The 30
    // in the logged call is added by Steamworks, not passed here.
    ASSERT_TRUE(Steamworks::EnumeratePublishedWorkshopFiles(files, 0, 1, 10, {}, {}));
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(13u, files[0].id);
    EXPECT_EQ("remotestorage.EnumeratePublishedWorkshopFiles(0, 1, 10, 30, [], [])",
              Calls("remotestorage.EnumeratePublishedWorkshopFiles").back());
}

TEST_F(WorkshopTest, TheUsersOwnItemsComeFiftyToAPage)
{
    // 60 items, the even ids owned by the test user: 100, 102 and so on to 158, so 30 in all, and
    // index 29 is 100 + 2 * 29 = 158. Starting at 29 leaves one.
    for (uint64_t id = 100; id < 160; ++id) WriteItem(id, Item(id % 2 == 0 ? TestUser : TestUser + 1));
    Start();
    RemoteStorageEnumerateUserPublishedFilesResult_t first = Steamworks::EnumerateUserPublishedFiles(0);
    EXPECT_EQ(1, first.result);
    EXPECT_EQ(30, first.totalresults);
    EXPECT_EQ(30, first.resultsreturned);
    EXPECT_EQ(100u, first.publishedfileids[0]);
    EXPECT_EQ(158u, first.publishedfileids[29]);
    RemoteStorageEnumerateUserPublishedFilesResult_t last = Steamworks::EnumerateUserPublishedFiles(29);
    EXPECT_EQ(1, last.resultsreturned);

    Steamworks::Shutdown();
    WriteSettings({{"loggedon", "0"}});
    RemoteStorageEnumerateUserPublishedFilesResult_t none = Steamworks::EnumerateUserPublishedFiles(0);
    EXPECT_EQ(2, none.result);
    EXPECT_EQ(0, none.resultsreturned);
    EXPECT_EQ(0, none.totalresults);
}

TEST_F(WorkshopTest, DownloadsAreReadInChunks)
{
    struct Case
    {
        size_t size;
        bool callback;
        std::vector<int> reads;
    };
    // With a callback the file is read in steps of 10240: 25000 gives 10240 + 10240 + 4520, and an
    // exact multiple, 20480, ends without an empty third read. Without a callback one read takes
    // it all, and an empty file needs no read.
    const Case cases[] = {
        {20480, true, {10240, 10240}},
        {25000, true, {10240, 10240, 4520}},
        {25000, false, {25000}},
        {0, true, {}},
    };
    Start();
    uint64_t id = 20;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.size) + (test.callback ? " bytes with a callback" : " bytes"));
        WriteNamedItem(++id, "maps/start.map", Bytes(test.size));
        RemoteStorageGetPublishedFileDetailsResult_t details = Details(id);
        SteamClientControl::ClearCallLog();
        std::string destination = folder / ("downloads" + std::to_string(id) + "/");
        ASSERT_TRUE(Steamworks::DownloadWorkshopFile(details, false, destination, test.callback ? RecordDownload : nullptr));
        EXPECT_EQ(test.reads, ReadLengths());
        EXPECT_EQ(Bytes(test.size), ReadWholeFile(destination + "maps/start.map"));
    }
    // The preview, under the name its author gave it.
    WriteItem(40, Item(TestUser, "Shot", "shot.map", "shot.jpg"), "map", "preview");
    ASSERT_TRUE(Steamworks::DownloadWorkshopFile(Details(40), true, folder / "previews/", nullptr));
    EXPECT_EQ("preview", folder.Read("previews/shot.jpg"));
}

TEST_F(WorkshopTest, DownloadProgressFollowsTheBytesReceived)
{
    // 10240 bytes at 2560 per pump arrive in four steps, hence the reports from 0.25 to 1.
    WriteSettings({{"downloadbytesperpump", "2560"}});
    WriteNamedItem(42, "map.zip", Bytes(10240));
    Start();
    ASSERT_TRUE(Steamworks::DownloadWorkshopFile(Details(42), false, folder / "out/", RecordDownload));
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}), progressseen);
    // pauses runs from SetUp, so it takes in the start and the details request as well as the
    // download. The waits go to the fixture's clock: 5 + 4 * 10 = 45 ms pass there, with no real
    // sleep.
    EXPECT_EQ((std::vector<uint32_t>{5, 10, 10, 10, 10}), pauses);

    // Nothing is known of a download the client refuses: 0, then the failure.
    progressseen.clear();
    RemoteStorageGetPublishedFileDetailsResult_t missing = Details(42);
    missing.file = 2 * 77;
    EXPECT_FALSE(Steamworks::DownloadWorkshopFile(missing, false, folder / "out/", RecordDownload));
    EXPECT_EQ(std::vector<float>{0.0f}, progressseen);

    // A cancel writes nothing.
    progressseen.clear();
    // Index 1 is the second report, so the list has to be cleared first. The download ends there,
    // and not even the destination folder is made.
    cancelafter = 1;
    EXPECT_FALSE(Steamworks::DownloadWorkshopFile(Details(42), false, folder / "cancelled/", RecordDownload));
    EXPECT_EQ(2u, progressseen.size());
    EXPECT_FALSE(folder.Exists("cancelled"));
}

TEST_F(WorkshopTest, ADownloadWhoseReadStopsShortLeavesNoFile)
{
    WriteNamedItem(42, "map.zip", Bytes(25000));
    Start();
    // Short by a few bytes in the second chunk, then an error at once.
    for (int32_t count : {10000, -1})
    {
        SCOPED_TRACE(count);
        // The first argument picks the read, counted from 0, and the second what it returns: 10000
        // of the 10240 bytes asked in the second read, 240 short, then -1 from the very first.
        SteamClientControl::CutRead(count > 0 ? 1 : 0, count);
        EXPECT_FALSE(Steamworks::DownloadWorkshopFile(Details(42), false, folder / "out/", RecordDownload));
        EXPECT_FALSE(folder.Exists("out/map.zip"));
    }
}

TEST_F(WorkshopTest, ItemFilesAreUntrusted)
{
    TestWorkshopItem longtexts = Item(TestUser, std::string(300, 't'), "map.zip");
    longtexts.description = "Line one\nline two";
    WriteItem(42, longtexts, "x");
    folder.Write("steam_client/workshop/42/item.cfg",
                 folder.Read("steam_client/workshop/42/item.cfg") + "created=-1\nbroken\nurl=bad\\escape\n");
    WriteSubscriptions({42});
    folder.Write("steam_client/users/" + std::to_string(TestUser) + "/subscriptions.txt", "42\n042\nitem\n");
    PrintCapture printed;
    Start();
    RemoteStorageGetPublishedFileDetailsResult_t details = Details(42);
    // Texts are cut to their field and terminated.
    EXPECT_EQ(std::string(TitleFieldSize - 1, 't'), details.title);
    EXPECT_STREQ("Line one\nline two", details.description);
    EXPECT_STREQ("", details.url);
    std::vector<WorkshopFile> files;
    ASSERT_TRUE(Steamworks::GetSubscribedFiles(files, 0));
    EXPECT_EQ(1u, files.size());

    const std::string item = ClientFolder() + "/workshop/42/item.cfg";
    const std::string subscriptions = ClientFolder() + "/users/" + std::to_string(TestUser) + "/subscriptions.txt";
    std::vector<std::string> expected;
    // The item's warnings come twice, since Details and GetSubscribedFiles each read item.cfg. The
    // subscription warnings fall between them because the list is read before the details of its
    // items.
    for (int line : {10, 11, 12}) expected.push_back("Warning: Skipped malformed line " + std::to_string(line) + " of \"" + item + "\".");
    for (int line : {2, 3}) expected.push_back("Warning: Skipped malformed line " + std::to_string(line) + " of \"" + subscriptions + "\".");
    for (int line : {10, 11, 12}) expected.push_back("Warning: Skipped malformed line " + std::to_string(line) + " of \"" + item + "\".");
    EXPECT_EQ(expected, printed.Lines());
}

TEST_F(WorkshopTest, TheCachePathNamesTheUser)
{
    EXPECT_EQ(data.Path() + "/Orvantesk/Workshop/Cache/" + std::to_string(TestUser), Steamworks::GetWorkshopCachePath());
    // With the client folder gone there is no user id to read, and the path ends in 0. Asking for
    // the path must not create it.
    Steamworks::Shutdown();
    fs::remove_all(ClientFolder());
    EXPECT_EQ(data.Path() + "/Orvantesk/Workshop/Cache/0", Steamworks::GetWorkshopCachePath());
    EXPECT_FALSE(fs::exists(data.Path() + "/Orvantesk"));
}

TEST_F(WorkshopTest, TheCacheFollowsTheSubscriptions)
{
    WriteNamedItem(42, "map.zip", "new map");
    WriteNamedItem(43, "equal.map", "new equal");
    WriteNamedItem(44, "older.map", "new older");
    WriteSubscriptions({42, 43, 44});
    data.Write("Orvantesk/Workshop/Cache/" + std::to_string(TestUser) + "/43/equal.map", "old equal");
    data.Write("Orvantesk/Workshop/Cache/" + std::to_string(TestUser) + "/44/older.map", "old older");
    data.Write("Orvantesk/Workshop/Cache/" + std::to_string(TestUser) + "/99/gone.map", "unsubscribed");
    // Set after the writes, whose own time stamps would be later than ItemTime. 43 is as old as
    // its item and stays, 44 is one second older and is fetched again, 42 is missing and fetched:
    // two downloads. The old bytes of 43 show that it was left alone.
    SetModified(Cache() + "/43/equal.map", ItemTime);
    SetModified(Cache() + "/44/older.map", ItemTime - 1);
    Start();

    ASSERT_TRUE(Steamworks::UpdateWorkshopCache(RecordProgress));
    EXPECT_EQ("new map", ReadWholeFile(Cache() + "/42/map.zip"));
    EXPECT_EQ("old equal", ReadWholeFile(Cache() + "/43/equal.map"));
    EXPECT_EQ("new older", ReadWholeFile(Cache() + "/44/older.map"));
    EXPECT_FALSE(fs::exists(Cache() + "/99"));
    EXPECT_EQ(2, CountCalls("remotestorage.UGCDownload"));
    EXPECT_EQ((std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3}), progressseen);
}

TEST_F(WorkshopTest, ACancelledCacheUpdateDeletesNothing)
{
    WriteNamedItem(42, "map.zip", "map");
    WriteSubscriptions({42});
    data.Write("Orvantesk/Workshop/Cache/" + std::to_string(TestUser) + "/99/gone.map", "unsubscribed");
    Start();
    // The first report cancels. Item 42 is still expected in the cache, but the removal of folders
    // without a subscription must not run.
    cancelafter = 0;
    EXPECT_FALSE(Steamworks::UpdateWorkshopCache(RecordProgress));
    EXPECT_TRUE(fs::exists(Cache() + "/99/gone.map"));
    EXPECT_EQ("map", ReadWholeFile(Cache() + "/42/map.zip"));
}

TEST_F(WorkshopTest, TheCacheKeepsItemsWhoseDetailsFailAndPagesThroughEverySubscription)
{
    std::vector<uint64_t> subscribed;
    // 120 items need three pages, from 0, 50 and 100, the last with 20. The ids checked below open
    // the first page, open the second and close the third.
    for (uint64_t id = 1000; id < 1120; ++id)
    {
        WriteNamedItem(id, "item.bin", std::to_string(id));
        subscribed.push_back(id);
    }
    WriteSubscriptions(subscribed);
    Start();
    ASSERT_TRUE(Steamworks::UpdateWorkshopCache(nullptr));
    EXPECT_EQ((std::vector<std::string>{"remotestorage.EnumerateUserSubscribedFiles(0)",
                                        "remotestorage.EnumerateUserSubscribedFiles(50)",
                                        "remotestorage.EnumerateUserSubscribedFiles(100)"}),
              Calls("remotestorage.EnumerateUserSubscribedFiles"));
    for (uint64_t id : {1000, 1050, 1119})
        EXPECT_EQ(std::to_string(id), ReadWholeFile(Cache() + "/" + std::to_string(id) + "/item.bin"));

    // A transient failure of one item's details, and of its download, keep what the cache holds.
    SteamClientControl::ForceResult("remotestorage.GetPublishedFileDetails", 2, 1050);
    SteamClientControl::ForceResult("remotestorage.UGCDownload", 2, 1051);
    // The time lies far ahead of a file written now, so the cached copy counts as old and the
    // forced download failure is really reached.
    WriteNamedItem(1051, "item.bin", "newer", 4000000000u);
    ASSERT_TRUE(Steamworks::UpdateWorkshopCache(nullptr));
    EXPECT_EQ("1050", ReadWholeFile(Cache() + "/1050/item.bin"));
    EXPECT_EQ("1051", ReadWholeFile(Cache() + "/1051/item.bin"));

    // A listing that fails changes nothing.
    SteamClientControl::ForceResult("remotestorage.EnumerateUserSubscribedFiles", 2);
    data.Write("Orvantesk/Workshop/Cache/" + std::to_string(TestUser) + "/99/gone.map", "unsubscribed");
    EXPECT_FALSE(Steamworks::UpdateWorkshopCache(nullptr));
    EXPECT_TRUE(fs::exists(Cache() + "/99/gone.map"));
}

TEST_F(WorkshopTest, FileNamesFromAuthorsCannotLeaveTheirFolder)
{
    // Empty, absolute, climbing, with backslashes or a drive letter, or with empty or dot parts.
    // The name ./evil.map would stay inside its folder and is refused all the same.
    const std::string names[] = {"",       "/tmp/evil.map", "../evil.map", "maps/../../evil.map", "..",
                                 "a\\b",   "..\\evil.map",  "C:evil.map",  "c:/evil.map",         "maps//evil.map",
                                 "maps/",  "./evil.map",    "maps/./evil.map"};
    std::vector<uint64_t> subscribed;
    uint64_t id = 200;
    for (const std::string& name : names)
    {
        WriteNamedItem(++id, name, "evil");
        subscribed.push_back(id);
    }
    WriteSubscriptions(subscribed);
    Start();
    id = 200;
    for (const std::string& name : names)
    {
        SCOPED_TRACE("\"" + name + "\"");
        // The destination is two levels deep so that a name such as ../evil.map would land in
        // downloads/, where the walk below finds it.
        EXPECT_FALSE(Steamworks::DownloadWorkshopFile(Details(++id), false, folder / "downloads/inner/", nullptr));
    }
    ASSERT_TRUE(Steamworks::UpdateWorkshopCache(nullptr));

    // Nothing was written outside the client's folder but empty folders of ours.
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
    {
        if (entry.is_regular_file())
        {
            EXPECT_EQ(0u, entry.path().string().rfind(ClientFolder(), 0)) << entry.path();
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(data.Path()))
        EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}
