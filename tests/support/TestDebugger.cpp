/*
 * Runs a small ENet server on a thread of its own and plays back scripted answers. The thread
 * loops in Serve, handles at most one event per pass in Service and sends the chosen replies
 * through Send. Test threads talk to it only through fields guarded by the mutex, and the
 * condition variable wakes their waits whenever the thread has changed something. The host and the
 * peer are used by the serving thread alone while it runs.
 */
#include "support/TestDebugger.h"

#include <chrono>

#include "network/enet/ENetLibrary.h"

namespace {
constexpr size_t PeerCount = 4;
constexpr size_t ChannelCount = 8;
// How long one service of the host may wait for an event.
constexpr enet::enet_uint32 ServiceWaitMs = 2;
constexpr const char* LoopbackHost = "127.0.0.1";
}

TestDebugger::TestDebugger(bool serve) : serving(serve), servingnow(serve)
{
    enet::enet_initialize();
    enet::ENetAddress address;
    enet::enet_address_set_host_ip(&address, LoopbackHost);
    // Port 0 lets the system pick a free port, which is why the bound address is read back below.
    address.port = 0;
    host = enet::enet_host_create(&address, PeerCount, ChannelCount, 0, 0);
    // Without a host no thread starts; SetServing and the destructor both allow for that.
    if (host == nullptr) return;
    enet::ENetAddress bound;
    if (enet::enet_socket_get_address(host->socket, &bound) == 0) port = bound.port;
    thread = std::thread(&TestDebugger::Serve, this);
}

// The thread must have ended before the host is destroyed, since it may be inside a service call.
// Joining can take as long as the replies still being sent, waits included.
TestDebugger::~TestDebugger()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    if (thread.joinable()) thread.join();
    if (host != nullptr) enet::enet_host_destroy(host);
}

void TestDebugger::OnConnect(const std::vector<Reply>& replies)
{
    std::lock_guard<std::mutex> lock(mutex);
    connectreplies = replies;
}

// Lists queue up and each stack dump uses one, in order. An empty list uses up its dump and sends
// nothing.
void TestDebugger::OnStop(const std::vector<Reply>& replies)
{
    std::lock_guard<std::mutex> lock(mutex);
    stopreplies.push_back(replies);
}

void TestDebugger::SetServing(bool value)
{
    std::unique_lock<std::mutex> lock(mutex);
    serving = value;
    // Serve copies the setting at the top of a pass, so a match means that the last pass under the
    // old setting is over. With no thread nothing would ever update servingnow, hence the second
    // condition.
    changed.wait(lock, [this] { return servingnow == serving || !thread.joinable(); });
}

// The count never goes down, so this also returns true at once when the connection has already
// been lost again.
bool TestDebugger::WaitConnected(int timeoutms)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutms), [this] { return connections > 0; });
}

bool TestDebugger::WaitDisconnected(int timeoutms)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutms), [this] { return disconnections > 0; });
}

bool TestDebugger::WaitForPackets(size_t count, int timeoutms)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutms), [&] { return packets.size() >= count; });
}

std::vector<TestDebugger::Received> TestDebugger::Packets() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return packets;
}

int TestDebugger::Connections() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return connections;
}

int TestDebugger::Disconnections() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return disconnections;
}

size_t TestDebugger::ConnectionChannels() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return channels;
}

// Lowest byte first, whatever the machine's own order: -101 is 0xffffff9b and becomes 9b ff ff ff.
// The unsigned copy keeps the shifts free of sign bits.
std::string TestDebugger::Int(int value)
{
    const uint32_t word = static_cast<uint32_t>(value);
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((word >> (8 * i)) & 0xff);
    return bytes;
}

std::string TestDebugger::Text(const std::string& text)
{
    return text + std::string(1, '\0');
}

// One entry {1, "a.lua", 5} gives 4 bytes of count, 4 of kind, 6 of text with its zero and 4 of
// line: 18 in all.
std::string TestDebugger::BreakpointPayload(const std::vector<Entry>& entries)
{
    std::string bytes = Int(static_cast<int>(entries.size()));
    for (const Entry& entry : entries) bytes += Int(entry.kind) + Text(entry.source) + Int(entry.line);
    return bytes;
}

void TestDebugger::Serve()
{
    for (;;)
    {
        bool serve = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) return;
            serve = serving;
            servingnow = serving;
        }
        changed.notify_all();
        if (serve)
            Service();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ServiceWaitMs));
    }
}

void TestDebugger::Service()
{
    enet::ENetEvent event;
    // Waits without the lock, so that tests can read the state meanwhile. Zero means no event came
    // in time, a negative value an error; both end this pass.
    if (enet::enet_host_service(host, &event, ServiceWaitMs) <= 0) return;

    std::vector<Reply> replies;
    {
        std::lock_guard<std::mutex> lock(mutex);
        switch (event.type)
        {
        case enet::ENET_EVENT_TYPE_CONNECT:
            peer = event.peer;
            channels = event.peer->channelCount;
            ++connections;
            replies = connectreplies;
            break;
        case enet::ENET_EVENT_TYPE_DISCONNECT:
            if (event.peer == peer) peer = nullptr;
            ++disconnections;
            break;
        case enet::ENET_EVENT_TYPE_RECEIVE:
        {
            Received received;
            // Copied because the packet is destroyed below. Packets shorter than the 4-byte id are
            // dropped without being recorded.
            const std::string bytes(reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength);
            if (bytes.size() >= 4)
            {
                uint32_t word = 0;
                // The cast through unsigned char stops a byte such as 0x9b from being
                // sign-extended over the higher bytes.
                for (int i = 0; i < 4; ++i) word |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
                received.id = static_cast<int>(word);
                received.payload = bytes.substr(4);
                packets.push_back(received);
                if (received.id == StackDump)
                {
                    if (stopreplies.empty())
                    {
                        replies = {Packet(Continue)};
                    }
                    else
                    {
                        replies = stopreplies.front();
                        stopreplies.pop_front();
                    }
                }
            }
            enet::enet_packet_destroy(event.packet);
            break;
        }
        default:
            break;
        }
    }
    // Waiters wake before the replies go out, so WaitConnected can return while the connection's
    // replies are still unsent. Sending happens outside the lock because a reply may sleep.
    changed.notify_all();
    for (const Reply& reply : replies) Send(reply);
}

void TestDebugger::Send(const Reply& reply)
{
    if (reply.waitms > 0)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(reply.waitms));
        return;
    }
    // The link may have dropped since the event; what remains of the list is then skipped, apart
    // from its waits.
    if (peer == nullptr) return;
    if (reply.disconnect)
    {
        // Only starts the disconnection: it completes in later service calls, which then report
        // the event that is counted in Service.
        enet::enet_peer_disconnect(peer, 0);
        return;
    }
    const std::string bytes = Int(reply.id) + reply.payload;
    enet::ENetPacket* packet = enet::enet_packet_create(bytes.data(), bytes.size(), enet::ENET_PACKET_FLAG_RELIABLE);
    // ENet owns the packet once it is queued; after a failed send it is still ours to destroy.
    if (enet::enet_peer_send(peer, 0, packet) != 0) enet::enet_packet_destroy(packet);
    // Sends now rather than at the next service call, which a following wait reply would delay.
    enet::enet_host_flush(host);
}
