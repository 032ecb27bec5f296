// The shader file's sections, read without a graphics context: which lines
// make a stage's source and which are skipped.
#include <gtest/gtest.h>

#include <string>

#include "core/Bank.h"
#include "core/BankStream.h"
#include "core/Ref.h"
#include "fixtures/ShaderFileWriter.h"
#include "graphics/ShaderFile.h"

namespace {
// The texts one file should give, by stage. The last three default to empty, so a case names them
// only when it expects a geometry or tessellation source.
struct SectionCase
{
    const char* name;
    std::string file;
    std::string vertex;
    std::string fragment;
    std::string geometry = "";
    std::string evaluation = "";
    std::string control = "";
};

void ReadSections(const std::string& file, std::string sources[ShaderFile::StageCount])
{
    // The file text is copied into a bank of exactly its size and read back through a stream.
    // PokeMem is skipped for an empty file, which leaves a bank of size 0 for the "nothing" case.
    Bank* bank = Bank::Create(static_cast<int>(file.size()));
    if (!file.empty()) bank->PokeMem(0, file.data(), static_cast<int>(file.size()));
    Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(bank, true));
    ShaderFile::ReadSections(stream, "OpenGL4", sources);
}
}

TEST(ShaderFile, SectionsOfTheDriverMakeTheStageSources)
{
    // Expected texts hold the section's lines joined by LF. In the case with empty lines, the two
    // after the header are dropped, while the tab, the inner empty line and the last empty line
    // stay, giving "  a;\t\n\nb\n". The zero-byte case passes its length of 20 (16 for the header
    // line, 4 for the rest), because a string built from the bare literal would stop at the zero.
    const std::vector<SectionCase> cases = {
        {"every stage", WriteShaderFile({{"@OpenGL4.Vertex", "v"}, {"@OpenGL4.Fragment", "f"}, {"@OpenGL4.Geometry", "g"},
                                          {"@OpenGL4.Evaluation", "e"}, {"@OpenGL4.Control", "c"}}),
         "v", "f", "g", "e", "c"},
        {"text before the first header", "int x;\n// notes\n" + WriteShaderFile({{"@OpenGL4.Vertex", "v"}}), "v", ""},
        {"another driver's section between two of ours",
         WriteShaderFile({{"@OpenGL4.Vertex", "v"}, {"@OpenGL2.Fragment", "old"}, {"@OpenGL4.Fragment", "f"}}), "v", "f"},
        {"a stage the engine does not know ends the section",
         WriteShaderFile({{"@OpenGL4.Vertex", "v"}, {"@OpenGL4.Compute", "x"}}), "v", ""},
        {"lower-case headers are no headers of ours",
         WriteShaderFile({{"@opengl4.vertex", "v"}, {"@OpenGL4.fragment", "f"}}), "", ""},
        {"blanks around a header", WriteShaderFile({{"  \t@OpenGL4.Fragment \t", "f"}}), "", "f"},
        {"blanks inside a header make another one", WriteShaderFile({{"@ OpenGL4.Fragment", "f"}}), "", ""},
        {"a repeated section replaces the earlier one",
         WriteShaderFile({{"@OpenGL4.Vertex", "first"}, {"@OpenGL4.Fragment", "f"}, {"@OpenGL4.Vertex", "second"}}),
         "second", "f"},
        {"lines are kept as read, leading empty ones dropped, no final line end",
         "@OpenGL4.Vertex\n\n\n  a;\t\n\nb\n\n", "  a;\t\n\nb\n", ""},
        {"every line end becomes LF", WriteShaderFile({{"@OpenGL4.Vertex", "a\nb"}}, "\r\n") + "c\rd", "a\nb\nc\nd", ""},
        {"a zero byte ends a line", std::string("@OpenGL4.Vertex\na\0b\n", 20), "a\nb", ""},
        {"no sections", "just text\nand more", "", ""},
        {"nothing", "", "", ""},
        {"a header at the very end", "@OpenGL4.Vertex", "", ""},
    };
    for (const SectionCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each slot starts filled, so an expected "" shows that the reader cleared the stage. With
        // empty slots, a reader that left unnamed stages alone would pass as well.
        std::string sources[ShaderFile::StageCount] = {"stale", "stale", "stale", "stale", "stale"};
        ReadSections(test.file, sources);
        EXPECT_EQ(test.vertex, sources[0]);
        EXPECT_EQ(test.fragment, sources[1]);
        EXPECT_EQ(test.geometry, sources[2]);
        EXPECT_EQ(test.evaluation, sources[3]);
        EXPECT_EQ(test.control, sources[4]);
    }
}
