/*
 * Notes in each new peer the network driver current at that moment.
 */
#include "network/Peer.h"

#include "files/DriverRegistry.h"
#include "network/NetworkDriver.h"

Peer::Peer() : driver(DriverRegistry<NetworkDriver>::Current()) {}

Peer::~Peer() = default;
