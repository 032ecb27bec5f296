/*
 * Reads one pixel of an SDL window back from the X server and splits it into red, green and blue
 * by the image's own channel masks.
 */
#include "support/ShownPixels.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::array<int, 3> ShownPixel(SDL_Window* window, int x, int y)
{
    SDL_SysWMinfo info;
    // SDL fills info in only when the caller has set its version first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {-1, -1, -1};
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return {-1, -1, -1};
    unsigned long pixel = XGetPixel(image, 0, 0);
    unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    XDestroyImage(image);
    // Shifts by the mask's trailing zeros: mask 0xff0000 gives shift 16, so pixel 0x123456 yields
    // 0x12, or 18.
    auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int>((pixel >> shift) & 255);
    };
    return {channel(masks[0]), channel(masks[1]), channel(masks[2])};
}
