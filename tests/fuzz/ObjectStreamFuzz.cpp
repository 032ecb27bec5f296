// Object streams from arbitrary bytes: a class id and the record of an object
// of that class (an entity and its children, Entity::Write's record), read by
// Object::ReadObject with the classes the program registers. Entities read
// their records through ReadRecord, the checked reader that model files use
// too: a refusal here is the engine error that names the damage.
#include "FuzzSupport.h"
#include "core/BankStream.h"
#include "core/Ref.h"
#include "scene/Pivot.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"

namespace {
// Entities take the current graphics driver: a CPU-only one, made once.
void UseCpuGraphics()
{
    static ScopedCurrent<CpuGraphicsDriver> graphics;
}

std::string BytesOf(Bank* bank)
{
    return std::string(bank->GetBuffer() != nullptr ? bank->GetBuffer() : "", static_cast<size_t>(bank->GetSize()));
}
}

// Written by the engine's own writer of object records.
std::vector<std::string> FuzzSeeds()
{
    UseCpuGraphics();
    Pivot* root = Pivot::Create();
    root->SetPosition(1, 2, 3);
    Pivot* child = Pivot::Create(root);
    child->SetRotation(0, 90, 0);
    Pivot::Create(child)->SetScale(2);
    Pivot::Create(root);
    std::vector<std::string> seeds;
    for (Pivot* pivot : {root, child})
    {
        Ref<BankStream> stream = Ref<BankStream>::Adopt(BankStream::Create(nullptr, true));
        stream->WriteInt(Object::PivotClass);
        pivot->Write(stream);
        seeds.push_back(BytesOf(stream->GetBank()));
    }
    root->Release();
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseCpuGraphics();
    BankStream* stream = FuzzStream(data, size);
    Refusing([&] {
        Object* object = Object::ReadObject(stream);
        if (object != nullptr) object->Release();
    });
    stream->Release();
    return 0;
}
