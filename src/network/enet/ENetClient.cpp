#include "network/enet/ENetClient.h"

#include "core/Bank.h"
#include "core/Debug.h"
#include "network/Address.h"
#include "network/Message.h"
#include "network/enet/ENetConvert.h"
#include "network/enet/ENetLibrary.h"
#include "network/enet/ENetNetworkDriver.h"
#include "network/enet/ENetPackets.h"
#include "network/enet/ENetPeer.h"

namespace {
// One outgoing connection.
constexpr size_t ClientPeerCount = 1;
// Packets travel on channel 0, but the debugger link names channel 3: the
// connection opens enough channels for any channel its users name.
constexpr size_t ClientChannelCount = 4;
}

ENetClient::ENetClient()
{
    // "enet" here, "ENet" in the driver's message: both texts are the engine's own, as users know them.
    if (!ENetNetworkDriver::Initialize()) Debug::Error("Failed to initialize enet.");
    // No address: the client is not bound to a chosen port. Bandwidths 0: unlimited.
    host.reset(enet::enet_host_create(nullptr, ClientPeerCount, ClientChannelCount, 0, 0));
    if (host == nullptr) Debug::Error("Failed to create client.");
}

ENetClient::~ENetClient()
{
    Disconnect(true);
}

Peer* ENetClient::Connect(const Address& address)
{
    Disconnect(true);
    // Host 0 is what a name that did not resolve leaves. It names no server,
    // yet this system delivers an attempt to it to this machine, where any
    // server on the port would answer: the attempt is refused at once instead
    // of leaving a peer that times out later.
    if (address.host == 0) return nullptr;
    const enet::ENetAddress target = ToENet(address);
    enet::ENetPeer* handle = enet::enet_host_connect(host.get(), &target, ClientChannelCount, 0);
    if (handle == nullptr) return nullptr;
    // Made here rather than through the driver: the handle must go to an ENet peer.
    ENetPeer* enetpeer = new ENetPeer;
    enetpeer->Attach(handle);
    peer.reset(enetpeer);
    return enetpeer;
}

void ENetClient::Disconnect(bool force)
{
    ENetPeer* enetpeer = GetENetPeer();
    if (enetpeer == nullptr) return;
    enet::enet_host_flush(host.get());
    if (force)
    {
        // The peer's destructor drops the connection at once.
        peer = nullptr;
    }
    else if (enetpeer->handle != nullptr)
    {
        enet::enet_peer_disconnect(enetpeer->handle, 0);
    }
}

bool ENetClient::Send(int id, Bank* data, int, int)
{
    ENetPeer* enetpeer = GetENetPeer();
    if (enetpeer == nullptr) return false;
    return SendPacket(enetpeer->handle, CreatePacket(id, data, enet::ENET_PACKET_FLAG_RELIABLE));
}

bool ENetClient::Send(int id, const std::string& data, int channel, int flags)
{
    Bank* payload = TextPayload(data);
    const bool sent = Send(id, payload, channel, flags);
    if (payload != nullptr) payload->Release();
    return sent;
}

Message* ENetClient::Update(int timeout)
{
    enet::ENetEvent event;
    if (enet::enet_host_service(host.get(), &event, timeout < 0 ? 0 : static_cast<enet::enet_uint32>(timeout)) <= 0)
        return nullptr;

    ENetPeer* enetpeer = GetENetPeer();
    const bool ours = enetpeer != nullptr && enetpeer->handle == event.peer;
    switch (event.type)
    {
    case enet::ENET_EVENT_TYPE_CONNECT:
        return ours ? new Message(Message::Connect, enetpeer, nullptr) : nullptr;
    case enet::ENET_EVENT_TYPE_DISCONNECT:
        if (!ours) return nullptr;
        enet::enet_host_flush(host.get());
        return new Message(Message::Disconnect, nullptr, nullptr);
    case enet::ENET_EVENT_TYPE_RECEIVE:
    {
        Message* message = ReadPacket(event.packet);
        enet::enet_packet_destroy(event.packet);
        return message;
    }
    default:
        return nullptr;
    }
}

ENetPeer* ENetClient::GetENetPeer() const { return static_cast<ENetPeer*>(peer.get()); }
