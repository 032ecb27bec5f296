#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

// A working folder for a black-box run of the game program: the engine's own
// Scripts/Error.lua, links to the engine's own shaders and materials (Shaders
// and Materials, as the demo game has them), the test's Scripts/App.lua, and
// a home folder that keeps the settings inside the test. Games that load
// script classes want a TempDir::LowerCase folder.
class GameFolder
{
public:
    explicit GameFolder(const std::string& appscript = "", TempDir::Naming naming = TempDir::MixedCase)
        : folder(naming)
    {
        WriteErrorScript(folder);
        std::filesystem::create_directory_symlink(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Shaders",
                                                  folder / "Shaders");
        std::filesystem::create_directory_symlink(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Materials",
                                                  folder / "Materials");
        if (!appscript.empty()) folder.Write("Scripts/App.lua", appscript);
    }

    // The folder as the program sees it (symbolic links resolved).
    std::string Path() const { return std::filesystem::canonical(folder.Path()).string(); }
    const TempDir& Folder() const { return folder; }
    const TempDir& Home() const { return home; }

    ProgramRun Run(const std::vector<std::string>& arguments = {}) const
    {
        return RunProgram(folder.Path(), home.Path(), arguments);
    }

    // The settings file of a program named name.
    std::string SettingsPath(const std::string& name = "orvantesk") const
    {
        return home.Path() + "/.local/share/" + name + "/" + name + ".cfg";
    }
    bool SettingsWritten(const std::string& name = "orvantesk") const
    {
        return std::filesystem::exists(SettingsPath(name));
    }

    // The three lines every run that reaches the game script begins with.
    std::vector<std::string> StartLines() const
    {
        return {"Initializing Lua...", "Executing file \"" + Path() + "/Scripts/Error.lua\"",
                "Executing file \"" + Path() + "/Scripts/App.lua\""};
    }
    std::vector<std::string> StartLinesThen(const std::vector<std::string>& more) const
    {
        std::vector<std::string> lines = StartLines();
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    }

    // What a run printed after the start lines, without the graphics driver's
    // start-up lines (they name this machine's adapter).
    std::vector<std::string> ScriptLines(const ProgramRun& run) const;

private:
    TempDir folder;
    TempDir home;
};

// Runs the game and expects a clean exit and exactly these script lines.
void ExpectScriptLines(const GameFolder& game, const std::vector<std::string>& expected);
