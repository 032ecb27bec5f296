// Runs the game program with a settings file and arguments in a temporary
// home, and checks what it writes back.
#include <unistd.h>

#include "support/TestSupport.h"

namespace {
const char* ErrorScript = "function LuaErrorHandler(message) return message end\n";
const char* QuietApp = "function App:Start() return true end\nfunction App:Loop() return false end\n";

// A working folder with the minimal game scripts and a home with a settings file.
struct ProgramFolders
{
    // The scripts and the user's home are separate folders, so what the program saves can be
    // checked apart from what it loads. Each test builds its own pair, with both scripts in place
    // before the program starts.
    TempDir work;
    TempDir home;
    std::string SettingsPath(const std::string& name = "orvantesk") const
    {
        return home / (".local/share/" + name + "/" + name + ".cfg");
    }
    ProgramFolders()
    {
        work.Write("Scripts/Error.lua", ErrorScript);
        work.Write("Scripts/App.lua", QuietApp);
    }
};
}

TEST(ProgramSettings, ArgumentsOverrideButNeverReachTheFile)
{
    ProgramFolders folders;
    // Covers three kinds of line: a plain pair, a pair with blanks around "=", and a line without
    // "=". The file written back has the blanks gone and the last line dropped, and volume is
    // still 3 although the argument gave 5.
    folders.home.Write(".local/share/orvantesk/orvantesk.cfg", "volume=3\r\nwidth = 1024\r\nbroken\r\n");
    ProgramRun run = RunProgram(folders.work.Path(), folders.home.Path(), {"+volume", "5", "-fullscreen"});
    EXPECT_EQ(0, run.exitcode) << run.output;
    EXPECT_EQ("volume=3\r\nwidth=1024\r\n", ReadWholeFile(folders.SettingsPath()));
}

TEST(ProgramSettings, UserFolderIsCreatedAndEmptySettingsWriteAnEmptyFile)
{
    ProgramFolders folders;
    ProgramRun run = RunProgram(folders.work.Path(), folders.home.Path());
    EXPECT_EQ(0, run.exitcode) << run.output;
    EXPECT_TRUE(folders.home.Exists(".local/share/orvantesk/orvantesk.cfg"));
    EXPECT_EQ("", ReadWholeFile(folders.SettingsPath()));
}

TEST(ProgramSettings, ApplicationNameComesFromTheExecutable)
{
    ProgramFolders folders;
    struct Case
    {
        std::string executable, name;
    };
    // The ".bin" ending is cut, then ".debug" too, but only in lower case: "Game.DEBUG.bin" keeps
    // its middle part. A name without an ending stays whole.
    const Case cases[] = {{"Game.debug.bin", "Game"}, {"Game.DEBUG.bin", "Game.DEBUG"}, {"Game", "Game"}};
    for (const Case& c : cases)
    {
        // The link lets the same program run under another file name, which is what the settings
        // folder and file are named after.
        std::string link = folders.work / c.executable;
        ASSERT_EQ(0, ::symlink(ORVANTESK_PROGRAM, link.c_str()));
        ProgramRun run = RunProgram(folders.work.Path(), folders.home.Path(), {}, 120, link);
        EXPECT_EQ(0, run.exitcode) << run.output;
        EXPECT_TRUE(folders.home.Exists(".local/share/" + c.name + "/" + c.name + ".cfg")) << c.executable;
    }
}

TEST(ProgramSettings, FailedDebuggerConnectionEndsWithZeroAndSavesNothing)
{
    ProgramFolders folders;
    // The ".invalid" top-level domain is reserved and never resolves, so the connection fails
    // without depending on the network. No port is passed, hence the port 0 in the message.
    ProgramRun run = RunProgram(folders.work.Path(), folders.home.Path(), {"+debuggerhostname", "localhost-nowhere.invalid"});
    EXPECT_EQ(0, run.exitcode);
    std::vector<std::string> lines = SplitLines(run.output);
    // Must come before lines.back(), which is undefined on an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Error: Failed to connect to debugger with hostname \"localhost-nowhere.invalid\" and port 0.", lines.back());
    // A normal run creates this file even with no settings, so its absence shows that this way out
    // skips saving.
    EXPECT_FALSE(folders.home.Exists(".local/share/orvantesk/orvantesk.cfg"));
}
