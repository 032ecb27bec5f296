/*
 * Puts one SDL window behind the engine's interface: it creates or wraps the window, converts
 * between outer and client sizes, and keeps key, button and close state. Input travels from SDL's
 * queue through Pump to the window procedure, and the On handlers update the fields first and then
 * emit engine events. State queries such as Closed or KeyHit pump before they read, so a script
 * that only polls still sees fresh input. The current window and the cursor count are shared by
 * all windows.
 */
#include "platform/Window.h"

#include <algorithm>

#include "core/ClampToInteger.h"
#include "core/Event.h"
#include "core/String.h"
#include "core/System.h"
#include "math/Math.h"
#include "platform/SDLPlatform.h"
#include "platform/WindowListener.h"

namespace {
const int PrimaryDisplay = 0;

// Not an owning pointer. Activate and OnFocusGained set it and the destructor clears it; losing
// the focus leaves it alone, so GetCurrent still answers while another program is in front.
Window* currentwindow = nullptr;
// Win32's cursor display count: the cursor shows while it is not negative.
int cursorcount = 0;

// The display's own mode of exactly width x height; false when it has none.
bool FindDisplayMode(int width, int height, SDL_DisplayMode& found)
{
    // SDL reports an error as a negative count, which skips the loop and gives false. found is
    // written only on a match.
    int count = SDL_GetNumDisplayModes(PrimaryDisplay);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        // Modes come best first (most bits, then highest refresh rate).
        if (SDL_GetDisplayMode(PrimaryDisplay, i, &mode) == 0 && mode.w == width && mode.h == height)
        {
            found = mode;
            return true;
        }
    }
    return false;
}

// Full screen returns early, so the title bar, resizable and hidden bits have no effect on such a
// window.
Uint32 WindowFlags(int style)
{
    Uint32 flags = SDL_WINDOW_OPENGL;
    if ((style & Window::FullScreen) != 0) return flags | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_SHOWN;
    if ((style & Window::Titlebar) == 0) flags |= SDL_WINDOW_BORDERLESS;
    if ((style & Window::Resizable) != 0) flags |= SDL_WINDOW_RESIZABLE;
    flags |= (style & Window::Hidden) != 0 ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    return flags;
}
}

Window* Window::Create(const std::string& title, int x, int y, int width, int height, int style)
{
    if (!SDLPlatform::StartVideo()) return nullptr;
    std::string caption = title.empty() ? System::GetApplicationName() : title;
    if ((style & Center) != 0)
    {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(PrimaryDisplay, &desktop) == 0)
        {
            // An 800 wide window on a 1920 wide desktop gets x = (1920 - 800) / 2 = 560. If the
            // desktop mode can't be read, the caller's position stands.
            x = (desktop.w - width) / 2;
            y = (desktop.h - height) / 2;
        }
    }
    SDL_DisplayMode mode = {};
    if ((style & FullScreen) != 0)
    {
        x = 0;
        y = 0;
        // Checked before any window exists, so a size the display lacks fails with nothing to
        // undo.
        if (!FindDisplayMode(width, height, mode)) return nullptr;
    }

    SDL_Window* sdlwindow = SDL_CreateWindow(caption.c_str(), x, y, std::max(width, 1), std::max(height, 1),
                                             WindowFlags(style));
    if (sdlwindow == nullptr) return nullptr;

    Window* window = new Window;
    // Keeps the title as given, not the caption: with an empty title the window shows the
    // application name while Debug prints an empty title.
    window->title = title;
    window->style = style;
    window->handle = sdlwindow;
    window->windowid = SDL_GetWindowID(sdlwindow);
    // Must come before the first Pump, since events of unregistered windows are dropped as they
    // are collected.
    SDLPlatform::RegisterWindow(window->windowid);
    if ((style & FullScreen) != 0)
    {
        SDL_SetWindowDisplayMode(sdlwindow, &mode);
    }
    else
    {
        // SDL sizes the client area; the engine's sizes include the frame wherever the platform knows it.
        int left, top, right, bottom;
        window->GetBorders(left, top, right, bottom);
        if (left + top + right + bottom > 0)
        {
            // With borders of 8 left, right and bottom and 30 on top, a request for 800 x 600 at
            // (100, 100) becomes a client area of 784 x 562 at (108, 130).
            SDL_SetWindowSize(sdlwindow, std::max(width - left - right, 1), std::max(height - top - bottom, 1));
            SDL_SetWindowPosition(sdlwindow, x + left, y + top);
        }
    }
    // A hidden window is not activated and so does not replace the current one.
    if ((style & Hidden) == 0) window->Activate();
    return window;
}

