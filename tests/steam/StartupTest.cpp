// Starting and stopping the store client, the user's identity, the client's
// messages and the screenshot library.
#include <filesystem>

#include "steam/SteamTestSupport.h"

namespace {
// The order is part of the expectation: the client is started before an interface is fetched, and
// the warning hook is set as soon as client and user are there. Both start and restart are
// compared with this list, so a new interface has to be added here.
const std::vector<std::string> StartCalls = {
    "SteamAPI_Init()",   "SteamClient()",        "SteamUser()",          "client.SetWarningMessageHook()",
    "SteamUtils()",      "SteamScreenshots()",   "SteamRemoteStorage()", "SteamController()"};
}

TEST_F(SteamTest, WithoutARunningClientOnlyTheStartIsTried)
{
    // No folder, then a folder whose client does not run: each call tries to start it again.
    for (bool folderexists : {false, true})
    {
        SCOPED_TRACE(folderexists ? "not running" : "no folder");
        if (folderexists)
            WriteSettings({{"running", "0"}});
        else
            std::filesystem::remove_all(ClientFolder());
        SteamClientControl::ClearCallLog();

        EXPECT_FALSE(Steamworks::Initialize());
        // GetInitialized reports the state without trying a start, so it adds nothing to the count
        // below.
        EXPECT_FALSE(Steamworks::GetInitialized());
        EXPECT_EQ(0u, Steamworks::GetUserID());
        EXPECT_EQ(0, Steamworks::GetMaxSteamControllers());
        EXPECT_FALSE(Steamworks::ButtonDown(0, 1));
        EXPECT_FALSE(Steamworks::CloudFileExists("a"));
        EXPECT_EQ(nullptr, Steamworks::ReadCloudFile("a"));
        EXPECT_EQ(0u, Steamworks::PublishScreenshot("a.jpg", "", "", nullptr));
        // The answer is a struct and cannot be null, so the failure is told by its result code.
        EXPECT_EQ(2, Steamworks::EnumerateUserPublishedFiles(0).result);
        // These never start the client.
        Steamworks::UpdateControllers();
        EXPECT_FALSE(Steamworks::AddScreenshot(folder / "a.tga", 4, 4));
        RemoteStorageGetPublishedFileDetailsResult_t details{};
        EXPECT_FALSE(Steamworks::GetPublishedFileDetails(42, &details));
        // With nothing started, Shutdown has nothing to stop and logs no call.
        Steamworks::Shutdown();

        // Eight calls try the start: Initialize, GetUserID, GetMaxSteamControllers, ButtonDown,
        // CloudFileExists, ReadCloudFile, PublishScreenshot and EnumerateUserPublishedFiles. A
        // failed start is not remembered, so each of them tries anew.
        EXPECT_EQ(std::vector<std::string>(8, "SteamAPI_Init()"), Calls());
        EXPECT_FALSE(Steamworks::GetInitialized());
    }
}

TEST_F(SteamTest, StartFetchesTheInterfacesInOrderAndShutdownStopsWhatRuns)
{
    SteamClientControl::ClearCallLog();
    EXPECT_TRUE(Steamworks::Initialize());
    EXPECT_TRUE(Steamworks::GetInitialized());
    // The whole log is compared, so an additional call during the start would fail here as well.
    EXPECT_EQ(StartCalls, Calls());
    // A second start calls nothing.
    EXPECT_TRUE(Steamworks::Initialize());
    EXPECT_EQ(StartCalls.size(), Calls().size());
    EXPECT_EQ(TestUser, Steamworks::GetUserID());
    EXPECT_EQ("user.GetSteamID()", Calls().back());

    SteamClientControl::ClearCallLog();
    Steamworks::Shutdown();
    // The second Shutdown finds nothing running, and the log keeps a single call.
    Steamworks::Shutdown();
    EXPECT_EQ(std::vector<std::string>{"SteamAPI_Shutdown()"}, Calls());
    EXPECT_FALSE(Steamworks::GetInitialized());

    // With the controllers started they stop first; a later query starts both again.
    EXPECT_EQ(8, Steamworks::GetMaxSteamControllers());
    SteamClientControl::ClearCallLog();
    Steamworks::Shutdown();
    EXPECT_EQ((std::vector<std::string>{"controller.Shutdown()", "SteamAPI_Shutdown()"}), Calls());
    SteamClientControl::ClearCallLog();
    EXPECT_FALSE(Steamworks::ButtonDown(0, 1));
    // The restart is the full start followed by the controllers' Init and first poll, ten calls in
    // all.
    std::vector<std::string> restart = StartCalls;
    restart.insert(restart.end(), {"controller.Init()", "controller.RunFrame()"});
    std::vector<std::string> calls = Calls();
    // The poll goes on with a state query for each controller, so the log is longer than the
    // expected list and is cut to its length. The smaller size is taken so that a short log is not
    // padded with empty strings.
    calls.resize(std::min(calls.size(), restart.size()));
    EXPECT_EQ(restart, calls);

    // The client's folder keeps the log too.
    EXPECT_NE(std::string::npos, ReadWholeFile(ClientFolder() + "/calls.log").find("SteamAPI_Init()\nSteamClient()\n"));
}

