#include "platform/SDLPlatform.h"

#include <deque>
#include <map>

#include "core/System.h"

namespace {
const int EventBatchSize = 64;
const int ColorBits = 8;   // per channel of a window's frame buffer
const int DepthBits = 24;
// Events kept for a window that is not pumped, as many as Win32 keeps in a thread's
// queue; beyond them the oldest go, so the newest state of keys and buttons survives.
const size_t MaxWaitingEvents = 10000;

bool videostarted = false;
// Registered windows and the events waiting for each; pumping one window leaves the others' alone.
std::map<uint32_t, std::deque<SDL_Event>> pendingevents;

// The window an event belongs to; 0 for events of no window.
uint32_t WindowOf(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
    }
}

void CollectEvents()
{
    SDL_PumpEvents();
    SDL_Event batch[EventBatchSize];
    int count;
    while ((count = SDL_PeepEvents(batch, EventBatchSize, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    {
        for (int i = 0; i < count; ++i)
        {
            auto it = pendingevents.find(WindowOf(batch[i]));
            if (it == pendingevents.end()) continue;
            if (it->second.size() >= MaxWaitingEvents) it->second.pop_front();
            it->second.push_back(batch[i]);
        }
    }
}
}

bool SDLPlatform::StartVideo()
{
    if (videostarted) return true;
    // Ctrl+C must end the program as usual, not turn into a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window layer minimises a full-screen window itself when it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // A wrapped native window can take a GL context like the engine's own.
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        System::Print(std::string("Error: Failed to start the video subsystem: ") + SDL_GetError());
        return false;
    }
    SetGLFramebufferAttributes(0);
    // Keys are read as keys; text input would only fill the queue.
    SDL_StopTextInput();
    videostarted = true;
    return true;
}

void SDLPlatform::RegisterWindow(uint32_t windowid)
{
    pendingevents[windowid];
}

void SDLPlatform::UnregisterWindow(uint32_t windowid)
{
    pendingevents.erase(windowid);
}

std::vector<SDL_Event> SDLPlatform::TakeEvents(uint32_t windowid)
{
    CollectEvents();
    std::vector<SDL_Event> events;
    auto it = pendingevents.find(windowid);
    if (it == pendingevents.end() || it->second.empty()) return events;
    events.assign(it->second.begin(), it->second.end());
    it->second.clear();
    return events;
}

void SDLPlatform::SetGLFramebufferAttributes(int samples)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, ColorBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, ColorBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, ColorBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, ColorBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, DepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples >= 2 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples >= 2 ? samples : 0);
}
