/*
 * Routes one SDL event to the matching private handler of the given Window, passing key, button
 * and wheel values on in the window's own terms. Window events go through a second switch on their
 * subtype. Kinds without a case are ignored.
 */
#include "platform/KeyCodes.h"
#include "platform/SDLPlatform.h"

void WindowProcedure::Dispatch(Window& window, const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT: DispatchWindowEvent(window, event.window); break;
    // Repeats are passed on with their flag, so OnKeyDown can tell them from a first press.
    case SDL_KEYDOWN: window.OnKeyDown(KeyCodes::FromScancode(event.key.keysym.scancode), event.key.repeat != 0); break;
    case SDL_KEYUP:
        // A held key's repeats end with a single release, never one per repeat.
        if (event.key.repeat == 0) window.OnKeyUp(KeyCodes::FromScancode(event.key.keysym.scancode));
        break;
    case SDL_MOUSEMOTION: window.OnMouseMove(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL numbers the middle button 2 and the right 3, Window the reverse, so the number is
        // converted first.
        window.OnMouseButton(KeyCodes::FromMouseButton(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        // SDL already counts in notches; positive is away from the user unless the device flips it.
        window.OnWheel(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
        break;
    default: break;
    }
}

void WindowProcedure::DispatchWindowEvent(Window& window, const SDL_WindowEvent& event)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_CLOSE: window.OnClose(); break;
    case SDL_WINDOWEVENT_MOVED: window.OnMove(event.data1, event.data2); break;
    // SDL sends this for program and user resizes alike; SDL_WINDOWEVENT_RESIZED only follows it
    // for some, so it falls to default.
    case SDL_WINDOWEVENT_SIZE_CHANGED: window.OnSize(Window::SizeChanged); break;
    case SDL_WINDOWEVENT_RESTORED: window.OnSize(Window::SizeRestored); break;
    case SDL_WINDOWEVENT_MINIMIZED: window.OnSize(Window::SizeMinimized); break;
    case SDL_WINDOWEVENT_MAXIMIZED: window.OnSize(Window::SizeMaximized); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: window.OnFocusGained(); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: window.OnFocusLost(); break;
    default: break;
    }
}
