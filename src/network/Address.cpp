#include "network/Address.h"

#include "network/enet/ENetNetworkDriver.h"

Address::Address() = default;

Address::Address(const std::string& hostname, uint16_t port)
    : host(ENetNetworkDriver::ResolveHost(hostname)), port(port)
{
}

Address::Address(uint32_t host, uint16_t port) : host(host), port(port) {}
