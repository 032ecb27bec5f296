#pragma once
#include <string>

#include "core/Object.h"
#include "core/Watch.h"

// A window or input event record.
class Event : public Object
{
public:
    static constexpr int TouchDown = 1;
    static constexpr int TouchMove = 2;
    static constexpr int TouchUp = 3;
    static constexpr int WindowClose = 4;
    static constexpr int WindowSize = 5;
    static constexpr int WindowActivate = 6;
    static constexpr int WindowDeactivate = 7;
    static constexpr int KeyDown = 8;
    static constexpr int KeyUp = 9;
    static constexpr int MouseDown = 10;
    static constexpr int MouseUp = 11;
    static constexpr int MouseMove = 12;
    static constexpr int WindowMove = 13;

    // Coordinates are stored truncated towards zero (beyond the int range: its nearest end; NaN: 0).
    Event(int id = 0, Object* source = nullptr, int data = 0, float x = 0, float y = 0, float z = 0);

    std::string GetClassName() const override { return "Event"; }
    std::string Debug() override;

    int id;
    // The window it came from. Not counted: an event keeps no window open. It
    // turns null when the source is destroyed, so a queued event never hands
    // a script (or anyone) a dead object.
    Watch<Object> source;
    int data;        // key code or mouse button
    int x;
    int y;
    int z;
};

// Most events the queue keeps; the oldest is dropped to make room.
constexpr int MaxQueuedEvents = 100;

// Queues a copy of the event and passes it to the event callback.
void EmitEvent(const Event& event);
bool PeekEvent();
// Removes and returns the oldest event; an empty queue is an error.
Event WaitEvent();
void FlushEvents();
