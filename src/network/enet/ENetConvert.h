#pragma once
// Conversions between the engine's network types and ENet's, for the ENet
// driver's implementation files only: the one place the two sets of types meet.
#include "network/Address.h"
#include "network/Message.h"
#include "network/enet/ENetLibrary.h"
#include "network/enet/ENetPeer.h"

inline enet::ENetAddress ToENet(const Address& address)
{
    enet::ENetAddress result;
    result.host = address.host;
    result.port = address.port;
    return result;
}

// The ENet peer of an engine peer of this driver; null for null or a detached peer.
inline enet::ENetPeer* ToENet(Peer* peer)
{
    return peer != nullptr ? static_cast<ENetPeer*>(peer)->handle : nullptr;
}

// The engine peer an ENet peer is linked to (ENetPeer::Attach), or null.
inline ENetPeer* ToEngine(enet::ENetPeer* handle)
{
    return handle != nullptr ? static_cast<ENetPeer*>(handle->data) : nullptr;
}

// Message send flags to ENet packet flags: Reliable gives ENet's reliable
// flag; Sequenced clear gives ENet's unsequenced flag; other bits are ignored.
inline enet::enet_uint32 ToENetPacketFlags(int flags)
{
    enet::enet_uint32 result = 0;
    if ((flags & Message::Reliable) != 0) result |= enet::ENET_PACKET_FLAG_RELIABLE;
    if ((flags & Message::Sequenced) == 0) result |= enet::ENET_PACKET_FLAG_UNSEQUENCED;
    return result;
}
