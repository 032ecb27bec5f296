#pragma once
#include <string>

// The store client: the screenshot library and the game controllers.
// LATER(store): the store client library starts on demand behind these calls;
// none is linked yet, so nothing starts it and the calls do nothing.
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
