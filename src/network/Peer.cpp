#include "network/Peer.h"

#include "network/NetworkDriver.h"

Peer::Peer() : driver(NetworkDriver::current) {}

Peer::~Peer() = default;
