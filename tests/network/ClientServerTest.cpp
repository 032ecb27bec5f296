// Engine clients and servers talking over loopback.
#include <chrono>
#include <memory>
#include <string>

#include "NetworkHarness.h"
#include "core/Bank.h"
#include "network/Address.h"
#include "network/Client.h"
#include "network/Message.h"
#include "network/NetworkDriver.h"
#include "network/Peer.h"
#include "network/Server.h"
#include "support/TestSupport.h"

namespace {
// One way of sending an id with a payload, and what the other end receives.
struct SendCase
{
    const char* name;
    int id;
    // Chooses the overload and its argument: a null bank, a bank holding the payload, or the
    // payload as text.
    enum Form { NoBank, BankForm, TextForm } form;
    std::string payload;   // bank bytes or text
    int channel;
    int flags;
    std::string received;  // the payload bytes on arrival; "" means no data bank
};

// Shared by the client, server and broadcast tests, which holds the three ways of sending to the
// same arrivals. Text travels with its closing zero byte, so "abc" arrives as 4 bytes, while an
// empty text or bank arrives as no bank at all. Binary payloads give their length, as the string
// would otherwise end at its first zero byte.
const SendCase sendcases[] = {
    {"id alone", 7, SendCase::NoBank, "", 0, 3, ""},
    {"empty bank", 8, SendCase::BankForm, "", 0, 3, ""},
    {"bank", 0x12345678, SendCase::BankForm, std::string("\x01\x00\xff\x7f", 4), 0, 3, std::string("\x01\x00\xff\x7f", 4)},
    {"text keeps its zero byte", -101, SendCase::TextForm, "abc", 0, 3, std::string("abc\0", 4)},
    {"empty text", 9, SendCase::TextForm, "", 0, 3, ""},
    {"debugger channel", -108, SendCase::TextForm, "oops", 3, Message::Sequenced, std::string("oops\0", 5)},
    {"channel past those opened", 10, SendCase::TextForm, "x", 99, 3, std::string("x\0", 2)},
    {"large bank in fragments", 11, SendCase::BankForm, std::string(20000, 'q'), 0, 3, std::string(20000, 'q')},
};

// Sends a case in its form. With NoBank the pointer is null but still typed Bank*, which picks the
// bank overload.
bool ClientSend(Client* client, const SendCase& c)
{
    if (c.form == SendCase::TextForm) return client->Send(c.id, c.payload, c.channel, c.flags);
    Bank* bank = c.form == SendCase::BankForm ? MakeBank(c.payload) : nullptr;
    const bool sent = client->Send(c.id, bank, c.channel, c.flags);
    // Our own reference goes as soon as Send returns, so the case also shows that the caller need
    // not keep the bank until it arrives.
    if (bank != nullptr) bank->Release();
    return sent;
}

// As ClientSend, but addressed to one peer of the server.
bool ServerSend(Server* server, Peer* peer, const SendCase& c)
{
    if (c.form == SendCase::TextForm) return server->Send(peer, c.id, c.payload, c.channel, c.flags);
    Bank* bank = c.form == SendCase::BankForm ? MakeBank(c.payload) : nullptr;
    const bool sent = server->Send(peer, c.id, bank, c.channel, c.flags);
    if (bank != nullptr) bank->Release();
    return sent;
}

// As ClientSend, for whatever peers the server has connected.
bool Broadcast(Server* server, const SendCase& c)
{
    if (c.form == SendCase::TextForm) return server->Broadcast(c.id, c.payload, c.channel, c.flags);
    Bank* bank = c.form == SendCase::BankForm ? MakeBank(c.payload) : nullptr;
    const bool sent = server->Broadcast(c.id, bank, c.channel, c.flags);
    if (bank != nullptr) bank->Release();
    return sent;
}

// Compares an arrived message with its case; peer is the one the message must name, null where it
// must name none. The ASSERT leaves just this function, so after a missing message the calling
// test goes on with its next step.
void ExpectReceived(const SendCase& c, const Message* message, Peer* peer)
{
    ASSERT_NE(nullptr, message) << c.name;
    EXPECT_EQ(c.id, message->id) << c.name;
    EXPECT_EQ(peer, message->peer) << c.name;
    if (c.received.empty())
    {
        // Nothing after the id must arrive as a null bank, not as a bank of size 0.
        EXPECT_EQ(nullptr, message->data) << c.name;
    }
    else
    {
        EXPECT_EQ(c.received, Bytes(message->data)) << c.name;
    }
}
}

