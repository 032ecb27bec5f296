#pragma once
#include <string>

class Stream;

// The shader file: text with one section per program stage. A line whose
// first character other than white space is "@" is a header; a header that,
// trimmed, reads "@" + the driver's name + ".Vertex", ".Fragment",
// ".Geometry", ".Evaluation" or ".Control" starts that stage's section anew
// (a repeated section replaces the earlier one). Any other header ends the
// section: what follows is skipped until the next header of the driver, as is
// everything before the first. The lines of a section are kept as read,
// joined by "\n", so leading empty lines vanish and the text has no final line end.
class ShaderFile
{
public:
    static constexpr int StageCount = 5;

    // Reads the sections for the driver named drivername into sources, each
    // emptied first; "" for a stage the file has no section of.
    static void ReadSections(Stream* stream, const std::string& drivername, std::string sources[StageCount]);
};