Window* Window::Create(void* nativehandle)
{
    if (nativehandle == nullptr || !SDLPlatform::StartVideo()) return nullptr;
    SDL_Window* sdlwindow = SDL_CreateWindowFrom(nativehandle);
    if (sdlwindow == nullptr) return nullptr;
    Window* window = new Window;
    window->external = true;
    window->handle = sdlwindow;
    window->windowid = SDL_GetWindowID(sdlwindow);
    // Not registered: the owner of an external window handles its events.
    return window;
}

Window* Window::GetCurrent()
{
    return currentwindow;
}

Window::~Window()
{
    // The context goes dark with its window, but whoever holds it keeps a valid object.
    if (listener != nullptr)
    {
        // The listener is detached while the SDL window still exists, and the field is cleared
        // first, so code run by DetachWindow finds no listener here.
        WindowListener* attached = listener;
        listener = nullptr;
        attached->DetachWindow();
    }
    if (handle != nullptr)
    {
        if (!external) SDLPlatform::UnregisterWindow(windowid);
        // A foreign native window survives this; SDL only lets go of it. A full-screen
        // window gives the desktop its display mode back here.
        SDL_DestroyWindow(SDLPlatform::ToSDL(this));
        handle = nullptr;
    }
    // Keeps GetCurrent from returning a deleted window.
    if (currentwindow == this) currentwindow = nullptr;
}

void Window::Pump()
{
    if (external || handle == nullptr) return;
    // TakeEvents hands over its own vector and empties the queue, so a handler that polls this
    // window, and thereby pumps again, neither disturbs this loop nor sees an event twice.
    for (const SDL_Event& event : SDLPlatform::TakeEvents(windowid)) WindowProcedure::Dispatch(*this, event);
}

void Window::Show()
{
    SDL_ShowWindow(SDLPlatform::ToSDL(this));
}

void Window::Hide()
{
    SDL_HideWindow(SDLPlatform::ToSDL(this));
}

void Window::GetBorders(int& left, int& top, int& right, int& bottom) const
{
    left = top = right = bottom = 0;
    // SDL takes the borders in the order top, left, bottom, right. Where it can't tell them all
    // four are zero, and outer and client sizes are then the same.
    if (SDL_GetWindowBordersSize(SDLPlatform::ToSDL(this), &top, &left, &bottom, &right) != 0)
        left = top = right = bottom = 0;
}

int Window::GetX()
{
    int x = 0, left, top, right, bottom;
    SDL_GetWindowPosition(SDLPlatform::ToSDL(this), &x, nullptr);
    GetBorders(left, top, right, bottom);
    // SDL reports the client area's corner, so the border comes off again: 108 - 8 gives back the
    // 100 asked for in Create.
    return x - left;
}

int Window::GetY()
{
    int y = 0, left, top, right, bottom;
    SDL_GetWindowPosition(SDLPlatform::ToSDL(this), nullptr, &y);
    GetBorders(left, top, right, bottom);
    return y - top;
}

int Window::GetWidth()
{
    int left, top, right, bottom;
    GetBorders(left, top, right, bottom);
    return GetClientWidth() + left + right;
}

int Window::GetHeight()
{
    int left, top, right, bottom;
    GetBorders(left, top, right, bottom);
    return GetClientHeight() + top + bottom;
}

int Window::GetClientWidth()
{
    int width = 0;
    SDL_GetWindowSize(SDLPlatform::ToSDL(this), &width, nullptr);
    return width;
}

int Window::GetClientHeight()
{
    int height = 0;
    SDL_GetWindowSize(SDLPlatform::ToSDL(this), nullptr, &height);
    return height;
}

