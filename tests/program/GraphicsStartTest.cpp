// The graphics driver's start-up on adapters that fall short of OpenGL 4, played
// by Mesa's software renderer told to report lower versions.
#include <cstdlib>

#include "program/GameFolder.h"

namespace {
struct ShortAdapter
{
    const char* name;
    const char* glversion;    // what the adapter reports
    const char* glslversion;
    std::vector<std::string> lines;  // from the version lines on; "{device}" is the renderer's line
};

const ShortAdapter shortadapters[] = {
    // A 4.1 context can be had, but its shading language is too old.
    {"OldShadingLanguage", "4.1", "330",
     {"OpenGL version 410", "GLSL version 330", "{device}", "Error: OpenGL4 graphics driver is not supported."}},
    // No 4.1 context at all: the version check after it is never reached.
    {"NoVersion4Context", "3.3", "330",
     {"OpenGL version 330", "GLSL version 330", "{device}", "Error: Failed to create background context."}},
    {"BelowOpenGL21", "2.0", "120",
     {"OpenGL version 200", "GLSL version 120", "{device}", "Warning: OpenGL 210 or GLSL 120 are not supported."}},
};

void PrintTo(const ShortAdapter& adapter, std::ostream* stream)
{
    *stream << adapter.name;
}

class GraphicsStart : public testing::TestWithParam<ShortAdapter>
{
protected:
    void SetUp() override
    {
        ::setenv("MESA_GL_VERSION_OVERRIDE", GetParam().glversion, 1);
        ::setenv("MESA_GLSL_VERSION_OVERRIDE", GetParam().glslversion, 1);
    }
    void TearDown() override
    {
        ::unsetenv("MESA_GL_VERSION_OVERRIDE");
        ::unsetenv("MESA_GLSL_VERSION_OVERRIDE");
    }
};
}

// The first use of the driver from a script ends the program with the fatal start-up error.
TEST_P(GraphicsStart, RefusesAdaptersBelowOpenGL4)
{
    GameFolder game("System:Print('before')\n"
                    "GraphicsDriver:GetCurrent()\n"
                    "System:Print('after')\n"
                    "function App:Loop() end\n");
    ProgramRun run = game.Run();
    EXPECT_EQ(1, run.exitcode);
    EXPECT_FALSE(game.SettingsWritten());

    std::vector<std::string> expected = game.StartLinesThen({"before", "Initializing OpenGL4 graphics driver..."});
    for (const std::string& line : GetParam().lines) expected.push_back(line);
    expected.push_back("Error: Failed to initialize graphics.  Your graphics hardware may not be supported.");
    std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_EQ(expected.size(), lines.size()) << run.output;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (expected[i] == "{device}")
            EXPECT_EQ(0u, lines[i].find("Device: ")) << lines[i];
        else
            EXPECT_EQ(expected[i], lines[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(GraphicsStart, GraphicsStart, testing::ValuesIn(shortadapters),
                         [](const testing::TestParamInfo<ShortAdapter>& info) { return std::string(info.param.name); });
