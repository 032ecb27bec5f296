#pragma once
// Free loopback ports for test and benchmark servers.
#include <cstdint>

// Free ports are taken between asking and binding now and then: how many
// ports a server tries before it gives up.
constexpr int ListenAttempts = 20;

// A UDP port that was free a moment ago; 0 when none could be found.
uint16_t FreePort();
