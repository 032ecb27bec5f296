/*
 * Builds SDL events for keys, buttons, wheel, motion and window changes, and collects the engine
 * events that are waiting. The push helpers start from a zeroed SDL_Event, address it by the
 * window's SDL id and put it in SDL's queue. TakeQueuedEvents empties the engine's own queue
 * instead, so a test pushes at one end and reads at the other. Fields that a helper does not set
 * stay zero.
 */
#pragma once
// Input as the user would make it: SDL events pushed into SDL's queue for a window.
#include <SDL.h>

#include <vector>

#include "core/Event.h"
#include "platform/Window.h"

inline Uint32 WindowId(Window* window)
{
    return SDL_GetWindowID(static_cast<SDL_Window*>(window->GetHandle()));
}

// Only the scancode is filled in; the keycode and modifiers of the keysym stay zero.
inline void PushKey(Window* window, SDL_Scancode scancode, bool down, bool repeat = false)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

inline void PushButton(Window* window, int sdlbutton, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId(window);
    event.button.button = static_cast<Uint8>(sdlbutton);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    SDL_PushEvent(&event);
}

inline void PushWindowEvent(Window* window, SDL_WindowEventID id, int data1 = 0, int data2 = 0)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId(window);
    event.window.event = static_cast<Uint8>(id);
    event.window.data1 = data1;
    event.window.data2 = data2;
    SDL_PushEvent(&event);
}

// Flipped sets only the direction flag; the sign of notches is passed on unchanged.
inline void PushWheel(Window* window, int notches, bool flipped = false)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = WindowId(window);
    event.wheel.y = notches;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

// The relative motion stays zero, however far the pointer moved.
inline void PushMotion(Window* window, int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId(window);
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
}

// Every queued engine event, oldest first; the queue is left empty.
inline std::vector<Event> TakeQueuedEvents()
{
    std::vector<Event> events;
    while (PeekEvent()) events.push_back(WaitEvent());
    return events;
}

// The queued engine events of one kind, oldest first; the queue is left empty.
inline std::vector<Event> TakeQueuedEvents(int id)
{
    // Filtering comes after draining, so events of other kinds are lost to later calls.
    std::vector<Event> matching;
    for (const Event& event : TakeQueuedEvents())
        if (event.id == id) matching.push_back(event);
    return matching;
}
