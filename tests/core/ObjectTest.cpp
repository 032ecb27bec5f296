/*
 * Tests the base object's life: reference counts, deletions held back while collection is
 * suspended, delete hooks, user data, and reading objects from a stream by class id. Release
 * deletes at zero, or queues the object during a suspension until the last one ends. The
 * suspension count, the deferred work and the class registry are global, so a test has to bring
 * them back to their resting state before it ends. Probe and Record count their destructions,
 * which shows when an object really goes.
 */
#include "core/Object.h"

#include "core/BankStream.h"
#include "core/GCSuspension.h"
#include "core/System.h"

#include <cstdlib>
#include "support/CountsDestruction.h"
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {
// Shared by the tests that install CountDelete, each of which sets it to 0 first.
int deletecalls = 0;
void CountDelete(Object*) { ++deletecalls; }

using Probe = CountsDestruction<Object>;
}

TEST(Object, ReferenceCountsDeleteAtZero)
{
    int destroyed = 0;
    Probe* probe = new Probe(&destroyed);
    EXPECT_EQ(1, probe->GetRefCount());
    // AddRef and Release both return the count after the change.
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
    // The count reaches 0 but the object is only queued, so its memory stays valid until
    // collection resumes.
    EXPECT_EQ(0, probe->Release());
    EXPECT_EQ(0, destroyed);
    System::GCResume();
    EXPECT_EQ(0, destroyed) << "one resume of two keeps the object queued";
    System::GCResume();
    EXPECT_EQ(1, destroyed);
}

// Work of the engine that calls scripts holds a suspension of its own: what
// the scripts release waits for the work's end, whatever they do to the
// collection meanwhile, and the count is what it was before.
TEST(Object, TheEnginesSuspensionOutlastsWhatScriptsDoToTheCollection)
{
    struct Case
    {
        const char* name;
        int suspendedbefore;  // suspensions a script began before the work
        // What a script does to the collection while the engine's suspension is held.
        void (*meddle)();
    };
    const Case cases[] = {
        {"a resume never begun", 0, [] { System::GCResume(); }},
        {"a forced collection", 0, [] { System::CollectGarbage(); }},
        {"two resumes never begun, then a collection", 0,
         [] {
             System::GCResume();
             System::GCResume();
             System::CollectGarbage();
         }},
        {"a suspension and its resume", 0,
         [] {
             System::GCSuspend();
             System::GCResume();
         }},
        {"the end of a suspension begun before, and one more resume", 1,
         [] {
             System::GCResume();
             System::GCResume();
         }},
    };
    for (const Case& c : cases)
    {
        int destroyed = 0;
        Probe* probe = new Probe(&destroyed);
        // These suspensions come before the engine's own, so the last case enters the block with a
        // count of 2.
        for (int i = 0; i < c.suspendedbefore; ++i) System::GCSuspend();
        {
            GCSuspension suspension;
            probe->Release();
            c.meddle();
            // Checked inside the block: no meddling, not even a forced collection, may delete the
            // probe while the suspension lives.
            EXPECT_EQ(0, destroyed) << c.name;
        }
        EXPECT_EQ(1, destroyed) << c.name;
        // In the last case the first resume ends the script's suspension, the second finds none of
        // the script's left to end, and leaving the block ends the engine's. The count must be
        // exactly 0, or later tests would start out suspended.
        EXPECT_EQ(0, System::GetGCSuspendCount()) << c.name;
    }
}

TEST(Object, WorkDeferredToTheEndOfPostponedDeletionsRunsBeforeTheQueueEmpties)
{
    // Static, because the lambda below captures nothing and can reach only static variables. Both
    // are reset by hand since they keep their values if the test runs again in one process.
    static std::vector<std::string> log;
    log.clear();
    static int destroyed;
    destroyed = 0;
    Probe* released = new Probe(&destroyed);
    Object* target = new Object;
    Object* gone = new Object;
    // Tells from the destruction counter whether the work ran before or after the queued probe was
    // deleted.
    auto note = [](Object*) { log.push_back(destroyed == 0 ? "work before the deletion" : "work after the deletion"); };
    {
        GCSuspension outer(GCSuspension::DeletionsPostponed);
        {
            GCSuspension inner(GCSuspension::DeletionsPostponed);
            // A plain suspension among the postponing ones does not change when the deferred work
            // runs.
            GCSuspension other;
            System::AfterPostponedDeletions(target, note);
            System::AfterPostponedDeletions(gone, note);
            released->Release();
        }
        EXPECT_EQ(std::vector<std::string>{}, log) << "the outer work is not over";
        // Deleted outright, past the release queue, so its deferred work has lost its object
        // before the outer block ends.
        delete gone;
    }
    // Two pieces of work were deferred but only the target's ran, and it ran while the probe still
    // existed.
    EXPECT_EQ(std::vector<std::string>{"work before the deletion"}, log) << "none for an object that is gone";
    EXPECT_EQ(1, destroyed);
    {
        GCSuspension plain;
        // A plain suspension holds back deletions but not this work, so the log grows from 1 to 2
        // within the call.
        System::AfterPostponedDeletions(target, note);
        EXPECT_EQ(2u, log.size()) << "no work that postpones deletions: at once";
    }
    target->Release();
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
    // Adding the same function three times stores three entries and RemoveHook takes away one, so
    // two calls remain.
    EXPECT_EQ(2, deletecalls);
}

