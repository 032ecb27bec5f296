// The engine's end of the remote script debugger, in-process, against a test
// debugger served by its own thread: connection, breakpoints and steps from
// the debugger, stack dumps, nested breaks, damaged messages, the paused
// clock. The game program's use of it is tested in tests/program.
#include <chrono>
#include <thread>

#include "core/String.h"
#include "core/Time.h"
#include "support/ScriptTest.h"
#include "scripting/Debugger.h"
#include "support/TestDebugger.h"

namespace {
constexpr const char* Host = "127.0.0.1";
// An upper bound for the link to come up or go down on a loaded machine.
constexpr int ConnectWithinMs = 10000;

using Reply = TestDebugger::Reply;

// One field of the innermost level (Level0) of a stack dump; "" when missing.
std::string InnermostField(const std::string& dump, const std::string& field)
{
    size_t level = dump.find("Level0 {\n");
    if (level == std::string::npos) return "";
    size_t end = dump.find("locals {", level);
    std::string block = dump.substr(level, end - level);
    std::string key = "\t" + field + ": ";
    size_t at = block.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    return block.substr(at, block.find('\n', at) - at);
}

// The texts of the stack dumps received, zero bytes checked and dropped.
std::vector<std::string> Dumps(const TestDebugger& debugger)
{
    std::vector<std::string> dumps;
    for (const TestDebugger::Received& packet : debugger.Packets())
    {
        if (packet.id != TestDebugger::StackDump) continue;
        EXPECT_FALSE(packet.payload.empty());
        EXPECT_EQ('\0', packet.payload.back()) << "a text goes with its zero byte";
        dumps.push_back(packet.payload.substr(0, packet.payload.size() - 1));
    }
    return dumps;
}

class DebuggerTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        ASSERT_TRUE(debugger.Listening());
    }
    void TearDown() override
    {
        Interpreter::Disconnect(ConnectWithinMs);
        ScriptTest::TearDown();
    }

    bool Connect() { return Interpreter::Connect(Host, debugger.Port(), ConnectWithinMs); }

    // The real path of a script of the test's folder, as breakpoints name it.
    std::string ScriptPath(const std::string& name) const { return Path() + "/" + name; }

    TestDebugger debugger;
};
}

TEST_F(DebuggerTest, ConnectsWithEnoughChannelsAndDisconnectsOnce)
{
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(Interpreter::IsConnected());
    // The debugger counts the link once the engine's answer leaves, at its next poll.
    Debugger::Poll(false);
    ASSERT_TRUE(debugger.WaitConnected());
    // The link names channel 3.
    EXPECT_GE(debugger.ConnectionChannels(), 4u);

    EXPECT_TRUE(Interpreter::Disconnect(ConnectWithinMs));
    EXPECT_FALSE(Interpreter::IsConnected());
    EXPECT_TRUE(debugger.WaitDisconnected());
    // Not connected: true at once, nothing sent.
    EXPECT_TRUE(Interpreter::Disconnect(ConnectWithinMs));
    EXPECT_EQ(1, debugger.Connections());
    EXPECT_TRUE(debugger.Packets().empty());
}

TEST_F(DebuggerTest, ConnectAndDisconnectGiveUpAfterTheirTimeOuts)
{
    // A debugger that does not answer never completes the handshake.
    TestDebugger silent(false);
    EXPECT_FALSE(Interpreter::Connect(Host, silent.Port(), 50));
    EXPECT_FALSE(Interpreter::IsConnected());

    ASSERT_TRUE(Connect());
    debugger.SetServing(false);
    // Unconfirmed: the link is dropped at once and counts as gone.
    EXPECT_FALSE(Interpreter::Disconnect(50));
    EXPECT_FALSE(Interpreter::IsConnected());
}

TEST_F(DebuggerTest, PortsOutsideTheirRangeReachNoDebugger)
{
    // Each would reach the test debugger's port if cut to 16 bits.
    for (int port : {debugger.Port() + 65536, debugger.Port() - 65536})
    {
        EXPECT_FALSE(Interpreter::Connect(Host, port, ConnectWithinMs)) << port;
        EXPECT_FALSE(Interpreter::IsConnected()) << port;
    }
    EXPECT_EQ(0, debugger.Connections());
}

