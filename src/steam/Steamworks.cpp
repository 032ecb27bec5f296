#include "steam/Steamworks.h"

bool Steamworks::initialized = false;
bool Steamworks::controllersinitialized = false;

void Steamworks::Shutdown()
{
    controllersinitialized = false;
    initialized = false;
}
