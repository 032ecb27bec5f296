/*
 * Builds addresses from a ready host number or from a name that the current network driver
 * resolves.
 */
#include "network/Address.h"

#include "network/NetworkDriver.h"

Address::Address() = default;

Address::Address(const std::string& hostname, uint16_t port) : port(port)
{
    NetworkDriver* driver = NetworkDriver::GetCurrent();
    if (driver != nullptr) host = driver->ResolveHost(hostname);
}

Address::Address(uint32_t host, uint16_t port) : host(host), port(port) {}
