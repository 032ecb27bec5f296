// Loading a 4096 x 4096 RGBA TEX file with its whole mipmap chain through
// Texture::Load, against a bare loop in the same GL context that reads the
// same levels with fread and hands each to glTexImage2D. Both report bytes of
// file per second; their ratio is what the reader's checks, the streaming
// and the engine's texture object cost. Run under a display
// (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_textures).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/System.h"
#include "fixtures/TexWriter.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "support/TestSupport.h"

namespace {
constexpr int TextureSize = 4096;
constexpr int LevelRecordSize = 12;

// The file, written once for both benchmarks.
struct TexFile
{
    TexFile()
    {
        std::string bytes = WriteTex(PatternTex(Texture::RGBA, TextureSize, TextureSize, true));
        size = static_cast<int64_t>(bytes.size());
        folder.Write("big.tex", bytes);
    }
    std::string Path() const { return folder / "big.tex"; }

    TempDir folder;
    int64_t size = 0;
};

const TexFile& File()
{
    static TexFile file;
    return file;
}

void EngineLoadTex(benchmark::State& state)
{
    System::SetPrintEnabled(false);
    GraphicsDriver::GetCurrent();
    const TexFile& file = File();
    for (auto _ : state)
    {
        Texture* texture = Texture::Load(file.Path(), Asset::Unmanaged);
        if (texture == nullptr)
        {
            state.SkipWithError("the file did not load");
            break;
        }
        glFinish();
        texture->Release();
    }
    System::SetPrintEnabled(true);
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(EngineLoadTex)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BareFreadAndTexImage(benchmark::State& state)
{
    System::SetPrintEnabled(false);
    GraphicsDriver::GetCurrent();
    System::SetPrintEnabled(true);
    const TexFile& file = File();
    std::vector<char> pixels(static_cast<size_t>(TextureSize) * TextureSize * 4);
    for (auto _ : state)
    {
        FILE* stream = std::fopen(file.Path().c_str(), "rb");
        std::fseek(stream, TexHeaderSize, SEEK_SET);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int level = 0, size = TextureSize; size >= 1; ++level, size /= 2)
        {
            std::fseek(stream, LevelRecordSize, SEEK_CUR);
            size_t bytes = static_cast<size_t>(size) * size * 4;
            if (std::fread(pixels.data(), bytes, 1, stream) != 1) state.SkipWithError("short read");
            glPixelStorei(GL_UNPACK_ROW_LENGTH, size);
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        glFinish();
        glDeleteTextures(1, &name);
        std::fclose(stream);
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}
BENCHMARK(BareFreadAndTexImage)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
}
