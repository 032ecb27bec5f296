/*
 * Runs the listening side: connections, disconnections and packets come out of Update as messages,
 * one event at a time, and sends go to ENet as packets. An engine peer made on connect is found
 * again through the data pointer of its ENet peer, until a disconnect, a forced drop or the
 * server's destruction unlinks the two. The text overloads wrap the string in a bank and share the
 * bank path.
 */
#include "network/enet/ENetServer.h"

#include "core/Bank.h"
#include "core/String.h"
#include "core/System.h"
#include "network/Message.h"
#include "network/enet/ENetConvert.h"
#include "network/enet/ENetLibrary.h"
#include "network/enet/ENetPackets.h"
#include "network/enet/ENetPeer.h"

namespace {
constexpr size_t ServerPeerCount = 1024;
constexpr size_t ServerChannelCount = 64;
}

ENetServer::ENetServer(uint16_t port)
{
    const enet::ENetAddress address = ToENet(Address(ENET_HOST_ANY, port));
    // Bandwidths 0: unlimited.
    host.reset(enet::enet_host_create(&address, ServerPeerCount, ServerChannelCount, 0, 0));
}

ENetServer::~ENetServer()
{
    if (host == nullptr) return;
    // This runs before the host member is destroyed, while the peer array still exists. A peer
    // deleted later then finds no handle and leaves ENet alone.
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        ENetPeer* enginepeer = ToEngine(&host->peers[i]);
        if (enginepeer != nullptr) enginepeer->Detach();
    }
}

Message* ENetServer::Update(int timeout)
{
    if (host == nullptr) return nullptr;
    enet::ENetEvent event;
    // A negative timeout becomes 0, a poll without waiting; cast directly, -1 would mean about 49
    // days.
    if (enet::enet_host_service(host.get(), &event, timeout < 0 ? 0 : static_cast<enet::enet_uint32>(timeout)) <= 0)
        return nullptr;

    switch (event.type)
    {
    case enet::ENET_EVENT_TYPE_CONNECT:
    {
        ENetPeer* enginepeer = new ENetPeer;
        enginepeer->Attach(event.peer);
        return new Message(Message::Connect, enginepeer, nullptr);
    }
    case enet::ENET_EVENT_TYPE_DISCONNECT:
    {
        // The server's printed lines (this one, "Empty packet received?", "data size: ") are fixed texts.
        System::Print("Disconnected...");
        ENetPeer* enginepeer = ToEngine(event.peer);
        if (enginepeer == nullptr) return nullptr;
        enginepeer->Detach();
        return new Message(Message::Disconnect, enginepeer, nullptr);
    }
    case enet::ENET_EVENT_TYPE_RECEIVE:
    {
        if (event.packet == nullptr)
        {
            System::Print("Empty packet received?");
            return nullptr;
        }
        // A data message does not say which peer sent it.
        Message* message = ReadPacket(event.packet);
        enet::enet_packet_destroy(event.packet);
        return message;
    }
    default:
        return nullptr;
    }
}

void ENetServer::Disconnect(Peer* peer, bool force)
{
    // Taken before Detach, which clears the peer's own copy.
    enet::ENetPeer* handle = ToENet(peer);
    if (host == nullptr || handle == nullptr) return;
    // Gives queued packets a chance to go out first, since disconnecting discards those still
    // waiting.
    enet::enet_host_flush(host.get());
    if (force)
    {
        // No message follows, so the engine peer is done with the connection now.
        static_cast<ENetPeer*>(peer)->Detach();
        enet::enet_peer_disconnect_now(handle, 0);
    }
    else
    {
        // The link stays in place, so that the later disconnect event can still find the engine
        // peer.
        enet::enet_peer_disconnect(handle, 0);
    }
}

bool ENetServer::Send(Peer* peer, int id, const std::string& data, int channel, int flags)
{
    Bank* payload = TextPayload(data);
    const bool sent = Send(peer, id, payload, channel, flags);
    // The packet holds its own copy of the bytes, so the bank can go right away.
    if (payload != nullptr) payload->Release();
    return sent;
}

bool ENetServer::Send(Peer* peer, int id, Bank* data, int, int flags)
{
    enet::ENetPacket* packet = CreatePacket(id, data, ToENetPacketFlags(flags));
    if (packet == nullptr) return false;
    // The length counts the id: the text "hi" gives 4 + 3 = 7. It is printed before the send, so
    // also when the send then fails.
    System::Print("data size: " + String::FromULong(packet->dataLength));
    return SendPacket(ToENet(peer), packet);
}

bool ENetServer::Broadcast(int id, Bank* data, int, int flags)
{
    if (host == nullptr) return false;
    enet::ENetPacket* packet = CreatePacket(id, data, ToENetPacketFlags(flags));
    if (packet == nullptr) return false;
    // ENet frees the packet after its last peer sent it, or at once when none is connected.
    enet::enet_host_broadcast(host.get(), PacketChannel, packet);
    // True means the packet was made and handed over, even when no peer is connected.
    return true;
}

bool ENetServer::Broadcast(int id, const std::string& data, int channel, int flags)
{
    Bank* payload = TextPayload(data);
    const bool sent = Broadcast(id, payload, channel, flags);
    if (payload != nullptr) payload->Release();
    return sent;
}