TEST(Object, CountErrorsAndDoubleDeletion)
{
    Object* object = new Object;
    object->AddRef();
    // Drive the count to zero without deleting by suspending collection.
    System::GCSuspend();
    // The two releases go from 2 to 1 to 0. The object now waits in the queue, which makes it
    // possible to call it with a count of zero.
    object->Release();
    object->Release();
    PrintCapture capture;
    // A count of zero is final: the object can be neither revived nor released again.
    EXPECT_ENGINE_ERROR(object->AddRef(), "Object reference count error.");
    EXPECT_ENGINE_ERROR(object->Release(), "Object reference count error.");
    // The queued object is deleted here, so it must not be used after this.
    System::GCResume();
}

TEST(Object, AddressesAndTexts)
{
    Object object;
    EXPECT_EQ("0x00000000", Object::GetAddress(nullptr));
    std::string address = Object::GetAddress(&object);
    // A real address is "0x" and 16 hex digits, whereas null is written with 8.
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
    // The copy takes over the count of 2 as well, although nobody holds references to it.
    Object* copy = new Object(*original);
    EXPECT_EQ(&data, copy->GetUserData());
    EXPECT_EQ(2, copy->GetRefCount());
    EXPECT_FALSE(copy->HasHook(Object::DeleteHook));
    // Deleted directly, because one Release would only bring the copied count from 2 to 1. The
    // original's delete hook must not run for it.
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
    // Adding a hook has to work again after the removal of the last one freed the table.
    object.AddHook(Object::UpdateWorldHook, hook);
    EXPECT_TRUE(object.HasHook(Object::UpdateWorldHook));
    object.RemoveHook(Object::UpdateWorldHook, hook);
}

// User data and hooks live beside the objects that have them, by address:
// an assignment carries the user data over (none included) and keeps the
// target's own hooks, and what a dropped object had never passes to the next
// one made at its address.
TEST(Object, UserDataAndHooksBelongToTheirAddress)
{
    deletecalls = 0;
    int first = 1;
    int second = 2;
    Object target;
    target.SetUserData(&first);
    target.AddHook(Object::UpdateWorldHook, reinterpret_cast<HookFunction>(CountDelete));
    Object source;
    source.SetUserData(&second);
    target = source;
    EXPECT_EQ(&second, target.GetUserData());
    EXPECT_TRUE(target.HasHook(Object::UpdateWorldHook));
    // The temporary has no user data, so the assignment clears the target's instead of leaving the
    // old pointer.
    target = Object();
    EXPECT_EQ(nullptr, target.GetUserData());
    EXPECT_TRUE(target.HasHook(Object::UpdateWorldHook));

    // Raw storage lets two objects be built one after the other at the same address, which the
    // heap would not guarantee.
    alignas(Object) unsigned char storage[sizeof(Object)];
    Object* dropped = new (storage) Object;
    dropped->SetUserData(&first);
    dropped->AddHook(Object::DeleteHook, reinterpret_cast<HookFunction>(CountDelete));
    // The explicit destructor call runs the delete hook without freeing the storage. It must also
    // drop the entries kept for this address, or the next object would inherit them.
    dropped->~Object();
    EXPECT_EQ(1, deletecalls);
    Object* next = new (storage) Object;
    EXPECT_EQ(nullptr, next->GetUserData());
    EXPECT_FALSE(next->HasHook(Object::DeleteHook));
    next->SetUserData(&second);
    EXPECT_EQ(&second, next->GetUserData());
    EXPECT_FALSE(next->HasHook(Object::DeleteHook));
    next->~Object();
    // Still 1: the second object's end did not run the first one's hook.
    EXPECT_EQ(1, deletecalls);
}

