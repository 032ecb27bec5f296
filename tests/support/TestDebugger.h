#pragma once
// A stand-in for the remote script debugger tool: a raw ENet server on
// 127.0.0.1 and a free port, served by its own thread, so that the engine
// can connect, stop and wait while the test's thread is busy (inside the
// engine in-process, or running the game program). Its answers are scripted:
// one list of replies for the connection, and one list per stack dump
// received; a stop without a scripted reply is let go with a continue.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace enet {
struct _ENetHost;
struct _ENetPeer;
}

class TestDebugger
{
public:
    // Message ids of the debugger protocol.
    static constexpr int StackDump = -101;
    static constexpr int ErrorText = -108;
    static constexpr int Break = -112;
    static constexpr int Breakpoints = -111;
    static constexpr int StepOut = -107;
    static constexpr int StepIn = -106;
    static constexpr int StepOver = -105;
    static constexpr int Continue = -104;

    // How long the waits below last at most unless told otherwise.
    static constexpr int DefaultWaitMs = 10000;

    // One thing the debugger does in answer: send a packet, drop the link
    // gracefully, or let time pass before the next reply.
    struct Reply
    {
        int id = 0;
        std::string payload;      // raw bytes after the id
        bool disconnect = false;  // instead of a packet
        int waitms = 0;           // instead of a packet
    };
    static Reply Packet(int id, const std::string& payload = "") { return {id, payload, false, 0}; }
    static Reply Disconnect() { return {0, "", true, 0}; }
    static Reply Wait(int milliseconds) { return {0, "", false, milliseconds}; }

    // A packet the engine sent.
    struct Received
    {
        int id = 0;
        std::string payload;
    };

    // Listens at once; the serving thread runs until destruction, serving the host or not.
    explicit TestDebugger(bool serving = true);
    ~TestDebugger();
    TestDebugger(const TestDebugger&) = delete;
    TestDebugger& operator=(const TestDebugger&) = delete;

    uint16_t Port() const { return port; }
    bool Listening() const { return host != nullptr; }

    // Sent as soon as the engine has connected.
    void OnConnect(const std::vector<Reply>& replies);
    // Sent in answer to the next stack dump that has no reply yet.
    void OnStop(const std::vector<Reply>& replies);
    // While false the thread leaves the host alone: nothing is received or
    // acknowledged. Returns once the thread follows the new setting.
    void SetServing(bool serving);

    // Waits until the engine is connected, or has disconnected after having been
    // connected. The waits are upper bounds, generous for a loaded machine.
    bool WaitConnected(int timeoutms = DefaultWaitMs);
    bool WaitDisconnected(int timeoutms = DefaultWaitMs);
    // Waits until count packets have arrived in all.
    bool WaitForPackets(size_t count, int timeoutms = DefaultWaitMs);
    std::vector<Received> Packets() const;
    int Connections() const;
    int Disconnections() const;
    // Channels of the engine's last connection.
    size_t ConnectionChannels() const;

    // Payload pieces of the protocol: a little-endian 32-bit integer; a text and its zero byte.
    static std::string Int(int value);
    static std::string Text(const std::string& text);
    // A breakpoint message's payload: the count, then kind, source and line per entry (kind 1 sets).
    struct Entry
    {
        int kind;
        std::string source;
        int line;
    };
    static std::string BreakpointPayload(const std::vector<Entry>& entries);

private:
    void Serve();
    void Service();
    void Send(const Reply& reply);

    enet::_ENetHost* host = nullptr;
    enet::_ENetPeer* peer = nullptr;  // the engine's connection, while it lasts
    uint16_t port = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool serving = true;
    bool servingnow = true;  // what the thread does now
    std::vector<Reply> connectreplies;
    std::deque<std::vector<Reply>> stopreplies;
    std::vector<Received> packets;
    int connections = 0;
    int disconnections = 0;
    size_t channels = 0;
    std::thread thread;
};
