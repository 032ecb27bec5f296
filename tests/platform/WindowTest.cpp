// Window creation, styles and geometry. The display is Xvfb's 1280 x 1024 screen
// without a window manager, so frames are empty and outer size equals client size.
#include "core/System.h"
#include "platform/SyntheticInput.h"
#include "support/TestSupport.h"

namespace {
// Must match the display the tests run on: the centring test computes its expected position from
// these two numbers, and the full-screen test needs a mode of exactly this size.
const int ScreenWidth = 1280;
const int ScreenHeight = 1024;

// Asks SDL itself through the native handle, so the checks do not rely on what Window reports
// about itself.
Uint32 SDLFlags(Window* window)
{
    return SDL_GetWindowFlags(static_cast<SDL_Window*>(window->GetHandle()));
}

// A style and the SDL flags it should lead to.
struct StyleCase
{
    int style;
    bool borderless;
    bool resizable;
    bool hidden;
};

// Borderless follows from the missing Titlebar alone, even when Resizable is set. The last row is
// the one visible window.
const StyleCase StyleCases[] = {
    {Window::Titlebar | Window::Hidden, false, false, true},
    {Window::Hidden, true, false, true},
    {Window::Titlebar | Window::Resizable | Window::Hidden, false, true, true},
    {Window::Resizable | Window::Hidden, true, true, true},
    {Window::Titlebar, false, false, false},
};
}

TEST(WindowTest, StylesGiveTheirWindowKinds)
{
    for (const StyleCase& stylecase : StyleCases)
    {
        SCOPED_TRACE(stylecase.style);
        Window* window = Window::Create("style", 10, 20, 200, 150, stylecase.style);
        ASSERT_NE(nullptr, window);
        Uint32 flags = SDLFlags(window);
        EXPECT_EQ(stylecase.borderless, (flags & SDL_WINDOW_BORDERLESS) != 0);
        EXPECT_EQ(stylecase.resizable, (flags & SDL_WINDOW_RESIZABLE) != 0);
        EXPECT_EQ(stylecase.hidden, (flags & SDL_WINDOW_HIDDEN) != 0);
        // SDL's shown flag has to be the exact opposite of its hidden flag.
        EXPECT_EQ(stylecase.hidden, (flags & SDL_WINDOW_SHOWN) == 0);
        EXPECT_EQ(stylecase.style, window->GetStyle());
        EXPECT_EQ(200, window->GetWidth());
        EXPECT_EQ(150, window->GetHeight());
        EXPECT_LE(window->GetClientWidth(), window->GetWidth());
        EXPECT_LE(window->GetClientHeight(), window->GetHeight());
        // A visible window becomes the current one; a hidden one does not.
        EXPECT_EQ(!stylecase.hidden, Window::GetCurrent() == window);
        window->Release();
        // Matters for the visible row, whose window was current until its release. The pointer is
        // just compared here, not followed.
        EXPECT_NE(window, Window::GetCurrent());
    }
}

TEST(WindowTest, GeometryDebugTextAndLayout)
{
    Window* window = Window::Create("Geometry", 30, 40, 320, 200, Window::Titlebar | Window::Hidden);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(30, window->GetX());
    EXPECT_EQ(40, window->GetY());
    // The shape lists x, y, width and height.
    EXPECT_EQ("{title=\"Geometry\",shape=_{30,40,320,200}}", window->Debug());
    EXPECT_EQ("Window", window->GetClassName());
    EXPECT_FALSE(window->Active());  // hidden windows never hold the focus

    // Like a Win32 restore, the layout change shows the window.
    window->SetLayout(50, 60, 256, 128);
    EXPECT_EQ(50, window->GetX());
    EXPECT_EQ(60, window->GetY());
    EXPECT_EQ(256, window->GetClientWidth());
    EXPECT_EQ(128, window->GetClientHeight());
    EXPECT_FALSE(window->Minimized());
    EXPECT_FALSE(window->Maximized());
    window->Minimize();
    EXPECT_TRUE(window->Minimized());
    window->Maximize();
    EXPECT_TRUE(window->Maximized());
    // Maximizing also ends the minimized state; no Restore is needed in between.
    EXPECT_FALSE(window->Minimized());
    window->Restore();
    EXPECT_FALSE(window->Maximized());
    EXPECT_FALSE(window->Minimized());
    // SetLayout showed the window, and the minimize, maximize and restore calls since then have
    // not hidden it again.
    EXPECT_EQ(0u, SDLFlags(window) & SDL_WINDOW_HIDDEN);
    window->Release();
}

TEST(WindowTest, EmptyTitleShowsTheApplicationName)
{
    std::string saved = System::GetApplicationName();
    System::SetApplicationName("Game");
    Window* window = Window::Create("", 0, 0, 64, 48, Window::Hidden);
    // The name is global, so it goes back straight after creation and before the ASSERT, which
    // could leave the test early.
    System::SetApplicationName(saved);
    ASSERT_NE(nullptr, window);
    EXPECT_STREQ("Game", SDL_GetWindowTitle(static_cast<SDL_Window*>(window->GetHandle())));
    EXPECT_EQ("", window->GetTitle());
    EXPECT_EQ("{title=\"\",shape=_{0,0,64,48}}", window->Debug());
    window->Release();
}

TEST(WindowTest, CenterPlacesTheWindowInTheMiddleOfTheScreen)
{
    Window* window = Window::Create("centre", 5, 5, 301, 201, Window::Center | Window::Hidden);
    ASSERT_NE(nullptr, window);
    // The requested 5, 5 is ignored. Odd sizes pin the rounding down: 979 / 2 gives 489 and 823 /
    // 2 gives 411.
    EXPECT_EQ((ScreenWidth - 301) / 2, window->GetX());
    EXPECT_EQ((ScreenHeight - 201) / 2, window->GetY());
    window->Release();
}

TEST(WindowTest, FullScreenNeedsADisplayModeOfThatSize)
{
    // The display has no 800 x 600 mode, so creation fails instead of picking another size.
    EXPECT_EQ(nullptr, Window::Create("full", 0, 0, 800, 600, Window::FullScreen));

    Window* window = Window::Create("full", 100, 100, ScreenWidth, ScreenHeight, Window::FullScreen | Window::Hidden);
    ASSERT_NE(nullptr, window);
    Uint32 flags = SDLFlags(window);
    EXPECT_NE(0u, flags & SDL_WINDOW_FULLSCREEN);
    // Full screen overrides Hidden: the window is shown although the style asks for it to be
    // hidden.
    EXPECT_NE(0u, flags & SDL_WINDOW_SHOWN);
    EXPECT_EQ(ScreenWidth, window->GetClientWidth());
    EXPECT_EQ(ScreenHeight, window->GetClientHeight());
    // A size the display cannot give changes nothing.
    window->SetLayout(0, 0, 640, 480);
    EXPECT_EQ(ScreenWidth, window->GetClientWidth());
    window->Release();
}

TEST(WindowTest, ForeignHandleMustExist)
{
    // The cast selects the overload that wraps an existing native window.
    EXPECT_EQ(nullptr, Window::Create(static_cast<void*>(nullptr)));
}
