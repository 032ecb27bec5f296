#pragma once
#include <cstdint>
#include <functional>

#include "core/Time.h"
#include "steam/client/SteamApi.h"

// One request to the store client, waited for on the calling thread: the
// client's callbacks are pumped, with a pause after each pump, until the
// answer has been delivered. The wait also ends when the request was refused
// (the call handle 0, at once), when the caller's check after a pause says to
// stop, or after a time-out. An answer is known by its delivery, whatever its
// result code. Destroying the call unregisters a request still waited for, so
// a late answer never reaches it.
template <class Record>
class BlockingCall
{
public:
    // The longest wait for one answer.
    static constexpr uint32_t Timeout = 30000;  // ms

    BlockingCall() = default;
    BlockingCall(const BlockingCall&) = delete;
    BlockingCall& operator=(const BlockingCall&) = delete;

    // Waits for the answer to call; true when it was delivered. pause is in
    // milliseconds; keepgoing, when given, runs after each pause, and its false
    // ends the wait, even when the answer has just arrived.
    bool Wait(SteamCallHandle call, int pause, const std::function<bool()>& keepgoing = nullptr)
    {
        if (call == 0) return false;
        callresult.Set(call, this, &BlockingCall::OnAnswer);
        uint32_t start = Time::Millisecs();
        while (!delivered)
        {
            SteamAPI_RunCallbacks();
            Time::Delay(pause);
            if (keepgoing && !keepgoing()) return false;
            if (!delivered && Time::Millisecs() - start >= Timeout) return false;
        }
        return true;
    }

    // The answer; meaningful after a successful Wait.
    const Record& Answer() const { return answer; }
    // Delivered with the result code for success.
    bool Succeeded() const { return delivered && answer.result == ResultSuccess; }

private:
    void OnAnswer(Record* record, bool)
    {
        answer = *record;
        delivered = true;
    }

    Record answer{};
    bool delivered = false;
    CCallResult<BlockingCall, Record> callresult;
};
