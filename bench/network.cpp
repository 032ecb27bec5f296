// Messages between a client and a server on loopback: the engine's ENet
// driver against a bare ENet pair doing the same work in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Bank.h"
#include "core/System.h"
#include "network/Address.h"
#include "network/Client.h"
#include "network/Message.h"
#include "network/Peer.h"
#include "network/Server.h"
#include "network/enet/ENetLibrary.h"
#include "support/FreePort.h"

namespace {
// Times two traffic patterns, a ping-pong of single messages and a one-way burst, over the
// engine's network classes and over raw ENet calls. The EnginePair and BarePair structs own the
// two ends, and both ends run on the one benchmark thread, so nothing moves unless a loop polls
// them. A benchmark builds a pair, calls Connect, then alternates sends with AwaitServer or
// AwaitClient, which poll both ends until one message lands. Connect must succeed first, since it
// fills in the peers that the sends address.
constexpr int PayloadSize = 64;
constexpr int MessagesPerBatch = 100;
constexpr int ReliableInOrder = Message::Reliable | Message::Sequenced;

// A connected engine client and server; the server's "data size" lines are
// switched off while it lives, so that the figures measure the network path.
struct EnginePair
{
    EnginePair()
    {
        System::SetPrintEnabled(false);
        // A port can be refused when the server tries to bind it, so each attempt asks for a fresh
        // one. If all attempts fail, server stays null and Connect reports it.
        for (int attempt = 0; attempt < ListenAttempts && server == nullptr; ++attempt)
        {
            port = FreePort();
            server = Server::Create(port);
        }
        client = Client::Create();
        payload = Bank::Create(PayloadSize);
        payload->Clear();
    }
    ~EnginePair()
    {
        payload->Release();
        delete client;
        delete serverpeer;
        delete server;
        System::SetPrintEnabled(true);
    }
    bool Connect()
    {
        if (server == nullptr || client->Connect(Address("127.0.0.1", port)) == nullptr) return false;
        bool clientup = false;
        // The two ends learn of the connection at different polls, so the loop runs until both
        // have. The cap turns a connection that never completes into a false return instead of a
        // hang.
        for (int i = 0; i < 100000 && (!clientup || serverpeer == nullptr); ++i)
        {
            if (Message* message = client->Update(0))
            {
                clientup = clientup || message->id == Message::Connect;
                delete message;
            }
            if (Message* message = server->Update(0))
            {
                // The peer is used after its message is deleted, as the address for the server's
                // replies, and the destructor deletes it before the server.
                if (message->id == Message::Connect) serverpeer = message->peer;
                delete message;
            }
        }
        return clientup && serverpeer != nullptr;
    }
    // Polls both ends until the server hands out a data message.
    void AwaitServer()
    {
        for (;;)
        {
            // Polling the client keeps its side of the traffic moving while the server waits.
            // Whatever it returns is discarded, which loses no data here because the server
            // replies only after this wait ends.
            delete client->Update(0);
            if (Message* message = server->Update(0))
            {
                // The benchmarks send ids 1 and 2, so a negative id is a notification and the wait
                // goes on.
                const bool data = message->id >= 0;
                delete message;
                if (data) return;
            }
        }
    }
    void AwaitClient()
    {
        for (;;)
        {
            delete server->Update(0);
            if (Message* message = client->Update(0))
            {
                const bool data = message->id >= 0;
                delete message;
                if (data) return;
            }
        }
    }

