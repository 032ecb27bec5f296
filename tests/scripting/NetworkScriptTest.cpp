// The script API of the network driver and of the interpreter's debugger link.
#include "network/NetworkDriver.h"
#include "support/ScriptTest.h"
#include "support/TestDebugger.h"

// Exercises the network driver and the debugger link from scripts and compares what Lua sees with
// what the same C++ calls return. Both are state shared by the whole process, so each test puts
// back what it changed: the first makes the old driver current again, the second ends
// disconnected.
TEST_F(ScriptTest, NetworkDriverTableReachesAndReplacesTheCurrentDriver)
{
    NetworkDriver* before = NetworkDriver::GetCurrent();
    EXPECT_EQ("NetworkDriver", Evaluate("tolua.type(NetworkDriver:GetCurrent())"));
    EXPECT_EQ("true", Evaluate("NetworkDriver:GetCurrent() == NetworkDriver:GetCurrent()"));
    // Inherited from the drivers' base class.
    EXPECT_EQ("", Evaluate("NetworkDriver:GetCurrent():GetName()"));

    // Nil leaves none current, so the next GetCurrent makes a new driver.
    Interpreter::ExecuteString("old = NetworkDriver:GetCurrent() NetworkDriver:SetCurrent(nil)"
                               " fresh = NetworkDriver:GetCurrent()");
    NetworkDriver* fresh = NetworkDriver::GetCurrent();
    // The first driver is still alive, held as old by the script, so a different address really
    // means a new driver.
    EXPECT_NE(before, fresh);
    EXPECT_EQ("false", Evaluate("old == fresh"));
    Interpreter::ExecuteString("NetworkDriver:SetCurrent(old) old = nil fresh = nil");
    EXPECT_EQ(before, NetworkDriver::GetCurrent());
    // No longer current and no longer held by a global, the second driver is the test's to let go.
    fresh->Release();

    // Called with a dot and no self, the method must raise a Lua error, which pcall turns into
    // false.
    Interpreter::ExecuteString("ok, message = pcall(NetworkDriver.GetCurrent)");
    EXPECT_EQ("false", Evaluate("ok"));
}

TEST_F(ScriptTest, ScriptsConnectToTheDebuggerAndDisconnect)
{
    TestDebugger debugger;
    Interpreter::ExecuteString("connected, host = Interpreter:Connect('127.0.0.1', " +
                               std::to_string(debugger.Port()) + ", 10000)");
    EXPECT_EQ("true 127.0.0.1 true",
              Evaluate("tostring(connected) .. ' ' .. host .. ' ' .. tostring(Interpreter:IsConnected())"));
    EXPECT_TRUE(Interpreter::IsConnected());
    // Lua evaluates the operands from left to right, so the disconnect has happened before
    // IsConnected is asked.
    EXPECT_EQ("true false", Evaluate("tostring(Interpreter:Disconnect(10000)) .. ' ' .. tostring(Interpreter:IsConnected())"));
    EXPECT_FALSE(Interpreter::IsConnected());
}
