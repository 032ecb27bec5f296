/*
 * Binding a datagram socket to port 0 lets the system choose a free port, which is read back
 * before the socket is closed.
 */
#include "support/FreePort.h"

#include "network/enet/ENetLibrary.h"

uint16_t FreePort()
{
    enet::ENetSocket socket = enet::enet_socket_create(enet::ENET_SOCKET_TYPE_DATAGRAM);
    enet::ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = 0;
    uint16_t port = 0;
    if (enet::enet_socket_bind(socket, &address) == 0 && enet::enet_socket_get_address(socket, &address) == 0)
        port = address.port;
    enet::enet_socket_destroy(socket);
    return port;
}
