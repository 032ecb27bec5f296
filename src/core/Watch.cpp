/*
 * Keeps a doubly linked list of watches for each watched object, its head held in a hash table.
 * Linking puts a watch in front of the head and unlinking splices it out, while the object's
 * destruction empties the whole list. Linking sets the HasWatches flag on the object, and
 * unlinking its last watch clears it.
 */
#include "core/Watch.h"

#include <unordered_map>

namespace {
// The newest watch of every watched object; the others hang from it. Never
// destroyed, so that objects may still go during the process's exit.
std::unordered_map<const Object*, WatchLink*>& NewestWatches()
{
    static auto* table = new std::unordered_map<const Object*, WatchLink*>;
    return *table;
}
}

void WatchLink::Link(Object* target)
{
    if (target == watched) return;
    Unlink();
    if (target == nullptr) return;
    WatchLink*& newest = NewestWatches()[target];
    next = newest;
    if (newest != nullptr) newest->previous = this;
    newest = this;
    watched = target;
    target->Set(Object::HasWatches, true);
}

void WatchLink::Unlink()
{
    if (watched == nullptr) return;
    if (previous != nullptr)
        previous->next = next;
    else if (next != nullptr)
        NewestWatches()[watched] = next;
    else
    {
        NewestWatches().erase(watched);
        watched->Set(Object::HasWatches, false);
    }
    if (next != nullptr) next->previous = previous;
    previous = nullptr;
    next = nullptr;
    watched = nullptr;
}

void WatchLink::ObjectDestroyed(Object* object)
{
    auto& table = NewestWatches();
    auto entry = table.find(object);
    if (entry == table.end()) return;
    WatchLink* link = entry->second;
    table.erase(entry);
    while (link != nullptr)
    {
        // Read before the link is cleared, or the walk would stop after the first watch.
        WatchLink* following = link->next;
        link->watched = nullptr;
        link->previous = nullptr;
        link->next = nullptr;
        link = following;
    }
}
