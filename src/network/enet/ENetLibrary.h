#pragma once
// The ENet library for the network driver's implementation files only.
// ENet's C names (ENetPeer among them) collide with the engine's own ENet*
// classes, so its declarations live in the namespace enet. The system headers
// ENet pulls in are included first, so that they stay in the global namespace.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <unistd.h>

namespace enet {
#include <enet/enet.h>
}
