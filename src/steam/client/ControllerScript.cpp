#include "steam/client/ControllerScript.h"

#include <limits>
#include <sstream>

#include "steam/client/ClientText.h"

namespace {
// frame, controller, packet, buttons and the four pad values.
const size_t FieldsPerState = 8;

bool ParsePad(const std::string& text, int16_t& value)
{
    int64_t parsed = 0;
    if (!ClientText::ParseSigned(text, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), parsed))
        return false;
    value = static_cast<int16_t>(parsed);
    return true;
}
}

std::vector<int> ControllerScript::Read(const std::string& text)
{
    frames.clear();
    std::vector<int> malformed;
    std::vector<std::string> lines = ClientText::Lines(text);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (ClientText::IsBlankOrComment(lines[i])) continue;
        if (!ReadLine(lines[i])) malformed.push_back(static_cast<int>(i + 1));
    }
    return malformed;
}

bool ControllerScript::ReadLine(const std::string& line)
{
    std::istringstream words(line);
    std::vector<std::string> fields;
    std::string word;
    while (words >> word && fields.size() <= FieldsPerState) fields.push_back(word);
    if (fields.size() != 1 && fields.size() != FieldsPerState) return false;

    uint64_t frame = 0;
    if (!ClientText::ParseUnsigned(fields[0], std::numeric_limits<uint32_t>::max(), frame)) return false;
    if (fields.size() == 1)
    {
        frames[static_cast<uint32_t>(frame)];
        return true;
    }
    uint64_t controller = 0;
    uint64_t packet = 0;
    uint64_t buttons = 0;
    SteamControllerState_t state{};
    if (!ClientText::ParseUnsigned(fields[1], SteamMaxControllers - 1, controller) ||
        !ClientText::ParseUnsigned(fields[2], std::numeric_limits<uint32_t>::max(), packet) ||
        !ClientText::ParseUnsigned(fields[3], std::numeric_limits<uint64_t>::max(), buttons) ||
        !ParsePad(fields[4], state.leftpadx) || !ParsePad(fields[5], state.leftpady) ||
        !ParsePad(fields[6], state.rightpadx) || !ParsePad(fields[7], state.rightpady))
        return false;
    state.packetnumber = static_cast<uint32_t>(packet);
    state.buttons = buttons;
    Slot& slot = frames[static_cast<uint32_t>(frame)][controller];
    slot.connected = true;
    slot.state = state;
    return true;
}

bool ControllerScript::State(uint32_t frame, uint32_t controller, SteamControllerState_t& state) const
{
    if (controller >= SteamMaxControllers) return false;
    // The last listed frame at or before this one.
    auto holding = frames.upper_bound(frame);
    if (holding == frames.begin()) return false;
    const Slot& slot = std::prev(holding)->second[controller];
    if (!slot.connected) return false;
    state = slot.state;
    return true;
}
