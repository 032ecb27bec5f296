/*
 * Exercises how the process-wide current driver is created on demand, replaced and cleared, and
 * how clients, servers and peers are made through it. The fixture reads the current driver before
 * each test and puts it back afterwards, so a test may install and release others as long as the
 * saved one stays alive. Objects made by a driver are checked for the pointer they keep to it.
 */
#include "network/NetworkDriver.h"

#include "network/Client.h"
#include "network/Peer.h"
#include "network/Server.h"
#include "network/enet/ENetNetworkDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestNetworkDriver.h"
#include "support/TestSupport.h"

namespace {
// Leaves the process's current driver as it found it.
class NetworkDriverTest : public ::testing::Test
{
protected:
    void SetUp() override { saved = NetworkDriver::GetCurrent(); }
    void TearDown() override { NetworkDriver::SetCurrent(saved); }
    NetworkDriver* saved = nullptr;
};
}

TEST_F(NetworkDriverTest, GetCurrentMakesOneENetDriver)
{
    NetworkDriver* first = NetworkDriver::GetCurrent();
    EXPECT_NE(nullptr, dynamic_cast<ENetNetworkDriver*>(first));
    EXPECT_EQ(first, NetworkDriver::GetCurrent());

    // Clearing the current driver must leave the first one alive, since TearDown makes it current
    // again. While it lives, the second cannot share its address, so comparing the pointers is
    // meaningful.
    NetworkDriver::SetCurrent(nullptr);
    NetworkDriver* second = NetworkDriver::GetCurrent();
    EXPECT_NE(first, second);
    EXPECT_NE(nullptr, dynamic_cast<ENetNetworkDriver*>(second));
    second->Release();
}

TEST_F(NetworkDriverTest, SetCurrentMakesCurrentAndDeletingClears)
{
    TestNetworkDriver* other = new TestNetworkDriver;
    TestNetworkDriver* driver = new TestNetworkDriver;
    EXPECT_EQ(saved, NetworkDriver::GetCurrent());  // constructing leaves the current driver alone
    // SetCurrent returns the driver it replaces, here the saved one.
    EXPECT_EQ(saved, NetworkDriver::SetCurrent(driver));
    EXPECT_EQ(driver, NetworkDriver::GetCurrent());

    other->Release();  // not current: the current driver stays
    EXPECT_EQ(driver, NetworkDriver::GetCurrent());

    driver->Release();
    NetworkDriver* replacement = NetworkDriver::GetCurrent();  // none was current: a new ENet driver
    EXPECT_NE(nullptr, dynamic_cast<ENetNetworkDriver*>(replacement));
    replacement->Release();
}

TEST_F(NetworkDriverTest, CreateGoesThroughTheCurrentDriver)
{
    ScopedCurrent<TestNetworkDriver> current;
    TestNetworkDriver& driver = *current.driver;
    // The test driver hands out no client or server, so the null results together with its records
    // show that the static calls reached it.
    EXPECT_EQ(nullptr, Client::Create());
    EXPECT_EQ(nullptr, Server::Create(4321));
    EXPECT_EQ(1, driver.clients);
    EXPECT_EQ(4321, driver.lastport);

    Peer* peer = driver.CreatePeer();
    EXPECT_EQ(&driver, peer->driver);
    EXPECT_EQ(0u, peer->address.host);
    delete peer;
}

TEST_F(NetworkDriverTest, ENetDriverMakesObjectsThatRecordIt)
{
    NetworkDriver* driver = NetworkDriver::GetCurrent();
    Client* client = driver->CreateClient();
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(driver, client->driver);
    EXPECT_EQ(nullptr, client->peer);
    Peer* peer = driver->CreatePeer();
    EXPECT_EQ(driver, peer->driver);
    delete peer;
    delete client;
}
