/*
 * Builds messages that own their payload but merely point at their peer.
 */
#include "network/Message.h"

#include "core/Bank.h"

Message::Message(int id, Peer* peer, Bank* data) : id(id), peer(peer), data(Ref<Bank>::Adopt(data)) {}

Message::~Message() = default;
