// The demo game in game/: it opens a window, builds the navigation mesh of a
// floor, renders the lit scene of bodies falling onto the floor and models
// turning beside them over a background whose colour fades, draws a title, a
// status line, a badge from a render target and a filling bar over it, takes
// a screenshot of the last frame and ends normally, or early on a store
// controller's first button.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>

#include "fixtures/StoreClientFiles.h"
#include "program/GameFolder.h"
#include "program/ScreenshotFiles.h"

namespace {
// The last frame: the camera's clear colour, (0.4, 0.7, 0.9), where the sky
// shows above the floor, under the engine's own 2-D drawing.
const std::vector<ExpectedPixel> LastFrame = {
    {"background", 300, 100, 102, 178, 230},
    {"background left of the floor", 20, 200, 102, 178, 230},
    {"background right of the badge", 620, 20, 102, 178, 230},
    {"badge corner", 556, 20, 255, 128, 26},
    {"badge corner", 619, 83, 255, 128, 26},
    {"badge frame", 564, 40, 255, 255, 255},
    {"badge frame", 611, 40, 255, 255, 255},
    {"badge diagonal", 590, 54, 255, 255, 255},
    {"badge square", 572, 60, 26, 51, 153},
    {"badge square", 587, 71, 26, 51, 153},
    {"bar frame", 20, 440, 255, 255, 255},
    {"bar frame", 619, 459, 255, 255, 255},
    {"full bar", 24, 444, 255, 204, 51},
    {"full bar", 615, 455, 255, 204, 51},
};

// The title and the status line below it: white glyphs over black shadows,
// in the default font, left of the badge; below them the background only.
const PixelArea Title = {20, 20, 120, 16};
const PixelArea Status = {20, 38, 300, 16};
const PixelArea BelowTheText = {16, 56, 520, 60};

// The red box that lands nearest the camera: its top faces the sun and the
// lamp, its front face turns away from the sun.
const int BoxTopX = 355, BoxTopY = 236;
const int BoxFrontX = 355, BoxFrontY = 260;
// How much brighter (red, green and blue added) the lit face must be.
const int LitFaceMargin = 60;
// The blue cylinder's shadow on the floor, and the sunlit floor just beyond it.
const int ShadowX = 250, ShadowY = 198;
const int SunlitX = 250, SunlitY = 212;
// How much darker (red, green and blue added) the shadow must be.
const int ShadowMargin = 150;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Four of the scene file's crates on the slab at the back (the fifth stands
// behind the cone), in their wood colour, and the slab (a static brush) between them.
const int CratePixels[][2] = {{268, 150}, {320, 155}, {370, 150}, {425, 155}};
const int SlabX = 300, SlabY = 160;
// How much redder than blue the wood colour is.
const int WoodMargin = 60;

int Brightness(const TgaRgb& pixel)
{
    return pixel.r + pixel.g + pixel.b;
}
}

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
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "The navigation mesh covers the floor."));
    // The scene file (written by the build): a camera, a sun, a floor, five
    // crates of a prefab and a sign whose script prints its text from the file.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "The sign reads: Crates fall from the scene file."));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "The scene file added 9 entities."));
    // The graphics driver's start-up lines, which name the adapter, come between.
    // The sparks' material and shader, the camera's lighting shaders (the two
    // suns' and the lamp's), the sign's script (the crates' model stays with
    // their prefab, which each crate holds; the slab is a brush merged into a
    // model of the load's own), then the navigation mesh's material and its
    // shader go with the world at the end.
    const std::string game = std::string(ORVANTESK_SOURCE_DIR) + "/game";
    const std::string lighting = game + "/Shaders/Lighting/";
    const std::vector<std::string> last = {
        "Writing screenshot \"" + screenshot + "\"...",
        "Saved screenshot \"" + screenshot + "\".",
        "Showed 30 frames in 640 x 480 pixels.",
        // Three seconds of game time: every body has landed and gone to sleep.
        "6 of 6 bodies came to rest on the floor after 3 seconds.",
        // ... and the character has walked its 8 units at 4 units per second.
        "The walker crossed the floor.",
        "Deleting material \"" + game + "/Materials/Effects/default.mat\"",
        "Deleting shader \"" + game + "/Shaders/Effects/particle.shader\"",
        "Deleting shader \"" + lighting + "directionallight.shader\"",
        "Deleting shader \"" + lighting + "directionallight.shader\"",
        "Deleting shader \"" + lighting + "pointlight.shader\"",
        // Script classes go by their lower-case path.
        "Deleting script \"" + Lower(game) + "/maps/sign.lua\"",
        "Deleting material \"" + game + "/Materials/Common/NavMesh.mat\"",
        "Deleting shader \"" + game + "/Shaders/Misc/navmesh.shader\"",
    };
    EXPECT_EQ(last, std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(last.size()), lines.end()));

    EXPECT_TRUE(HasPixels(screenshot, 640, 480, LastFrame));
    // The scene is lit: faces of one model differ in brightness.
    std::string bytes = ReadWholeFile(screenshot);
    TgaRgb top = TgaPixel(bytes, 640, 480, BoxTopX, BoxTopY);
    TgaRgb front = TgaPixel(bytes, 640, 480, BoxFrontX, BoxFrontY);
    EXPECT_GT(top.r, 2 * top.g) << "the box is red";
    EXPECT_GT(Brightness(top), Brightness(front) + LitFaceMargin);
    // The sun casts shadows: the cylinder's is darker than the floor beside it.
    TgaRgb shadow = TgaPixel(bytes, 640, 480, ShadowX, ShadowY);
    TgaRgb sunlit = TgaPixel(bytes, 640, 480, SunlitX, SunlitY);
    EXPECT_GT(Brightness(sunlit), Brightness(shadow) + ShadowMargin);
    for (const auto& at : CratePixels)
    {
        TgaRgb crate = TgaPixel(bytes, 640, 480, at[0], at[1]);
        EXPECT_GT(crate.r, crate.b + WoodMargin) << "a crate at " << at[0] << ", " << at[1];
        EXPECT_GT(crate.g, crate.b) << "a crate at " << at[0] << ", " << at[1];
    }
    TgaRgb slab = TgaPixel(bytes, 640, 480, SlabX, SlabY);
    EXPECT_EQ(slab.r, slab.b) << "the slab is grey";
    EXPECT_GT(slab.r, 60) << "the slab is lit";
    EXPECT_GT(CountPixels(screenshot, 640, 480, Title, 255, 255, 255), 40);
    EXPECT_GT(CountPixels(screenshot, 640, 480, Title, 0, 0, 0), 10);
    EXPECT_GT(CountPixels(screenshot, 640, 480, Status, 255, 255, 255), 100);
    EXPECT_EQ(BelowTheText.width * BelowTheText.height, CountPixels(screenshot, 640, 480, BelowTheText, 102, 178, 230));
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
    EXPECT_TRUE(HasPixels(home.Path() + "/.local/share/orvantesk/Screenshots/screenshot1.tga", 640, 480, LastFrame));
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
    ASSERT_GE(lines.size(), 5u) << run.output;
    EXPECT_EQ("The store client runs with 8 controllers.", lines[1]);
    // Each frame's Sync polls once: the press ends the fifth loop before it
    // draws. The summary's three lines follow; then only the world's assets go.
    auto showed = std::find(lines.begin(), lines.end(), "Showed 4 frames in 640 x 480 pixels.");
    ASSERT_GE(lines.end() - showed, 4) << run.output;
    EXPECT_EQ("The walker is still on its way.", *(showed + 2));
    for (auto line = showed + 3; line != lines.end(); ++line) EXPECT_EQ(0u, line->rfind("Deleting ", 0)) << *line;
    EXPECT_EQ("Deleting material \"" + game.Path() + "/Materials/Common/NavMesh.mat\"", lines[lines.size() - 2]);
}