void Window::SetLayout(int x, int y, int width, int height)
{
    SDL_Window* sdlwindow = SDLPlatform::ToSDL(this);
    if (IsFullScreen())
    {
        SDL_DisplayMode mode;
        // In full screen x and y are ignored, and a size without a display mode leaves the window
        // as it was.
        if (!FindDisplayMode(width, height, mode)) return;
        SDL_RestoreWindow(sdlwindow);
        SDL_SetWindowDisplayMode(sdlwindow, &mode);
        SDL_SetWindowSize(sdlwindow, width, height);
        SDL_SetWindowPosition(sdlwindow, 0, 0);
        SDL_SetWindowInputFocus(sdlwindow);
        return;
    }
    int left, top, right, bottom;
    GetBorders(left, top, right, bottom);
    SDL_SetWindowPosition(sdlwindow, x + left, y + top);
    SDL_SetWindowSize(sdlwindow, std::max(width - left - right, 1), std::max(height - top - bottom, 1));
    // Ends a minimized or maximized state, clears both flags and takes the input focus.
    Restore();
}

void Window::Minimize()
{
    SDL_MinimizeWindow(SDLPlatform::ToSDL(this));
    // Set at once instead of waiting for SDL's event, so the state is right immediately after the
    // call. At most one of the two flags is true.
    minimized = true;
    maximized = false;
}

void Window::Maximize()
{
    SDL_MaximizeWindow(SDLPlatform::ToSDL(this));
    maximized = true;
    minimized = false;
}

void Window::Restore()
{
    SDL_RestoreWindow(SDLPlatform::ToSDL(this));
    minimized = false;
    maximized = false;
    SDL_SetWindowInputFocus(SDLPlatform::ToSDL(this));
}

bool Window::Minimized()
{
    Pump();
    return minimized;
}

bool Window::Maximized()
{
    Pump();
    return maximized;
}

bool Window::Closed()
{
    Pump();
    // Reading consumes the request, and several close requests between two calls count as one.
    bool result = closed;
    closed = false;
    return result;
}

