#pragma once
#include <filesystem>
#include <string>

#include "scripting/Interpreter.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

// Runs a test inside a fresh working folder that holds the engine's
// Scripts/Error.lua, with a Lua state made anew there. The folder's whole path
// is lower case, so that script classes are found through their real path.
class ScriptTest : public WorkingFolderTest
{
protected:
    ScriptTest() : WorkingFolderTest(TempDir::LowerCase) {}

    // Script classes live in the current graphics driver's cache; it outlives the Lua state below.
    ScopedCurrent<CpuGraphicsDriver> graphics;

    void SetUp() override
    {
        WriteErrorScript(folder);
        ASSERT_NO_FATAL_FAILURE(WorkingFolderTest::SetUp());
        Interpreter::Reset();
    }

    // The working folder as the engine sees it.
    std::string Path() const { return std::filesystem::canonical(folder.Path()).string(); }

    // The text of a Lua expression, evaluated in the state.
    static std::string Evaluate(const std::string& expression)
    {
        Interpreter::ExecuteString("evaluated = tostring(" + expression + ")");
        int size = Interpreter::GetStackSize();
        Interpreter::GetGlobal("evaluated");
        std::string text = Interpreter::ToString(-1);
        Interpreter::SetStackSize(size);
        return text;
    }
};
