#pragma once
// The wire format of the ENet driver: every packet is a 32-bit little-endian
// message id followed by the payload, on channel 0. Shared by client and server.
#include <string>

#include "network/enet/ENetLibrary.h"

class Bank;
class Message;

// Every packet travels on this channel, whatever channel the caller names.
constexpr enet::enet_uint8 PacketChannel = 0;
// Bytes of the message id at the start of every packet.
constexpr int PacketIdSize = 4;

// The text and its zero byte as a new bank; null for an empty text.
Bank* TextPayload(const std::string& text);
// A new packet of the id and the payload's bytes (null: the id alone).
enet::ENetPacket* CreatePacket(int id, Bank* payload, enet::enet_uint32 flags);
// Queues the packet to the peer on the packet channel; true when ENet took
// it (ENet then owns it), else the packet is destroyed.
bool SendPacket(enet::ENetPeer* handle, enet::ENetPacket* packet);
// A data message for a received packet; null for a packet shorter than its id.
// It names no peer, and any id is data here, the connect and disconnect ids
// too. The packet stays the caller's.
Message* ReadPacket(const enet::ENetPacket* packet);