TEST_F(DebuggerTest, ResetDropsTheLinkAndStopsThenHoldNothing)
{
    ASSERT_TRUE(Connect());
    Debugger::Poll(false);
    ASSERT_TRUE(debugger.WaitConnected());
    Interpreter::Reset();
    EXPECT_FALSE(Interpreter::IsConnected());
    EXPECT_TRUE(debugger.WaitDisconnected());

    // Breakpoints survive, but without a debugger the script runs through.
    folder.Write("scripts/plain.lua", "a = 1\nb = 2\n");
    Debugger::SetBreakpoint(ScriptPath("scripts/plain.lua"), 1);
    PrintCapture capture;
    EXPECT_TRUE(Interpreter::ExecuteFile("scripts/plain.lua"));
    Interpreter::ExecuteString("Debug:Stop()");
    EXPECT_EQ("2", Evaluate("b"));
    EXPECT_EQ("Interpreter is not connected to debugger.", capture.Lines().back());
    Debugger::RemoveBreakpoint(ScriptPath("scripts/plain.lua"), 1);
}

TEST_F(DebuggerTest, BreakpointFromTheDebuggerStopsAtItsLineInAnySpelling)
{
    folder.Write("scripts/ten.lua", "n = 1\nn = 2\nn = 3\nn = 4\nn = 5\nn = 6\nn = 7\nn = 8\nn = 9\nn = 10\nn = 11\n");
    // Upper case and "\" separators name the same file.
    std::string spelled = String::Replace(String::Upper(ScriptPath("scripts/ten.lua")), "/", "\\");
    std::string key = ScriptPath("scripts/ten.lua");
    // Set twice, stored once; the stop on Debug:Stop brings the message.
    debugger.OnStop({TestDebugger::Packet(TestDebugger::Breakpoints,
                                          TestDebugger::BreakpointPayload({{1, spelled, 9}, {1, key, 9}})),
                     TestDebugger::Packet(TestDebugger::Continue)});
    ASSERT_TRUE(Connect());

    PrintCapture capture;
    Interpreter::ExecuteString("Debug:Stop()");
    EXPECT_EQ(std::vector<std::string>({"Sending stack to debugger...", "Setting breakpoint " + key + " (9)",
                                        "Setting breakpoint " + key + " (9)"}),
              capture.Lines());
    EXPECT_TRUE(Debugger::IsBreakpoint(key, 10));

    EXPECT_TRUE(Interpreter::ExecuteFile("scripts/ten.lua"));
    EXPECT_EQ("11", Evaluate("n"));
    std::vector<std::string> dumps = Dumps(debugger);
    ASSERT_EQ(2u, dumps.size());
    EXPECT_EQ("10", InnermostField(dumps[1], "currentline"));
    EXPECT_EQ(key, InnermostField(dumps[1], "source"));
    // The locals and globals of the stop travel with it.
    EXPECT_NE(std::string::npos, dumps[1].find("\tn=9\n"));

    // Removed twice: gone, and the second removal changes nothing.
    debugger.OnStop({TestDebugger::Packet(TestDebugger::Breakpoints,
                                          TestDebugger::BreakpointPayload({{0, key, 9}, {2, spelled, 9}})),
                     TestDebugger::Packet(TestDebugger::Continue)});
    Interpreter::ExecuteString("Debug:Stop()");
    EXPECT_FALSE(Debugger::IsBreakpoint(key, 10));
    EXPECT_TRUE(Interpreter::ExecuteFile("scripts/ten.lua"));
    EXPECT_EQ(3u, Dumps(debugger).size());
}

TEST_F(DebuggerTest, StepsStopAtTheNextCallLineAndReturn)
{
    folder.Write("scripts/steps.lua",
                 "local function add(a, b)\n"  // 1
                 "  local sum = a + b\n"       // 2
                 "  return sum\n"              // 3
                 "end\n"                       // 4
                 "local total = 0\n"           // 5
                 "total = add(total, 1)\n"     // 6
                 "finished = tostring(total)\n");
    std::string key = ScriptPath("scripts/steps.lua");
    Debugger::SetBreakpoint(key, 5);
    debugger.OnStop({TestDebugger::Packet(TestDebugger::StepIn)});
    debugger.OnStop({TestDebugger::Packet(TestDebugger::StepOver)});
    debugger.OnStop({TestDebugger::Packet(TestDebugger::StepOut)});
    debugger.OnStop({TestDebugger::Packet(TestDebugger::StepIn)});
    ASSERT_TRUE(Connect());

    EXPECT_TRUE(Interpreter::ExecuteFile("scripts/steps.lua"));
    EXPECT_EQ("1", Evaluate("finished"));
    std::vector<std::string> dumps = Dumps(debugger);
    ASSERT_EQ(5u, dumps.size());
    // The breakpoint; the call of add; its first line; its return; the call of tostring (a C function).
    EXPECT_EQ("6", InnermostField(dumps[0], "currentline"));
    EXPECT_EQ("add", InnermostField(dumps[1], "name"));
    EXPECT_EQ("2", InnermostField(dumps[2], "currentline"));
    EXPECT_EQ("add", InnermostField(dumps[3], "name"));
    EXPECT_EQ("3", InnermostField(dumps[3], "currentline"));
    EXPECT_EQ("tostring", InnermostField(dumps[4], "name"));
    EXPECT_EQ("C", InnermostField(dumps[4], "what"));
    Debugger::RemoveBreakpoint(key, 5);
}