// A connection is announced once at either end, without data. The client's message names the peer
// that Connect returned.
TEST(ClientServer, ConnectGivesOneMessageOnEachSide)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Client* client = net.AddClient();
    EXPECT_EQ(nullptr, client->Update(0));  // nothing pending: null at once
    // Connect returns its peer before the other side has answered, so having a peer does not yet
    // mean that sending works.
    Peer* peer = client->Connect(Address(LoopbackHost, net.port));
    ASSERT_NE(nullptr, peer);
    EXPECT_EQ(peer, client->peer.get());
    EXPECT_FALSE(client->Send(1, "early", 0, 3));  // still connecting

    std::unique_ptr<Message> clientmessage = net.NextClientMessage(client);
    ASSERT_NE(nullptr, clientmessage);
    EXPECT_EQ(Message::Connect, clientmessage->id);
    EXPECT_EQ(peer, clientmessage->peer);
    EXPECT_EQ(nullptr, clientmessage->data);

    std::unique_ptr<Message> servermessage = net.NextServerMessage();
    ASSERT_NE(nullptr, servermessage);
    EXPECT_EQ(Message::Connect, servermessage->id);
    EXPECT_NE(nullptr, servermessage->peer);
    EXPECT_EQ(nullptr, servermessage->data);

    // Waits a while for nothing: a second Connect message on either side would turn up here.
    EXPECT_EQ(nullptr, net.NextServerMessage(QuietForMs));
    EXPECT_EQ(nullptr, net.NextClientMessage(client, QuietForMs));
}

// Two clients send by turns, so that the server's messages are seen to come from both although
// none names its sender.
TEST(ClientServer, ClientSendsArriveNamingNoPeer)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Client* one = net.AddConnectedClient();
    Client* two = net.AddConnectedClient();

    for (const SendCase& c : sendcases)
    {
        // The client ignores channel and flags: everything goes reliable, in order.
        // A server's data messages do not say which peer sent them.
        EXPECT_TRUE(ClientSend(one, c)) << c.name;
        // The message lives until the end of this statement, long enough for the call;
        // ExpectReceived must not keep the pointer.
        ExpectReceived(c, net.NextServerMessage().get(), nullptr);
        EXPECT_TRUE(ClientSend(two, c)) << c.name;
        ExpectReceived(c, net.NextServerMessage().get(), nullptr);
    }
    // Flags of 0 are accepted too, and the message still arrives.
    EXPECT_TRUE(one->Send(1, "unreliable asked", 0, 0));
    std::unique_ptr<Message> message = net.NextServerMessage();
    ASSERT_NE(nullptr, message);
    EXPECT_EQ(1, message->id);
    EXPECT_EQ(nullptr, message->peer);
}

// The server's Send to one peer prints a line with the size sent, once a call. Broadcast prints
// none, as the next test shows.
TEST(ClientServer, ServerSendsArriveAndPrintTheirSize)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Peer* peer = nullptr;
    Client* client = net.AddConnectedClient(&peer);

    for (const SendCase& c : sendcases)
    {
        // A new capture for each case, so that the line count below belongs to this send alone.
        PrintCapture print;
        EXPECT_TRUE(ServerSend(net.server, peer, c)) << c.name;
        // The id takes 4 bytes and a text that is not empty adds its zero byte: "abc" makes 4 + 3
        // + 1 = 8, an empty text 4, the bank of 20000 bytes 20004.
        const size_t wiresize = 4 + (c.form == SendCase::TextForm && !c.payload.empty() ? c.payload.size() + 1
                                                                                         : c.payload.size());
        ASSERT_EQ(1u, print.Lines().size()) << c.name;
        EXPECT_EQ("data size: " + std::to_string(wiresize), print.Lines()[0]) << c.name;
        // A client's data messages name no peer.
        ExpectReceived(c, net.NextClientMessage(client).get(), nullptr);
    }
}

