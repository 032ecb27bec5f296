#include "core/Object.h"

#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/Debug.h"
#include "core/Ref.h"
#include "core/ScriptHooks.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "core/Watch.h"

namespace {
// Objects whose last reference was released while collection was suspended.
std::vector<Object*> releasequeue;

// Class id -> factory, filled by the subsystems that define the classes. Built
// on first use, so a registration never runs before the map exists.
std::map<int, Object::Factory>& ClassFactories()
{
    static std::map<int, Object::Factory> factories;
    return factories;
}

// The engine's fixed text, which readers of damaged scene data report.
std::string InvalidClassId(int id)
{
    return "Invalid class id " + String::FromInt(id);
}

// What the last refused record on this thread was refused for.
thread_local std::string recorddamage;

// The user data and hooks of the objects whose HasExtras flag is set, by
// address. Objects are made and dropped on several threads, so the table is
// locked; an object without the flag never reaches it. Never destroyed: static
// objects may drop their entries after the end of main.
struct ObjectExtras
{
    void* userdata = nullptr;
    std::unique_ptr<std::multimap<int, HookFunction>> hooks;  // created by the first AddHook
};
struct ExtrasTable
{
    std::mutex mutex;
    std::unordered_map<const Object*, ObjectExtras> entries;
};
ExtrasTable& Extras()
{
    static ExtrasTable* table = new ExtrasTable;
    return *table;
}
}

Object::HookTable* Object::Hooks() const
{
    ExtrasTable& table = Extras();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.entries.find(this);
    // The table's own node: hooks added to other objects meanwhile leave it where it is.
    return found != table.entries.end() ? found->second.hooks.get() : nullptr;
}

void* Object::GetUserData() const
{
    if (!Has(HasExtras)) return nullptr;
    ExtrasTable& table = Extras();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.entries.find(this);
    return found != table.entries.end() ? found->second.userdata : nullptr;
}

void Object::SetUserData(void* data)
{
    if (data == nullptr && !Has(HasExtras)) return;
    ExtrasTable& table = Extras();
    std::lock_guard<std::mutex> lock(table.mutex);
    ObjectExtras& extras = table.entries[this];
    extras.userdata = data;
    bool kept = data != nullptr || extras.hooks != nullptr;
    if (!kept) table.entries.erase(this);
    Set(HasExtras, kept);
}

void Object::CopyUserData(const Object& other)
{
    SetUserData(other.GetUserData());
}

void Object::Retire()
{
    if (Has(Deleted)) Debug::Error("Object already deleted.");
    if (Has(HasWatches))
    {
        Set(HasWatches, false);
        WatchLink::ObjectDestroyed(this);
    }
    if (Has(HasExtras))
    {
        CallHooks<Object*>(DeleteHook, this);
        ExtrasTable& table = Extras();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.entries.erase(this);
        Set(HasExtras, false);
    }
    if (Has(InObjectTable)) SetObjectTableEntry(false);
    if (Has(LuaOwned)) ForgetLuaOwnership();
    // Whoever deletes it (the engine, a release, Lua's collector), a script may still hold a handle.
    if (Has(ScriptHandle)) EmptyScriptHandles();
}

int Object::AddRef()
{
    if (refcount == 0) Debug::Error("Object reference count error.");
    return ++refcount;
}

int Object::Release()
{
    int result = refcount > 0 ? refcount - 1 : 0;
    if (refcount == 0) Debug::Error("Object reference count error.");
    --refcount;
    if (refcount != 0 || Dying()) return result;
    // A field of another object goes with its owner, never alone.
    if (Has(Member))
    {
        refcount = 1;
        Debug::Error("Object reference count error.");
    }
    // Dead to the engine: Lua's collector must not delete it as well, now or while it waits in the queue.
    if (Has(LuaOwned)) ForgetLuaOwnership();
    if (System::ReleasesWait())
        releasequeue.push_back(this);
    else
        delete this;
    return result;
}

void Object::Push(bool own)
{
    const ScriptHooks& script = ScriptHooks::current;
    if (script.pushobject == nullptr) Debug::Error("No Lua state to push an object onto.");
    // Lua's collector takes an object over once, and never a field of another object.
    script.pushobject(this, own && !Has(LuaOwned) && !Has(Member));
    Set(ScriptHandle, true);
}

void Object::SetObjectTableEntry(bool registered)
{
    if (Has(InObjectTable) == registered) return;
    const ScriptHooks& script = ScriptHooks::current;
    Set(InObjectTable, registered);
    if (script.setobjecttableentry != nullptr && script.setobjecttableentry(this, registered)) return;
    // Left as it was, so that its destruction does not fail again.
    Set(InObjectTable, !registered);
    Debug::Error("Object table not found.");
}

