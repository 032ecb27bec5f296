#pragma once
#include <algorithm>
#include <vector>

// The current driver of one driver family (graphics, network, physics, sound)
// and the implementation the family makes when none is current. The abstract
// base of a family never names an implementation: the program registers the
// default of each family (app/Defaults.cpp), and tests make their own
// drivers current.
//
// The rule every family follows, through its static GetCurrent and SetCurrent:
// - constructing a driver does not make it current;
// - SetCurrent makes a driver current (null allowed), takes no reference and
//   returns the driver that was current;
// - destroying the current driver leaves none current;
// - GetCurrent with none current makes a driver of the registered default
//   and makes it current; with none registered there is none.
// A driver the registry made lives for the rest of the process: the registry
// keeps its first reference and never gives it up (objects of the family may
// be in use until exit), so a driver that stops being current is still held,
// not lost.
// A family may add to this (the graphics driver initialises its default and
// stops the program when it cannot; the sound driver hands its channels over).
template <class Family>
class DriverRegistry
{
public:
    // Makes a new driver, owned by the caller.
    using Factory = Family* (*)();

    // The implementation GetCurrent makes when none is current.
    template <class Implementation>
    static void SetDefault()
    {
        factory = []() -> Family* { return new Implementation; };
    }
    // Null registers none.
    static void SetDefault(Factory made) { factory = made; }
    static Factory GetDefault() { return factory; }
    // A new driver of the default implementation, not current, whose first
    // reference the registry keeps; null when none is registered.
    static Family* MakeDefault()
    {
        Family* driver = factory != nullptr ? factory() : nullptr;
        if (driver != nullptr) Made().push_back(driver);
        return driver;
    }

    // The current driver, or null; never makes one.
    static Family* Current() { return current; }
    // The current driver; with none current, a new driver of the default is
    // made current through the family's SetCurrent. Null when none is registered.
    static Family* CurrentOrDefault()
    {
        if (current == nullptr) Family::SetCurrent(MakeDefault());
        return current;
    }
    // Makes driver current and returns the previous one.
    static Family* Exchange(Family* driver)
    {
        Family* previous = current;
        current = driver;
        return previous;
    }
    // Leaves none current when driver is current, and forgets that the registry
    // made it (its destructor calls this).
    static void Forget(const Family* driver)
    {
        if (current == driver) current = nullptr;
        std::vector<Family*>& list = Made();
        list.erase(std::remove(list.begin(), list.end(), driver), list.end());
    }

private:
    static inline Factory factory = nullptr;
    static inline Family* current = nullptr;  // not counted
    // The drivers MakeDefault made that still live. Never destroyed, so that a
    // driver may still go during the process's exit.
    static std::vector<Family*>& Made()
    {
        static std::vector<Family*>* list = new std::vector<Family*>;
        return *list;
    }
};
