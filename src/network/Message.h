#pragma once
#include "core/Ref.h"

class Bank;
class Peer;

// What a client or server hands its caller after servicing the network once:
// a connection, a disconnection, or a packet with its id and payload. The
// receiver owns the message and deletes it.
class Message
{
public:
    // Ids made locally from transport events. A packet may carry them too,
    // as any other id: it arrives as a data message with that id.
    static constexpr int Connect = -1;
    static constexpr int Disconnect = -2;

    // Send flags.
    static constexpr int Sequenced = 1;  // in order with the channel's other packets; clear: unsequenced
    static constexpr int Reliable = 2;   // acknowledged and resent until it arrives

    // Takes over the caller's reference of data (may be null); peer is not owned.
    Message(int id, Peer* peer, Bank* data);
    // Releases the data bank; never touches the peer.
    virtual ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    int id;
    Peer* peer;  // the remote end the message concerns, or null
    Ref<Bank> data;  // the payload after the id; null when there is none
};
