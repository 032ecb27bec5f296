#pragma once
#include <map>
#include <string>

#include "core/Debug.h"

class Stream;

// A native hook: a plain function stored under a hook id. The firing code
// knows the real signature and calls it through Object::CallHooks.
using HookFunction = void (*)();

// Root class of almost every engine class: an intrusive reference count, a
// class id, user data, native hooks by id, an optional entry in the Lua table
// "objecttable", and the stream record frame.
class Object
{
public:
    // Class ids answered by GetClass; the values are the script API's (Object.PivotClass...)
    // and the object stream's.
    static constexpr int PivotClass = 1;
    static constexpr int ModelClass = 2;
    static constexpr int CameraClass = 3;
    static constexpr int DirectionalLightClass = 4;
    static constexpr int SpotLightClass = 5;
    static constexpr int PointLightClass = 6;
    static constexpr int ListenerClass = 7;
    static constexpr int Vec2Class = 8;
    static constexpr int Vec3Class = 9;
    static constexpr int Vec4Class = 10;
    static constexpr int Mat4Class = 11;
    static constexpr int SurfaceClass = 12;
    static constexpr int BrushClass = 13;
    static constexpr int EmitterClass = 14;
    static constexpr int AttractorClass = 15;
    static constexpr int JointClass = 17;
    static constexpr int LensFlareClass = 18;
    static constexpr int BoneClass = 19;
    static constexpr int TerrainClass = 20;
    static constexpr int TerrainPatchClass = 21;
    static constexpr int BufferClass = 22;
    static constexpr int ContextClass = 23;
    static constexpr int ShaderClass = 24;
    static constexpr int ComponentClass = 25;

    // Hook ids of object hooks; the values are fixed like the class ids.
    static constexpr int DeleteHook = 1;
    static constexpr int UpdateWorldHook = 2;
    static constexpr int UpdatePhysicsHook = 4;
    static constexpr int DrawHook = 5;
    static constexpr int DrawEachHook = 6;
    static constexpr int UpdateMatrixHook = 7;
    static constexpr int CollisionHook = 8;
    static constexpr int PostRenderHook = 9;
    static constexpr int CameraRenderHook = 101;
    static constexpr int CameraBeginRenderHook = 102;

    // The constructors, copies and the destructor's common path are inline so
    // that value types (vectors, matrices) cost no calls to make and drop.
    Object() = default;
    // Copies carry the header as it stands (class id, user data, flags, count); the copy has no hooks,
    // script handles or watches.
    Object(const Object& other)
        : refcount(other.refcount), classid(other.classid), flags(static_cast<unsigned char>(other.flags & CopiedFlags))
    {
        if (other.Has(HasExtras)) CopyUserData(other);
    }
    Object& operator=(const Object& other)
    {
        if (Has(HasExtras) || other.Has(HasExtras)) CopyUserData(other);
        refcount = other.refcount;
        classid = other.classid;
        flags = static_cast<unsigned char>((flags & ~CopiedFlags) | (other.flags & CopiedFlags));
        return *this;
    }
    virtual ~Object()
    {
        // One test of the flag byte: most values have nothing to retire.
        if ((flags & RetireFlags) != 0) Retire();
        refcount = 0;
        flags = static_cast<unsigned char>(flags | Deleted);
    }

    virtual int GetClass() const { return classid; }
    virtual void SetObjectTableEntry(bool registered);
    virtual std::string GetClassName() const { return "Object"; }
    virtual void AddHook(int id, HookFunction function);
    virtual void RemoveHook(int id, HookFunction function);
    // Pushes the object on the Lua stack as its bound class; own hands it to Lua's collector.
    // Needs the Lua state: Interpreter::PushObject makes it first.
    virtual void Push(bool own = false);
    virtual bool Valid() { return true; }
    virtual void SetUserData(void* data);
    virtual void* GetUserData() const;
    virtual void DebugPrint();
    virtual std::string Debug();
    virtual std::string ToString();
    virtual void Write(Stream* stream);
    virtual void Read(Stream* stream);
    // The same record from bytes that come from outside (files): false for a
    // damaged one, with nothing printed, the damage noted (DamagedRecord).
    // Classes whose records are read from files check them here; the rest read
    // as Read does.
    virtual bool ReadRecord(Stream* stream);
    // At a count of 0 the object is deleted (queued while collection is suspended),
    // unless its destruction is already under way (Dying).
    virtual int Release();
    virtual int AddRef();
    virtual int GetRefCount() const { return refcount; }

    // Calls every hook stored under id, in insertion order, as void(Args...).
    template <class... Args>
    void CallHooks(int id, Args... args)
    {
        HookTable* hooks = Has(HasExtras) ? Hooks() : nullptr;
        if (hooks == nullptr) return;
        auto range = hooks->equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            reinterpret_cast<void (*)(Args...)>(it->second)(args...);
    }
    bool HasHook(int id) const
    {
        HookTable* hooks = Has(HasExtras) ? Hooks() : nullptr;
        return hooks != nullptr && hooks->count(id) != 0;
    }

