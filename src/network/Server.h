#pragma once
#include <cstdint>
#include <string>

class Bank;
class Message;
class NetworkDriver;
class Peer;

// Listens on a UDP port and accepts clients, polled on the caller's thread:
// each Update returns at most one message. The peers it hands out in connect
// messages belong to the caller.
class Server
{
public:
    // A server of the current network driver listening on port; null when the
    // port cannot be had or there is no driver.
    static Server* Create(uint16_t port);

    Server();
    virtual ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Services the transport once, waiting up to timeout milliseconds; a new
    // message owned by the caller, or null. Connect and disconnect messages
    // name their peer; data messages name none.
    virtual Message* Update(int timeout) = 0;
    // Graceful: a disconnect message for the peer follows; forced: nothing
    // follows. The peer object stays with its owner.
    virtual void Disconnect(Peer* peer, bool force) = 0;
    // One packet to the peer; true when the transport took it. The channel is
    // not used (every packet goes on channel 0); the flags are Message's send flags.
    virtual bool Send(Peer* peer, int id, const std::string& data, int channel, int flags) = 0;
    virtual bool Send(Peer* peer, int id, Bank* data, int channel, int flags) = 0;
    // One packet to every connected peer.
    virtual bool Broadcast(int id, Bank* data, int channel, int flags) = 0;
    virtual bool Broadcast(int id, const std::string& data, int channel, int flags) = 0;

    NetworkDriver* driver;  // the current driver at construction; not owned
};
