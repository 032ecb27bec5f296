/*
 * Lets unique_ptr close an ENet host through ENet's own call.
 */
#include "network/enet/ENetHost.h"

#include "network/enet/ENetLibrary.h"

void ENetHostDestroyer::operator()(enet::_ENetHost* host) const
{
    enet::enet_host_destroy(host);
}
