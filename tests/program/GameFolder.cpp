/*
 * Turns a finished run of the game into the lines its script printed, and checks them: the output
 * is split, the start lines are dropped, then the driver's.
 */
#include "program/GameFolder.h"

namespace {
// The first lines of the graphics driver, printed when something starts it.
const char* const DriverLinePrefixes[] = {"Initializing OpenGL4", "OpenGL version", "GLSL version", "Device:"};

bool IsDriverLine(const std::string& line)
{
    for (const char* prefix : DriverLinePrefixes)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}
}

std::vector<std::string> GameFolder::ScriptLines(const ProgramRun& run) const
{
    std::vector<std::string> lines = SplitLines(run.output);
    std::vector<std::string> kept;
    // The start lines are skipped by count, not compared, so output of three lines or fewer gives
    // an empty result.
    for (size_t i = StartLines().size(); i < lines.size(); ++i)
        if (!IsDriverLine(lines[i])) kept.push_back(lines[i]);
    return kept;
}

void ExpectScriptLines(const GameFolder& game, const std::vector<std::string>& expected)
{
    ProgramRun run = game.Run();
    EXPECT_EQ(0, run.exitcode) << run.output;
    EXPECT_EQ(expected, game.ScriptLines(run));
}