TEST_F(DebuggerTest, BreakWhileHeldNestsAndNeedsTwoResumes)
{
    debugger.OnStop({TestDebugger::Packet(TestDebugger::Break), TestDebugger::Packet(TestDebugger::Continue)});
    debugger.OnStop({TestDebugger::Packet(TestDebugger::Continue)});
    ASSERT_TRUE(Connect());
    Interpreter::ExecuteString("Debug:Stop() after = 1");
    EXPECT_EQ("1", Evaluate("after"));
    EXPECT_EQ(2u, Dumps(debugger).size());
    EXPECT_TRUE(Interpreter::IsConnected());
}

TEST_F(DebuggerTest, BreaksNestOnlySoDeep)
{
    // Every nested break's dump is let go by the debugger's default continue;
    // the breaks past the limit are ignored, so one continue more ends the stop.
    constexpr int Limit = 64;
    std::vector<Reply> replies(Limit + 2, TestDebugger::Packet(TestDebugger::Break));
    replies.push_back(TestDebugger::Packet(TestDebugger::Continue));
    debugger.OnStop(replies);
    ASSERT_TRUE(Connect());
    PrintCapture capture;
    Interpreter::ExecuteString("Debug:Stop() after = 1");
    EXPECT_EQ("1", Evaluate("after"));
    EXPECT_EQ(static_cast<size_t>(Limit + 1), Dumps(debugger).size());
    const std::string ignored =
        "Warning: Ignored a break from the debugger: the program is already held 64 breaks deep.";
    EXPECT_EQ(std::vector<std::string>({"Sending stack to debugger...", ignored, ignored}), capture.Lines());
    EXPECT_TRUE(Interpreter::IsConnected());
}

TEST_F(DebuggerTest, DebuggerThatLeavesEndsTheHold)
{
    debugger.OnStop({TestDebugger::Disconnect()});
    ASSERT_TRUE(Connect());
    PrintCapture capture;
    Interpreter::ExecuteString("Debug:Stop() Debug:Stop() after = 1");
    EXPECT_EQ("1", Evaluate("after"));
    EXPECT_FALSE(Interpreter::IsConnected());
    EXPECT_EQ(std::vector<std::string>({"Sending stack to debugger...", "Interpreter is not connected to debugger."}),
              capture.Lines());
}

TEST_F(DebuggerTest, RunningScriptObeysTheDebuggerBetweenStops)
{
    // Sent as soon as the link is up; the script's hook picks them up while it runs.
    std::string key = ScriptPath("scripts/later.lua");
    debugger.OnConnect({TestDebugger::Packet(TestDebugger::Breakpoints, TestDebugger::BreakpointPayload({{1, key, 4}})),
                        TestDebugger::Packet(TestDebugger::Break)});
    debugger.OnStop({TestDebugger::Disconnect()});
    ASSERT_TRUE(Connect());

    PrintCapture capture;
    Interpreter::ExecuteString("local start = os.time() while Interpreter:IsConnected() and os.time() - start < 10 do end");
    EXPECT_FALSE(Interpreter::IsConnected());
    EXPECT_EQ(1u, Dumps(debugger).size());
    EXPECT_TRUE(Debugger::IsBreakpoint(key, 5));
    Debugger::RemoveBreakpoint(key, 4);
}