TEST(ClientServer, BroadcastReachesEveryConnectedPeerOnce)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    {
        // The capture has a block of its own, so it ends before the clients connect.
        PrintCapture print;
        EXPECT_TRUE(net.server->Broadcast(1, "nobody", 0, 3));  // no peer: true, nothing sent
        EXPECT_TRUE(print.Lines().empty());
    }
    Client* one = net.AddConnectedClient();
    Client* two = net.AddConnectedClient();

    for (const SendCase& c : sendcases)
    {
        PrintCapture print;
        EXPECT_TRUE(Broadcast(net.server, c)) << c.name;
        EXPECT_TRUE(print.Lines().empty()) << c.name;
        ExpectReceived(c, net.NextClientMessage(one).get(), nullptr);
        ExpectReceived(c, net.NextClientMessage(two).get(), nullptr);
    }
    // A message delivered twice would still be waiting here. The first call has already spent the
    // quiet time, so the second asks without waiting again.
    EXPECT_EQ(nullptr, net.NextClientMessage(one, QuietForMs));
    EXPECT_EQ(nullptr, net.NextClientMessage(two, 0));
}

// The ids of connect and disconnect events are the application's to send too:
// they arrive as data, and the connection goes on.
TEST(ClientServer, EventIdsTravelAsData)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Peer* peer = nullptr;
    Client* client = net.AddConnectedClient(&peer);
    PrintCapture print;  // the server's sends print their sizes
    for (int id : {Message::Connect, Message::Disconnect})
    {
        // The same id with and without data: the form without data looks most like a real event,
        // and a null peer is what tells it apart from a Connect message.
        const SendCase text{"text", id, SendCase::TextForm, "fake", 0, 3, std::string("fake\0", 5)};
        const SendCase alone{"id alone", id, SendCase::NoBank, "", 0, 3, ""};
        for (const SendCase& c : {text, alone})
        {
            SCOPED_TRACE(id);
            EXPECT_TRUE(ClientSend(client, c)) << c.name;
            ExpectReceived(c, net.NextServerMessage().get(), nullptr);
            EXPECT_TRUE(ServerSend(net.server, peer, c)) << c.name;
            ExpectReceived(c, net.NextClientMessage(client).get(), nullptr);
            EXPECT_TRUE(Broadcast(net.server, c)) << c.name;
            ExpectReceived(c, net.NextClientMessage(client).get(), nullptr);
        }
    }
    EXPECT_EQ(nullptr, net.NextServerMessage(QuietForMs));
    EXPECT_EQ(nullptr, net.NextClientMessage(client, 0));
    // Send gives true only while connected, so these two show that neither end took the ids for a
    // real disconnect.
    EXPECT_TRUE(client->Send(1, "still connected", 0, 3));
    EXPECT_TRUE(net.server->Send(peer, 1, "still connected", 0, 3));
}

// Without a connection a send returns false, whether the peer is missing, null or attached to
// nothing.
TEST(ClientServer, SendsWithoutAConnectionFail)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Client* client = net.AddClient();
    EXPECT_FALSE(client->Send(1, "nobody", 0, 3));
    EXPECT_FALSE(client->Send(1, nullptr, 0, 3));
    client->Disconnect(false);  // no peer: nothing happens
    client->Disconnect(true);
    EXPECT_EQ(nullptr, client->peer);

    EXPECT_FALSE(net.server->Send(nullptr, 1, "nobody", 0, 3));
    // Comes straight from the driver, not from a server or client, so the test deletes it itself.
    Peer* loose = NetworkDriver::GetCurrent()->CreatePeer();  // attached to no connection
    EXPECT_FALSE(net.server->Send(loose, 1, "nobody", 0, 3));
    delete loose;
}

