/*
 * Checks how an address is made from a host text, from numbers or from nothing. HostBytes turns
 * the stored host back into dotted text, so that the expected values stay readable; a text that
 * gives no IPv4 host must leave host 0.
 */
#include "network/Address.h"

#include <cstring>

#include "support/TestSupport.h"

namespace {
// The host's bytes in memory order (network byte order).
std::string HostBytes(const Address& address)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &address.host, 4);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
           std::to_string(bytes[3]);
}
}

TEST(Address, ResolvesHostTexts)
{
    struct Case
    {
        const char* hostname;
        const char* host;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"10.1.2.3", "10.1.2.3"},
        {"localhost", "127.0.0.1"},
        {"::1", "0.0.0.0"},  // the transport speaks IPv4 only
        {"", "0.0.0.0"},
    };
    for (const Case& c : cases)
    {
        Address address(c.hostname, 7777);
        EXPECT_EQ(c.host, HostBytes(address)) << c.hostname;
        EXPECT_EQ(7777, address.port) << c.hostname;
        EXPECT_EQ("", address.name) << c.hostname;
    }
}

TEST(Address, NumericAndDefaultConstructorsStoreTheirValues)
{
    // On a little-endian machine 0x0100007f lies in memory as 7f 00 00 01, which reads 127.0.0.1.
    // 65535 is the greatest port.
    Address numeric(0x0100007fu, 65535);
    EXPECT_EQ("127.0.0.1", HostBytes(numeric));
    EXPECT_EQ(65535, numeric.port);
    Address empty;
    EXPECT_EQ(0u, empty.host);
    EXPECT_EQ(0, empty.port);
    EXPECT_EQ("", empty.name);
}
