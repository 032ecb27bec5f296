// Model files from arbitrary bytes, loaded through Model::Load on the CPU
// driver with the test physics driver (surfaces build their pick shapes): the
// chunk tree and its interpretation, or, when the first byte is odd, the rest
// as a ".ser" object stream. A damaged file must be refused with its error
// lines, never read past its chunks, and never reach an engine error. A file
// that loads has its animations played, on itself and copied onto a pivot.
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "entities/Model.h"
#include "fixtures/ModelFileWriter.h"
#include "scene/Pivot.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestPhysicsDriver.h"

using namespace ModelFile;

namespace {
void UseTestDrivers()
{
    static ScopedCurrent<CpuGraphicsDriver> graphics;
    static ScopedCurrent<TestPhysicsDriver> physics;
}

const char ChunkFile = 0;
const char ObjectStreamFile = 1;
// Sequences played of a loaded file: enough to reach past the ones it has.
const int PlayedSequences = 3;

std::string SerSeed()
{
    Model* model = Model::Box(2);
    Model::Sphere(3, model);
    BankStream stream(nullptr, true);
    stream.WriteInt(0);
    stream.WriteInt(0);
    stream.WriteInt(Object::ModelClass);
    model->Write(&stream);
    model->Release();
    return std::string(1, ObjectStreamFile) +
           std::string(stream.GetBank()->GetBuffer(), static_cast<size_t>(stream.GetBank()->GetSize()));
}
}

std::vector<std::string> FuzzSeeds()
{
    UseTestDrivers();
    std::string colors(12, '\x80');
    TestChunk skeleton = Root({ModelNode(
        At(1, 2, 3),
        {Properties({{"name", "body"}}, "\r\n"),
         SurfaceChunk({FloatArray(Positions, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}), FloatArray(TexCoords, 2, {0, 0, 1, 0, 0, 1}),
                       FloatArray(TexCoords, 2, {0, 0, 1, 0, 0, 1}), VertexArrayChunk(Colors, 3, Byte, 4, colors),
                       VertexArrayChunk(BoneIndices, 3, Byte, 4, std::string(12, '\1')),
                       VertexArrayChunk(BoneWeights, 3, Byte, 4, std::string(12, '\xff')), Indices(Byte, {0, 1, 2}),
                       Properties({{"material", "C:\\art\\wood.tga"}})}),
         BoneNode(At(0, 1, 0), 1, {Animation({At(0, 0, 0), At(0, 1, 0)}), ModelNode(At(0, 0, 1), {}, 0.5f, 0.5f, 0.5f, 0.5f)}),
         TestChunk{9, "?", {}}})});
    return {std::string(1, ChunkFile) + File(Root({TriangleModel()})), std::string(1, ChunkFile) + File(skeleton),
            SerSeed()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseTestDrivers();
    if (size == 0) return 0;
    bool ser = (data[0] & 1) != 0;
    std::string path = FuzzFile(ser ? "model.ser" : "model.mdl", data + 1, size - 1);
    // Not Refusing: a damaged model file is no engine error, so one would be a finding.
    Model* model = Model::Load(path, Asset::Unmanaged);
    if (model == nullptr) return 0;
    Pivot* pivot = Pivot::Create();
    Pivot::Create(pivot);
    pivot->CopyAnimations(model);
    for (int sequence = 0; sequence < PlayedSequences; ++sequence)
    {
        model->SetAnimationFrame(1.5, 0.5f, sequence);
        pivot->SetAnimationFrame(-0.25, 1, sequence);
    }
    pivot->ExtractAnimationSequence(0, 1, 2);
    pivot->Release();
    model->Release();
    return 0;
}
