#pragma once
#include <cstdint>
#include <string>

#include "files/Driver.h"

class Client;
class Peer;
class Server;

// The network driver family: a factory of clients, peers and servers, and the
// host-name resolver of addresses. One driver is current for the process,
// held as every driver family holds it (files/DriverRegistry.h).
class NetworkDriver : public Driver
{
public:
    // The current driver; with none current, a new driver of the registered
    // default (the program's is ENet) becomes current. Null when none is registered.
    static NetworkDriver* GetCurrent();
    // Makes another driver current (null allowed); the previous one is neither
    // released nor told, and is returned.
    static NetworkDriver* SetCurrent(NetworkDriver* driver);

    NetworkDriver();
    // Leaves no current driver when this one was current.
    ~NetworkDriver() override;

    // A new client with no connection, owned by the caller.
    virtual Client* CreateClient() = 0;
    // A new peer attached to no connection, owned by the caller.
    virtual Peer* CreatePeer() = 0;
    // A new server listening on port, owned by the caller; null on failure.
    virtual Server* CreateServer(uint16_t port) = 0;
    // The IPv4 host, in network byte order, of a dotted IPv4 text or a host
    // name; 0 when it cannot be resolved.
    virtual uint32_t ResolveHost(const std::string& hostname) = 0;
};
