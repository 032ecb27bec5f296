#pragma once
#include "core/Object.h"

// A pointer to an engine object that holds no reference and turns null when
// the object is destroyed: for a link that must not keep its object alive
// but must never be followed to a dead one (an event's source), and for code
// that calls out (into scripts) and must know afterwards whether the object
// it works on still exists.
//
//   Watch<Entity> alive(entity);
//   entity->CallFunction("Start");   // the script may delete it
//   if (alive == nullptr) return;
//
// Every watch of an object is told in the object's destruction (Object keeps
// a flag; the watches of all objects hang in one table). Main thread only,
// like everything that destroys engine objects.
class WatchLink
{
public:
    WatchLink(const WatchLink&) = delete;
    WatchLink& operator=(const WatchLink&) = delete;

protected:
    WatchLink() = default;
    ~WatchLink() { Unlink(); }

    // Watches target (null for none) instead of the object watched so far.
    void Link(Object* target);
    void Unlink();

    Object* watched = nullptr;

private:
    friend class Object;
    // The object is being destroyed: every watch of it turns null.
    static void ObjectDestroyed(Object* object);

    WatchLink* previous = nullptr;  // the other watches of the same object
    WatchLink* next = nullptr;
};

template <class T>
class Watch : private WatchLink
{
public:
    Watch() = default;
    Watch(T* object) { Link(object); }
    Watch(const Watch& other) : WatchLink() { Link(other.watched); }
    Watch& operator=(const Watch& other)
    {
        if (this != &other) Link(other.watched);
        return *this;
    }
    Watch& operator=(T* object)
    {
        Link(object);
        return *this;
    }

    T* Get() const { return static_cast<T*>(watched); }
    // The object as an Object, for code that sees T only declared.
    Object* GetObject() const { return watched; }
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }
};
