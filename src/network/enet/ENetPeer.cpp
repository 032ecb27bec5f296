/*
 * Ties an engine peer and an ENet peer together with a pointer each way, and clears both when they
 * part.
 */
#include "network/enet/ENetPeer.h"

#include "network/enet/ENetLibrary.h"

ENetPeer::ENetPeer() = default;

ENetPeer::~ENetPeer()
{
    if (handle == nullptr) return;
    enet::ENetPeer* peer = handle;
    Detach();
    enet::enet_peer_disconnect_now(peer, 0);
}

void ENetPeer::Attach(enet::_ENetPeer* peer)
{
    Detach();
    handle = peer;
    if (handle != nullptr) handle->data = this;
}

void ENetPeer::Detach()
{
    if (handle == nullptr) return;
    // A link that another engine peer has since set on this ENet peer is left alone.
    if (handle->data == this) handle->data = nullptr;
    handle = nullptr;
}