// Both ends get a Disconnect message. The server's names the peer that left, the client's names
// none.
TEST(ClientServer, GracefulClientDisconnect)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Peer* peer = nullptr;
    Client* client = net.AddConnectedClient(&peer);
    // Started once the connection stands, so it holds what the disconnect prints: one line,
    // although two messages arrive.
    PrintCapture print;
    client->Disconnect(false);
    EXPECT_NE(nullptr, client->peer);  // kept until the next Connect or a forced Disconnect

    std::unique_ptr<Message> clientmessage = net.NextClientMessage(client);
    ASSERT_NE(nullptr, clientmessage);
    EXPECT_EQ(Message::Disconnect, clientmessage->id);
    EXPECT_EQ(nullptr, clientmessage->peer);
    std::unique_ptr<Message> servermessage = net.NextServerMessage();
    ASSERT_NE(nullptr, servermessage);
    EXPECT_EQ(Message::Disconnect, servermessage->id);
    EXPECT_EQ(peer, servermessage->peer);
    EXPECT_EQ(std::vector<std::string>{"Disconnected..."}, print.Lines());

    // client->peer is still set here, yet the send fails: a peer that is not null is no proof of a
    // connection.
    EXPECT_FALSE(client->Send(1, "after", 0, 3));
    EXPECT_EQ(nullptr, net.NextClientMessage(client, QuietForMs));
}

// Forcing clears the client's peer at once and gives the client no message, while the server still
// hears of it.
TEST(ClientServer, ForcedClientDisconnectGivesNoClientMessage)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Peer* peer = nullptr;
    Client* client = net.AddConnectedClient(&peer);
    client->Disconnect(true);
    EXPECT_EQ(nullptr, client->peer);

    std::unique_ptr<Message> servermessage = net.NextServerMessage();
    ASSERT_NE(nullptr, servermessage);
    EXPECT_EQ(Message::Disconnect, servermessage->id);
    EXPECT_EQ(peer, servermessage->peer);
    EXPECT_EQ(nullptr, net.NextClientMessage(client, QuietForMs));
}

// Seen from the server, force takes away its own message and the printed line; the client is told
// either way. Each round gets a new Loopback, so nothing is left over from the other.
TEST(ClientServer, ServerDisconnectsAPeer)
{
    for (bool force : {false, true})
    {
        Loopback net;
        ASSERT_NE(nullptr, net.server);
        Peer* peer = nullptr;
        Client* client = net.AddConnectedClient(&peer);
        PrintCapture print;
        net.server->Disconnect(peer, force);

        std::unique_ptr<Message> clientmessage = net.NextClientMessage(client);
        ASSERT_NE(nullptr, clientmessage) << force;
        EXPECT_EQ(Message::Disconnect, clientmessage->id) << force;
        // The forced round expects silence and waits just the quiet time; the other may take as
        // long as a message is allowed to.
        std::unique_ptr<Message> servermessage = net.NextServerMessage(force ? QuietForMs : ExpectedWithinMs);
        if (force)
        {
            EXPECT_EQ(nullptr, servermessage);
            EXPECT_TRUE(print.Lines().empty());
        }
        else
        {
            ASSERT_NE(nullptr, servermessage);
            EXPECT_EQ(Message::Disconnect, servermessage->id);
            EXPECT_EQ(peer, servermessage->peer);
            EXPECT_EQ(std::vector<std::string>{"Disconnected..."}, print.Lines());
        }
        // The peer object still exists after both kinds of disconnect, but nothing can be sent to
        // it any more.
        EXPECT_FALSE(net.server->Send(peer, 1, "gone", 0, 3)) << force;
    }
}

