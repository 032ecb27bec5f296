// Publishing workshop items, and changing and deleting the user's own.
#include "steam/SteamTestSupport.h"

namespace {
// SetUp stores both items before the client starts, and gives the second to another user, so that
// tests of ownership have one of each kind.
const uint64_t OwnItem = 42;
const uint64_t OtherItem = 43;

// CloudTest.cpp uses the same names; the unnamed namespace keeps the two sets apart when the tests
// are linked into one program. This callback returns 1 each time, so it does not cancel.
std::vector<float> progressseen;
int RecordProgress(float progress)
{
    progressseen.push_back(progress);
    return 1;
}

class PublishingTest : public SteamTest
{
protected:
    void SetUp() override
    {
        SteamTest::SetUp();
        progressseen.clear();
        WriteItem(OwnItem, Item(TestUser, "Own", "own.map"), "own");
        WriteItem(OtherItem, Item(TestUser + 1, "Other", "other.map"), "other");
    }

    // A failed query marks the test as failed but still returns the zeroed details. An ASSERT
    // cannot be used here, since it needs a function that returns void.
    static RemoteStorageGetPublishedFileDetailsResult_t Details(uint64_t item)
    {
        RemoteStorageGetPublishedFileDetailsResult_t details{};
        EXPECT_TRUE(Steamworks::GetPublishedFileDetails(item, &details)) << item;
        return details;
    }

    // The request's line in the call log.
    static std::string Published() { return Calls("remotestorage.PublishWorkshopFile").back(); }
};
}

TEST_F(PublishingTest, LocalFilesAreUploadedUnderWorkshopAndPublished)
{
    folder.Write("Game/maps/start.map", "map data");
    folder.Write("Game/maps/start.jpg", "preview data");
    Start();
    // The title is empty, so the name of the map without folder and extension, "start", takes its
    // place in the request.
    uint64_t item = Steamworks::PublishWorkshopFile(folder / "Game/maps/start.map", folder / "Game/maps/start.jpg", "",
                                                    "A map.", {"maps", "small"}, 0, RecordProgress);
    // Stopping here matters: Published takes the last logged request, and there has to be one.
    ASSERT_NE(0u, item);
    // The local folders are dropped and the file name is kept, so Game/maps/start.map becomes
    // Workshop/start.map.
    EXPECT_EQ("map data", CloudFile("Workshop/start.map"));
    EXPECT_EQ("preview data", CloudFile("Workshop/start.jpg"));
    EXPECT_EQ("remotestorage.PublishWorkshopFile(Workshop/start.map, Workshop/start.jpg, 4321, start, A map., 0, "
              "[maps,small], 0)",
              Published());
    // Each upload reports its one chunk, the wait 1.0.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f, 1.0f}), progressseen);

    RemoteStorageGetPublishedFileDetailsResult_t details = Details(item);
    EXPECT_EQ(TestUser, details.owner);
    EXPECT_STREQ("start", details.title);
    // The details name the file without the Workshop folder that the request had.
    EXPECT_STREQ("start.map", details.filename);
    EXPECT_EQ(0, details.filetype);

    // A microtransaction item, with its own title.
    ASSERT_NE(0u, Steamworks::PublishWorkshopFile(folder / "Game/maps/start.map", folder / "Game/maps/start.jpg",
                                                  "Start", "", {}, 1, nullptr));
    // The empty description leaves nothing between its commas, and no tags give "[]". The last
    // value is the file type passed by the caller, here 1.
    EXPECT_EQ("remotestorage.PublishWorkshopFile(Workshop/start.map, Workshop/start.jpg, 4321, Start, , 0, [], 1)",
              Published());
}

TEST_F(PublishingTest, APreviewThatCannotBeOpenedUploadsNothing)
{
    folder.Write("start.map", "map data");
    Start();
    // The map exists and the preview does not. Both have to be opened before the first upload, or
    // the map would be left in the cloud without an item.
    EXPECT_EQ(0u, Steamworks::PublishWorkshopFile(folder / "start.map", folder / "missing.jpg", "", "", {}, 0, nullptr));
    EXPECT_EQ(std::vector<std::string>{}, Calls("remotestorage.FileWriteStream"));
    EXPECT_EQ(std::vector<std::string>{}, Calls("remotestorage.PublishWorkshopFile"));
}

