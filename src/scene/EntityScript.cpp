// Entity scripts: the attached component, calls into its table, and script values.
#include "core/Debug.h"
#include "scene/Entity.h"
#include "scene/World.h"
#include "scripting/Component.h"
#include "scripting/Interpreter.h"

namespace {
const char* const ErrorHandlerName = "LuaErrorHandler";
const char* const ScriptField = "script";
}

bool Entity::PushScriptTable()
{
    Push(false);
    Interpreter::GetField(ScriptField);
    return Interpreter::IsTable(-1);
}

bool Entity::PushScriptFunction(const std::string& name, int& handler)
{
    Interpreter::GetGlobal(ErrorHandlerName);
    handler = Interpreter::GetStackSize();
    if (!PushScriptTable()) return false;
    Interpreter::GetField(name);
    if (!Interpreter::IsFunction(-1)) return false;
    Interpreter::PushValue(-2);  // the script table is the function's first argument
    return true;
}

bool Entity::CallFunction(const std::string& name, Object* extra)
{
    if (component == nullptr) return false;
    int size = Interpreter::GetStackSize();
    int handler = 0;
    bool result = false;
    if (PushScriptFunction(name, handler))
    {
        int count = 1;
        if (extra != nullptr)
        {
            extra->Push(false);
            ++count;
        }
        result = Interpreter::Invoke(count, 0, handler - Interpreter::GetStackSize() - 1);
    }
    Interpreter::SetStackSize(size);
    return result;
}

bool Entity::CallFunction(const std::string& name, Entity* entity, const Vec3& position, const Vec3& normal,
                          float speed)
{
    if (component == nullptr) return false;
    int size = Interpreter::GetStackSize();
    int handler = 0;
    bool result = false;
    if (PushScriptFunction(name, handler))
    {
        Interpreter::PushObject(entity);
        Interpreter::PushVec3(position);
        Interpreter::PushVec3(normal);
        Interpreter::PushFloat(speed);
        result = Interpreter::Invoke(5, 0, handler - Interpreter::GetStackSize() - 1);
    }
    Interpreter::SetStackSize(size);
    return result;
}

bool Entity::ContainsFunction(const std::string& name)
{
    int size = Interpreter::GetStackSize();
    bool result = false;
    if (PushScriptTable())
    {
        Interpreter::GetField(name);
        result = Interpreter::IsFunction(-1);
    }
    Interpreter::SetStackSize(size);
    return result;
}

bool Entity::SetScript(const std::string& path, bool start)
{
    if (component != nullptr)
    {
        int size = Interpreter::GetStackSize();
        Push(false);
        Interpreter::PushNull();
        Interpreter::SetField(ScriptField, -2);
        Interpreter::SetStackSize(size);
        component->entity = nullptr;
        component = nullptr;
    }
    component = Ref<Component>::Adopt(Component::Load(path, 0));
    if (component == nullptr) return false;
    component->entity = this;
    hascollision = false;
    hasdraw = false;
    hasdraweach = false;

    int size = Interpreter::GetStackSize();
    Interpreter::GetGlobal("componenttable");
    Interpreter::PushObject(component);
    Interpreter::GetTable(-2);
    if (Interpreter::IsTable(-1))
    {
        Push(false);
        Interpreter::SetField("entity", -2);
    }
    Interpreter::SetStackSize(size);

    Interpreter::GetGlobal("componenttable");
    Interpreter::PushObject(component);
    Interpreter::GetTable(-2);
    if (!Interpreter::IsTable(-1))
    {
        Interpreter::SetStackSize(size);
        Debug::Error("Err");
    }
    Push(false);
    Interpreter::PushValue(-2);
    Interpreter::SetField(ScriptField, -2);
    Interpreter::SetStackSize(size);

    if (!drawcounted && (ContainsFunction("Draw") || ContainsFunction("DrawEach")))
    {
        drawcounted = true;
        IncrementRenderableCount(1);
    }
    // Every per-frame list takes the entity back; each walk drops it again if the script has nothing for it.
    RejoinUpdateLists();
    if (start) CallFunction("Start");
    hasdraw = ContainsFunction("Draw");
    hasdraweach = ContainsFunction("DrawEach");
    hascollision = ContainsFunction("Collision");
    return true;
}

void Entity::SetString(const std::string& name, const std::string& value)
{
    int size = Interpreter::GetStackSize();
    if (PushScriptTable())
    {
        Interpreter::PushString(value);
        Interpreter::SetField(name, -2);
    }
    Interpreter::SetStackSize(size);
}

std::string Entity::GetString(const std::string& name)
{
    int size = Interpreter::GetStackSize();
    std::string result;
    if (PushScriptTable())
    {
        Interpreter::GetField(name);
        if (Interpreter::IsString(-1)) result = Interpreter::ToString(-1);
    }
    Interpreter::SetStackSize(size);
    return result;
}

void Entity::SetObject(const std::string& name, Object* object)
{
    int size = Interpreter::GetStackSize();
    if (PushScriptTable())
    {
        Interpreter::PushObject(object);
        Interpreter::SetField(name, -2);
    }
    Interpreter::SetStackSize(size);
}

Object* Entity::GetObject(const std::string& name)
{
    int size = Interpreter::GetStackSize();
    Object* result = nullptr;
    if (PushScriptTable())
    {
        Interpreter::GetField(name);
        if (Interpreter::IsObject(-1)) result = Interpreter::ToObject(-1);
    }
    Interpreter::SetStackSize(size);
    return result;
}

bool Entity::GetBool(const std::string& name)
{
    int size = Interpreter::GetStackSize();
    bool result = false;
    if (PushScriptTable())
    {
        Interpreter::GetField(name);
        if (Interpreter::IsBool(-1)) result = Interpreter::ToBool(-1);
    }
    Interpreter::SetStackSize(size);
    return result;
}

void Entity::SetFloat(const std::string& name, float value)
{
    int size = Interpreter::GetStackSize();
    if (PushScriptTable())
    {
        Interpreter::PushFloat(value);
        Interpreter::SetField(name, -2);
    }
    Interpreter::SetStackSize(size);
}

float Entity::GetFloat(const std::string& name)
{
    int size = Interpreter::GetStackSize();
    float result = 0;
    if (PushScriptTable())
    {
        Interpreter::GetField(name);
        if (Interpreter::IsNumber(-1)) result = Interpreter::ToNumber(-1);
    }
    Interpreter::SetStackSize(size);
    return result;
}
