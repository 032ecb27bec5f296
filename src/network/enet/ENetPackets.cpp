/*
 * Packs a message id and an optional bank into one ENet packet, hands it to a peer and unpacks it
 * on arrival. Text takes the same route by way of a temporary bank that the caller releases.
 * CreatePacket and ReadPacket must mirror each other, since both ends rely on the same four id
 * bytes.
 */
#include "network/enet/ENetPackets.h"

#include <limits>

#include "core/Bank.h"
#include "network/Message.h"

Bank* TextPayload(const std::string& text)
{
    if (text.empty()) return nullptr;
    // The extra byte holds the terminator: "hi" needs 3.
    Bank* bank = Bank::Create(static_cast<int>(text.size()) + 1);
    bank->PokeString(0, text);
    return bank;
}

enet::ENetPacket* CreatePacket(int id, Bank* payload, enet::enet_uint32 flags)
{
    const int payloadsize = payload != nullptr ? payload->GetSize() : 0;
    // Null data makes ENet allocate the space without filling it; the id and payload are written
    // below.
    enet::ENetPacket* packet = enet::enet_packet_create(nullptr, PacketIdSize + static_cast<size_t>(payloadsize), flags);
    if (packet == nullptr) return nullptr;
    const uint32_t word = static_cast<uint32_t>(id);
    // Lowest byte first whatever the machine's byte order: id 258 is written as 2, 1, 0, 0.
    for (int i = 0; i < PacketIdSize; ++i) packet->data[i] = static_cast<enet::enet_uint8>(word >> (8 * i));
    if (payloadsize > 0) payload->PeekMem(0, packet->data + PacketIdSize, payloadsize);
    return packet;
}

bool SendPacket(enet::ENetPeer* handle, enet::ENetPacket* packet)
{
    if (packet == nullptr) return false;
    if (handle != nullptr && enet::enet_peer_send(handle, PacketChannel, packet) == 0) return true;
    // A refused packet stays ours unless ENet queued part of it.
    if (packet->referenceCount == 0) enet::enet_packet_destroy(packet);
    return false;
}

Message* ReadPacket(const enet::ENetPacket* packet)
{
    if (packet == nullptr || packet->dataLength < static_cast<size_t>(PacketIdSize)) return nullptr;
    uint32_t word = 0;
    for (int i = 0; i < PacketIdSize; ++i) word |= static_cast<uint32_t>(packet->data[i]) << (8 * i);
    const int id = static_cast<int>(word);

    // ENet caps packets far below this; the check keeps the size an int regardless.
    const size_t payloadsize = packet->dataLength - PacketIdSize;
    if (payloadsize > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    // Stays null for a packet of exactly 4 bytes, which carries an id alone.
    Bank* data = nullptr;
    if (payloadsize > 0)
    {
        data = new Bank;
        if (!data->TryResize(static_cast<int>(payloadsize)))
        {
            data->Release();
            return nullptr;
        }
        data->PokeMem(0, packet->data + PacketIdSize, static_cast<int>(payloadsize));
    }
    return new Message(id, nullptr, data);
}
