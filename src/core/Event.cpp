/*
 * Keeps one first-in, first-out event queue for the program: EmitEvent appends, WaitEvent takes
 * the oldest. WaitEvent does not block, so check PeekEvent first.
 */
#include "core/Event.h"

#include <deque>

#include "core/ClampToInteger.h"
#include "core/Debug.h"
#include "core/String.h"
#include "core/System.h"

namespace {
std::deque<Event> eventqueue;
}

Event::Event(int id, Object* source, int data, float x, float y, float z)
    : id(id),
      source(source),
      data(data),
      x(ClampToInteger<int>(x)),
      y(ClampToInteger<int>(y)),
      z(ClampToInteger<int>(z))
{
}

std::string Event::Debug()
{
    return "{id=" + String::FromInt(id) + ",source=" + Object::GetAddress(source) + ",data=" + String::FromInt(data) +
           ",x=" + String::FromInt(x) + ",y=" + String::FromInt(y) + ",z=" + String::FromInt(z) + "}";
}

void EmitEvent(const Event& event)
{
    while (eventqueue.size() >= static_cast<size_t>(MaxQueuedEvents)) eventqueue.pop_front();
    // At most 99 events remain here, so the push makes 100 at most.
    eventqueue.push_back(event);
    System::EventCallback callback = System::GetEventCallback();
    // The callback gets the caller's event, not the queued copy, so its changes do not reach the
    // queue.
    if (callback != nullptr) callback(const_cast<Event*>(&event));
}

bool PeekEvent()
{
    return !eventqueue.empty();
}

Event WaitEvent()
{
    if (eventqueue.empty()) Debug::Error("Event queue error.");
    Event event = eventqueue.front();
    eventqueue.pop_front();
    return event;
}

void FlushEvents()
{
    eventqueue.clear();
}
