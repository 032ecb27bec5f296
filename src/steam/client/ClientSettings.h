#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "steam/client/SteamRecords.h"

// client.cfg: one "key=value" line per setting; blank lines and lines starting
// with "#" are skipped. A missing key keeps its default.
//   running=1                 0: SteamAPI_Init answers false
//   loggedon=1
//   userid=1000001            the logged-on user (64-bit)
//   appid=1000
//   cloudaccount=1            the cloud enabled for the account
//   cloudapp=1                and for the game
//   quota=104857600           bytes of cloud storage
//   answerpumps=1             SteamAPI_RunCallbacks calls an answer takes
//   downloadbytesperpump=0    bytes a download receives per call; 0: all at once
struct ClientSettings
{
    static constexpr uint64_t DefaultUserId = 1000001;
    static constexpr AppId DefaultAppId = 1000;
    static constexpr int32_t DefaultQuota = 100 << 20;
    static constexpr int MaxAnswerPumps = 1000000;

    bool running = true;
    bool loggedon = true;
    uint64_t userid = DefaultUserId;
    AppId appid = DefaultAppId;
    bool cloudaccount = true;
    bool cloudapp = true;
    int32_t quota = DefaultQuota;
    int answerpumps = 1;
    int32_t downloadbytesperpump = 0;

    // Sets what one line names; false, changing nothing, when it is malformed
    // (no "=", an unknown key, a value out of range).
    bool Apply(const std::string& line);
    // Applies every line of the file's text; the numbers (from 1) of the malformed lines.
    std::vector<int> Read(const std::string& text);
};
