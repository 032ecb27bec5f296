/*
 * Makes servers through the current network driver.
 */
#include "network/Server.h"

#include "files/DriverRegistry.h"
#include "network/NetworkDriver.h"

Server* Server::Create(uint16_t port)
{
    NetworkDriver* driver = NetworkDriver::GetCurrent();
    // Null has two causes: no driver, or a driver that failed to open the port.
    return driver != nullptr ? driver->CreateServer(port) : nullptr;
}

Server::Server() : driver(DriverRegistry<NetworkDriver>::Current()) {}

Server::~Server() = default;
