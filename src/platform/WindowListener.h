#pragma once

// What a window tells the object attached to it: the graphics context that
// draws into it. The window layer knows only this, so graphics depends on
// the platform and never the other way round.
class WindowListener
{
public:
    // The window is being destroyed and has already forgotten the listener.
    virtual void DetachWindow() = 0;

protected:
    ~WindowListener() = default;
};