TEST(Object, HeaderStaysSmall)
{
    // User data and hooks are kept outside the object, so those without any do not pay for them. A
    // new member in Object could break this limit.
    EXPECT_LE(sizeof(Object), 16u);
}

TEST(Object, BaseReadSkipsAFramedRecord)
{
    BankStream* stream = BankStream::Create(nullptr, true);
    // Two records follow, each an int, a length and that many bytes. The first is 4 + 4 + 4 = 12
    // bytes long, and the 99 after it shows that the skip stops in the right place.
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
    // The length is read at position 24, and adding 2147483647 to that does not fit an int, so the
    // check must not rely on such a sum.
    EXPECT_ENGINE_ERROR(object.Read(stream), "Bankstream overrun error.");
    stream->Release();
}

namespace {
// A class of the object stream for the registry tests: its record is one int.
class Record : public Object
{
public:
    static constexpr int ClassId = 1000;  // no engine class uses it
    static Object* Create() { return new Record; }
    ~Record() override { ++destroyed; }
    // Raw, so that a record cut short is an error (ReadInt answers 0 at the end).
    void Read(Stream* stream) override { stream->Read(&value, sizeof(value)); }

    static int destroyed;
    int32_t value = 0;
};
int Record::destroyed = 0;

// A second factory for Record's id, whose objects are plain and so read a framed record instead of
// one int.
Object* CreateOther()
{
    return new Object;
}

// Registers Record for one test and forgets it afterwards.
class ClassRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry is global, so the entry is made anew for each test, and TearDown removes it
        // by registering a null factory.
        Object::RegisterClass(Record::ClassId, Record::Create);
        Record::destroyed = 0;
    }
    void TearDown() override { Object::RegisterClass(Record::ClassId, nullptr); }

    // A stream of the given ints, at its start.
    static BankStream* StreamOf(std::initializer_list<int> ints)
    {
        // The stream owns its bank, so the caller has only the stream to release.
        BankStream* stream = BankStream::Create(nullptr, true);
        for (int value : ints) stream->WriteInt(value);
        stream->Seek(0);
        return stream;
    }
};
}

TEST_F(ClassRegistry, ARegisteredIdReadsItsRecord)
{
    BankStream* stream = StreamOf({Record::ClassId, 42, 7});
    // ReadObject reads the id, has the registered factory make the object and lets that object
    // read its own record: here 42, leaving 7 in the stream.
    Object* object = Object::ReadObject(stream);
    Record* record = dynamic_cast<Record*>(object);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(42, record->value);
    EXPECT_EQ(1, record->GetRefCount()) << "the caller holds the only reference";
    EXPECT_EQ(7, stream->ReadInt()) << "the record ends where the class stops reading";
    record->Release();
    EXPECT_EQ(1, Record::destroyed);
    stream->Release();
}

TEST_F(ClassRegistry, UnknownIdsAreErrors)
{
    PrintCapture capture;
    // 1000 after it is forgotten; 16 is no class's id.
    Object::RegisterClass(Record::ClassId, nullptr);
    for (int id : {Record::ClassId, 16, 0, -3})
    {
        // A fresh stream for each id, as the failed call has already read from the last one.
        BankStream* stream = StreamOf({id, 42});
        EXPECT_ENGINE_ERROR(Object::ReadObject(stream), "Invalid class id " + std::to_string(id));
        stream->Release();
    }
}

TEST_F(ClassRegistry, ABrokenRecordLeavesNoObjectBehind)
{
    PrintCapture capture;
    // The id is valid but no record follows, so the error comes from Read, after the factory has
    // made the object.
    BankStream* stream = StreamOf({Record::ClassId});
    EXPECT_ENGINE_ERROR(Object::ReadObject(stream), "Bankstream overrun error.");
    // The half-read object is destroyed on the way out, since the caller never gets a pointer to
    // release.
    EXPECT_EQ(1, Record::destroyed);
    stream->Release();
}

TEST_F(ClassRegistry, ALaterRegistrationReplacesTheFactory)
{
    Object::RegisterClass(Record::ClassId, CreateOther);
    BankStream* stream = StreamOf({Record::ClassId, 0, 0});
    Object* object = Object::ReadObject(stream);
    EXPECT_EQ(nullptr, dynamic_cast<Record*>(object));
    // 4 bytes of id, then an int and a length of 0, 4 bytes each, make 12. Record's own Read would
    // have stopped at 8.
    EXPECT_EQ(12, stream->GetPos()) << "a plain Object's record is a framed skip";
    object->Release();
    stream->Release();
}
