#include "steam/Steamworks.h"

bool Steamworks::initialized = false;
bool Steamworks::controllersinitialized = false;

void Steamworks::Shutdown()
{
    controllersinitialized = false;
    initialized = false;
}

bool Steamworks::AddScreenshot(const std::string&, int, int)
{
    return false;
}

void Steamworks::UpdateControllers()
{
}
