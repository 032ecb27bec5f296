// The message box of System belongs to the window layer, the one place that talks to SDL's video.
#include <SDL.h>

#include "core/System.h"

void System::ShowMessage(const std::string& text)
{
    // Without a display there is no box to show: the text still reaches the user.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "", text.c_str(), nullptr) != 0) Print(text);
}