    // "0x" and 16 hex digits of the address; "0x00000000" for null (the script
    // API's fixed text, shorter than an address).
    static std::string GetAddress(const Object* object);
    // Makes a new object of one class for ReadObject (one reference for the caller).
    using Factory = Object* (*)();
    // Lets ReadObject make objects of class id. The subsystem that defines a class
    // registers it (the scene: SceneClasses::Register, called at start); a null factory forgets the id.
    static void RegisterClass(int id, Factory factory);
    // Reads a class id and the record of a new object of that class (one reference for
    // the caller); an id no subsystem registered is an error.
    static Object* ReadObject(Stream* stream);
    // ReadObject for bytes from outside: an id no subsystem registered, or a
    // record its class refuses (ReadRecord), gives null, with nothing printed
    // and no object left behind.
    static Object* ReadObjectChecked(Stream* stream);

    // Deletes the objects released while garbage collection was suspended.
    static void DeleteQueuedObjects();

    // Set while Lua's collector owns the object: its destruction then takes it
    // out of the collector's table, so the collector never deletes it twice.
    void SetLuaOwned(bool owned) { Set(LuaOwned, owned); }
    bool IsLuaOwned() const { return Has(LuaOwned); }
    // Set once a script handle (user data) for the object's address exists: its
    // destruction then empties the handle (a script that still holds it gets a
    // Lua error on its next use) and drops tolua++'s record of it, so that an
    // object made later at the same address gets a handle of its own.
    void MarkScriptHandle() { Set(ScriptHandle, true); }
    // Set when a script reaches the object as a field of another object (an
    // entity's position): it lives and dies inside its owner, so no release
    // deletes it and Lua's collector never takes it over.
    void MarkMember() { Set(Member, true); }
    bool IsMember() const { return Has(Member); }
    // Set while a script holds a reference of its own: one a script function
    // that makes objects gave it, or one it added. Only such a reference may
    // move to Lua's collector; an object a script reached through its owner
    // (a model's surface) would be released to nothing under that owner.
    void SetScriptOwned(bool owned) { Set(ScriptOwned, owned); }
    bool IsScriptOwned() const { return Has(ScriptOwned); }

protected:
    void SetClass(int id) { classid = static_cast<short>(id); }
    // How a record check gives up: it notes the engine's fixed text for the
    // damage found and answers false (or null), printing nothing. A class whose
    // plain Read reads through its ReadRecord ends with that text (Debug::Error),
    // so that one reader serves both.
    static Debug::Refusal DamagedRecord(const std::string& fixedtext);
    // The text of the last record refused on this thread.
    static const std::string& GetRecordDamage();
    // For a destructor that calls scripts (an entity's "Delete"): a script handle
    // of a class derived from classname becomes one of classname, what is left
    // of the object, so that no script reaches a function of the parts already
    // destroyed (it gets a Lua error instead).
    void NarrowScriptHandle(const char* classname);
    // True while a destruction that ignores the count is under way (an entity
    // its world deletes): a release to 0 meanwhile must not delete it again.
    virtual bool Dying() const { return false; }

private:
    using HookTable = std::multimap<int, HookFunction>;
    // User data and hooks belong to few objects, so they are kept beside them
    // (core/Object.cpp, by address) behind the flag HasExtras; the header holds
    // only the count, the class id and the flags, 16 bytes that every vector
    // and matrix carries.
    HookTable* Hooks() const;
    void CopyUserData(const Object& other);
    // The destructor's rare work: the double-delete report, the delete hooks, the object table.
    // The report cannot leave a destructor as an exception: a double delete ends the process.
    void Retire();
    // The scripting side of destruction, through the script hooks (core/ScriptHooks.h).
    void ForgetLuaOwnership();
    void EmptyScriptHandles();

    friend class WatchLink;  // keeps HasWatches

    // The bits of flags.
    enum HeaderFlag : unsigned char
    {
        InObjectTable = 1,
        Deleted = 2,
        LuaOwned = 4,      // never copied: a copy is the engine's until handed over
        ScriptHandle = 8,  // never copied: the handle belongs to this address
        HasWatches = 16,   // never copied: core/Watch.h keeps it
        Member = 32,       // never copied: a copy stands alone
        ScriptOwned = 64,  // never copied: a copy is the engine's until handed over
        HasExtras = 128,   // never copied: user data or hooks are kept for this address
    };
    // What a copy takes over; the other bits belong to an address.
    static constexpr unsigned CopiedFlags = InObjectTable | Deleted;
    // Any of these gives the destructor work to do.
    static constexpr unsigned RetireFlags = InObjectTable | Deleted | LuaOwned | ScriptHandle | HasWatches | HasExtras;
    bool Has(HeaderFlag flag) const { return (flags & flag) != 0; }
    void Set(HeaderFlag flag, bool on) { flags = static_cast<unsigned char>(on ? flags | flag : flags & ~flag); }

    int refcount = 1;
    short classid = 0;  // the class ids all fit; kept short so the header stays 16 bytes
    // One plain byte, so that the destructor tests it once and a copy writes it whole.
    unsigned char flags = 0;
};
