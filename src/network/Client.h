#pragma once
#include <memory>
#include <string>

#include "network/Peer.h"

class Address;
class Bank;
class Message;
class NetworkDriver;

// One connection to a server, polled on the caller's thread: Connect, then
// call Update repeatedly; each call returns at most one message. Made by the
// current network driver; deleted by its owner, which drops the connection.
class Client
{
public:
    // A client of the current network driver; null without one.
    static Client* Create();

    Client();
    virtual ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Drops any present connection at once, then starts a new one. Returns the
    // new peer (the client keeps owning it), or null when the transport refuses
    // at once or the address has host 0 (a name that did not resolve). The
    // connect or disconnect message arrives later from Update.
    virtual Peer* Connect(const Address& address) = 0;
    // Without a peer nothing happens. Graceful: a disconnect message follows;
    // forced: the connection is dropped, the peer destroyed, nothing follows.
    virtual void Disconnect(bool force) = 0;
    // One packet of the id and the payload bytes (null: the id alone); true
    // when the transport took it. The caller keeps its bank.
    virtual bool Send(int id, Bank* data, int channel, int flags) = 0;
    // The text and its zero byte as the payload; an empty text sends the id alone.
    virtual bool Send(int id, const std::string& data, int channel, int flags) = 0;
    // Services the transport once, waiting up to timeout milliseconds; a new
    // message owned by the caller, or null.
    virtual Message* Update(int timeout) = 0;

    NetworkDriver* driver;       // the current driver at construction; not owned
    std::unique_ptr<Peer> peer;  // the remote end of the present connection
};
