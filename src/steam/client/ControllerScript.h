#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "steam/client/SteamInterfaces.h"
#include "steam/client/SteamRecords.h"

// controllers.txt: the controller states frame by frame. Frame n is what the
// controllers show after the n-th RunFrame since the interface started. A line
//   frame controller packet buttons leftx lefty rightx righty
// (for example "1 0 7 0x1 0 0 -32768 32767") connects a controller in a frame;
// a line holding only a frame number lists a frame in which none is
// connected. A listed frame holds until the next listed one; a controller
// missing from the frame that holds is disconnected. Blank lines and lines
// starting with "#" are skipped.
class ControllerScript
{
public:
    // Replaces the script with the file's text; the numbers (from 1) of the malformed lines.
    std::vector<int> Read(const std::string& text);
    // The state of controller in frame; false when it is not connected then.
    bool State(uint32_t frame, uint32_t controller, SteamControllerState_t& state) const;

private:
    struct Slot
    {
        bool connected = false;
        SteamControllerState_t state{};
    };
    using Frame = std::array<Slot, SteamMaxControllers>;

    bool ReadLine(const std::string& line);

    std::map<uint32_t, Frame> frames;  // by frame number
};