// Connect on a client that is already connected replaces the connection. The client gets no
// Disconnect message for the old one.
TEST(ClientServer, ConnectAgainDropsTheOldConnectionSilently)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Peer* firstserverpeer = nullptr;
    Client* client = net.AddConnectedClient(&firstserverpeer);
    Peer* peer = client->Connect(Address(LoopbackHost, net.port));
    ASSERT_NE(nullptr, peer);

    // The client hears only of the new connection; the server of both.
    std::unique_ptr<Message> clientmessage = net.NextClientMessage(client);
    ASSERT_NE(nullptr, clientmessage);
    EXPECT_EQ(Message::Connect, clientmessage->id);
    EXPECT_EQ(peer, clientmessage->peer);
    // The server may hear of the old connection's end and of the new one in either order, so two
    // messages are taken and sorted by id and peer.
    bool olddropped = false, newconnected = false;
    for (int i = 0; i < 2; ++i)
    {
        std::unique_ptr<Message> message = net.NextServerMessage();
        ASSERT_NE(nullptr, message);
        if (message->id == Message::Disconnect && message->peer == firstserverpeer) olddropped = true;
        if (message->id == Message::Connect && message->peer != firstserverpeer) newconnected = true;
    }
    EXPECT_TRUE(olddropped);
    EXPECT_TRUE(newconnected);
    EXPECT_TRUE(client->Send(2, "on the new one", 0, 3));
    // Comes right after the two events, so the send went over the new connection and no third
    // event lay between.
    std::unique_ptr<Message> data = net.NextServerMessage();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(2, data->id);
}

// Deleting the peer object is itself a way to end a connection: the client is told, the server
// gets no message.
TEST(ClientServer, DeletingAServerPeerDropsItsConnection)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Peer* peer = nullptr;
    Client* client = net.AddConnectedClient(&peer);
    // The harness must let go of the peer first, because the test deletes it.
    net.ForgetPeer(peer);
    delete peer;
    std::unique_ptr<Message> clientmessage = net.NextClientMessage(client);
    ASSERT_NE(nullptr, clientmessage);
    EXPECT_EQ(Message::Disconnect, clientmessage->id);
    EXPECT_EQ(nullptr, net.NextServerMessage(QuietForMs));
}

// A peer whose connection ended must not reach the connection that reuses its slot.
TEST(ClientServer, DeletingAnEndedPeerLeavesTheNextConnectionAlone)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    // Both rounds share one server, so that a later connection can take the slot an earlier one
    // left.
    for (bool force : {false, true})
    {
        Peer* old = nullptr;
        Client* first = net.AddConnectedClient(&old);
        net.server->Disconnect(old, force);
        // Only the unforced disconnect leaves a message at the server. It has to be taken now, or
        // it would be mistaken below for the reply with id 4.
        if (!force)
        {
            ASSERT_NE(nullptr, net.NextServerMessage());  // the disconnect message
        }
        std::unique_ptr<Message> firstmessage = net.NextClientMessage(first);
        ASSERT_NE(nullptr, firstmessage);
        EXPECT_EQ(Message::Disconnect, firstmessage->id);
        // The first client goes before the second connects, while its server peer is kept on
        // purpose.
        net.ForgetClient(first);
        delete first;

        Peer* current = nullptr;
        Client* second = net.AddConnectedClient(&current);
        net.ForgetPeer(old);
        // Deleted only now, with the new connection standing: this is the moment when a stale peer
        // could drop the wrong connection.
        delete old;

        // Sends in both directions show that the new connection survived the deletion.
        EXPECT_TRUE(net.server->Send(current, 3, "still here", 0, 3)) << force;
        std::unique_ptr<Message> message = net.NextClientMessage(second);
        ASSERT_NE(nullptr, message) << force;
        EXPECT_EQ(3, message->id) << force;
        EXPECT_TRUE(second->Send(4, "back", 0, 3));
        message = net.NextServerMessage();
        ASSERT_NE(nullptr, message);
        EXPECT_EQ(4, message->id);
        // The slot's events name the peer of the connection now in it.
        second->Disconnect(false);
        message = net.NextServerMessage();
        ASSERT_NE(nullptr, message) << force;
        EXPECT_EQ(Message::Disconnect, message->id) << force;
        EXPECT_EQ(current, message->peer) << force;
    }
}

