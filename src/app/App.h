#pragma once

// Runs the game's "Scripts/App.lua": its App:Start() once and App:Loop() once per call.
class App
{
public:
    App() = default;
    virtual ~App() = default;

    // True when the script started (or has nothing to start).
    bool Start();
    // True only when App:Loop() returned the boolean true.
    bool Loop();
};
