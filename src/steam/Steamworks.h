#pragma once
#include <string>

// The store client. Until the local client exists it is never started.
class Steamworks
{
public:
    static bool IsInitialized() { return initialized; }
    // Shuts the controllers and the client down when they were started; otherwise nothing.
    static void Shutdown();
    // Hands a written image file to the user's screenshot library; false while the client is not running.
    static bool AddScreenshot(const std::string& path, int width, int height);
    // One controller frame; nothing while the controllers are not running.
    static void UpdateControllers();

private:
    static bool initialized;
    static bool controllersinitialized;
};
