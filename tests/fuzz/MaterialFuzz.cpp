// ".mat" material files from arbitrary bytes: the line, key and value rules
// and the texture and shader path rules, on the CPU driver (whose textures
// and shaders are never made, so no file is read for them).
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "fixtures/MaterialWriter.h"
#include "graphics/Material.h"
#include "support/CpuGraphicsDriver.h"

std::vector<std::string> FuzzSeeds()
{
    // A zero byte ends a line as a line end does.
    const char withzero[] = "zsort=1\0texture0=./x.tex\r\r\ndecal=0x1\n";
    return {WriteMaterial(EveryKeyMaterial()),
            WriteMaterial({{"Diffuse ", " 1,0,0"}, {"user:Mixed", "1, 2"}, {"texture31", "\"a\\b.dds\""}}),
            std::string(withzero, sizeof(withzero) - 1)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CpuGraphicsDriver* driver = [] {
        CpuGraphicsDriver* made = new CpuGraphicsDriver;
        GraphicsDriver::SetCurrent(made);
        return made;
    }();
    BankStream* stream = FuzzStream(data, size);
    Material* material = driver->CreateMaterial();
    material->path = "/fuzz/material.mat";
    material->ReadMaterialFile(stream, 0);
    material->GetColor(0);
    material->path.clear();
    material->Release();
    stream->Release();
    return 0;
}
