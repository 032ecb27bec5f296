#pragma once
// What the store integration's sources share of the client: its interfaces
// and the controllers' state. Only the steam/ sources include it; the rest of
// the engine sees Steamworks.h alone.
#include "steam/Steamworks.h"
#include "steam/client/SteamApi.h"

struct Steamworks::ControllerSlot
{
    SteamControllerState_t state{};
    bool connected = false;
    uint64_t hits = 0;  // buttons ButtonHit reported and no poll has seen released
};
