/*
 * Passes the choice of the current network driver on to the shared registry.
 */
#include "network/NetworkDriver.h"

#include "files/DriverRegistry.h"

namespace {
using Registry = DriverRegistry<NetworkDriver>;
}

NetworkDriver* NetworkDriver::GetCurrent()
{
    return Registry::CurrentOrDefault();
}

NetworkDriver* NetworkDriver::SetCurrent(NetworkDriver* driver)
{
    return Registry::Exchange(driver);
}

NetworkDriver::NetworkDriver() = default;

NetworkDriver::~NetworkDriver()
{
    // Otherwise the registry could still hand out this driver after its destruction.
    Registry::Forget(this);
}
