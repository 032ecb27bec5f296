#pragma once
#include <list>
#include <string>

#include "core/Object.h"
#include "core/Ref.h"

class ComponentBase;
class Connection;

// One instance of a script class: an engine object paired with a Lua
// instance table (componenttable[component]) that holds its fields and,
// through the copy of the class table, its functions. Components form a flow
// graph: connections link a named output of one to an input function of another.
class Component : public Object
{
public:
    Component();
    ~Component() override;

    std::string GetClassName() const override { return "Component"; }

    // The component of a script class, loading the class on first use; null when it cannot be read.
    static Component* Load(const std::string& path, int flags = 0);

    // instance[name] = value. The value form stores a new copy that Lua owns;
    // it takes the script value classes (vectors, matrices, boxes, quaternions,
    // planes, events) and refuses any other class with an engine error.
    virtual void SetObject(const std::string& name, const Object& value);
    virtual void SetObject(const std::string& name, Object* object, bool owned = false);
    virtual void SetString(const std::string& name, const std::string& value);
    virtual void SetFloat(const std::string& name, float value);
    virtual void SetInt(const std::string& name, int value);
    virtual void SetBool(const std::string& name, bool value);
    // Links this component's output to the target's input function; the graph owns the connection.
    virtual Connection* AddOutput(const std::string& output, Component* target, const std::string& input);
    // Fires every connection of that output name, newest first.
    virtual void CallOutputs(const std::string& name);
    // Pushes the instance table, componenttable[this] (nil once it is gone).
    void PushInstanceTable();

    Ref<ComponentBase> scriptclass;
    Object* entity = nullptr;        // the entity using this as its script
    std::list<Connection*> outputs;  // connections leaving here, newest first
    std::list<Connection*> inputs;   // connections arriving here, newest first

private:
    // Stores the value on the stack top as instance[name]; the caller restores the stack.
    void StoreValue(const std::string& name);
};
