#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scripting/Interpreter.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestSupport.h"

// A fresh folder whose whole path is lower case: script classes are read
// through their lower-case real path, which a case-sensitive disk finds only
// when the folders are named that way (or when the disk resolves case).
class LowerCaseFolder
{
public:
    LowerCaseFolder()
    {
        static int count = 0;
        path = (std::filesystem::temp_directory_path() /
                ("orvantesk-scripting-" + std::to_string(::getpid()) + "-" + std::to_string(++count)))
                   .string();
        std::filesystem::create_directories(path);
    }
    ~LowerCaseFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    const std::string& Path() const { return path; }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::path file = std::filesystem::path(path) / name;
        std::filesystem::create_directories(file.parent_path());
        WriteWholeFile(file.string(), bytes);
    }

private:
    std::string path;
};

// Runs a test inside a fresh working folder that holds the engine's
// Scripts/Error.lua, with a Lua state made anew there.
class ScriptTest : public testing::Test
{
protected:
    // Script classes live in the current graphics driver's cache; it outlives everything below.
    ScopedCurrent<CpuGraphicsDriver> graphics;

    void SetUp() override
    {
        previous = std::filesystem::current_path();
        folder.Write("Scripts/Error.lua", ReadWholeFile(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Scripts/Error.lua"));
        std::filesystem::current_path(folder.Path());
        Interpreter::Reset();
    }
    void TearDown() override { std::filesystem::current_path(previous); }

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

    LowerCaseFolder folder;
    std::filesystem::path previous;
};