TEST_F(PublishingTest, ScreenshotsTakeTheFirstFreeNumberOfTheirExtension)
{
    // Two jpg names and one png name are taken, so the next free numbers differ: 3 for jpg and 2
    // for png.
    WriteCloudFile("Screenshots/screenshot1.jpg", "1");
    WriteCloudFile("Screenshots/screenshot2.jpg", "2");
    WriteCloudFile("Screenshots/screenshot1.png", "png");
    folder.Write("shots/a.jpg", "jpeg");
    folder.Write("shots/b.png", "png");
    folder.Write("shots/plain", "raw");
    Start();
    struct Case
    {
        const char* image;
        const char* cloudname;
        const char* title;
        const char* published;
    };
    // An image without an extension keeps the dot, as in "screenshot1.", and counts on its own, so
    // it gets number 1 although the jpg and png files have one. An empty title becomes the new
    // cloud name without folder and extension, not the name of the local image.
    const Case cases[] = {
        {"shots/a.jpg", "Screenshots/screenshot3.jpg", "", "screenshot3"},
        {"shots/b.png", "Screenshots/screenshot2.png", "Sunset", "Sunset"},
        {"shots/plain", "Screenshots/screenshot1.", "", "screenshot1"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.image);
        uint64_t item = Steamworks::PublishScreenshot(folder / test.image, test.title, "", nullptr);
        ASSERT_NE(0u, item);
        EXPECT_EQ(ReadWholeFile(folder / test.image), CloudFile(test.cloudname));
        // A screenshot is its own preview.
        EXPECT_EQ("remotestorage.PublishWorkshopFile(" + std::string(test.cloudname) + ", " + test.cloudname +
                      ", 4321, " + test.published + ", , 0, [], 5)",
                  Published());
        // Screenshots are published with file type 5, which the caller does not choose.
        EXPECT_EQ(5, Details(item).filetype);
    }
    EXPECT_EQ(0u, Steamworks::PublishScreenshot(folder / "shots/missing.jpg", "", "", nullptr));
}

TEST_F(PublishingTest, PublishingACloudFileSharesItFirst)
{
    WriteCloudFile("levels/castle.lvl", "castle");
    Start();
    // The file is already in the cloud, so it is shared and not uploaded. The tag "ignored" is not
    // passed on: the request below is expected with "[]". The empty title becomes "castle".
    ASSERT_NE(0u, Steamworks::PublishFile("levels/castle.lvl", "", "Walls.", "", {"ignored"}, 0, nullptr, 0));
    EXPECT_EQ(std::vector<std::string>{"remotestorage.FileShare(levels/castle.lvl)"}, Calls("remotestorage.FileShare"));
    EXPECT_EQ("remotestorage.PublishWorkshopFile(levels/castle.lvl, , 4321, castle, Walls., 0, [], 0)", Published());
    // A file that is not in the cloud is not shared, so nothing is published.
    SteamClientControl::ClearCallLog();
    EXPECT_EQ(0u, Steamworks::PublishFile("missing.lvl", "", "", "", {}, 0, nullptr, 0));
    EXPECT_EQ(0, CountCalls("remotestorage.PublishWorkshopFile"));

    // Unlike PublishFile, PublishVideo does pass its tags on. No cloud file is involved, so the
    // video's identifier takes the place of a file name.
    uint64_t video = Steamworks::PublishVideo("abc123", "Trailer", "Our trailer.", 2, {"video"}, nullptr);
    ASSERT_NE(0u, video);
    EXPECT_EQ("remotestorage.PublishVideo(0, , abc123, , 4321, Trailer, Our trailer., 2, [video])",
              Calls("remotestorage.PublishVideo").back());
    EXPECT_EQ(TestUser, Details(video).owner);
}

