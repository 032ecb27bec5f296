// TEX texture files from arbitrary bytes: the reader's header and level
// checks and the streaming of levels, with a texture that keeps its pixels
// on the processor so that no adapter is needed.
#include <initializer_list>

#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "fixtures/TexWriter.h"
#include "graphics/Texture.h"
#include "support/CpuGraphicsDriver.h"

namespace {
// Small enough that a lying header cannot ask for much memory.
constexpr int LargestSize = 1024;

// Takes the formats the OpenGL driver takes and reads every byte of each
// level it is given, as the adapter would.
class CpuTexture : public Texture
{
public:
    Asset* Copy() override { return nullptr; }
    void GetPixels(char*, int, int, int) override {}
    void SetPixels(const char* buffer, int level, int, int) override
    {
        if (buffer == nullptr) return;
        int size = GetMipmapSize(level);
        for (int i = 0; i < size; ++i) checksum += static_cast<unsigned char>(buffer[i]);
    }
    void WritePixel(int, int, unsigned short, int, int) override {}
    void WritePixel(int, int, unsigned char, unsigned char, unsigned char, unsigned char, int, int) override {}
    bool Initialize(int newwidth, int newheight, int newformat, int flags, int layers, int newsamples) override
    {
        width = newwidth;
        height = newheight;
        format = newformat;
        samples = newsamples;
        mipmapped = (flags & MipmapsFlag) != 0;
        auto poweroftwo = [](int size) { return size > 0 && (size & (size - 1)) == 0; };
        return layers >= 1 && (!mipmapped || (poweroftwo(width) && poweroftwo(height)));
    }
    void Bind(int) override { LoadNextMipmap(); }
    bool GenerateMipmaps() override { return false; }
    int GetUploadSize(int level) override { return GetMipmapSize(level); }
    int GetReadBackSize(int) override { return 0; }
    bool CanUpload(int code) override
    {
        for (int taken : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 16, 17, 18, 19, 20, 21, 23})
            if (code == taken) return true;
        return false;
    }

    unsigned int checksum = 0;
};
}

std::vector<std::string> FuzzSeeds()
{
    TestTex cut = PatternTex(1, 4, 4, true);
    cut.levels.pop_back();
    return {WriteTex(PatternTex(1, 8, 4, true)), WriteTex(PatternTex(6, 8, 8, true, 4)), WriteTex(PatternTex(19, 5, 3, false)),
            WriteTex(PatternTex(2, 2, 2, true)), WriteTex(cut)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CpuGraphicsDriver* driver = [] {
        CpuGraphicsDriver* made = new CpuGraphicsDriver;
        made->maxtexturesize = LargestSize;
        return made;
    }();
    BankStream* stream = FuzzStream(data, size);
    CpuTexture* texture = new CpuTexture;
    texture->driver = driver;
    if (texture->ReadTex(stream))
    {
        // Loaded textures stream nothing more; binding must leave them as they are.
        texture->Bind(0);
        texture->FinishLoading();
    }
    texture->Release();
    stream->Release();
    return 0;
}
