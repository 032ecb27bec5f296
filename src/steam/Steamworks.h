#pragma once

// The store client. Until the local client exists it is never started.
class Steamworks
{
public:
    static bool IsInitialized() { return initialized; }
    // Shuts the controllers and the client down when they were started; otherwise nothing.
    static void Shutdown();

private:
    static bool initialized;
    static bool controllersinitialized;
};
