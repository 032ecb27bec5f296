// The game controllers: started by the first query, polled once per frame by
// the context's Sync.
#include "steam/SteamworksClient.h"

namespace {
const int FirstButton = 1;
const int LastButton = 64;
const int LeftPad = 0;
const int RightPad = 1;
// Pad values are 16-bit: 32767 is the full deflection.
const float PadScale = 32767.0f;
// Haptic pulses the controller accepts, in microseconds.
const int ShortestPulse = 100;
const int LongestPulse = 2000;

bool ValidButton(unsigned int button)
{
    return button >= FirstButton && button <= LastButton;
}

// Button 1 gives bit 0 and button 64 gives bit 63. Callers check ValidButton first, because button
// 0 would wrap to a shift far beyond 64 bits, which is undefined.
uint64_t ButtonBit(unsigned int button)
{
    return uint64_t(1) << (button - 1);
}
}

bool Steamworks::InitializeController()
{
    if (controllersstarted) return true;
    if (!Initialize()) return false;
    controllersstarted = controllerapi->Init("");
    // The flag must be set before this call, which does nothing otherwise. The first poll gives
    // the query that started the controllers a state to read.
    if (controllersstarted) UpdateControllers();
    return controllersstarted;
}

void Steamworks::UpdateControllers()
{
    if (!controllersstarted) return;
    controllerapi->RunFrame();
    for (uint32_t index = 0; index < SteamMaxControllers; ++index)
    {
        ControllerSlot& slot = controllers[index];
        slot.connected = controllerapi->GetControllerState(index, &slot.state);
        // A controller that went away reads as released, not as it was last seen.
        if (!slot.connected) slot.state = SteamControllerState_t{};
        // Forgets reported presses whose button is now up. With hits 5 and buttons 4, hits becomes
        // 4: button 1 can hit again, button 3 is still held.
        slot.hits &= slot.state.buttons;
    }
}

// The result points into the static array, so later polls change what it shows; null stands for a
// failed start or an index out of range.
Steamworks::ControllerSlot* Steamworks::Controller(int controller)
{
    if (!InitializeController() || controller < 0 || controller >= static_cast<int>(SteamMaxControllers))
        return nullptr;
    return &controllers[controller];
}

int Steamworks::GetMaxSteamControllers()
{
    return Initialize() && InitializeController() ? static_cast<int>(SteamMaxControllers) : 0;
}

bool Steamworks::IsControllerEnabled(int controller)
{
    ControllerSlot* slot = Controller(controller);
    return slot != nullptr && slot->connected;
}

bool Steamworks::ButtonDown(int controller, unsigned int button)
{
    ControllerSlot* slot = Controller(controller);
    return slot != nullptr && ValidButton(button) && (slot->state.buttons & ButtonBit(button)) != 0;
}

bool Steamworks::ButtonHit(int controller, unsigned int button)
{
    ControllerSlot* slot = Controller(controller);
    if (slot == nullptr || !ValidButton(button)) return false;
    uint64_t bit = ButtonBit(button);
    // A press counts when the button is down and not yet in hits. Holding button 3 gives true
    // once, then false until a poll has seen it up and a later one sees it down.
    if ((slot->hits & bit) != 0 || (slot->state.buttons & bit) == 0) return false;
    slot->hits |= bit;
    return true;
}

Vec2 Steamworks::GetPadPosition(int controller, int pad)
{
    ControllerSlot* slot = Controller(controller);
    if (slot == nullptr) return Vec2(0, 0);
    const SteamControllerState_t& state = slot->state;
    // 32767 becomes 1 and 16384 about 0.5; the lowest 16-bit value, -32768, lands just below -1.
    if (pad == LeftPad) return Vec2(state.leftpadx / PadScale, state.leftpady / PadScale);
    if (pad == RightPad) return Vec2(state.rightpadx / PadScale, state.rightpady / PadScale);
    return Vec2(0, 0);
}

void Steamworks::TriggerHapticPulse(int controller, int pad, int duration)
{
    if (Controller(controller) == nullptr || duration < ShortestPulse || duration > LongestPulse) return;
    // The limits above, at most 2000, keep the duration within 16 bits.
    controllerapi->TriggerHapticPulse(static_cast<uint32_t>(controller), pad, static_cast<uint16_t>(duration));
}

uint64_t Steamworks::GetControllerButtons(int controller)
{
    ControllerSlot* slot = Controller(controller);
    return slot != nullptr ? slot->state.buttons : 0;
}

uint32_t Steamworks::GetControllerPacketNumber(int controller)
{
    ControllerSlot* slot = Controller(controller);
    return slot != nullptr ? slot->state.packetnumber : 0;
}
