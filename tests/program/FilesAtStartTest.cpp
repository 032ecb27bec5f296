// What the program reads and writes around the game script: the settings
// file in the user folder and the zip packages of the working folder.
#include <filesystem>

#include "fixtures/ZipWriter.h"
#include "program/GameFolder.h"

TEST(ProgramFiles, SettingsAreReadTrimmedAndWrittenBackSorted)
{
    GameFolder game("function App:Loop() end\n");
    game.Home().Write(".local/share/orvantesk/orvantesk.cfg", "width = 1024\r\nbroken\r\nFullscreen=1\nname=a=b\r\n");
    ProgramRun run = game.Run();
    EXPECT_EQ(0, run.exitcode) << run.output;
    EXPECT_EQ("Fullscreen=1\r\nwidth=1024\r\n", ReadWholeFile(game.SettingsPath()));
}

TEST(ProgramFiles, UserFolderIsCreatedForAFirstRun)
{
    GameFolder game("function App:Loop() end\n");
    ProgramRun run = game.Run();
    EXPECT_EQ(0, run.exitcode) << run.output;
    EXPECT_TRUE(game.SettingsWritten());
    EXPECT_EQ("", ReadWholeFile(game.SettingsPath()));
}

TEST(ProgramFiles, DebugSuffixIsDroppedCaseSensitively)
{
    GameFolder game("function App:Loop() end\n");
    struct Case
    {
        std::string executable, name;
    };
    // A name that is only the suffix leaves an empty name: the settings file is ".cfg" in the data folder.
    const Case cases[] = {{"Game.debug.bin", "Game"}, {"Game.DEBUG.bin", "Game.DEBUG"}, {".debug.bin", ""}};
    for (const Case& c : cases)
    {
        std::string link = game.Home() / c.executable;
        std::filesystem::create_symlink(ORVANTESK_PROGRAM, link);
        ProgramRun run = RunProgram(game.Folder().Path(), game.Home().Path(), {}, 120, link);
        EXPECT_EQ(0, run.exitcode) << run.output;
        EXPECT_TRUE(game.SettingsWritten(c.name)) << c.executable;
    }
}

TEST(ProgramFiles, ZipPackagesOfTheWorkingFolderAreMounted)
{
    // A package is mounted as the folder of its name: Data.ZIP holds Data/...
    GameFolder game("System:Print(FileSystem:ReadFile('Data/Media/note.txt'):ReadLine())\n"
                    "local type = FileSystem:GetFileType('Other/Media/other.txt') System:Print(type)\n"
                    "function App:Loop() end\n");
    ASSERT_TRUE(WriteZip(game.Folder() / "Data.ZIP", {ZipEntry("Media/note.txt", "from the package\r\n")}));
    ASSERT_TRUE(WriteZip(game.Folder() / "Other.zip.bak", {ZipEntry("Media/other.txt", "x")}));
    ProgramRun run = game.Run();
    EXPECT_EQ(0, run.exitcode) << run.output;
    std::vector<std::string> lines = SplitLines(run.output);
    EXPECT_EQ(game.StartLinesThen({"from the package", "0"}), lines);
}

TEST(ProgramFiles, ADamagedPackageDoesNotStopTheStart)
{
    GameFolder game("System:Print('started')\nfunction App:Loop() end\n");
    game.Folder().Write("Broken.zip", "PK\x03\x04 not really a zip");
    ProgramRun run = game.Run();
    EXPECT_EQ(0, run.exitcode) << run.output;
    std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("started", lines.back());
}

TEST(ProgramFiles, WithoutAUserDataFolderSettingsAreNotKept)
{
    GameFolder game("function App:Loop() end\n");
    // HOME empty and no XDG_DATA_HOME: the engine finds no data folder.
    ProgramRun run = RunProgram(game.Folder().Path(), game.Home().Path(),
                                {"-u", "XDG_DATA_HOME", "HOME=", ORVANTESK_PROGRAM}, 120, "/usr/bin/env");
    EXPECT_EQ(0, run.exitcode) << run.output;
    std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Warning: No user data folder: settings are not kept.", lines.front());
    EXPECT_FALSE(std::filesystem::exists("/orvantesk/orvantesk.cfg"));
}
