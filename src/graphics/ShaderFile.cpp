/*
 * Splits a shader file into its stage sources for one driver. ReadSections walks the lines once,
 * and each header line either selects the stage that the following lines are added to or switches
 * collecting off.
 */
#include "graphics/ShaderFile.h"

#include "core/Stream.h"
#include "core/String.h"

namespace {
// The stage words of the headers, in stage order.
const char* const StageHeaders[ShaderFile::StageCount] = {".Vertex", ".Fragment", ".Geometry", ".Evaluation",
                                                          ".Control"};

bool IsHeader(const std::string& line)
{
    std::string trimmed = String::LTrim(line);
    return !trimmed.empty() && trimmed[0] == '@';
}

// The stage a header starts, or -1 for a header of another driver or stage.
int HeaderStage(const std::string& line, const std::string& drivername)
{
    // The match is exact after trimming: for a driver named "X", " @X.Geometry " gives 2, while
    // "@X.geometry" gives -1.
    std::string header = String::Trim(line);
    for (int stage = 0; stage < ShaderFile::StageCount; ++stage)
        if (header == "@" + drivername + StageHeaders[stage]) return stage;
    return -1;
}
}

void ShaderFile::ReadSections(Stream* stream, const std::string& drivername, std::string sources[StageCount])
{
    for (int stage = 0; stage < StageCount; ++stage) sources[stage].clear();
    if (stream == nullptr) return;
    // -1 means no section is open, so lines before the first matching header are dropped.
    int section = -1;
    while (!stream->Eof())
    {
        std::string line = stream->ReadLine();
        if (IsHeader(line))
        {
            section = HeaderStage(line, drivername);
            if (section >= 0) sources[section].clear();
            continue;
        }
        if (section < 0) continue;
        std::string& source = sources[section];
        // The separator goes before a line, not after it, which is why no line end trails the
        // text.
        if (!source.empty()) source += "\n";
        source += line;
    }
}
