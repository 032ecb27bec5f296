#include "network/NetworkDriver.h"

#include "network/enet/ENetNetworkDriver.h"

NetworkDriver* NetworkDriver::current = nullptr;

NetworkDriver* NetworkDriver::GetCurrent()
{
    if (current == nullptr) current = new ENetNetworkDriver;
    return current;
}

void NetworkDriver::SetCurrent(NetworkDriver* driver) { current = driver; }

NetworkDriver::NetworkDriver() { current = this; }

NetworkDriver::~NetworkDriver()
{
    if (current == this) current = nullptr;
}
