#pragma once
#include "network/Peer.h"

namespace enet {
struct _ENetPeer;
}

// A peer of the ENet driver: the engine's side of one ENet connection.
class ENetPeer : public Peer
{
public:
    ENetPeer();
    // Drops a live connection at once, without notice to anyone.
    ~ENetPeer() override;

    // Sets the ENet peer of the connection and links it back to this object.
    void Attach(enet::_ENetPeer* peer);
    // Forgets the ENet peer (its connection has ended or its host is going),
    // so that deleting this object no longer touches it.
    void Detach();

    enet::_ENetPeer* handle = nullptr;  // the connection's ENet peer, owned by its ENet host; null when detached
};
