#pragma once
#include "network/Address.h"

class NetworkDriver;

// The engine's object for the remote end of one connection. A client keeps
// one for its server; a server makes one for every client that connects and
// leaves its deletion to the caller.
class Peer
{
public:
    Peer();
    virtual ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    NetworkDriver* driver;  // the current driver at construction; not owned
    Address address;        // left empty by the ENet implementation
};