TEST_F(DebuggerTest, DamagedOrShortBreakpointMessagesAreDroppedWhole)
{
    using D = TestDebugger;
    const std::string entry = D::Int(1) + D::Text("kept.lua") + D::Int(3);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "it has no entry count"},
        {std::string("\x01\x00", 2), "it has no entry count"},
        {D::Int(1), "entry count 1 is more than its 4 bytes can hold"},
        {D::Int(-1), "entry count -1 is outside 0 to 65536"},
        {D::Int(65537), "entry count 65537 is outside 0 to 65536"},
        {D::Int(3) + entry, "entry count 3 is more than its 21 bytes can hold"},
        // The second entry's source has no zero byte.
        {D::Int(2) + entry + D::Int(1) + "unterminated", "entry 2 of 2 runs past the end"},
        // The line is cut short.
        {D::Int(1) + D::Int(1) + D::Text("cut.lua") + std::string("\x03\x00", 2), "entry 1 of 1 runs past the end"},
    };
    std::vector<Reply> replies;
    std::vector<std::string> expected = {"Sending stack to debugger..."};
    for (const auto& item : cases)
    {
        replies.push_back(D::Packet(D::Breakpoints, item.first));
        expected.push_back("Warning: Dropped a breakpoint message from the debugger: " + item.second + ".");
    }
    // Unknown ids are ignored; a good message after the damaged ones still counts.
    replies.push_back(D::Packet(12345, "junk"));
    replies.push_back(D::Packet(D::Breakpoints, D::BreakpointPayload({{1, "kept.lua", 3}})));
    replies.push_back(D::Packet(D::Continue));
    expected.push_back("Setting breakpoint kept.lua (3)");
    debugger.OnStop(replies);
    ASSERT_TRUE(Connect());

    PrintCapture capture;
    Interpreter::ExecuteString("Debug:Stop() after = 1");
    EXPECT_EQ(expected, capture.Lines());
    EXPECT_EQ("1", Evaluate("after"));
    EXPECT_TRUE(Debugger::IsBreakpoint("kept.lua", 4));
    EXPECT_FALSE(Debugger::IsBreakpoint("cut.lua", 4));
    EXPECT_TRUE(Interpreter::IsConnected());
    Debugger::RemoveBreakpoint("kept.lua", 3);
}

