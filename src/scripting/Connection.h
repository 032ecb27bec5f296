#pragma once
#include <list>
#include <string>
#include <vector>

class Component;

// A value passed to an input: the result of a function of another component,
// taken at the moment the output fires.
class Argument
{
public:
    Argument() = default;
    Argument(Component* component, const std::string& function) : component(component), function(function) {}
    virtual ~Argument() = default;

    // Pushes exactly one value: the function's first result, or nil.
    virtual bool Evaluate();

    Component* component = nullptr;  // not counted
    std::string function;
};

// Links a named output of the source component to an input function of the
// target. Owned by the graph: destroying either end deletes the connection.
class Connection
{
public:
    Connection(Component* source, const std::string& output, Component* target, const std::string& input);
    // Unlinks from both ends.
    virtual ~Connection();

    // Calls the target's input function with the arguments; false when it has none.
    virtual bool Fire();
    // Sets argument index (from 0), growing the list with nil arguments.
    void SetArgument(Component* component, const std::string& function, int index);

    Component* target;  // null once the target is gone
    Component* source;  // null once the source is gone
    std::string output;
    std::string input;
    std::vector<Argument> arguments;
    std::list<Connection*>::iterator targetposition;  // in target->inputs
    std::list<Connection*>::iterator sourceposition;  // in source->outputs
};
