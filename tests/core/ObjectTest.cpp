#include "core/Object.h"

#include "core/BankStream.h"
#include "core/System.h"

#include <cstdlib>
#include "support/CountsDestruction.h"
#include "support/TestSupport.h"

namespace {
int deletecalls = 0;
void CountDelete(Object*) { ++deletecalls; }

using Probe = CountsDestruction<Object>;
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

TEST(Object, CountErrorsAndDoubleDeletion)
{
    Object* object = new Object;
    object->AddRef();
    // Drive the count to zero without deleting by suspending collection.
    System::GCSuspend();
    object->Release();
    object->Release();
    PrintCapture capture;
    EXPECT_ENGINE_ERROR(object->AddRef(), "Object reference count error.");
    EXPECT_ENGINE_ERROR(object->Release(), "Object reference count error.");
    System::GCResume();
}

TEST(Object, AddressesAndTexts)
{
    Object object;
    EXPECT_EQ("0x00000000", Object::GetAddress(nullptr));
    std::string address = Object::GetAddress(&object);
    ASSERT_EQ(18u, address.size());
    EXPECT_EQ("0x", address.substr(0, 2));
    EXPECT_EQ(std::strtoull(address.c_str() + 2, nullptr, 16), reinterpret_cast<uintptr_t>(&object));
    EXPECT_EQ(address, object.ToString());
    EXPECT_EQ("{}", object.Debug());
    EXPECT_EQ("Object", object.GetClassName());
    EXPECT_EQ(0, object.GetClass());
    EXPECT_TRUE(object.Valid());
}

TEST(Object, CopiesCarryTheHeaderButNotTheHooks)
{
    deletecalls = 0;
    Object* original = new Object;
    int data = 0;
    original->SetUserData(&data);
    original->AddRef();
    original->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(CountDelete));
    Object* copy = new Object(*original);
    EXPECT_EQ(&data, copy->GetUserData());
    EXPECT_EQ(2, copy->GetRefCount());
    EXPECT_FALSE(copy->HasHook(Object::DeleteHook));
    delete copy;
    EXPECT_EQ(0, deletecalls);
    original->Release();
    original->Release();
    EXPECT_EQ(1, deletecalls);
}

TEST(Object, RemovingTheLastHookFreesTheTable)
{
    Object object;
    HookFunction hook = reinterpret_cast<HookFunction>(CountDelete);
    object.RemoveHook(Object::DeleteHook, hook);  // no table: nothing happens
    object.AddHook(Object::DeleteHook, nullptr);
    EXPECT_FALSE(object.HasHook(Object::DeleteHook)) << "a null hook is ignored";
    object.AddHook(Object::UpdateWorldHook, hook);
    object.RemoveHook(Object::UpdateWorldHook, hook);
    EXPECT_FALSE(object.HasHook(Object::UpdateWorldHook));
    object.AddHook(Object::UpdateWorldHook, hook);
    EXPECT_TRUE(object.HasHook(Object::UpdateWorldHook));
    object.RemoveHook(Object::UpdateWorldHook, hook);
}

TEST(Object, HeaderStaysSmall)
{
    EXPECT_LE(sizeof(Object), 32u);
}

TEST(Object, BaseReadSkipsAFramedRecord)
{
    BankStream* stream = BankStream::Create(nullptr, true);
    stream->WriteInt(7);
    stream->WriteInt(4);
    stream->WriteInt(-1);
    stream->WriteInt(99);
    stream->WriteInt(0);
    stream->WriteInt(2147483647);  // a length that would wrap the position
    stream->Seek(0);
    Object object;
    object.Read(stream);
    EXPECT_EQ(12, stream->GetPos());
    EXPECT_EQ(99, stream->ReadInt());
    PrintCapture capture;
    EXPECT_ENGINE_ERROR(object.Read(stream), "Bankstream overrun error.");
    stream->Release();
}
