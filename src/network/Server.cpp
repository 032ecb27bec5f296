#include "network/Server.h"

#include "network/NetworkDriver.h"

Server* Server::Create(uint16_t port) { return NetworkDriver::GetCurrent()->CreateServer(port); }

Server::Server() : driver(NetworkDriver::current) {}

Server::~Server() = default;
