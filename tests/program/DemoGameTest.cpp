// The demo game in game/: it opens a window, fades its colour while bodies
// fall onto a floor, takes a screenshot of the last frame and ends normally, or
// early on a store controller's first button.
#include <filesystem>
#include <iterator>

#include "fixtures/StoreClientFiles.h"
#include "program/GameFolder.h"
#include "program/ScreenshotFiles.h"

TEST(Program, DemoGameShowsFramesAndTakesAScreenshot)
{
    TempDir home;
    ProgramRun run = RunProgram(std::string(ORVANTESK_SOURCE_DIR) + "/game", home.Path());
    ASSERT_EQ(0, run.exitcode) << run.output;

    const std::string screenshot = home.Path() + "/.local/share/orvantesk/Screenshots/screenshot1.tga";
    std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_GE(lines.size(), 8u) << run.output;
    EXPECT_EQ("Hello from Linux! The demo shows 30 frames.", lines[3]);
    EXPECT_EQ("No store client is running.", lines[4]);
    // The graphics driver's start-up lines, which name the adapter, come between.
    EXPECT_EQ("Writing screenshot \"" + screenshot + "\"...", lines[lines.size() - 4]);
    EXPECT_EQ("Saved screenshot \"" + screenshot + "\".", lines[lines.size() - 3]);
    EXPECT_EQ("Showed 30 frames in 640 x 480 pixels.", lines[lines.size() - 2]);
    // Three seconds of game time: every body has landed and gone to sleep.
    EXPECT_EQ("5 of 5 bodies came to rest on the floor after 3 seconds.", lines.back());

    // The last frame's colour, (0.4, 0.7, 0.9).
    EXPECT_TRUE(IsFilledTga(screenshot, 640, 480, 102, 178, 230));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(home.Path() + "/.local/share/orvantesk/Screenshots"),
                               std::filesystem::directory_iterator()));
}

TEST(Program, DemoGameRunsWithoutAnXServer)
{
    // SDL's offscreen video driver: windows made before the graphics driver
    // starts must still match its contexts.
    TempDir home;
    ProgramRun run = RunProgram(std::string(ORVANTESK_SOURCE_DIR) + "/game", home.Path(),
                                {"-u", "DISPLAY", "SDL_VIDEODRIVER=offscreen", ORVANTESK_PROGRAM}, 120, "/usr/bin/env");
    ASSERT_EQ(0, run.exitcode) << run.output;
    EXPECT_TRUE(IsFilledTga(home.Path() + "/.local/share/orvantesk/Screenshots/screenshot1.tga", 640, 480, 102, 178, 230));
}

TEST(Program, DemoGameEndsOnAStoreControllersFirstButton)
{
    // The demo's script in a folder with a store client whose controller 0 presses button 1 in frame 5.
    GameFolder game(ReadWholeFile(std::string(ORVANTESK_SOURCE_DIR) + "/game/Scripts/App.lua"));
    game.Folder().Write("steam_client/client.cfg", ClientConfig({{"running", "1"}}));
    game.Folder().Write("steam_client/controllers.txt", ControllerFrames({{5, 0, 5, 0x1}}, {1}));
    ProgramRun run = game.Run();
    ASSERT_EQ(0, run.exitcode) << run.output;
    std::vector<std::string> lines = game.ScriptLines(run);
    ASSERT_GE(lines.size(), 3u) << run.output;
    EXPECT_EQ("The store client runs with 8 controllers.", lines[1]);
    // Each frame's Sync polls once: the press ends the fifth loop before it draws.
    EXPECT_EQ("Showed 4 frames in 640 x 480 pixels.", lines[lines.size() - 2]);
}
