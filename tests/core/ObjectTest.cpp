#include "core/Object.h"

#include "core/System.h"
#include "support/TestSupport.h"

namespace {
int deletecalls = 0;
void CountDelete(Object*) { ++deletecalls; }

// Counts its own destruction so tests can see when it really happens.
class Probe : public Object
{
public:
    explicit Probe(int* destroyed) : destroyed(destroyed) {}
    ~Probe() override { ++*destroyed; }
    int* destroyed;
};
}

TEST(Object, ReferenceCountsDeleteAtZero)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    EXPECT_EQ(1, probe->GetRefCount());
    EXPECT_EQ(2, probe->AddRef());
    EXPECT_EQ(1, probe->Release());
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(0, probe->Release());
    EXPECT_EQ(1, destroyed);
}

TEST(Object, ReleaseQueueHoldsObjectsWhileCollectionIsSuspended)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    System::GCSuspend();
    System::GCSuspend();
    EXPECT_EQ(0, probe->Release());
    EXPECT_EQ(0, destroyed);
    System::GCResume();
    EXPECT_EQ(0, destroyed) << "one resume of two keeps the object queued";
    System::GCResume();
    EXPECT_EQ(1, destroyed);
}

TEST(Object, DeleteHooksRunOncePerStoredEntry)
{
    deletecalls = 0;
    Object* object = new Object;
    object->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(CountDelete));
    object->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(CountDelete));
    object->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(CountDelete));
    object->RemoveHook(Object::DeleteHook, reinterpret_cast<HookFunction>(CountDelete));
    object->Release();
    EXPECT_EQ(2, deletecalls);
}
