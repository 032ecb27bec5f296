#pragma once
#include "network/Client.h"
#include "network/enet/ENetHost.h"

class ENetPeer;

// A client of the ENet driver: an ENet host for one outgoing connection.
class ENetClient : public Client
{
public:
    ENetClient();
    // Drops the connection at once, then destroys the host.
    ~ENetClient() override;

    Peer* Connect(const Address& address) override;
    void Disconnect(bool force) override;
    // Every packet goes reliable and in order on channel 0, whatever the
    // channel and flags say; the ids of connect and disconnect messages are refused.
    bool Send(int id, Bank* data, int channel, int flags) override;
    bool Send(int id, const std::string& data, int channel, int flags) override;
    // A connect message names the client's peer; disconnect and data messages name none.
    Message* Update(int timeout) override;

private:
    ENetPeer* GetENetPeer() const;

    ENetHost host;
};
