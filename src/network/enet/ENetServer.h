#pragma once
#include <cstdint>

#include "network/Server.h"
#include "network/enet/ENetHost.h"

class ENetPeer;

// A server of the ENet driver: an ENet host listening on every local address.
class ENetServer : public Server
{
public:
    // Listens on port; IsListening tells whether the port could be had.
    explicit ENetServer(uint16_t port);
    // Destroys the host. The peers it handed out stay with their owners,
    // detached, so that deleting them later is safe.
    ~ENetServer() override;

    bool IsListening() const { return host != nullptr; }

    // A connect message names a new ENetPeer; a disconnect message names that
    // peer, which is then detached from the connection, so that deleting it
    // never touches a later connection of the same ENet peer slot.
    Message* Update(int timeout) override;
    void Disconnect(Peer* peer, bool force) override;
    // Prints the packet's length; the ids of connect and disconnect messages are refused.
    bool Send(Peer* peer, int id, const std::string& data, int channel, int flags) override;
    bool Send(Peer* peer, int id, Bank* data, int channel, int flags) override;
    // Refuses only the ids of connect and disconnect messages.
    bool Broadcast(int id, Bank* data, int channel, int flags) override;
    bool Broadcast(int id, const std::string& data, int channel, int flags) override;

private:
    ENetHost host;  // null when the port could not be had
};