void Object::ForgetLuaOwnership()
{
    Set(LuaOwned, false);
    if (ScriptHooks::current.forgetluaownership != nullptr) ScriptHooks::current.forgetluaownership(this);
}

void Object::EmptyScriptHandles()
{
    Set(ScriptHandle, false);
    if (ScriptHooks::current.emptyscripthandles != nullptr) ScriptHooks::current.emptyscripthandles(this);
}

void Object::NarrowScriptHandle(const char* classname)
{
    if (Has(ScriptHandle) && ScriptHooks::current.narrowscripthandle != nullptr)
        ScriptHooks::current.narrowscripthandle(this, classname);
}

void Object::DeleteQueuedObjects()
{
    // Deleting one object may release and queue others: read the size anew each step.
    for (size_t i = 0; i < releasequeue.size(); ++i)
    {
        Object* object = releasequeue[i];
        releasequeue[i] = nullptr;
        delete object;
    }
    releasequeue.clear();
}

void Object::AddHook(int id, HookFunction function)
{
    if (function == nullptr) return;
    ExtrasTable& table = Extras();
    std::lock_guard<std::mutex> lock(table.mutex);
    ObjectExtras& extras = table.entries[this];
    if (extras.hooks == nullptr) extras.hooks = std::make_unique<HookTable>();
    extras.hooks->emplace(id, function);
    Set(HasExtras, true);
}

void Object::RemoveHook(int id, HookFunction function)
{
    HookTable* hooks = Has(HasExtras) ? Hooks() : nullptr;
    if (hooks == nullptr) return;
    auto range = hooks->equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == function)
        {
            hooks->erase(it);
            break;
        }
    }
    if (!hooks->empty()) return;
    // The last hook gone, the table goes, and the entry with it unless it holds user data.
    ExtrasTable& table = Extras();
    std::lock_guard<std::mutex> lock(table.mutex);
    ObjectExtras& extras = table.entries[this];
    extras.hooks.reset();
    if (extras.userdata != nullptr) return;
    table.entries.erase(this);
    Set(HasExtras, false);
}

void Object::DebugPrint()
{
    System::Print("Object: " + GetAddress(this));
}

std::string Object::Debug()
{
    return "{}";
}

std::string Object::ToString()
{
    return GetAddress(this);
}

std::string Object::GetAddress(const Object* object)
{
    if (object == nullptr) return "0x00000000";
    return String::HexAddress(object);
}

void Object::Write(Stream*)
{
}

void Object::Read(Stream* stream)
{
    stream->ReadInt();
    int length = stream->ReadInt();
    // A lying length must not wrap the position around: past the end is past the end.
    long long target = static_cast<long long>(stream->GetPos()) + length;
    stream->Seek(target > INT_MAX ? INT_MAX : static_cast<int>(target));
}

bool Object::ReadRecord(Stream* stream)
{
    Read(stream);
    return true;
}

void Object::RegisterClass(int id, Factory factory)
{
    if (factory != nullptr)
        ClassFactories()[id] = factory;
    else
        ClassFactories().erase(id);
}

Object* Object::ReadObject(Stream* stream)
{
    int id = stream->ReadInt();
    auto entry = ClassFactories().find(id);
    if (entry == ClassFactories().end()) Debug::Error(InvalidClassId(id));
    // Held while it reads, so a broken record leaves no half-read object behind.
    Ref<Object> object = Ref<Object>::Adopt(entry->second());
    object->Read(stream);
    return object.Detach();
}

Object* Object::ReadObjectChecked(Stream* stream)
{
    // Past the end ReadObject reads the id as 0, which no class has.
    if (static_cast<long long>(stream->GetSize()) - stream->GetPos() < static_cast<long long>(sizeof(int)))
        return DamagedRecord(InvalidClassId(0));
    int id = stream->ReadInt();
    auto entry = ClassFactories().find(id);
    if (entry == ClassFactories().end()) return DamagedRecord(InvalidClassId(id));
    Ref<Object> object = Ref<Object>::Adopt(entry->second());
    if (object == nullptr) return DamagedRecord(InvalidClassId(id));
    // A refused record has noted its damage.
    if (!object->ReadRecord(stream)) return nullptr;
    return object.Detach();
}

Debug::Refusal Object::DamagedRecord(const std::string& fixedtext)
{
    recorddamage = fixedtext;
    return {};
}

const std::string& Object::GetRecordDamage()
{
    return recorddamage;
}
