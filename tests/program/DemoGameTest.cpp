// The demo game in game/: it opens a window, fades its colour while bodies
// fall onto a floor, takes a screenshot of the last frame and ends normally.
#include <filesystem>
#include <iterator>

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
    // The graphics driver's start-up lines, which name the adapter, come between.
    EXPECT_EQ("Writing screenshot \"" + screenshot + "\"...", lines[lines.size() - 4]);
    EXPECT_EQ("Saved screenshot \"" + screenshot + "\".", lines[lines.size() - 3]);
    EXPECT_EQ("Showed 30 frames in 640 x 480 pixels.", lines[lines.size() - 2]);
    // Three seconds of game time: every body has landed and gone to sleep.
    EXPECT_EQ("6 of 6 bodies came to rest on the floor after 3 seconds.", lines.back());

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
