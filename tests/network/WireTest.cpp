// What the engine puts on the wire, and what it makes of packets it would
// never send itself, seen from raw ENet ends.
#include <memory>
#include <string>

#include "NetworkHarness.h"
#include "core/Bank.h"
#include "network/Address.h"
#include "network/Client.h"
#include "network/Message.h"
#include "network/Peer.h"
#include "network/Server.h"
#include "support/TestSupport.h"

namespace {
// Packets no engine message may come of: shorter than an id.
const std::string shortpackets[] = {"", "\x01", "\x01\x02", "\x01\x02\x03"};

// Packets and the data messages they make, in the order they are sent. The
// ids of connect and disconnect events are data like any other.
struct DataPacket
{
    std::string bytes;
    int id;
    std::string data;  // "" means no data bank
};
const DataPacket datapackets[] = {
    {WireId(Message::Connect), Message::Connect, ""},
    {WireId(Message::Disconnect) + std::string("\0", 1), Message::Disconnect, std::string("\0", 1)},
    {WireId(-104), -104, ""},
    {WireId(78) + "z", 78, "z"},
};

// Sends the short packets, then the data packets, from the raw end.
void SendShortThenData(RawHost* raw)
{
    for (const std::string& bytes : shortpackets) ASSERT_TRUE(raw->SendRaw(bytes));
    for (const DataPacket& packet : datapackets) ASSERT_TRUE(raw->SendRaw(packet.bytes));
}

// Packets arrive in order: each message is the next data packet's, naming no peer.
template <class NextMessage>
void ExpectDataMessages(NextMessage next)
{
    for (const DataPacket& packet : datapackets)
    {
        std::unique_ptr<Message> message = next();
        ASSERT_NE(nullptr, message) << packet.id;
        EXPECT_EQ(packet.id, message->id);
        EXPECT_EQ(nullptr, message->peer) << packet.id;
        EXPECT_EQ(packet.data, Bytes(message->data)) << packet.id;
        if (packet.data.empty()) EXPECT_EQ(nullptr, message->data) << packet.id;
    }
}

// An engine end linked over loopback to a raw ENet end, with the engine's
// connect message taken.
class Wire : public testing::Test
{
protected:
    // An engine client connected to a raw server.
    void ConnectClientToRawServer()
    {
        raw = RawHost::Listen();
        ASSERT_NE(nullptr, raw);
        net = std::make_unique<Loopback>(false);
        client = net->AddClient();
        ASSERT_NE(nullptr, client->Connect(Address(LoopbackHost, raw->port)));
        ASSERT_TRUE(raw->WaitConnected(net.get()));
        std::unique_ptr<Message> connected = net->NextClientMessage(client);
        ASSERT_NE(nullptr, connected);
        ASSERT_EQ(Message::Connect, connected->id);
    }

    // A raw client connected to an engine server; peer is the server's end of the link.
    void ConnectRawClientToServer()
    {
        net = std::make_unique<Loopback>();
        ASSERT_NE(nullptr, net->server);
        raw = RawHost::Connect(net->port);
        ASSERT_NE(nullptr, raw);
        ASSERT_TRUE(raw->WaitConnected(net.get()));
        std::unique_ptr<Message> connected = net->NextServerMessage();
        ASSERT_NE(nullptr, connected);
        peer = connected->peer;
    }

    std::unique_ptr<RawHost> raw;
    std::unique_ptr<Loopback> net;
    Client* client = nullptr;  // deleted by net
    Peer* peer = nullptr;      // deleted by net
};
}

TEST_F(Wire, ClientPacketsAreTheIdAndPayloadReliableOnChannelZero)
{
    ASSERT_NO_FATAL_FAILURE(ConnectClientToRawServer());

    struct Case
    {
        int id;
        std::string text;
        int channel;
        int flags;
        std::string wire;
    };
    const Case cases[] = {
        {0x01020304, "", 0, 0, std::string("\x04\x03\x02\x01", 4)},
        {-105, "", 3, 1, WireId(-105)},
        {-101, "hi", 3, 1, WireId(-101) + std::string("hi\0", 3)},
        {42, "abc", 0, 2, WireId(42) + std::string("abc\0", 4)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(client->Send(c.id, c.text, c.channel, c.flags)) << c.id;
        RawHost::Packet packet;
        ASSERT_TRUE(raw->NextPacket(&packet, net.get())) << c.id;
        EXPECT_EQ(c.wire, packet.bytes) << c.id;
        EXPECT_EQ(0, packet.channel) << c.id;
        EXPECT_EQ(enet::ENET_PACKET_FLAG_RELIABLE, packet.flags) << c.id;
    }

    Bank* bank = MakeBank(std::string("\x00\x01\x02", 3));
    EXPECT_TRUE(client->Send(5, bank, 2, 0));
    bank->Release();
    RawHost::Packet packet;
    ASSERT_TRUE(raw->NextPacket(&packet, net.get()));
    EXPECT_EQ(WireId(5) + std::string("\x00\x01\x02", 3), packet.bytes);
}

TEST_F(Wire, ServerFlagsBecomeENetPacketFlags)
{
    ASSERT_NO_FATAL_FAILURE(ConnectRawClientToServer());

    struct Case
    {
        int flags;
        enet::enet_uint32 received;
    };
    const Case cases[] = {
        {0, enet::ENET_PACKET_FLAG_UNSEQUENCED},
        {Message::Sequenced, 0},
        {Message::Reliable, enet::ENET_PACKET_FLAG_RELIABLE},
        {Message::Sequenced | Message::Reliable, enet::ENET_PACKET_FLAG_RELIABLE},
        {4, enet::ENET_PACKET_FLAG_UNSEQUENCED},  // unknown bits are ignored
    };
    for (const Case& c : cases)
    {
        for (bool broadcast : {false, true})
        {
            const bool sent = broadcast ? net->server->Broadcast(c.flags, "f", 5, c.flags)
                                        : net->server->Send(peer, c.flags, "f", 5, c.flags);
            EXPECT_TRUE(sent);
            RawHost::Packet packet;
            ASSERT_TRUE(raw->NextPacket(&packet, net.get())) << c.flags << " " << broadcast;
            EXPECT_EQ(WireId(c.flags) + std::string("f\0", 2), packet.bytes);
            EXPECT_EQ(0, packet.channel);
            EXPECT_EQ(c.received, packet.flags) << c.flags << " " << broadcast;
        }
    }
}

TEST_F(Wire, ServerDropsShortPacketsAndTakesEveryIdAsDataFromNoPeer)
{
    ASSERT_NO_FATAL_FAILURE(ConnectRawClientToServer());

    PrintCapture print;
    ASSERT_NO_FATAL_FAILURE(SendShortThenData(raw.get()));
    ExpectDataMessages([this] { return net->NextServerMessage(); });
    EXPECT_TRUE(print.Lines().empty());
    EXPECT_FALSE(raw->disconnected);
    EXPECT_TRUE(net->server->Send(peer, 1, "still connected", 0, 3));
}

TEST_F(Wire, ClientDropsShortPacketsAndTakesEveryIdAsData)
{
    ASSERT_NO_FATAL_FAILURE(ConnectClientToRawServer());

    ASSERT_NO_FATAL_FAILURE(SendShortThenData(raw.get()));
    ExpectDataMessages([this] { return net->NextClientMessage(client); });
    EXPECT_TRUE(client->Send(1, "still connected", 0, 3));
}
