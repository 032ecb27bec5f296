#pragma once
#include <cstdint>

#include "files/Driver.h"

class Client;
class Peer;
class Server;

// The network driver family: a factory of clients, peers and servers. One
// driver is current for the process; the current pointer holds no reference.
class NetworkDriver : public Driver
{
public:
    // The current driver; the first call with none current makes an ENet driver.
    static NetworkDriver* GetCurrent();
    // Makes another driver current (null allowed); the previous one is neither
    // released nor told. Tests use it to put their own driver in place.
    static void SetCurrent(NetworkDriver* driver);

    // Makes the new driver current.
    NetworkDriver();
    // Leaves no current driver when this one was current.
    ~NetworkDriver() override;

    // A new client with no connection, owned by the caller.
    virtual Client* CreateClient() = 0;
    // A new peer attached to no connection, owned by the caller.
    virtual Peer* CreatePeer() = 0;
    // A new server listening on port, owned by the caller; null on failure.
    virtual Server* CreateServer(uint16_t port) = 0;

private:
    // Clients, peers and servers record the current driver without making one.
    friend class Client;
    friend class Peer;
    friend class Server;

    static NetworkDriver* current;
};
