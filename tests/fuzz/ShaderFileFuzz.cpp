// The shader file's sections from arbitrary bytes: the part of loading a
// shader that runs before any graphics call.
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "fixtures/ShaderFileWriter.h"
#include "graphics/ShaderFile.h"

std::vector<std::string> FuzzSeeds()
{
    return {SolidColorShaderFile(1, 0.5f, 0),
            WriteShaderFile({{"@OpenGL4.Vertex", "v"}, {"@OpenGL2.Fragment", "old"}, {" @OpenGL4.Fragment ", "f"},
                             {"@OpenGL4.Geometry", "g"}, {"@OpenGL4.Evaluation", "e"}, {"@OpenGL4.Control", "c"}},
                            "\r\n")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BankStream* stream = FuzzStream(data, size);
    std::string sources[ShaderFile::StageCount];
    ShaderFile::ReadSections(stream, "OpenGL4", sources);
    // Every source is made of the input's bytes, never more of them.
    size_t total = 0;
    for (const std::string& source : sources) total += source.size();
    if (total > size) __builtin_trap();
    stream->Release();
    return 0;
}
