#pragma once
#include <memory>

namespace enet {
struct _ENetHost;
}

// Destroys an ENet host with its connections (enet_host_destroy).
struct ENetHostDestroyer
{
    void operator()(enet::_ENetHost* host) const;
};

// An ENet host owned by the client or server that made it.
using ENetHost = std::unique_ptr<enet::_ENetHost, ENetHostDestroyer>;
