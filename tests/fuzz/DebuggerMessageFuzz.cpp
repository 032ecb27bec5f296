// Messages from the script debugger tool (a 32-bit id, then the payload), as
// the engine's end of the link handles them: breakpoint lists, breaks, steps.
#include "FuzzSupport.h"
#include "core/Bank.h"
#include "network/Message.h"
#include "scripting/Debugger.h"
#include "scripting/Interpreter.h"
#include "support/TestDebugger.h"
#include "support/TestSupport.h"

namespace {
// A break reports the Lua stack, for which the Lua state is made once here:
// it runs the engine's Scripts/Error.lua from the working folder, which is
// left again at once (libFuzzer writes its findings relative to it).
void MakeLuaState()
{
    static bool made = [] {
        TempDir folder;
        WriteErrorScript(folder);
        ScopedWorkingFolder working(folder.Path());
        Interpreter::Reset();
        return true;
    }();
    (void)made;
}
}

// Written by the test debugger's payload writers.
std::vector<std::string> FuzzSeeds()
{
    using D = TestDebugger;
    return {
        D::Int(D::Breakpoints) + D::BreakpointPayload({{1, "Scripts/App.lua", 3}, {0, "Scripts/Other.lua", 12}}),
        D::Int(D::Break),
        D::Int(D::Continue),
        D::Int(D::StepIn) + D::Text("ignored"),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    MakeLuaState();
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(data[i]) << (8 * i);
    Bank* payload = nullptr;
    if (size > 4)
    {
        payload = Bank::Create(static_cast<int>(size - 4));
        payload->PokeMem(0, data + 4, static_cast<int>(size - 4));
    }
    Message message(static_cast<int>(word), nullptr, payload);
    Debugger::HandleMessage(message);
    return 0;
}
