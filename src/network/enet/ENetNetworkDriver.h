#pragma once
#include <cstdint>
#include <string>

#include "network/NetworkDriver.h"

// The network driver on the ENet library. ENet is initialised by the first
// driver and stays initialised for the life of the process.
class ENetNetworkDriver : public NetworkDriver
{
public:
    ENetNetworkDriver();

    Client* CreateClient() override;
    Peer* CreatePeer() override;
    Server* CreateServer(uint16_t port) override;
    // Through ENet's resolver: IPv4 only.
    uint32_t ResolveHost(const std::string& hostname) override;

    // Initialises ENet once per process; false when ENet refuses.
    static bool Initialize();

private:
    static bool initialized;
};
