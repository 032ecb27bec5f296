/*
 * Checks what deleting a message does to the bank and the peer it was built with, and pins the
 * numeric values of the reserved ids and the flags.
 */
#include "network/Message.h"

#include "core/Bank.h"
#include "network/Peer.h"
#include "support/CountsDestruction.h"
#include "support/TestSupport.h"

namespace {
using CountingPeer = CountsDestruction<Peer>;
}

TEST(Message, DeletingReleasesTheDataButNotThePeer)
{
    int destroyed = 0;
    CountingPeer peer(&destroyed);
    Bank* data = Bank::Create(3);
    data->AddRef();  // a second holder keeps the bank alive to look at it
    // The message uses up one of the two references, so the count drops from 2 to 1.
    delete new Message(5, &peer, data);
    EXPECT_EQ(1, data->GetRefCount());
    EXPECT_EQ(0, destroyed);
    data->Release();

    delete new Message(Message::Disconnect, nullptr, nullptr);
}

TEST(Message, ReservedIdsAndFlags)
{
    EXPECT_EQ(-1, Message::Connect);
    EXPECT_EQ(-2, Message::Disconnect);
    EXPECT_EQ(1, Message::Sequenced);
    EXPECT_EQ(2, Message::Reliable);
}
