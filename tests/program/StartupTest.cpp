// The game program's start-up, main loop and shutdown, seen from outside.
#include <filesystem>

#include "core/String.h"
#include "program/GameFolder.h"

namespace {
// Each row drives one run of the parameterised test below: the script goes into a new game folder,
// the program runs there, and what it printed, returned and saved is compared with the rest of the
// row. Rows are filled by position, so a new member belongs at the end with a default.
struct Outcome
{
    // Becomes the last part of the test's name, so it must be unique among the rows and use
    // letters, digits or underscores.
    const char* name;
    const char* appscript;                 // "" leaves Scripts/App.lua out
    std::vector<std::string> lines;        // after the start lines; "{dir}" is the working folder
    int exitcode;
    // Kept apart from the exit code because a run can end with 0 and save nothing, as the failed
    // debugger connection below does.
    bool settingswritten;
    bool startlines = true;                // false: lines are the whole output
};

const std::vector<Outcome> outcomes = {
    {"LoopEndsWhenItReturnsFalse",
     "function App:Start() System:Print('started') return true end\n"
     "function App:Loop() self.n = (self.n or 0) + 1 System:Print('frame ' .. self.n) return self.n < 3 end\n",
     {"started", "frame 1", "frame 2", "frame 3"}, 0, true},
    {"LoopReturningNothingEndsAfterOneFrame",
     "function App:Loop() System:Print('frame') end\n", {"frame"}, 0, true},
    {"LoopReturningANumberEndsTheLoop", "function App:Loop() return 1 end\n", {}, 0, true},
    {"MissingLoopIsReportedAndEndsNormally", "x = 1\n", {"Error: App:Loop() function not found."}, 0, true},
    {"ReplacedAppTableIsReported", "App = 5\n", {"Error: App table not found."}, 0, true},
    {"StartReturningFalseFails", "function App:Start() return false end\nfunction App:Loop() return false end\n",
     {}, 1, false},
    {"StartReturningNothingFails", "function App:Start() end\nfunction App:Loop() return false end\n", {}, 1, false},
    {"StartReceivesTheAppTable",
     "function App:Start() System:Print(tostring(self == App)) return true end\nfunction App:Loop() end\n",
     {"true"}, 0, true},
    {"MissingAppScriptFails", "",
     {"Initializing Lua...", "Executing file \"{dir}/Scripts/Error.lua\"", "Executing file \"{dir}/Scripts/App.lua\"",
      "Error: Failed to read file \"{dir}/Scripts/App.lua\".", "Error: Failed to execute script \"Scripts/App.lua\"."},
     1, false, false},
    {"ScriptErrorLinesAreJoinedAndTrimmed", "function App:Loop() error('  a \\n b\\n\\nc', 0) end\n",
     {"Lua Error: a|b||c"}, 1, false},
    {"ScriptErrorStartingWithALineBreakHasNoLeadingBar", "error('\\nx', 0)\n", {"Lua Error: x"}, 1, false},
    {"RunTimeErrorNamesTheScriptAndLine", "\nlocal t = nil\nt.x = 1\n",
     {"Lua Error: [string \"{dir}/Scripts/App.lua\"]:3: attempt to index local 't' (a nil value)"}, 1, false},
    {"CompileErrorEndsTheProgram", "function App:Loop(\n",
     {"Lua Error: [string \"{dir}/Scripts/App.lua\"]:2: <name> or '...' expected near '<eof>'"}, 1, false},
    {"EngineErrorInsideAScriptCallEndsTheProgram", "function App:Loop() Debug:Error('boom') end\n",
     {"Error: boom"}, 1, false},
    {"FailedAssertEndsTheProgram", "Debug:Assert(nil)\n", {"Error: Assert failed."}, 1, false},
    {"AssertWithItsOwnText", "Debug:Assert(false, 'not so')\n", {"Error: not so"}, 1, false},
    {"ToStringOfTheClassTableEndsTheProgram", "Interpreter:ToString()\n",
     {"Error: Lua index -1 is not a string."}, 1, false},
    {"GrowingTheStackEndsTheProgram", "Interpreter:SetStackSize(3)\n", {"Error: Stack size error."}, 1, false},
    {"CheckErrorFromAScriptEndsTheProgram", "Interpreter:CheckError()\n", {"Error: Assert failed."}, 1, false},
    {"InvokeOfANumberEndsTheProgram", "Interpreter:Invoke(0, 0, 0)\n",
     {"Lua Error: attempt to call a number value"}, 1, false},
    {"PositiveHandlerIndexMustBeAFunction", "Interpreter:Invoke(0, 0, 2)\n",
     {"Error: Error in error function index."}, 1, false},
    {"ErrorInExecutedStringEndsTheProgram", "Interpreter:ExecuteString(\"error('inner', 0)\")\n",
     {"Lua Error: inner"}, 1, false},
    {"ImportOfAMissingFileEndsTheProgram", "import('Scripts/missing.lua')\n",
     {"Executing file \"{dir}/Scripts/missing.lua\"", "Error: Failed to read file \"{dir}/Scripts/missing.lua\".",
      "Error: Failed to import file \"{dir}/Scripts/missing.lua\"."},
     1, false},
    {"ResetFromARunningScriptIsRefused",
     "marker = 'kept'\nInterpreter:Reset()\nSystem:Print(marker)\nfunction App:Loop() end\n",
     {"Warning: Interpreter reset refused while a script is running.", "kept"}, 0, true},
    {"DebugStopWithoutADebuggerGoesOn", "System:Print(Debug:Stop('here'))\nfunction App:Loop() end\n",
     {"Interpreter is not connected to debugger.", "here"}, 0, true},
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of Outcome;
// a failure then shows the row's name instead of the bytes of the struct.
void PrintTo(const Outcome& outcome, std::ostream* stream)
{
    *stream << outcome.name;
}

class ProgramOutcome : public testing::TestWithParam<Outcome>
{
};

TEST_P(ProgramOutcome, PrintsExitsAndSavesAsExpected)
{
    const Outcome& outcome = GetParam();
    GameFolder game(outcome.appscript);
    ProgramRun run = game.Run();

    std::vector<std::string> expected;
    // The folder's path is known only once the game folder exists, so the table holds {dir} and it
    // is filled in here.
    for (const std::string& line : outcome.lines) expected.push_back(String::Replace(line, "{dir}", game.Path()));
    if (outcome.startlines) expected = game.StartLinesThen(expected);
    // These checks do not stop the test, so one failing run shows its output, exit code and
    // settings state together.
    EXPECT_EQ(expected, SplitLines(run.output));
    EXPECT_EQ(outcome.exitcode, run.exitcode);
    EXPECT_EQ(outcome.settingswritten, game.SettingsWritten());
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramOutcome, testing::ValuesIn(outcomes),
                         [](const testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });
}

TEST(Program, SettingsSetByTheScriptAreWrittenAtANormalExit)
{
    // There is no App:Start() here, which is allowed, and a Loop that returns nothing gives one
    // frame and then the normal exit at which settings are saved.
    GameFolder game("System:SetProperty('volume', '5')\nfunction App:Loop() end\n");
    ProgramRun run = game.Run();
    EXPECT_EQ(0, run.exitcode);
    EXPECT_EQ("volume=5\r\n", ReadWholeFile(game.SettingsPath()));
}

// Three properties tell the sources apart: volume is in the file and on the command line,
// fullscreen only on the command line, depth only in the file.
TEST(Program, CommandLineValuesOverrideSettingsAndAreNeverSaved)
{
    GameFolder game("System:Print(System:GetProperty('volume') .. ' ' .. System:GetProperty('fullscreen') .. ' ' .."
                    " System:GetProperty('depth'))\nfunction App:Loop() end\n");
    game.Home().Write(".local/share/orvantesk/orvantesk.cfg", "volume=3\r\ndepth=24\r\n");
    // A plus option takes the next argument as its value; a minus option stands alone and reads
    // back as 1.
    ProgramRun run = game.Run({"+volume", "5", "-fullscreen"});
    EXPECT_EQ(game.StartLinesThen({"5 1 24"}), SplitLines(run.output));
    // The command line's 5 was in force during the run, yet the file keeps 3 and gains no
    // fullscreen line.
    EXPECT_EQ("depth=24\r\nvolume=3\r\n", ReadWholeFile(game.SettingsPath()));
}

TEST(Program, ApplicationNameComesFromTheExecutableWithoutDebug)
{
    GameFolder game("function App:Loop() end\n");
    std::string link = game.Home() / "Game.debug";
    // A link gives the same program another file name without copying it; the settings must then
    // go under Game, with the .debug ending dropped.
    std::filesystem::create_symlink(ORVANTESK_PROGRAM, link);
    ProgramRun run = RunProgram(game.Folder().Path(), game.Home().Path(), {}, 120, link);
    EXPECT_EQ(0, run.exitcode);
    EXPECT_TRUE(game.SettingsWritten("Game"));
    EXPECT_FALSE(game.SettingsWritten());
}

TEST(Program, AFailedDebuggerConnectionEndsQuietlyWithoutSaving)
{
    GameFolder game("System:Print('should not run')\n");
    const std::string notice = "Error: Failed to connect to debugger with hostname \"localhost\" and port ";
    // App.lua has no line here because the connection is tried after Error.lua has been executed
    // and before the game's own script.
    std::vector<std::string> lines = {"Initializing Lua...",
                                      "Executing file \"" + game.Path() + "/Scripts/Error.lua\""};

    ProgramRun run = game.Run({"+debuggerhostname", "localhost"});
    std::vector<std::string> expected = lines;
    expected.push_back(notice + "0.");
    EXPECT_EQ(expected, SplitLines(run.output));
    EXPECT_EQ(0, run.exitcode);
    EXPECT_FALSE(game.SettingsWritten());

    run = game.Run({"+debuggerhostname", "localhost", "+debuggerport", "7000"});
    // Starts again from the shared lines, or the first run's message would still be in the list.
    expected = lines;
    expected.push_back(notice + "7000.");
    EXPECT_EQ(expected, SplitLines(run.output));
    EXPECT_EQ(0, run.exitcode);
}

TEST(Program, ErrorScriptMustExistAndDefineTheHandler)
{
    GameFolder missing("function App:Loop() end\n");
    std::filesystem::remove(missing.Folder() / "Scripts/Error.lua");
    ProgramRun run = missing.Run();
    // The run stops before App.lua. The failure text comes twice, once after "Error: " and once
    // bare, and both lines are part of the expected output.
    EXPECT_EQ(std::vector<std::string>({"Initializing Lua...",
                                        "Executing file \"" + missing.Path() + "/Scripts/Error.lua\"",
                                        "Error: Failed to read file \"" + missing.Path() + "/Scripts/Error.lua\".",
                                        "Error: Assert failed.", "Assert failed."}),
              SplitLines(run.output));
    EXPECT_EQ(1, run.exitcode);

    GameFolder nohandler("function App:Loop() end\n");
    nohandler.Folder().Write("Scripts/Error.lua", "function SomethingElse() end\n");
    run = nohandler.Run();
    EXPECT_EQ(std::vector<std::string>({"Initializing Lua...",
                                        "Executing file \"" + nohandler.Path() + "/Scripts/Error.lua\"",
                                        "Error: LuaErrorHandler() function not found.",
                                        "LuaErrorHandler() function not found."}),
              SplitLines(run.output));
    EXPECT_EQ(1, run.exitcode);
    EXPECT_FALSE(nohandler.SettingsWritten());
}

TEST(Program, TheGamesErrorHandlerShapesTheReport)
{
    GameFolder game("function App:Loop() error('boom', 0) end\n");
    game.Folder().Write("Scripts/Error.lua", "function LuaErrorHandler(m) return 'handled: ' .. m end\n");
    ProgramRun run = game.Run();
    EXPECT_EQ(game.StartLinesThen({"Lua Error: handled: boom"}), SplitLines(run.output));
    EXPECT_EQ(1, run.exitcode);

    // A handler that does not give a string leaves the engine nothing to report.
    game.Folder().Write("Scripts/Error.lua", "function LuaErrorHandler(m) return {} end\n");
    // App.lua is unchanged and still raises 'boom', so the handler's table result alone accounts
    // for the different report.
    run = game.Run();
    EXPECT_EQ(game.StartLinesThen({"Error: Assert failed."}), SplitLines(run.output));
    EXPECT_EQ(1, run.exitcode);
}

TEST(Program, PrecompiledScriptStandsInForAMissingSource)
{
    GameFolder game;
    game.Folder().Write("Scripts/App.luo", "System:Print('from luo')\nfunction App:Loop() end\n");
    ProgramRun run = game.Run();
    EXPECT_EQ(std::vector<std::string>({"Initializing Lua...",
                                        "Executing file \"" + game.Path() + "/Scripts/Error.lua\"",
                                        "Executing file \"Scripts/App.luo\"", "from luo"}),
              SplitLines(run.output));
    EXPECT_EQ(0, run.exitcode);

    // App.luo stays in the folder, so the second run shows that the source wins when both exist.
    game.Folder().Write("Scripts/App.lua", "System:Print('from lua')\nfunction App:Loop() end\n");
    run = game.Run();
    EXPECT_EQ(game.StartLinesThen({"from lua"}), SplitLines(run.output));
}

TEST(Program, ImportRunsEachFileOncePerState)
{
    // The second import spells the same file with other letter case and extra dots. It must be
    // recognised as already imported, so that count stays 1.
    GameFolder game("count = 0\n"
                    "System:Print(tostring(import('Scripts/Lib.lua')))\n"
                    "System:Print(tostring(import('./scripts/../SCRIPTS/LIB.lua')))\n"
                    "local ok, path = import('Scripts/Lib.lua')\n"
                    "System:Print(path .. ' ' .. count)\n"
                    "function App:Loop() end\n");
    // The file imports itself, so it has to be marked as imported before it runs; otherwise this
    // would recurse without end.
    game.Folder().Write("Scripts/Lib.lua", "count = count + 1\nimport('Scripts/Lib.lua')\n");
    ProgramRun run = game.Run();
    // Four calls of import, the nested one included, give a single "Executing file" line.
    EXPECT_EQ(game.StartLinesThen({"Executing file \"" + game.Path() + "/Scripts/Lib.lua\"", "true", "true",
                                   "Scripts/Lib.lua 1"}),
              SplitLines(run.output));
    EXPECT_EQ(0, run.exitcode);
}
