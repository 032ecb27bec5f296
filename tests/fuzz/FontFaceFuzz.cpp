// Font files from arbitrary bytes: FreeType's reading of the face and the
// conversion of each glyph's bitmap, in every style, as fonts load them.
#include "FuzzSupport.h"
#include "fixtures/TrueTypeWriter.h"
#include "graphics/freetype/FreeTypeFace.h"

namespace {
constexpr int Points = 10;
constexpr int DotsPerInch = 96;
constexpr int LargestGlyph = 256;
}

std::vector<std::string> FuzzSeeds()
{
    TestFont upright = BoxFont("Mg");
    upright.vertical = true;
    TestFont wide = BoxFont("AW");
    wide.unitsperem = 64;
    wide.glyphs.push_back({'~', -30, -20, 900, 40, 950});
    return {WriteTrueType(BoxFont("AMab ")), WriteTrueType(upright), WriteTrueType(wide)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (FreeTypeFace::Rendering rendering :
         {FreeTypeFace::Rendering::Mono, FreeTypeFace::Rendering::Gray, FreeTypeFace::Rendering::Lcd})
    {
        FreeTypeFace face;
        if (face.Open(data, size, Points, DotsPerInch) != FreeTypeFace::Opened::Yes) return 0;
        face.IsVertical();
        for (int code = 9; code < 127; ++code)
        {
            FreeTypeFace::Glyph glyph;
            face.Render(code, rendering, LargestGlyph, glyph);
        }
    }
    return 0;
}
