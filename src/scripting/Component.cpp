#include "scripting/Component.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/Debug.h"
#include "core/Event.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "graphics/GraphicsDriver.h"
#include "math/AABB.h"
#include "math/Mat3.h"
#include "math/Mat4.h"
#include "math/Plane.h"
#include "math/Quat.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "math/dVec3.h"
#include "scripting/ComponentBase.h"
#include "scripting/Connection.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptNames.h"
#include "scripting/ScriptStackGuard.h"

namespace {
// Pushes a new copy of a script value that Lua owns; false for a class that is no script value.
// Copies are made from the values' fields, not copy-constructed, so that no
// object header (reference count, flags) comes along.
bool PushValueCopy(const Object& value)
{
    if (auto v = dynamic_cast<const Vec2*>(&value)) Interpreter::PushVec2(*v);
    else if (auto v = dynamic_cast<const Vec3*>(&value)) Interpreter::PushVec3(*v);
    else if (auto v = dynamic_cast<const Vec4*>(&value)) Interpreter::PushVec4(*v);
    else if (auto v = dynamic_cast<const Mat3*>(&value)) Interpreter::PushMat3(*v);
    else if (auto v = dynamic_cast<const Mat4*>(&value)) Interpreter::PushMat4(*v);
    else if (auto v = dynamic_cast<const AABB*>(&value)) Interpreter::PushAABB(*v);
    else if (auto v = dynamic_cast<const dVec3*>(&value)) Interpreter::PushObject(new dVec3(v->x, v->y, v->z), true);
    else if (auto v = dynamic_cast<const Quat*>(&value)) Interpreter::PushObject(new Quat(v->x, v->y, v->z, v->w), true);
    else if (auto v = dynamic_cast<const Plane*>(&value)) Interpreter::PushObject(new Plane(v->a, v->b, v->c, v->d), true);
    else if (auto v = dynamic_cast<const Event*>(&value))
    {
        Event* copy = new Event(v->id, v->source, v->data);
        copy->x = v->x;
        copy->y = v->y;
        copy->z = v->z;
        Interpreter::PushObject(copy, true);
    }
    else
        return false;
    return true;
}
}

Component::Component()
{
    SetClass(ComponentClass);
}

Component::~Component()
{
    {
        ScriptStackGuard stack;
        Interpreter::GetGlobal(ScriptNames::ComponentTable);
        if (Interpreter::IsTable(-1))
        {
            Interpreter::PushObject(this);
            Interpreter::PushNull();
            Interpreter::SetTable(-3);
        }
    }

    // A connection of this component to itself sits in both lists: deleting it
    // from the inputs takes it out of the outputs as well, so it dies once.
    for (Connection* connection : std::exchange(inputs, {}))
    {
        connection->target = nullptr;
        delete connection;
    }
    for (Connection* connection : std::exchange(outputs, {}))
    {
        connection->source = nullptr;
        delete connection;
    }
}

Component* Component::Load(const std::string& path, int flags)
{
    bool loaded = false;  // read just now rather than found in the cache
    // Script classes are always shared: the cache is used whatever the flags say.
    ComponentBase* scriptclass = Asset::LoadCached<ComponentBase>(
        GraphicsDriver::GetCurrent(), path, flags & ~Asset::Unmanaged,
        [&] {
            loaded = true;
            // Printed whatever the flags: LoadQuiet does not silence script classes.
            System::Print("Loading component \"" + FileSystem::RealPath(path) + "...\"");
            return new ComponentBase;
        },
        "Failed to load component ");
    if (scriptclass == nullptr) return nullptr;
    // The instance holds a reference of its own. Should it fail, a class read just now keeps
    // the loader's reference and stays cached (CreateNew keeps a class that never ran); a
    // class found in the cache gives it back.
    Ref<ComponentBase> lent = loaded ? nullptr : Ref<ComponentBase>::Adopt(scriptclass);
    Component* component = scriptclass->Instance();
    Debug::Assert(component->GetRefCount() == 1, "Component ref count does not equal 1.");
    if (loaded) scriptclass->Release();
    return component;
}

void Component::PushInstanceTable()
{
    Interpreter::GetGlobal(ScriptNames::ComponentTable);
    Interpreter::PushObject(this);
    Interpreter::GetTable(-2);
    Interpreter::Remove(-2);
}

void Component::StoreValue(const std::string& name)
{
    PushInstanceTable();
    if (Interpreter::IsTable(-1))
    {
        Interpreter::PushString(name);
        Interpreter::PushValue(-3);
        Interpreter::SetTable(-3);
    }
}

void Component::SetObject(const std::string& name, const Object& value)
{
    ScriptStackGuard stack;
    if (!PushValueCopy(value)) Debug::Error("Class " + value.GetClassName() + " is not a script value.");
    StoreValue(name);
}

void Component::SetObject(const std::string& name, Object* object, bool owned)
{
    ScriptStackGuard stack;
    Interpreter::PushObject(object, owned);
    StoreValue(name);
}

void Component::SetString(const std::string& name, const std::string& value)
{
    ScriptStackGuard stack;
    Interpreter::PushString(value);
    StoreValue(name);
}

void Component::SetFloat(const std::string& name, float value)
{
    ScriptStackGuard stack;
    Interpreter::PushFloat(value);
    StoreValue(name);
}

void Component::SetInt(const std::string& name, int value)
{
    ScriptStackGuard stack;
    Interpreter::PushInt(value);
    StoreValue(name);
}

void Component::SetBool(const std::string& name, bool value)
{
    ScriptStackGuard stack;
    Interpreter::PushBool(value);
    StoreValue(name);
}

Connection* Component::AddOutput(const std::string& output, Component* target, const std::string& input)
{
    return new Connection(this, output, target, input);
}

void Component::CallOutputs(const std::string& name)
{
    // An input function may release components and with them connections:
    // this component stays alive for the walk, and a connection fires only
    // while it still leaves from here.
    AddRef();
    std::vector<Connection*> matching;
    for (Connection* connection : outputs)
        if (connection->output == name) matching.push_back(connection);
    for (Connection* connection : matching)
        if (std::find(outputs.begin(), outputs.end(), connection) != outputs.end()) connection->Fire();
    Release();
}
