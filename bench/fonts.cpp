// Loading DejaVu Sans at 10 and 48 points through Font::Load (file, glyphs,
// atlas packing and upload), against bare FreeType rasterising the same
// characters from the same file in the same run and one glTexImage2D of an
// atlas of the engine's size. The ratio of the two times is what the font
// class adds. Run under a display
// (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_fonts).
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

#include "core/System.h"
#include "graphics/Font.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"

namespace {
const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int DotsPerInch = 96;
constexpr int FirstCode = 32;
constexpr int LastCode = 126;

// The whole file with one fread.
std::string ReadFont(const char* path)
{
    std::string bytes;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return bytes;
    std::fseek(file, 0, SEEK_END);
    bytes.resize(static_cast<size_t>(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    if (std::fread(&bytes[0], bytes.size(), 1, file) != 1) bytes.clear();
    std::fclose(file);
    return bytes;
}

// The side of the atlas the engine makes for a size, measured once.
int AtlasSide(int points)
{
    System::SetPrintEnabled(false);
    Font* font = Font::Load(DejaVuSans, points, Font::Smooth, Font::English, Asset::Unmanaged);
    int side = font != nullptr ? font->GetTexture()->GetWidth() : 0;
    if (font != nullptr) font->Release();
    System::SetPrintEnabled(true);
    return side;
}

void EngineLoadFont(benchmark::State& state)
{
    int points = static_cast<int>(state.range(0));
    GraphicsDriver::GetCurrent();
    System::SetPrintEnabled(false);
    for (auto _ : state)
    {
        Font* font = Font::Load(DejaVuSans, points, Font::Smooth, Font::English, Asset::Unmanaged);
        if (font == nullptr)
        {
            state.SkipWithError("DejaVu Sans did not load");
            break;
        }
        glFinish();
        font->Release();
    }
    System::SetPrintEnabled(true);
}
BENCHMARK(EngineLoadFont)->Arg(10)->Arg(48)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareFreeTypeAndTexImage(benchmark::State& state)
{
    int points = static_cast<int>(state.range(0));
    GraphicsDriver::GetCurrent();
    int side = AtlasSide(points);
    std::vector<unsigned char> atlas(static_cast<size_t>(side) * side * 4);
    for (auto _ : state)
    {
        std::string bytes = ReadFont(DejaVuSans);
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0,
                           &face);
        FT_Set_Char_Size(face, 0, points * 64, 0, DotsPerInch);
        size_t x = 0;
        for (int code = FirstCode; code <= LastCode; ++code)
        {
            FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER);
            // Each glyph's first row into the atlas, so that the bitmaps are used.
            for (unsigned int i = 0; i < face->glyph->bitmap.width && x < atlas.size(); ++i, x += 4)
                atlas[x + 3] = face->glyph->bitmap.buffer[i];
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
        glFinish();
        glDeleteTextures(1, &name);
    }
}
BENCHMARK(BareFreeTypeAndTexImage)->Arg(10)->Arg(48)->Unit(benchmark::kMillisecond)->UseRealTime();
}
