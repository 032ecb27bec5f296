/*
 * Turns a Lua class file into a global class table and fills per-object tables from it. Reload
 * goes through the file twice, first as text for property declarations, then as a script that
 * fills the global Script, and moves that table to a global named after the file. Instance and
 * AttachToEntity look the class up by that global, so they need a successful Reload first. Reset
 * makes the table Script again for its Cleanup, then clears the global.
 */
#include "scripting/ComponentBase.h"

#include <vector>

#include "core/Debug.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "scripting/Component.h"
#include "scripting/Interpreter.h"
#include "scripting/ScriptCall.h"
#include "scripting/ScriptNames.h"
#include "scripting/ScriptStackGuard.h"

namespace {
const char* const ClassTableName = "Script";
const std::string PropertyPrefix = "Script.";

// Records the property that a line of a class file declares, if any: Script.name = value --type words
void ScanPropertyDeclaration(const std::string& line, std::map<std::string, std::string>& properties)
{
    if (line.empty()) return;
    // For example, "Script.speed = 2.5 --Float metres" splits at the dashes: the right part gives
    // the type "float", the left part loses its 7-character prefix and gives the name "speed". The
    // default value is not kept.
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
    // Exactly one "=" is required, so a line whose default contains another one declares no
    // property.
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
    ScriptStackGuard stack;
    // A class goes by its lower-case path: its file is read, and its global named, from that.
    path = String::Lower(path);
    // Cleared before the file is opened, so a failed read leaves no properties from an earlier
    // load.
    properties.clear();
    Stream* stream = FileSystem::ReadFile(path);
    if (stream == nullptr) return false;
    while (!stream->Eof()) ScanPropertyDeclaration(stream->ReadLine(), properties);
    stream->Release();

    classname = FileSystem::StripAll(path);
    Interpreter::NewTable();
    Interpreter::SetGlobal(ClassTableName);
    if (!Interpreter::ExecuteFile(path)) return false;

    Interpreter::GetGlobal(ClassTableName);
    Interpreter::SetGlobal(classname);
    Interpreter::PushNull();
    Interpreter::SetGlobal(ClassTableName);
    return true;
}

void ComponentBase::Reset()
{
    {
        ScriptCall call;
        Interpreter::GetGlobal(classname);
        if (Interpreter::IsTable(-1))
        {
            // The class cleans up as it was made: as the global Script.
            Interpreter::PushValue(-1);
            // This pops the duplicate and leaves the class table on top for the Cleanup lookup.
            Interpreter::SetGlobal(ClassTableName);
            if (call.Method("Cleanup")) call.Run();
        }
    }
    Interpreter::PushNull();
    Interpreter::SetGlobal(classname);
}

ComponentBase* ComponentBase::Copy()
{
    return nullptr;
}

Component* ComponentBase::Instance()
{
    ScriptStackGuard stack;
    Component* component = new Component;
    // This reference keeps the class from being deleted while the component lives.
    component->scriptclass.Reset(this);

    Interpreter::GetGlobal(ScriptNames::ComponentTable);
    Interpreter::PushObject(component);
    Interpreter::NewTable();
    Interpreter::SetTable(-3);
    // SetTable popped the new table, so it is fetched again and stays on the stack as the
    // destination of the copy below.
    Interpreter::PushObject(component);
    Interpreter::GetTable(-2);
    Interpreter::PushObject(component);
    Interpreter::SetField(ScriptNames::InstanceComponentField, -2);

    std::string name = FileSystem::StripAll(path);
    Interpreter::GetGlobal(name);
    if (!Interpreter::IsTable(-1))
    {
        // Leave nothing behind: the component and its table go before the error is raised.
        stack.Restore();
        // This drops the only reference, and the component's destructor then clears its entry in
        // the component table.
        component->Release();
        Debug::Error("Script classname " + name + " not found.");
    }
    Interpreter::CopyTable(-1, -2);
    return component;
}

void ComponentBase::AttachToEntity(Object* entity)
{
    ScriptStackGuard stack;
    Interpreter::GetGlobal(ScriptNames::EntityScriptTable);
    Interpreter::PushObject(entity);
    // A new table each time, so fields from an earlier attachment to this entity are dropped.
    Interpreter::NewTable();
    Interpreter::SetTable(-3);
    Interpreter::PushObject(entity);
    Interpreter::GetTable(-2);
    std::string name = FileSystem::StripAll(path);
    Interpreter::GetGlobal(name);
    if (!Interpreter::IsTable(-1)) Debug::Error("Script classname " + name + " not found.");
    Interpreter::CopyTable(-1, -2);
}
