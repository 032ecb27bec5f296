#pragma once
#include <cstdint>
#include <string>

#include "core/Object.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

class WindowListener;

// A top-level window with the keyboard and mouse state its events leave
// behind. There is no input thread: the queries marked "pumps" first handle
// the window's waiting events, so input is current when it is asked for.
// Key codes are the Win32 virtual-key codes 0-255; mouse buttons are
// 1 left, 2 right, 3 middle, 4 second extra, 5 first extra button. Every
// event of interest also goes to the event queue (core/Event.h).
class Window : public Object
{
public:
    // Style flags of Create.
    static constexpr int Titlebar = 1;    // caption; without it a borderless window
    static constexpr int Resizable = 2;   // sizing frame
    static constexpr int Center = 16;     // centred on the primary screen
    static constexpr int Hidden = 32;     // created invisible and not activated
    static constexpr int FullScreen = 64; // switches the display to the window's size

    static constexpr int KeyCount = 256;
    static constexpr int ButtonCount = 5;

    // Width and height are the outer size, frame included. An empty title shows
    // the application name. Null when the window or its full-screen mode cannot be had.
    static Window* Create(const std::string& title = "Orvantesk", int x = 0, int y = 0, int width = 1024,
                          int height = 768, int style = Titlebar);
    static Window* Create(const char* title, int x = 0, int y = 0, int width = 1024, int height = 768,
                          int style = Titlebar)
    {
        return Create(std::string(title != nullptr ? title : ""), x, y, width, height, style);
    }
    // Wraps a native window the engine did not create: its events are not
    // handled and it is not destroyed with the object.
    static Window* Create(void* nativehandle);
    // The window that last got the keyboard focus (or was created visible); not counted.
    static Window* GetCurrent();

    ~Window() override;

    virtual void Show();
    virtual void Hide();
    // Outer position on the screen.
    virtual int GetX();
    virtual int GetY();
    // Outer size, frame included.
    virtual int GetWidth();
    virtual int GetHeight();
    // Size of the drawable area.
    virtual int GetClientWidth();
    virtual int GetClientHeight();
    // Windowed: moves and resizes (outer size), then restores. Full screen: switches
    // the display to width x height when it has that mode, else changes nothing.
    virtual void SetLayout(int x, int y, int width, int height);
    virtual void Minimize();
    virtual void Maximize();
    virtual void Restore();
    virtual bool Minimized();          // pumps
    virtual bool Maximized();          // pumps
    // True once per close request (pumps); the window stays open.
    virtual bool Closed();
    // Whether the window has the keyboard focus (pumps).
    virtual bool Active();
    virtual void Activate();
    // Codes outside 0-255 answer false.
    virtual bool KeyDown(int key);      // pumps
    virtual bool KeyHit(int key);       // pumps; clears the hit flag
    virtual void FlushKeys();
    // A process-wide display count: the cursor shows while it is not negative.
    virtual void HideMouse();
    virtual void ShowMouse();
    // Truncates x and y towards zero; z is ignored.
    virtual void SetMousePosition(float x, float y, float z);
    // Rounds x and y half up.
    virtual void SetMousePosition(float x, float y);
    // Buttons outside 1-5 answer false.
    virtual bool MouseDown(int button);  // pumps
    virtual bool MouseHit(int button);   // pumps; clears the hit flag
    // Cursor position in client coordinates, read at the call (no pumping).
    virtual int MouseX();
    virtual int MouseY();
    // Always 0: the wheel total is the z of GetMousePosition.
    virtual int MouseZ();
    // x and y as MouseX and MouseY (no pumping); z the wheel total.
    virtual Vec3 GetMousePosition();
    virtual void FlushMouse();
    // Touch input does not exist on this platform: (0, 0) and false.
    virtual Vec2 GetTouchPosition(int index);
    virtual bool TouchDown(int index);
    virtual bool TouchHit(int index);

    std::string Debug() override;
    std::string GetClassName() const override { return "Window"; }

    const std::string& GetTitle() const { return title; }
    int GetStyle() const { return style; }
    bool IsExternal() const { return external; }
    // The native window (an SDL window); only the platform and graphics implementations look inside.
    void* GetHandle() const { return handle; }
    // What is attached to the window (the graphics context drawing into it, at
    // most one); told when the window is destroyed. Not counted.
    WindowListener* GetListener() const { return listener; }
    void SetListener(WindowListener* newlistener) { listener = newlistener; }

private:
    friend class WindowProcedure;

    // Handles the window's waiting events now; an external window has none.
    void Pump();

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Kinds of size change the platform reports.
    enum SizeChange { SizeChanged, SizeRestored, SizeMinimized, SizeMaximized };

    // What the window procedure does with each kind of event.
    void OnClose();
    void OnMove(int x, int y);
    void OnSize(SizeChange change);
    void OnFocusGained();
    void OnFocusLost();
    void OnKeyDown(int key, bool repeat);
    void OnKeyUp(int key);
    void OnMouseMove(int x, int y);
    void OnMouseButton(int button, bool down);
    void OnWheel(int notches);

    bool IsFullScreen() const { return (style & FullScreen) != 0; }
    // Frame sizes around the client area; 0 where the platform does not tell.
    void GetBorders(int& left, int& top, int& right, int& bottom) const;

    void* handle = nullptr;         // SDL_Window*
    uint32_t windowid = 0;          // SDL's id for the window, the key its events carry
    int style = 0;
    bool minimized = false;
    bool maximized = false;
    bool closed = false;
    bool keydown[KeyCount] = {};
    bool keyhit[KeyCount] = {};
    bool mousedown[ButtonCount + 1] = {};  // index 1-5
    bool mousehit[ButtonCount + 1] = {};
    bool external = false;
    std::string title;              // as passed to Create, even when empty
    WindowListener* listener = nullptr;  // not counted; detached when the window goes
    int wheel = 0;                  // notches
};
