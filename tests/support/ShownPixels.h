#pragma once
#include <SDL.h>

#include <array>

// Where a test's shown window goes on the tests' 1280 x 1024 virtual screen:
// in the corner, clear of the windows of tests running beside it, which
// would hide it.
const int ShownWindowX = 1248;
const int ShownWindowY = 992;
const int ShownWindowSize = 16;

// A pixel of the window as the X server holds it: what the window shows,
// which is the last presented frame, not the back buffer. RGB; {-1, -1, -1}
// when the window cannot be read (not on X, or not mapped). Kept apart from
// the engine's headers: Xlib's names (Window, None) clash with them.
std::array<int, 3> ShownPixel(SDL_Window* window, int x, int y);