// Peer and client are taken out of the harness, so that they are still there when the block ends
// and the server goes. Deleting them afterwards must not touch the server.
TEST(ClientServer, PeersMayOutliveTheirServer)
{
    Peer* peer = nullptr;
    Client* client = nullptr;
    {
        Loopback net;
        ASSERT_NE(nullptr, net.server);
        client = net.AddConnectedClient(&peer);
        net.ForgetClient(client);
        net.ForgetPeer(peer);
    }
    delete peer;  // the server is gone: the peer no longer reaches into it
    delete client;
}

// A second server on a port in use gives null, without printing anything.
TEST(ClientServer, APortHeldByAnotherServerIsRefused)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    PrintCapture print;
    EXPECT_EQ(nullptr, Server::Create(net.port));
    EXPECT_TRUE(print.Lines().empty());
}

// Host 0 is what a name that does not resolve leaves; the system would deliver it here.
TEST(ClientServer, AnUnresolvedAddressReachesNoServer)
{
    Loopback net;
    ASSERT_NE(nullptr, net.server);
    Client* client = net.AddClient();
    // Host 0 is refused at once with a null peer, unlike a host that does not answer, where
    // Connect still gives a peer.
    EXPECT_EQ(nullptr, client->Connect(Address(0u, net.port)));
    EXPECT_EQ(nullptr, client->peer);
    EXPECT_EQ(nullptr, net.NextServerMessage(QuietForMs));
    EXPECT_EQ(nullptr, net.NextClientMessage(client, 0));
}

// An attempt at host 0 would go to this machine: a listener here would take it
// as a connection coming in.
TEST(ClientServer, AnUnresolvedAddressSendsNothingToThisMachine)
{
    std::unique_ptr<RawHost> raw = RawHost::Listen();
    ASSERT_NE(nullptr, raw);
    // This time without a server of its own: the raw host is the listener, so that even a
    // half-made connection can be seen.
    Loopback net(false);
    Client* client = net.AddClient();
    EXPECT_EQ(nullptr, client->Connect(Address(0u, raw->port)));
    const auto start = std::chrono::steady_clock::now();
    // Both ends are polled for the whole quiet time. Were the raw host not polled, an attempt
    // could arrive unnoticed and the test would pass for the wrong reason.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(QuietForMs))
    {
        raw->Poll();
        net.Poll();
    }
    // Counts the slots in any state but disconnected, so a handshake just begun counts as well as
    // a finished connection.
    int attempts = 0;
    for (size_t i = 0; i < raw->host->peerCount; ++i)
        attempts += raw->host->peers[i].state != enet::ENET_PEER_STATE_DISCONNECTED ? 1 : 0;
    EXPECT_EQ(0, attempts);
}

// Connect gives a peer as soon as the attempt is under way, even if no answer ever comes; sending
// fails meanwhile.
TEST(ClientServer, ConnectingToNobodyGivesAPeerAndNoConnection)
{
    // A host that is never serviced answers nothing, and no other test can take its port.
    std::unique_ptr<RawHost> silent = RawHost::Listen();
    ASSERT_NE(nullptr, silent);
    Loopback net(false);
    Client* client = net.AddClient();
    Peer* peer = client->Connect(Address(LoopbackHost, silent->port));
    ASSERT_NE(nullptr, peer);
    EXPECT_FALSE(client->Send(1, "anyone?", 0, 3));
    std::unique_ptr<Message> message = net.NextClientMessage(client, QuietForMs);
    // Within the quiet time the attempt may still be pending or may have been given up, so silence
    // and Disconnect are both right. A Connect message is not.
    EXPECT_TRUE(message == nullptr || message->id == Message::Disconnect);
}
