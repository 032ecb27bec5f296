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

    // Initialises ENet once per process; false when ENet refuses.
    static bool Initialize();
    // The IPv4 host, in network byte order, of a dotted IPv4 text or a host
    // name; 0 when it cannot be resolved.
    static uint32_t ResolveHost(const std::string& hostname);

private:
    static bool initialized;
};
