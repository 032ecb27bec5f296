#pragma once
#include <string>

#include "network/NetworkDriver.h"
#include "network/Peer.h"

// A network driver for tests: no transport, so it makes peers only, resolves
// no host, and counts what it was asked for.
class TestNetworkDriver : public NetworkDriver
{
public:
    Client* CreateClient() override
    {
        ++clients;
        return nullptr;
    }
    Peer* CreatePeer() override { return new Peer; }
    Server* CreateServer(uint16_t port) override
    {
        lastport = port;
        return nullptr;
    }
    uint32_t ResolveHost(const std::string&) override { return 0; }

    int clients = 0;     // calls of CreateClient
    int lastport = -1;   // port of the last CreateServer
};
