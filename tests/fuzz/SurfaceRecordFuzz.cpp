// Surface records (object streams, ".ser" models, scene files) and the vertex
// array records inside them, from arbitrary bytes.
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "fixtures/SurfaceRecordWriter.h"
#include "support/CpuGraphicsDriver.h"

std::vector<std::string> FuzzSeeds()
{
    TestSurfaceRecord wide = TriangleRecord();
    wide.width = 4;
    wide.indexbytes = IntBytes({2, 1, 0});
    TestSurfaceRecord old = TriangleRecord();
    old.indexdata = false;
    return {WriteSurfaceRecord(TriangleRecord()), WriteSurfaceRecord(wide), WriteSurfaceRecord(old),
            WriteSurfaceRecord(TestSurfaceRecord())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Arrays in banks only: no graphics context is needed.
    static CpuGraphicsDriver* driver = new CpuGraphicsDriver;
    BankStream* stream = FuzzStream(data, size);
    CpuSurface* surface = new CpuSurface(driver);
    if (surface->ReadRecord(stream))
    {
        // A record that was taken must be usable whole.
        for (int i = 0; i < surface->CountIndices(); ++i) surface->GetVertexPosition(surface->GetIndice(i));
        surface->UpdateNormals();
        surface->Weld(0.01f);
    }
    surface->Release();

    stream->Seek(0);
    CpuVertexArray array(0, 0, 0, driver);
    array.Read(stream);
    stream->Release();
    return 0;
}
