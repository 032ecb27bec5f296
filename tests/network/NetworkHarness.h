#pragma once
// Loopback helpers for the network tests: a server on a free port with
// clients, polled until a message arrives; and raw ENet ends that put on the
// wire what the engine itself never sends.
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/enet/ENetLibrary.h"
#include "support/FreePort.h"

class Bank;
class Client;
class Message;
class Peer;
class Server;

// How long a test waits for a message that should come over loopback: an
// upper bound only, generous for a loaded machine running tests in parallel.
constexpr int ExpectedWithinMs = 10000;
// How long a test listens for a message that should not come.
constexpr int QuietForMs = 60;

// A loopback address string for the engine's Address.
constexpr const char* LoopbackHost = "127.0.0.1";

// The bytes of a bank as a string ("" for null).
std::string Bytes(const Bank* bank);
// A new bank holding the bytes (null for nullptr text).
Bank* MakeBank(const std::string& bytes);
// The id as it goes on the wire: four little-endian bytes.
std::string WireId(int id);

// A server of the current driver on a free port, with engine clients, and the
// messages each has handed out and the test has not taken yet.
class Loopback
{
public:
    // With a server of the current driver on a free port, or with clients only.
    explicit Loopback(bool withserver = true);
    // Deletes the clients, then the peers the server handed out, then the server.
    ~Loopback();

    Server* server = nullptr;
    uint16_t port = 0;

    // A new client connected to the server: both connect messages have been
    // seen; the server's peer for it is returned in serverpeer.
    Client* AddConnectedClient(Peer** serverpeer = nullptr);
    // A new client, not connected.
    Client* AddClient();
    // Forgets a client the test deleted itself.
    void ForgetClient(Client* client);
    // Forgets a peer the test deleted itself.
    void ForgetPeer(Peer* peer);

    // The next message of the server or of a client, polling everything
    // meanwhile; null when none came within the time.
    std::unique_ptr<Message> NextServerMessage(int timeoutms = ExpectedWithinMs);
    std::unique_ptr<Message> NextClientMessage(Client* client, int timeoutms = ExpectedWithinMs);
    // Polls everything once, queueing whatever arrives.
    void Poll();

    std::vector<Peer*> serverpeers;  // handed out by connect messages; deleted by the destructor

private:
    std::vector<Client*> clients;
    std::deque<std::unique_ptr<Message>> serverqueue;
    std::map<Client*, std::deque<std::unique_ptr<Message>>> clientqueues;
};

// One raw ENet host: a listening server or a client with one connection.
class RawHost
{
public:
    // A server on 127.0.0.1 and a free port (read back into port).
    static std::unique_ptr<RawHost> Listen();
    // A client connecting to 127.0.0.1:port.
    static std::unique_ptr<RawHost> Connect(uint16_t port);
    ~RawHost();

    // Services the host once without waiting; connect events set peer.
    void Poll();
    // Polls this host and the engine's ends until the connection is up.
    bool WaitConnected(Loopback* loopback);
    // Sends raw bytes reliably on channel 0 to the peer, at once.
    bool SendRaw(const std::string& bytes);

    struct Packet
    {
        std::string bytes;
        int channel = 0;
        enet::enet_uint32 flags = 0;
    };
    // The next packet received, polling the engine end meanwhile.
    bool NextPacket(Packet* packet, Loopback* loopback, int timeoutms = ExpectedWithinMs);

    enet::ENetHost* host = nullptr;
    enet::ENetPeer* peer = nullptr;
    uint16_t port = 0;
    bool disconnected = false;

private:
    std::deque<Packet> packets;
};