TEST_F(SteamTest, AUserWhoIsNotLoggedOnHasNoId)
{
    WriteSettings({{"loggedon", "0"}});
    EXPECT_TRUE(Steamworks::Initialize());
    EXPECT_EQ(0u, Steamworks::GetUserID());
    // The running client takes settings as its file gives them.
    EXPECT_FALSE(SteamClientControl::ApplySetting("loggedon=maybe"));
    EXPECT_TRUE(SteamClientControl::ApplySetting("loggedon = 1"));
    // The id appears without a restart, so it must not be kept from an earlier query or from the
    // start.
    EXPECT_EQ(TestUser, Steamworks::GetUserID());
}

TEST_F(SteamTest, ClientMessagesPrintAsWarningsAndSeverityOneIsFatal)
{
    folder.Write("steam_client/client.cfg", ClientConfig({{"running", "1"}, {"userid", "12x"}, {"appid", "7"}}) +
                                                "no setting here\nanswerpumps=0\nunknown=1\n");
    // The capture has to exist before the start, because the settings are read and their warnings
    // printed during it.
    PrintCapture printed;
    ASSERT_TRUE(Steamworks::Initialize());
    const std::string file = ClientFolder() + "/client.cfg";
    EXPECT_EQ((std::vector<std::string>{"Warning: Skipped malformed line 2 of \"" + file + "\".",
                                        "Warning: Skipped malformed line 4 of \"" + file + "\".",
                                        "Warning: Skipped malformed line 5 of \"" + file + "\".",
                                        "Warning: Skipped malformed line 6 of \"" + file + "\"."}),
              printed.Lines());
    // The good lines count; the malformed ones left their defaults.
    EXPECT_EQ(1000001u, Steamworks::GetUserID());

    SteamClientControl::Warn(0, "Low disk space.");
    SteamClientControl::Warn(2, "Slow network.");
    // The four malformed lines fill the entries 0 to 3, so the first message of the client is
    // entry 4. Severities 0 and 2 are both printed alike.
    EXPECT_EQ("Warning: Low disk space.", printed.Lines()[4]);
    EXPECT_EQ("Warning: Slow network.", printed.Lines()[5]);
    EXPECT_ENGINE_ERROR(SteamClientControl::Warn(1, "The client lost its connection."), "The client lost its connection.");
}

TEST_F(SteamTest, ScreenshotsGoToTheLibraryWhileTheClientRuns)
{
    folder.Write("shot.tga", "pixels");
    // Before a start nothing is called, and the image stays where it is.
    EXPECT_FALSE(Steamworks::AddScreenshot(folder / "shot.tga", 320, 240));
    EXPECT_EQ(std::vector<std::string>{}, Calls("screenshots."));
    Start();

    struct Case
    {
        const char* name;
        std::string path;
        int width;
        bool refuse;
        bool accepted;
    };
    // The refusal is in the last row so that it cannot reach the rows before it.
    const Case cases[] = {
        {"accepted", folder / "shot.tga", 320, false, true},
        {"missing file", folder / "missing.tga", 320, false, false},
        {"no width", folder / "shot.tga", 0, false, false},
        {"refused by the client", folder / "shot.tga", 320, true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (test.refuse) SteamClientControl::Refuse("screenshots.AddScreenshotToLibrary");
        EXPECT_EQ(test.accepted, Steamworks::AddScreenshot(test.path, test.width, 240));
        // The call is logged in the failing cases too: the path and the size are passed on
        // unchecked, and the client decides about a missing file or a width of 0. The field
        // between path and width is sent empty.
        EXPECT_EQ("screenshots.AddScreenshotToLibrary(" + test.path + ", , " + std::to_string(test.width) + ", 240)",
                  Calls().back());
    }
    // The library numbers its images and keeps their extension.
    EXPECT_EQ("pixels", ReadWholeFile(ClientFolder() + "/screenshots/1.tga"));
    // One entry for four attempts shows that the three refused images left nothing behind.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(ClientFolder() + "/screenshots"),
                               std::filesystem::directory_iterator()));
}