namespace {
// A game clock that only moves while the engine sleeps: each sleep moves it a whole second.
uint32_t fakenow = 0;
uint32_t FakeClock() { return fakenow; }
void FakeSleep(uint32_t)
{
    fakenow += 1000;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
}

TEST_F(DebuggerTest, HeldProgramKeepsTheGameClockStill)
{
    debugger.OnStop({TestDebugger::Wait(20), TestDebugger::Packet(TestDebugger::Continue)});
    ASSERT_TRUE(Connect());
    fakenow = 1000000;
    Time::SetClock(FakeClock, FakeSleep);
    Interpreter::ExecuteString("Time:Update() Time:Update() before = Time:GetCurrent() "
                               "Debug:Stop() Time:Update() held = Time:GetCurrent() - before");
    uint32_t moved = fakenow - 1000000;
    Time::SetClock(nullptr, nullptr);
    Time::Reset();
    EXPECT_GE(moved, 1000u) << "the hold slept at least once";
    EXPECT_EQ("0", Evaluate("held"));
    EXPECT_FALSE(Time::IsPaused());
}

TEST_F(ScriptTest, BreakpointsFileSetsLinesOfItsSources)
{
    folder.Write("breakpoints.txt", "C:\\Game\\Scripts\\Door.lua\n3,5\nScripts/Other.lua\n");
    PrintCapture capture;
    EXPECT_TRUE(Debugger::LoadBreakpoints("breakpoints.txt"));
    EXPECT_EQ(std::vector<std::string>({"Setting breakpoint c:/game/scripts/door.lua (3)",
                                        "Setting breakpoint c:/game/scripts/door.lua (5)"}),
              capture.Lines());
    EXPECT_TRUE(Debugger::IsBreakpoint("c:/game/scripts/door.lua", 4));
    EXPECT_TRUE(Debugger::IsBreakpoint("C:/Game/Scripts/Door.lua", 6));
    EXPECT_FALSE(Debugger::IsBreakpoint("c:/game/scripts/door.lua", 3));
    EXPECT_FALSE(Debugger::IsBreakpoint("scripts/other.lua", 1));
    Debugger::RemoveBreakpoint("c:/game/scripts/door.lua", 3);
    Debugger::RemoveBreakpoint("c:/game/scripts/door.lua", 3);
    EXPECT_FALSE(Debugger::IsBreakpoint("c:/game/scripts/door.lua", 4));
    EXPECT_FALSE(Debugger::LoadBreakpoints("missing.txt"));
}

// The stop dumps show the main thread's stack; where a coroutine stopped
// shows in the global "at", which each line of these scripts sets to its number.
std::vector<std::string> StopMarks(const TestDebugger& debugger, size_t from = 0)
{
    std::vector<std::string> marks;
    std::vector<std::string> dumps = Dumps(debugger);
    for (size_t i = from; i < dumps.size(); ++i)
    {
        size_t globals = dumps[i].find("Globals {");
        size_t at = dumps[i].find("\n\tat=", globals);
        marks.push_back(at == std::string::npos ? "" : dumps[i].substr(at + 5, dumps[i].find('\n', at + 1) - at - 5));
    }
    return marks;
}

// Coroutines that ran, and yielded, before the debugger came have no hook
// then; they must stop all the same once it is there.
TEST_F(DebuggerTest, StopsFireInCoroutinesThatYieldedBeforeTheDebuggerCame)
{
    folder.Write("scripts/threads.lua",
                 "worker = coroutine.create(function()\n"  // 1
                 "  coroutine.yield()\n"                   // 2
                 "  at = 3\n"                              // 3
                 "  at = 4\n"                              // 4
                 "end)\n"                                  // 5
                 "step = coroutine.wrap(function()\n"      // 6
                 "  coroutine.yield()\n"                   // 7
                 "  at = 8\n"                              // 8
                 "  at = 9\n"                              // 9
                 "end)\n"                                  // 10
                 "coroutine.resume(worker)\n"              // 11
                 "step()\n"                                // 12
                 "function resumeworker()\n"               // 13
                 "  at = 14\n"                             // 14
                 "  coroutine.resume(worker)\n"            // 15
                 "end\n");                                 // 16
    const std::string key = ScriptPath("scripts/threads.lua");
    struct Case
    {
        const char* name;
        int line;  // 1-based line of the breakpoint
        std::vector<Reply> replies;
        const char* run;
        std::vector<std::string> marks;  // "at" at each stop
    };
    const std::vector<Case> cases = {
        {"breakpoint in a resumed coroutine", 4, {}, "coroutine.resume(worker)", {"3"}},
        {"breakpoint in a wrapped coroutine", 9, {}, "step()", {"8"}},
        // The next line is the coroutine's, not the one after the resume.
        {"step over into a coroutine", 15, {TestDebugger::Packet(TestDebugger::StepOver)}, "resumeworker()",
         {"14", "14"}},
        {"step out of a coroutine", 4, {TestDebugger::Packet(TestDebugger::StepOut)}, "resumeworker()", {"3", "4"}},
        // No call follows in the coroutine: the next is the main thread's.
        {"step in from a coroutine", 4, {TestDebugger::Packet(TestDebugger::StepIn)},
         "resumeworker() at = 20 tostring(at)", {"3", "20"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Interpreter::Reset();
        ASSERT_TRUE(Interpreter::ExecuteFile("scripts/threads.lua"));
        Debugger::SetBreakpoint(key, test.line - 1);
        if (!test.replies.empty()) debugger.OnStop(test.replies);
        ASSERT_TRUE(Connect());
        size_t before = Dumps(debugger).size();
        Interpreter::ExecuteString(test.run);
        EXPECT_EQ(test.marks, StopMarks(debugger, before));
        Debugger::RemoveBreakpoint(key, test.line - 1);
    }
}

TEST_F(DebuggerTest, CoroutinesThatResumedAScriptThatConnectsStopAfterIt)
{
    // The innermost coroutine connects; the one that resumed it, and the main
    // thread below both, must stop at their breakpoints once control is back.
    folder.Write("scripts/connect.lua",
                 "function connectinside()\n"                                      // 1
                 "  local inner = coroutine.create(function()\n"                   // 2
                 "    Interpreter:Connect('127.0.0.1', port, 10000)\n"             // 3
                 "    at = 4\n"                                                    // 4
                 "    coroutine.yield()\n"                                         // 5
                 "  end)\n"                                                        // 6
                 "  coroutine.resume(inner)\n"                                     // 7
                 "  at = 8\n"                                                      // 8
                 "end\n"                                                           // 9
                 "local outer = coroutine.wrap(function() connectinside() end)\n"  // 10
                 "outer()\n"                                                       // 11
                 "at = 12\n");                                                     // 12
    const std::string key = ScriptPath("scripts/connect.lua");
    for (int line : {4, 8, 12}) Debugger::SetBreakpoint(key, line - 1);
    Interpreter::ExecuteString("port = " + String::FromInt(debugger.Port()));
    ASSERT_TRUE(Interpreter::ExecuteFile("scripts/connect.lua"));
    ASSERT_TRUE(Interpreter::IsConnected());
    EXPECT_EQ(std::vector<std::string>({"", "4", "8"}), StopMarks(debugger));
    for (int line : {4, 8, 12}) Debugger::RemoveBreakpoint(key, line - 1);
}