    Server* server = nullptr;
    Client* client = nullptr;
    Peer* serverpeer = nullptr;
    Bank* payload = nullptr;
    uint16_t port = 0;
};

// The same with ENet alone: hosts of the same sizes, packets of the same
// bytes, the payload copied out of every received packet.
struct BarePair
{
    BarePair()
    {
        enet::enet_initialize();
        for (int attempt = 0; attempt < ListenAttempts && server == nullptr; ++attempt)
        {
            enet::ENetAddress address;
            address.host = ENET_HOST_ANY;
            address.port = FreePort();
            server = enet::enet_host_create(&address, 1024, 64, 0, 0);
            port = address.port;
        }
        client = enet::enet_host_create(nullptr, 1, 4, 0, 0);
        // Four bytes of id followed by the payload, 68 bytes in all. Send rewrites only the first
        // four.
        packetbytes.assign(4 + PayloadSize, 0);
        received.resize(PayloadSize);
    }
    ~BarePair()
    {
        if (client != nullptr) enet::enet_host_destroy(client);
        if (server != nullptr) enet::enet_host_destroy(server);
    }
    bool Connect()
    {
        if (server == nullptr || client == nullptr) return false;
        enet::ENetAddress address;
        enet::enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        clientpeer = enet::enet_host_connect(client, &address, 4, 0);
        bool clientup = false;
        for (int i = 0; i < 100000 && (!clientup || serverpeer == nullptr); ++i)
        {
            enet::ENetEvent event;
            if (enet::enet_host_service(client, &event, 0) > 0 && event.type == enet::ENET_EVENT_TYPE_CONNECT) clientup = true;
            if (enet::enet_host_service(server, &event, 0) > 0 && event.type == enet::ENET_EVENT_TYPE_CONNECT)
                serverpeer = event.peer;
        }
        return clientup && serverpeer != nullptr;
    }
    void Send(enet::ENetPeer* peer, int32_t id)
    {
        std::memcpy(packetbytes.data(), &id, 4);
        // ENet copies the bytes into the packet, so the buffer can be reused at once. The send
        // only queues; the packet leaves when the host is next serviced. Reliable packets on one
        // channel arrive in order, matching ReliableInOrder.
        enet::enet_peer_send(peer, 0, enet::enet_packet_create(packetbytes.data(), packetbytes.size(), enet::ENET_PACKET_FLAG_RELIABLE));
    }
    // Services one host once; true when it received a packet.
    bool Receive(enet::ENetHost* host)
    {
        enet::ENetEvent event;
        if (enet::enet_host_service(host, &event, 0) <= 0 || event.type != enet::ENET_EVENT_TYPE_RECEIVE) return false;
        // The length check keeps the unsigned subtraction from wrapping on a short packet. A
        // 68-byte packet gives min(64, 68 - 4) = 64 bytes copied.
        if (event.packet->dataLength >= 4)
            std::memcpy(received.data(), event.packet->data + 4, std::min<size_t>(received.size(), event.packet->dataLength - 4));
        enet::enet_packet_destroy(event.packet);
        return true;
    }
    void AwaitServer()
    {
        // There is no timeout: this returns only once the server has received a packet. Connect
        // and disconnect events make Receive return false and are passed over.
        for (;;)
        {
            Receive(client);
            if (Receive(server)) return;
        }
    }
    void AwaitClient()
    {
        for (;;)
        {
            Receive(server);
            if (Receive(client)) return;
        }
    }

    enet::ENetHost* server = nullptr;
    enet::ENetHost* client = nullptr;
    // Both peers belong to their hosts and go away with them, so the destructor does not free them
    // separately.
    enet::ENetPeer* serverpeer = nullptr;
    enet::ENetPeer* clientpeer = nullptr;
    uint16_t port = 0;
    std::vector<enet::enet_uint8> packetbytes;
    std::vector<enet::enet_uint8> received;
};

void EngineRoundTrip(benchmark::State& state)
{
    EnginePair pair;
    // After SkipWithError the timed loop runs zero iterations, so the null peer of a failed
    // connection is never used.
    if (!pair.Connect()) state.SkipWithError("no loopback connection");
    for (auto _ : state)
    {
        pair.client->Send(1, pair.payload, 0, ReliableInOrder);
        pair.AwaitServer();
        pair.server->Send(pair.serverpeer, 2, pair.payload, 0, ReliableInOrder);
        pair.AwaitClient();
    }
    state.counters["round trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time is the basis for the rate, so time spent waiting on the loopback counts as well
// as CPU time.
BENCHMARK(EngineRoundTrip)->UseRealTime();

void BareENetRoundTrip(benchmark::State& state)
{
    BarePair pair;
    if (!pair.Connect()) state.SkipWithError("no loopback connection");
    for (auto _ : state)
    {
        pair.Send(pair.clientpeer, 1);
        pair.AwaitServer();
        pair.Send(pair.serverpeer, 2);
        pair.AwaitClient();
    }
    state.counters["round trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BareENetRoundTrip)->UseRealTime();

void EngineOneWay(benchmark::State& state)
{
    EnginePair pair;
    if (!pair.Connect()) state.SkipWithError("no loopback connection");
    for (auto _ : state)
    {
        for (int i = 0; i < MessagesPerBatch; ++i) pair.client->Send(1, pair.payload, 0, ReliableInOrder);
        // One wait consumes exactly one message, so the number of waits must equal the number of
        // sends. With fewer, unread messages would pile up from one iteration to the next; with
        // more, the last wait would never return.
        for (int i = 0; i < MessagesPerBatch; ++i) pair.AwaitServer();
    }
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * MessagesPerBatch), benchmark::Counter::kIsRate);
}
BENCHMARK(EngineOneWay)->UseRealTime();

void BareENetOneWay(benchmark::State& state)
{
    BarePair pair;
    if (!pair.Connect()) state.SkipWithError("no loopback connection");
    for (auto _ : state)
    {
        for (int i = 0; i < MessagesPerBatch; ++i) pair.Send(pair.clientpeer, 1);
        for (int i = 0; i < MessagesPerBatch; ++i) pair.AwaitServer();
    }
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * MessagesPerBatch), benchmark::Counter::kIsRate);
}
BENCHMARK(BareENetOneWay)->UseRealTime();
}
