// The store client's controllers.txt from arbitrary bytes, and the states it gives.
#include "FuzzSupport.h"
#include "fixtures/StoreClientFiles.h"
#include "steam/client/ControllerScript.h"

// Reads the input into a fresh script, then asks that script for states at low, high and extreme
// frame numbers.
std::vector<std::string> FuzzSeeds()
{
    return {ControllerFrames({{1, 0, 7, 0x8000000100000001ull, 32767, -32768, 0, 1}, {3, 7, 8, 2, 0, 0, -1, 5}}, {2}),
            "4294967295 0 4294967295 0xffffffffffffffff -32768 -32768 32767 32767\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ControllerScript script;
    script.Read(std::string(reinterpret_cast<const char*>(data), size));
    SteamControllerState_t state{};
    // The <= includes index SteamMaxControllers itself, so each frame is asked for
    // SteamMaxControllers + 1 controllers.
    for (uint32_t frame : {0u, 1u, 2u, 1000u, 0xffffffffu})
        for (uint32_t controller = 0; controller <= SteamMaxControllers; ++controller) script.State(frame, controller, state);
    return 0;
}
