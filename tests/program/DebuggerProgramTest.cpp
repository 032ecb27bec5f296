// The game program with a remote script debugger: the start-up connection and
// breakpoints file, stops and steps in the game script, the report of an
// error, damaged messages, and the disconnection at shutdown. A test debugger
// answers from its own thread while the program runs.
#include "core/String.h"
#include "program/GameFolder.h"
#include "support/TestDebugger.h"

namespace {
using D = TestDebugger;

const char* const CountingApp =
    "local count = 0\n"         // 1
    "function App:Start()\n"    // 2
    "  count = count + 1\n"     // 3
    "  return true\n"           // 4
    "end\n"                     // 5
    "function App:Loop()\n"     // 6
    "  count = count + 1\n"     // 7
    "  return count < 3\n"      // 8
    "end\n";                    // 9

std::vector<std::string> DebuggerArguments(const TestDebugger& debugger, const std::string& breakpointsfile = "")
{
    std::vector<std::string> arguments = {"+debuggerhostname", "127.0.0.1", "+debuggerport",
                                          std::to_string(debugger.Port())};
    if (!breakpointsfile.empty())
    {
        arguments.push_back("+breakpointsfile");
        arguments.push_back(breakpointsfile);
    }
    return arguments;
}

// The current line of the innermost level of each stack dump received.
std::vector<std::string> StopLines(const TestDebugger& debugger)
{
    std::vector<std::string> lines;
    for (const TestDebugger::Received& packet : debugger.Packets())
    {
        if (packet.id != TestDebugger::StackDump) continue;
        size_t level = packet.payload.find("Level0 {\n");
        size_t at = packet.payload.find("\tcurrentline: ", level);
        if (level == std::string::npos || at == std::string::npos) continue;
        at += 14;
        lines.push_back(packet.payload.substr(at, packet.payload.find('\n', at) - at));
    }
    return lines;
}

// The lines a connected run prints before the game script runs.
std::vector<std::string> ConnectedStart(const GameFolder& game, const std::vector<std::string>& breakpointlines)
{
    std::vector<std::string> lines = {"Initializing Lua...", "Executing file \"" + game.Path() + "/Scripts/Error.lua\"",
                                      "Successfully connected to debugger."};
    lines.insert(lines.end(), breakpointlines.begin(), breakpointlines.end());
    lines.push_back("Executing file \"" + game.Path() + "/Scripts/App.lua\"");
    return lines;
}
}

TEST(DebuggerProgram, ConnectsLoadsBreakpointsStopsStepsAndDisconnectsAtTheEnd)
{
    GameFolder game(CountingApp);
    TestDebugger debugger;
    ASSERT_TRUE(debugger.Listening());
    // Breakpoints on lines 3 and 7 (0-based 2 and 6); the file names the script in any case.
    const std::string key = String::Lower(game.Path() + "/Scripts/App.lua");
    game.Folder().Write("breakpoints.txt", game.Path() + "/SCRIPTS/app.lua\r\n2,6\r\n");
    // At the first stop step to the next line; let the others go.
    debugger.OnStop({D::Packet(D::StepOver)});

    ProgramRun run = game.Run(DebuggerArguments(debugger, "breakpoints.txt"));
    EXPECT_EQ(ConnectedStart(game, {"Setting breakpoint " + key + " (2)", "Setting breakpoint " + key + " (6)"}),
              SplitLines(run.output));
    EXPECT_EQ(0, run.exitcode);
    EXPECT_TRUE(game.SettingsWritten());
    // Start's line 3, the step to line 4, then Loop's line 7 in both frames.
    EXPECT_EQ(std::vector<std::string>({"3", "4", "7", "7"}), StopLines(debugger));
    // Shutdown disconnects gracefully.
    EXPECT_TRUE(debugger.WaitDisconnected());
    EXPECT_EQ(1, debugger.Connections());
}

TEST(DebuggerProgram, AFailedStartStillDisconnects)
{
    GameFolder game("function App:Start() return false end\n");
    TestDebugger debugger;
    ProgramRun run = game.Run(DebuggerArguments(debugger));
    EXPECT_EQ(ConnectedStart(game, {}), SplitLines(run.output));
    EXPECT_EQ(1, run.exitcode);
    EXPECT_FALSE(game.SettingsWritten());
    // Gracefully, before the program ended: a program that just went would be noticed only after a long time-out.
    EXPECT_TRUE(debugger.WaitDisconnected());
}

TEST(DebuggerProgram, MissingBreakpointsFileIsReportedAndTheRunGoesOn)
{
    GameFolder game(CountingApp);
    TestDebugger debugger;
    ProgramRun run = game.Run(DebuggerArguments(debugger, "nothere.txt"));
    EXPECT_EQ(ConnectedStart(game, {"Error: Failed to load breakpoints file \"nothere.txt\"."}), SplitLines(run.output));
    EXPECT_EQ(0, run.exitcode);
    EXPECT_TRUE(StopLines(debugger).empty());
}

TEST(DebuggerProgram, ErrorInAScriptCallSendsTheStackAndTheTextThenEnds)
{
    GameFolder game("function App:Loop()\n  local answer = 42\n  Debug:Error('boom')\nend\n");
    TestDebugger debugger;
    ProgramRun run = game.Run(DebuggerArguments(debugger));
    std::vector<std::string> expected = ConnectedStart(game, {});
    expected.push_back("Error: boom");
    EXPECT_EQ(expected, SplitLines(run.output));
    EXPECT_EQ(1, run.exitcode);
    EXPECT_FALSE(game.SettingsWritten());

    ASSERT_TRUE(debugger.WaitForPackets(2));
    std::vector<TestDebugger::Received> packets = debugger.Packets();
    ASSERT_EQ(2u, packets.size());
    EXPECT_EQ(D::StackDump, packets[0].id);
    EXPECT_NE(std::string::npos, packets[0].payload.find("\tanswer=42\n")) << packets[0].payload;
    EXPECT_EQ(D::ErrorText, packets[1].id);
    EXPECT_EQ(D::Text("boom"), packets[1].payload);
}

TEST(DebuggerProgram, DamagedMessagesAreDroppedAndTheProgramGoesOn)
{
    GameFolder game(CountingApp);
    TestDebugger debugger;
    const std::string key = String::Lower(game.Path() + "/Scripts/App.lua");
    game.Folder().Write("breakpoints.txt", key + "\n2\n");
    // At the stop in Start: a message cut short, one that claims more than it has,
    // then a good one that adds a breakpoint in Loop.
    debugger.OnStop({D::Packet(D::Breakpoints, D::Int(1) + D::Int(1) + "App.lua"),
                     D::Packet(D::Breakpoints, D::Int(1000)),
                     D::Packet(D::Breakpoints, D::BreakpointPayload({{1, key, 7}})), D::Packet(D::Continue)});

    ProgramRun run = game.Run(DebuggerArguments(debugger, "breakpoints.txt"));
    std::vector<std::string> expected = ConnectedStart(game, {"Setting breakpoint " + key + " (2)"});
    expected.push_back("Warning: Dropped a breakpoint message from the debugger: entry 1 of 1 runs past the end.");
    expected.push_back("Warning: Dropped a breakpoint message from the debugger: entry count 1000 is more than its 4 bytes can hold.");
    expected.push_back("Setting breakpoint " + key + " (7)");
    EXPECT_EQ(expected, SplitLines(run.output));
    EXPECT_EQ(0, run.exitcode);
    EXPECT_EQ(std::vector<std::string>({"3", "8", "8"}), StopLines(debugger));
}