bool Window::Active()
{
    Pump();
    return (SDL_GetWindowFlags(SDLPlatform::ToSDL(this)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::Activate()
{
    SDL_Window* sdlwindow = SDLPlatform::ToSDL(this);
    SDL_RaiseWindow(sdlwindow);
    SDL_SetWindowInputFocus(sdlwindow);
    // Takes effect immediately, even before the system reports the focus change.
    currentwindow = this;
}

bool Window::KeyDown(int key)
{
    if (key < 0 || key >= KeyCount) return false;
    Pump();
    return keydown[key];
}

bool Window::KeyHit(int key)
{
    if (key < 0 || key >= KeyCount) return false;
    Pump();
    // A hit is kept until it is read here or flushed, even if the key has been released meanwhile,
    // so a short tap between two polls is not lost.
    bool result = keyhit[key];
    keyhit[key] = false;
    return result;
}

void Window::FlushKeys()
{
    // Clears the recorded state only; events still queued apply at the next Pump. A key held
    // through the flush reads as up until it is pressed anew, because OnKeyDown ignores repeats.
    std::fill(std::begin(keydown), std::end(keydown), false);
    std::fill(std::begin(keyhit), std::end(keyhit), false);
}

void Window::HideMouse()
{
    // SDL is called only when the count crosses between 0 and -1. Two hides reach -2, so the
    // cursor returns after the second ShowMouse.
    if (--cursorcount == -1) SDL_ShowCursor(SDL_DISABLE);
}

void Window::ShowMouse()
{
    if (++cursorcount == 0) SDL_ShowCursor(SDL_ENABLE);
}

void Window::SetMousePosition(float x, float y, float)
{
    SDL_WarpMouseInWindow(SDLPlatform::ToSDL(this), ClampToInteger<int>(x), ClampToInteger<int>(y));
}

void Window::SetMousePosition(float x, float y)
{
    SDL_WarpMouseInWindow(SDLPlatform::ToSDL(this), ClampToInteger<int>(Math::Round(x)),
                          ClampToInteger<int>(Math::Round(y)));
}

bool Window::MouseDown(int button)
{
    if (button < 1 || button > ButtonCount) return false;
    Pump();
    return mousedown[button];
}

bool Window::MouseHit(int button)
{
    if (button < 1 || button > ButtonCount) return false;
    Pump();
    bool result = mousehit[button];
    mousehit[button] = false;
    return result;
}

int Window::MouseX()
{
    int cursor = 0, origin = 0;
    SDL_GetGlobalMouseState(&cursor, nullptr);
    SDL_GetWindowPosition(SDLPlatform::ToSDL(this), &origin, nullptr);
    // Relative to the client area and read straight from the system without pumping. A cursor at
    // 150 over an origin of 108 gives 42; left of the window the result is negative.
    return cursor - origin;
}

int Window::MouseY()
{
    int cursor = 0, origin = 0;
    SDL_GetGlobalMouseState(nullptr, &cursor);
    SDL_GetWindowPosition(SDLPlatform::ToSDL(this), nullptr, &origin);
    return cursor - origin;
}

int Window::MouseZ()
{
    return 0;
}

Vec3 Window::GetMousePosition()
{
    // z is the running wheel total, which FlushMouse does not reset.
    return Vec3(static_cast<float>(MouseX()), static_cast<float>(MouseY()), static_cast<float>(wheel));
}

void Window::FlushMouse()
{
    std::fill(std::begin(mousedown), std::end(mousedown), false);
    std::fill(std::begin(mousehit), std::end(mousehit), false);
}

Vec2 Window::GetTouchPosition(int)
{
    return Vec2(0, 0);
}

bool Window::TouchDown(int)
{
    return false;
}

bool Window::TouchHit(int)
{
    return false;
}

std::string Window::Debug()
{
    return "{title=\"" + title + "\",shape=_{" + String::FromInt(GetX()) + "," + String::FromInt(GetY()) + "," +
           String::FromInt(GetWidth()) + "," + String::FromInt(GetHeight()) + "}}";
}

// The window procedure's handlers.

void Window::OnClose()
{
    // The window stays open: the script decides what a close request means.
    closed = true;
    // The flag is set before the event goes out, so a listener that calls Closed already gets
    // true.
    EmitEvent(Event(Event::WindowClose, this));
}

void Window::OnMove(int x, int y)
{
    EmitEvent(Event(Event::WindowMove, this, 0, static_cast<float>(x), static_cast<float>(y)));
}

void Window::OnSize(SizeChange change)
{
    switch (change)
    {
    case SizeRestored: minimized = maximized = false; break;
    case SizeMinimized:
        minimized = true;
        maximized = false;
        break;
    case SizeMaximized:
        maximized = true;
        minimized = false;
        break;
    case SizeChanged: break;
    }
    // Carries the client size, not the outer size that GetWidth and GetHeight return.
    EmitEvent(Event(Event::WindowSize, this, 0, static_cast<float>(GetClientWidth()),
                    static_cast<float>(GetClientHeight())));
}

void Window::OnFocusGained()
{
    currentwindow = this;
    EmitEvent(Event(Event::WindowActivate, this));
}

void Window::OnFocusLost()
{
    // Keys released while another window has the focus must not stay held.
    FlushKeys();
    // The flushes also discard hits nobody has read yet.
    FlushMouse();
    // A full-screen window gives the display back; SDL restores the desktop mode as it minimises.
    if (IsFullScreen()) Minimize();
    EmitEvent(Event(Event::WindowDeactivate, this));
}

void Window::OnKeyDown(int key, bool repeat)
{
    // Key 0 stands for a key without a code. The check of keydown lets one press through per code:
    // left and right shift share 16, so pressing the second while the first is held emits nothing.
    if (repeat || key <= 0 || key >= KeyCount || keydown[key]) return;
    keydown[key] = true;
    keyhit[key] = true;
    EmitEvent(Event(Event::KeyDown, this, key));
}

void Window::OnKeyUp(int key)
{
    if (key <= 0 || key >= KeyCount) return;
    keydown[key] = false;
    // Emitted even if the key was already up, for instance after a flush. keyhit stays for KeyHit
    // to read.
    EmitEvent(Event(Event::KeyUp, this, key));
}

void Window::OnMouseMove(int x, int y)
{
    EmitEvent(Event(Event::MouseMove, this, 0, static_cast<float>(x), static_cast<float>(y)));
}

void Window::OnMouseButton(int button, bool down)
{
    // Buttons count from 1; the 0 that KeyCodes gives for an unknown button is dropped here.
    if (button < 1 || button > ButtonCount) return;
    // SDL captures the mouse itself while a button is held.
    if (down)
    {
        mousedown[button] = true;
        mousehit[button] = true;
        EmitEvent(Event(Event::MouseDown, this, button));
    }
    else
    {
        mousedown[button] = false;
        EmitEvent(Event(Event::MouseUp, this, button));
    }
}

void Window::OnWheel(int notches)
{
    // Opposite turns cancel: 3 and then -1 leave 2. No event is emitted, so the wheel has to be
    // polled.
    wheel += notches;
}
