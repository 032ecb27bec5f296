#include "scripting/ComponentBase.h"

#include <vector>

#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "graphics/GraphicsDriver.h"
#include "scripting/Component.h"
#include "scripting/Interpreter.h"

namespace {
const char* const ClassTableName = "Script";
const std::string PropertyPrefix = "Script.";

// Records the property that a line of a class file declares, if any: Script.name = value --type words
void ScanPropertyDeclaration(const std::string& line, std::map<std::string, std::string>& properties)
{
    if (line.empty()) return;
    std::vector<std::string> pieces = String::Split(line, "--");
    if (pieces.size() < 2) return;
    std::string comment = String::Trim(pieces[1]);
    if (comment.empty()) return;
    std::vector<std::string> words = String::Split(comment, "");
    Debug::Assert(!words.empty());
    std::string type = String::Lower(words[0]);

    std::string declaration = String::Trim(pieces[0]);
    if (String::Left(declaration, static_cast<unsigned>(PropertyPrefix.size())) != PropertyPrefix) return;
    std::vector<std::string> sides = String::Split(
        String::Right(declaration, static_cast<int>(declaration.size() - PropertyPrefix.size())), "=");
    if (sides.size() != 2) return;
    properties[String::Trim(sides[0])] = type;
}
}

ComponentBase::ComponentBase() = default;

ComponentBase::~ComponentBase()
{
    if (!path.empty()) System::Print("Deleting script \"" + path + "\"");
    Reset();
}

bool ComponentBase::Reload(int)
{
    int size = Interpreter::GetStackSize();
    properties.clear();
    Stream* stream = FileSystem::ReadFile(path);
    if (stream == nullptr) return false;
    while (!stream->Eof()) ScanPropertyDeclaration(stream->ReadLine(), properties);
    stream->Release();

    classname = FileSystem::StripAll(path);
    Interpreter::NewTable();
    Interpreter::SetGlobal(ClassTableName);
    Interpreter::SetStackSize(size);
    if (!Interpreter::ExecuteFile(path)) return false;

    Interpreter::GetGlobal(ClassTableName);
    Interpreter::SetGlobal(classname);
    Interpreter::SetStackSize(size);
    Interpreter::PushNull();
    Interpreter::SetGlobal(ClassTableName);
    Interpreter::SetStackSize(size);
    return true;
}

void ComponentBase::Reset()
{
    int size = Interpreter::GetStackSize();
    Interpreter::GetGlobal("LuaErrorHandler");
    int handler = Interpreter::GetStackSize();
    Interpreter::GetGlobal(classname);
    if (Interpreter::IsTable(-1))
    {
        Interpreter::PushValue(-1);
        Interpreter::SetGlobal(ClassTableName);
        Interpreter::GetField("Cleanup", -1);
        if (Interpreter::IsFunction(-1))
        {
            Interpreter::PushValue(-2);
            Interpreter::Invoke(1, 0, handler - Interpreter::GetStackSize() - 1);
        }
    }
    Interpreter::SetStackSize(size);
    Interpreter::PushNull();
    Interpreter::SetGlobal(classname);
    Interpreter::SetStackSize(size);
}

ComponentBase* ComponentBase::Copy()
{
    return nullptr;
}

Component* ComponentBase::Instance()
{
    int size = Interpreter::GetStackSize();
    Component* component = new Component;
    component->scriptclass = this;

    Interpreter::GetGlobal("componenttable");
    Interpreter::PushObject(component);
    Interpreter::NewTable();
    Interpreter::SetTable(-3);
    Interpreter::PushObject(component);
    Interpreter::GetTable(-2);
    Interpreter::PushObject(component);
    Interpreter::SetField("component", -2);

    std::string name = FileSystem::StripAll(path);
    Interpreter::GetGlobal(name);
    if (!Interpreter::IsTable(-1))
    {
        // Leave nothing behind: the component and its table go before the error is raised.
        Interpreter::SetStackSize(size);
        component->scriptclass = nullptr;
        component->Release();
        Debug::Error("Script classname " + name + " not found.");
    }
    Interpreter::CopyTable(-1, -2);
    Interpreter::SetStackSize(size);
    AddRef();
    return component;
}

void ComponentBase::AttachToEntity(Object* entity)
{
    int size = Interpreter::GetStackSize();
    Interpreter::GetGlobal("entityscripttable");
    Interpreter::PushObject(entity);
    Interpreter::NewTable();
    Interpreter::SetTable(-3);
    Interpreter::PushObject(entity);
    Interpreter::GetTable(-2);
    std::string name = FileSystem::StripAll(path);
    Interpreter::GetGlobal(name);
    if (!Interpreter::IsTable(-1))
    {
        Interpreter::SetStackSize(size);
        Debug::Error("Script classname " + name + " not found.");
    }
    Interpreter::CopyTable(-1, -2);
    Interpreter::SetStackSize(size);
}

ComponentBase* ComponentBase::FindCached(const std::string& key)
{
    return dynamic_cast<ComponentBase*>(GraphicsDriver::GetCurrent()->FindAsset(key));
}

void ComponentBase::EnterCache()
{
    GraphicsDriver::GetCurrent()->AddAsset(path, this);
}
