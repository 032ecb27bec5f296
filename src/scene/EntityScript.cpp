// Entity scripts: the attached component, calls into its table, and script values.
#include "core/Debug.h"
#include "core/Watch.h"
#include "scene/Entity.h"
#include "scene/World.h"
#include "scripting/Component.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptCall.h"
#include "scripting/ScriptNames.h"
#include "scripting/ScriptStackGuard.h"

using ScriptNames::EntityScriptField;

bool Entity::PushScriptTable()
{
    Interpreter::PushObject(this);
    Interpreter::GetField(EntityScriptField);
    return Interpreter::IsTable(-1);
}

bool Entity::CallFunction(const std::string& name, Object* extra)
{
    if (component == nullptr) return false;
    ScriptCall call;
    if (!PushScriptTable() || !call.Method(name)) return false;
    if (extra != nullptr) call.Push(extra);
    return call.Run();
}

// The physics dispatch calls this form for "Collision" with each contact of a step.
bool Entity::CallFunction(const std::string& name, Entity* entity, const Vec3& position, const Vec3& normal,
                          float speed)
{
    if (component == nullptr) return false;
    ScriptCall call;
    if (!PushScriptTable() || !call.Method(name)) return false;
    return call.Push(entity).Push(position).Push(normal).Push(speed).Run();
}

bool Entity::ContainsFunction(const std::string& name)
{
    ScriptStackGuard stack;
    if (!PushScriptTable()) return false;
    Interpreter::GetField(name);
    return Interpreter::IsFunction(-1);
}

bool Entity::SetScript(const std::string& path, bool start)
{
    // A script attached now would outlive nothing: the destructor lets go of the component next.
    if (leaving) return false;
    if (component != nullptr)
    {
        {
            ScriptStackGuard stack;
            Interpreter::PushObject(this);
            Interpreter::PushNull();
            Interpreter::SetField(EntityScriptField, -2);
        }
        component->entity = nullptr;
        component = nullptr;
    }
    component = Ref<Component>::Adopt(Component::Load(path, 0));
    if (component == nullptr) return false;
    component->entity = this;
    hascollision = false;
    hasdraw = false;
    hasdraweach = false;

    {
        ScriptStackGuard stack;
        component->PushInstanceTable();
        if (Interpreter::IsTable(-1))
        {
            Interpreter::PushObject(this);
            Interpreter::SetField(ScriptNames::InstanceEntityField, -2);
        }
    }
    {
        ScriptStackGuard stack;
        component->PushInstanceTable();
        // Fixed text: the engine has always reported a missing instance table with these three letters.
        if (!Interpreter::IsTable(-1)) Debug::Error("Err");
        Interpreter::PushObject(this);
        Interpreter::PushValue(-2);
        Interpreter::SetField(EntityScriptField, -2);
    }

    if (!drawcounted && (ContainsFunction("Draw") || ContainsFunction("DrawEach")))
    {
        drawcounted = true;
        IncrementRenderableCount(1);
    }
    // Every per-frame list takes the entity back; each walk drops it again if the script has nothing for it.
    RejoinUpdateLists();
    if (start)
    {
        // "Start" may release the entity or clear its world. The entity is held
        // across the call; deleted meanwhile whatever its count, or released by
        // everyone else, it is left alone from here on.
        Watch<Entity> alive(this);
        AddRef();
        CallFunction("Start");
        if (alive == nullptr || Release() == 0) return true;
    }
    hasdraw = ContainsFunction("Draw");
    hasdraweach = ContainsFunction("DrawEach");
    hascollision = ContainsFunction("Collision");
    return true;
}

void Entity::SetString(const std::string& name, const std::string& value)
{
    ScriptStackGuard stack;
    if (!PushScriptTable()) return;
    Interpreter::PushString(value);
    Interpreter::SetField(name, -2);
}

std::string Entity::GetString(const std::string& name)
{
    ScriptStackGuard stack;
    if (!PushScriptTable()) return "";
    Interpreter::GetField(name);
    return Interpreter::IsString(-1) ? Interpreter::ToString(-1) : "";
}

void Entity::SetObject(const std::string& name, Object* object)
{
    ScriptStackGuard stack;
    if (!PushScriptTable()) return;
    Interpreter::PushObject(object);
    Interpreter::SetField(name, -2);
}

Object* Entity::GetObject(const std::string& name)
{
    ScriptStackGuard stack;
    if (!PushScriptTable()) return nullptr;
    Interpreter::GetField(name);
    return Interpreter::IsObject(-1) ? Interpreter::ToObject(-1) : nullptr;
}

bool Entity::GetBool(const std::string& name)
{
    ScriptStackGuard stack;
    if (!PushScriptTable()) return false;
    Interpreter::GetField(name);
    return Interpreter::IsBool(-1) && Interpreter::ToBool(-1);
}

void Entity::SetFloat(const std::string& name, float value)
{
    ScriptStackGuard stack;
    if (!PushScriptTable()) return;
    Interpreter::PushFloat(value);
    Interpreter::SetField(name, -2);
}

float Entity::GetFloat(const std::string& name)
{
    ScriptStackGuard stack;
    if (!PushScriptTable()) return 0;
    Interpreter::GetField(name);
    return Interpreter::IsNumber(-1) ? Interpreter::ToNumber(-1) : 0;
}
