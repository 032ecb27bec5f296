/*
 * Drives both ends of a loopback connection from the test's own thread. The ends have to be polled
 * to make progress, so the wait loops alternate polling with a short sleep until something arrives
 * or the time is up. Loopback moves the messages of server and clients into owning queues, from
 * which the Next functions take the oldest; RawHost queues ENet packets the same way. Waiting on a
 * raw host also polls the engine's ends when a Loopback is given, since a handshake needs both
 * sides serviced.
 */
#include "NetworkHarness.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "core/Bank.h"
#include "network/Address.h"
#include "network/Client.h"
#include "network/Message.h"
#include "network/Peer.h"
#include "network/Server.h"

namespace {
using Clock = std::chrono::steady_clock;

// The clock is monotonic, so changes to the system time do not affect the waits.
bool TimeLeft(Clock::time_point start, int timeoutms)
{
    return Clock::now() - start < std::chrono::milliseconds(timeoutms);
}

void Nap() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }
}

std::string Bytes(const Bank* bank)
{
    if (bank == nullptr || bank->GetSize() == 0) return "";
    // Passing the length keeps zero bytes, such as the terminator after a sent text.
    return std::string(bank->GetBuffer(), bank->GetSize());
}

Bank* MakeBank(const std::string& bytes)
{
    Bank* bank = Bank::Create(static_cast<int>(bytes.size()));
    if (!bytes.empty()) bank->PokeMem(0, bytes.data(), static_cast<int>(bytes.size()));
    return bank;
}

std::string WireId(int id)
{
    // Going through unsigned gives negative ids their two's complement bytes: -105 is 0xffffff97
    // and becomes 97 ff ff ff.
    const uint32_t word = static_cast<uint32_t>(id);
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((word >> (8 * i)) & 0xff);
    return bytes;
}

Loopback::Loopback(bool withserver)
{
    if (!withserver) return;
    // Another process can take the port between FreePort and the bind, so a failed attempt starts
    // over with a new port.
    for (int attempt = 0; attempt < ListenAttempts && server == nullptr; ++attempt)
    {
        port = FreePort();
        if (port != 0) server = Server::Create(port);
    }
    if (server == nullptr) ADD_FAILURE() << "no free port for a server";
}

Loopback::~Loopback()
{
    // Queued messages go first, while the peers they point to still exist.
    serverqueue.clear();
    clientqueues.clear();
    for (Client* client : clients) delete client;
    for (Peer* peer : serverpeers) delete peer;
    delete server;
}

Client* Loopback::AddClient()
{
    Client* client = Client::Create();
    clients.push_back(client);
    return client;
}

Client* Loopback::AddConnectedClient(Peer** serverpeer)
{
    Client* client = AddClient();
    // Connect only starts the handshake; the polling below completes it on both ends.
    Peer* peer = client->Connect(Address(LoopbackHost, port));
    EXPECT_NE(nullptr, peer);
    std::unique_ptr<Message> clientmessage = NextClientMessage(client);
    EXPECT_TRUE(clientmessage != nullptr && clientmessage->id == Message::Connect && clientmessage->peer == peer);
    std::unique_ptr<Message> servermessage = NextServerMessage();
    EXPECT_TRUE(servermessage != nullptr && servermessage->id == Message::Connect && servermessage->peer != nullptr);
    // The peer outlives the message that named it, because deleting a message leaves its peer
    // alone.
    if (serverpeer != nullptr) *serverpeer = servermessage != nullptr ? servermessage->peer : nullptr;
    return client;
}

void Loopback::ForgetClient(Client* client)
{
    // Without this, Poll would update the deleted client and the destructor would delete it again.
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
    clientqueues.erase(client);
}

void Loopback::ForgetPeer(Peer* peer)
{
    serverpeers.erase(std::remove(serverpeers.begin(), serverpeers.end(), peer), serverpeers.end());
}

void Loopback::Poll()
{
    if (server != nullptr)
    {
        while (Message* message = server->Update(0))
        {
            // Every peer a connect message hands out is the test's to delete.
            if (message->id == Message::Connect && message->peer != nullptr) serverpeers.push_back(message->peer);
            serverqueue.emplace_back(message);
        }
    }
    for (Client* client : clients)
    {
        while (Message* message = client->Update(0)) clientqueues[client].emplace_back(message);
    }
}

