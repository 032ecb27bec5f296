/*
 * Makes clients through the current network driver.
 */
#include "network/Client.h"

#include "files/DriverRegistry.h"
#include "network/NetworkDriver.h"

Client* Client::Create()
{
    NetworkDriver* driver = NetworkDriver::GetCurrent();
    return driver != nullptr ? driver->CreateClient() : nullptr;
}

// Create calls GetCurrent first, so a default driver made there is already current here.
Client::Client() : driver(DriverRegistry<NetworkDriver>::Current()) {}

Client::~Client() = default;