TEST_F(PublishingTest, OnlyTheOwnerChangesOrDeletesAnItem)
{
    Start();
    RemoteStorageGetPublishedFileDetailsResult_t own = Details(OwnItem);
    RemoteStorageGetPublishedFileDetailsResult_t other = Details(OtherItem);
    // Fetching the details was logged too, so the log is cleared to count just what the refused
    // calls do.
    SteamClientControl::ClearCallLog();
    // The owner in the details is compared before the client is asked, so a foreign item costs no
    // request.
    EXPECT_EQ(0u, Steamworks::CreatePublishedFileUpdateRequest(other));
    EXPECT_FALSE(Steamworks::DeletePublishedFile(other));
    EXPECT_EQ(0, CountCalls("remotestorage.CreatePublishedFileUpdateRequest"));
    EXPECT_EQ(0, CountCalls("remotestorage.DeletePublishedFile"));

    // The handle 0 makes no request.
    EXPECT_FALSE(Steamworks::SetPublishedFileTitle(0, "x"));
    EXPECT_FALSE(Steamworks::SetPublishedFileDescription(0, "x"));
    EXPECT_FALSE(Steamworks::SetPublishedFileTags(0, {"x"}));
    EXPECT_FALSE(Steamworks::SetPublishedFileVisibility(0, 1));
    EXPECT_FALSE(Steamworks::CommitPublishedFileUpdate(0, "note"));
    // The shortened name takes in the setters for title, description, tags and visibility at once.
    EXPECT_EQ(0, CountCalls("remotestorage.Update"));
    EXPECT_EQ(0, CountCalls("remotestorage.Commit"));

    // An update takes three steps: the request gives a handle, the setters collect the changes
    // under it, and the commit applies them.
    uint64_t update = Steamworks::CreatePublishedFileUpdateRequest(own);
    ASSERT_NE(0u, update);
    EXPECT_TRUE(Steamworks::SetPublishedFileTitle(update, "Renamed"));
    EXPECT_TRUE(Steamworks::SetPublishedFileDescription(update, "Longer."));
    EXPECT_TRUE(Steamworks::SetPublishedFileTags(update, {"a", "b"}));
    EXPECT_TRUE(Steamworks::SetPublishedFileVisibility(update, 1));
    // An empty note sends no change description; a note does.
    EXPECT_TRUE(Steamworks::CommitPublishedFileUpdate(update, ""));
    EXPECT_EQ(0, CountCalls("remotestorage.UpdatePublishedFileSetChangeDescription"));
    // The details are fetched again because own is a copy from before the update.
    RemoteStorageGetPublishedFileDetailsResult_t changed = Details(OwnItem);
    EXPECT_STREQ("Renamed", changed.title);
    EXPECT_STREQ("Longer.", changed.description);
    // A second update begins with a new request instead of reusing the handle that was committed.
    update = Steamworks::CreatePublishedFileUpdateRequest(own);
    EXPECT_TRUE(Steamworks::CommitPublishedFileUpdate(update, "Fixed a wall."));
    EXPECT_EQ("remotestorage.UpdatePublishedFileSetChangeDescription(" + std::to_string(update) + ", Fixed a wall.)",
              Calls("remotestorage.UpdatePublishedFileSetChangeDescription").back());

    // own still carries the old title, which does no harm: the title changed, but the owner and
    // the item it names did not.
    EXPECT_TRUE(Steamworks::DeletePublishedFile(own));
    RemoteStorageGetPublishedFileDetailsResult_t gone{};
    EXPECT_FALSE(Steamworks::GetPublishedFileDetails(OwnItem, &gone));
    // An update of an item that is gone fails on the client's side.
    EXPECT_FALSE(Steamworks::CommitPublishedFileUpdate(Steamworks::CreatePublishedFileUpdateRequest(own), ""));
}

TEST_F(PublishingTest, WithoutTheCloudNothingIsRequested)
{
    // The files exist in the cloud and on disk, so the refusals below cannot come from a missing
    // file.
    WriteCloudFile("levels/castle.lvl", "castle");
    folder.Write("start.map", "map");
    for (const char* setting : {"loggedon", "cloudaccount", "cloudapp"})
    {
        SCOPED_TRACE(setting);
        Steamworks::Shutdown();
        WriteSettings({{setting, "0"}});
        Start();
        // The details are filled in by hand with the user as owner. The ownership check would
        // pass, so it is the missing cloud that has to refuse the update and the deletion.
        RemoteStorageGetPublishedFileDetailsResult_t own{};
        own.publishedfileid = OwnItem;
        own.owner = TestUser;
        EXPECT_EQ(0u, Steamworks::PublishFile("levels/castle.lvl", "", "", "", {}, 0, nullptr, 0));
        EXPECT_EQ(0u, Steamworks::PublishWorkshopFile(folder / "start.map", folder / "start.map", "", "", {}, 0, nullptr));
        EXPECT_EQ(0u, Steamworks::PublishScreenshot(folder / "start.map", "", "", nullptr));
        EXPECT_EQ(0u, Steamworks::PublishVideo("v", "", "", 0, {}, nullptr));
        EXPECT_EQ(0u, Steamworks::CreatePublishedFileUpdateRequest(own));
        // The handle 1 is used because 0 would be refused in any case and show nothing about the
        // cloud.
        EXPECT_FALSE(Steamworks::SetPublishedFileTitle(1, "t"));
        EXPECT_FALSE(Steamworks::CommitPublishedFileUpdate(1, "note"));
        EXPECT_FALSE(Steamworks::DeletePublishedFile(own));
        // Asking whether the cloud is enabled is allowed, and any other call to the storage fails
        // the test. When the user is not logged on, the checks end earlier and the loop may have
        // nothing to look at.
        for (const std::string& call : Calls("remotestorage."))
            EXPECT_TRUE(call.rfind("remotestorage.IsCloudEnabledFor", 0) == 0) << call;
    }
}
