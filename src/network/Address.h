#pragma once
#include <cstdint>
#include <string>

// Where a network peer is: an IPv4 host and a UDP port. Copied by value.
class Address
{
public:
    // Host 0 (any address), port 0.
    Address();
    // Resolves a dotted IPv4 text or a host name through the current network
    // driver; a name that does not resolve (or no driver) leaves host 0, and a
    // later connection to it fails by time-out.
    Address(const std::string& hostname, uint16_t port);
    // The host is already in network byte order.
    Address(uint32_t host, uint16_t port);

    uint32_t host = 0;  // IPv4 address in network byte order; 0 means any
    uint16_t port = 0;  // UDP port in host byte order
    std::string name;   // left empty: nothing fills it
};
