#pragma once
#include <map>
#include <string>

#include "files/Asset.h"

class Component;

// A script class: a Lua file that fills the table "Script" with default
// fields and functions. Loaded once, it records the editable properties its
// "--" comments declare and keeps the class table as the Lua global named
// after the file. Its instances are Components.
//
// Script classes are assets of the current graphics driver's cache, loaded by
// Component::Load, under the lower-case real path of their file (which Reload
// makes their path).
class ComponentBase : public Asset
{
public:
    ComponentBase();
    // Prints "Deleting script" for a loaded class, lets the class clean up, leaves the cache.
    ~ComponentBase() override;

    std::string GetClassName() const override { return "ComponentBase"; }

    // Lower-cases the path, reads the property declarations and runs the file as the class; false when unreadable.
    bool Reload(int flags = 0) override;
    // Runs the class's Cleanup function and removes its global.
    void Reset() override;
    // A script class cannot be copied: always null.
    ComponentBase* Copy() override;
    // Older attachment path: entityscripttable[entity] becomes a copy of the class table.
    void AttachToEntity(Object* entity);
    // A new component of this class with its own instance table (reference count 1).
    Component* Instance();

    std::string classname;                          // the Lua global holding the class table
    std::map<std::string, std::string> properties;  // property name to its lower-case type word
};
