#pragma once
#include <SDL.h>

// Remembers the GL context in use when made and puts it back in use when it
// goes, should another have been made current in between.
class GLContextKeeper
{
public:
    GLContextKeeper() : window(SDL_GL_GetCurrentWindow()), context(SDL_GL_GetCurrentContext()) {}
    ~GLContextKeeper()
    {
        if (context != nullptr && context != SDL_GL_GetCurrentContext()) SDL_GL_MakeCurrent(window, context);
    }
    GLContextKeeper(const GLContextKeeper&) = delete;
    GLContextKeeper& operator=(const GLContextKeeper&) = delete;

private:
    SDL_Window* window;
    SDL_GLContext context;
};
