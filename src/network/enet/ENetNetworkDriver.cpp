/*
 * Makes the ENet clients, peers and servers behind the driver interface and turns host names into
 * addresses. One process-wide flag records that the library has started, and both the driver and
 * each client check it when they are constructed.
 */
#include "network/enet/ENetNetworkDriver.h"

#include "core/Debug.h"
#include "network/enet/ENetClient.h"
#include "network/enet/ENetLibrary.h"
#include "network/enet/ENetPeer.h"
#include "network/enet/ENetServer.h"

bool ENetNetworkDriver::initialized = false;

ENetNetworkDriver::ENetNetworkDriver()
{
    if (!Initialize()) Debug::Error("Failed to initialize ENet.");
}

Client* ENetNetworkDriver::CreateClient() { return new ENetClient; }

Peer* ENetNetworkDriver::CreatePeer() { return new ENetPeer; }

Server* ENetNetworkDriver::CreateServer(uint16_t port)
{
    ENetServer* server = new ENetServer(port);
    if (server->IsListening()) return server;
    delete server;
    return nullptr;
}

bool ENetNetworkDriver::Initialize()
{
    // The flag stays false after a failure, so the next call tries again.
    if (!initialized && enet::enet_initialize() == 0) initialized = true;
    return initialized;
}

uint32_t ENetNetworkDriver::ResolveHost(const std::string& hostname)
{
    enet::ENetAddress address;
    address.host = 0;
    address.port = 0;
    if (enet::enet_address_set_host(&address, hostname.c_str()) != 0) return 0;
    return address.host;
}
