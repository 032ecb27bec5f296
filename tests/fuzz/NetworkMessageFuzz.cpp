// Packets from a network peer, read into messages (a 32-bit id, then the
// payload) by the ENet driver.
#include "FuzzSupport.h"
#include "core/Bank.h"
#include "network/Message.h"
#include "network/enet/ENetPackets.h"

namespace {
// The bytes of a packet the driver's own writer makes.
std::string PacketBytes(int id, const std::string& text)
{
    Bank* payload = TextPayload(text);
    enet::ENetPacket* packet = CreatePacket(id, payload, 0);
    if (payload != nullptr) payload->Release();
    std::string bytes(reinterpret_cast<const char*>(packet->data), packet->dataLength);
    enet::enet_packet_destroy(packet);
    return bytes;
}
}

std::vector<std::string> FuzzSeeds()
{
    return {PacketBytes(7, "hello"), PacketBytes(-5, ""), PacketBytes(2147483647, std::string(300, 'p'))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    enet::ENetPacket* packet = enet::enet_packet_create(data, size, 0);
    if (packet == nullptr) return 0;
    delete ReadPacket(packet);
    enet::enet_packet_destroy(packet);
    return 0;
}
