// The message box belongs to the window layer, the one place that talks to SDL's video.
#include "platform/MessageBox.h"

#include <SDL.h>

bool ShowMessageBox(const std::string& text)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "", text.c_str(), nullptr) == 0;
}