std::unique_ptr<Message> Loopback::NextServerMessage(int timeoutms)
{
    const Clock::time_point start = Clock::now();
    // Polling comes before the first check, so even a timeout of 0 polls once.
    for (Poll(); serverqueue.empty() && TimeLeft(start, timeoutms); Poll()) Nap();
    if (serverqueue.empty()) return nullptr;
    std::unique_ptr<Message> message = std::move(serverqueue.front());
    serverqueue.pop_front();
    return message;
}

std::unique_ptr<Message> Loopback::NextClientMessage(Client* client, int timeoutms)
{
    const Clock::time_point start = Clock::now();
    // References into a std::map survive insertions, so this one stays valid while Poll adds
    // queues for other clients.
    std::deque<std::unique_ptr<Message>>& queue = clientqueues[client];
    for (Poll(); queue.empty() && TimeLeft(start, timeoutms); Poll()) Nap();
    if (queue.empty()) return nullptr;
    std::unique_ptr<Message> message = std::move(queue.front());
    queue.pop_front();
    return message;
}

std::unique_ptr<RawHost> RawHost::Listen()
{
    std::unique_ptr<RawHost> raw(new RawHost);
    for (int attempt = 0; attempt < ListenAttempts && raw->host == nullptr; ++attempt)
    {
        enet::ENetAddress address;
        enet::enet_address_set_host_ip(&address, LoopbackHost);
        address.port = FreePort();
        // A port already in use gives a null host, which leads to another attempt. The host takes
        // up to 4 peers with 8 channels each, without bandwidth limits.
        raw->host = enet::enet_host_create(&address, 4, 8, 0, 0);
        raw->port = address.port;
    }
    return raw->host != nullptr ? std::move(raw) : nullptr;
}

std::unique_ptr<RawHost> RawHost::Connect(uint16_t port)
{
    std::unique_ptr<RawHost> raw(new RawHost);
    raw->host = enet::enet_host_create(nullptr, 1, 8, 0, 0);
    if (raw->host == nullptr) return nullptr;
    enet::ENetAddress address;
    enet::enet_address_set_host_ip(&address, LoopbackHost);
    address.port = port;
    // This only queues the connection request; peer stays null until Poll sees the connect event.
    if (enet::enet_host_connect(raw->host, &address, 8, 0) == nullptr) return nullptr;
    return raw;
}

RawHost::~RawHost()
{
    if (host != nullptr) enet::enet_host_destroy(host);
}

void RawHost::Poll()
{
    enet::ENetEvent event;
    while (enet::enet_host_service(host, &event, 0) > 0)
    {
        switch (event.type)
        {
        case enet::ENET_EVENT_TYPE_CONNECT:
            peer = event.peer;
            break;
        case enet::ENET_EVENT_TYPE_DISCONNECT:
            disconnected = true;
            break;
        case enet::ENET_EVENT_TYPE_RECEIVE:
            // The bytes are copied out first because the receiver has to destroy the packet.
            packets.push_back({std::string(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength),
                               event.channelID, event.packet->flags});
            enet::enet_packet_destroy(event.packet);
            break;
        default:
            break;
        }
    }
}

bool RawHost::WaitConnected(Loopback* loopback)
{
    const Clock::time_point start = Clock::now();
    for (; peer == nullptr && TimeLeft(start, ExpectedWithinMs); Nap())
    {
        Poll();
        if (loopback != nullptr) loopback->Poll();
    }
    return peer != nullptr;
}

bool RawHost::SendRaw(const std::string& bytes)
{
    enet::ENetPacket* packet = enet::enet_packet_create(bytes.data(), bytes.size(), enet::ENET_PACKET_FLAG_RELIABLE);
    // ENet takes over the packet only when the send succeeds (0), so with no peer or a failed send
    // it is destroyed below.
    if (peer != nullptr && enet::enet_peer_send(peer, 0, packet) == 0)
    {
        enet::enet_host_flush(host);  // out now: the test polls only the engine's end
        return true;
    }
    enet::enet_packet_destroy(packet);
    return false;
}

bool RawHost::NextPacket(Packet* packet, Loopback* loopback, int timeoutms)
{
    const Clock::time_point start = Clock::now();
    // A packet already queued is returned without polling, and with a timeout of 0 nothing is
    // polled at all.
    for (; packets.empty() && TimeLeft(start, timeoutms); Nap())
    {
        Poll();
        if (loopback != nullptr) loopback->Poll();
    }
    if (packets.empty()) return false;
    *packet = packets.front();
    packets.pop_front();
    return true;
}
