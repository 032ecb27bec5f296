#include "network/Client.h"

#include "network/NetworkDriver.h"

Client* Client::Create() { return NetworkDriver::GetCurrent()->CreateClient(); }

Client::Client() : driver(NetworkDriver::current) {}

Client::~Client() = default;
