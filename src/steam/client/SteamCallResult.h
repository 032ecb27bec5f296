#pragma once
#include <cstring>
#include <type_traits>

#include "steam/client/SteamRecords.h"

class CCallbackBase;

// Registration of an object that waits for the answer of one request; the
// client hands it the answer during a later SteamAPI_RunCallbacks and then
// forgets the registration. Only CCallResult calls these.
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamCallHandle call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamCallHandle call);

// What the client delivers answers to.
class CCallbackBase
{
public:
    virtual ~CCallbackBase() = default;
    // The kind of answer record it takes (the record's CallbackId).
    int GetCallbackId() const { return callbackid; }
    // Hands over the answer to call: size bytes of the record.
    virtual void Run(const void* record, int size, bool iofailure, SteamCallHandle call) = 0;

protected:
    explicit CCallbackBase(int callbackid) : callbackid(callbackid) {}

private:
    int callbackid;
};

// Waits for the answer of one request at a time and passes it to a member
// function of its owner. Destroying it, or setting it to another request,
// unregisters the request it was waiting for, so no answer reaches an owner
// that has gone.
template <class Owner, class Record>
class CCallResult final : public CCallbackBase
{
    static_assert(std::is_trivially_copyable<Record>::value, "answer records are plain bytes");

public:
    using Handler = void (Owner::*)(Record* answer, bool iofailure);

    CCallResult() : CCallbackBase(Record::CallbackId) {}
    ~CCallResult() override { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    // Waits for the answer to call (nothing for the handle 0).
    void Set(SteamCallHandle call, Owner* owner, Handler handler)
    {
        Cancel();
        this->owner = owner;
        this->handler = handler;
        if (call == 0) return;
        this->call = call;
        SteamAPI_RegisterCallResult(this, call);
    }
    // True while waiting for an answer.
    bool IsActive() const { return call != 0; }
    // Stops waiting; a late answer is dropped.
    void Cancel()
    {
        if (call == 0) return;
        SteamAPI_UnregisterCallResult(this, call);
        call = 0;
    }

    void Run(const void* record, int size, bool iofailure, SteamCallHandle answered) override
    {
        if (answered != call || size != static_cast<int>(sizeof(Record)) || owner == nullptr) return;
        call = 0;  // the client forgets a call once it has answered it
        Record answer;
        std::memcpy(&answer, record, sizeof(Record));
        (owner->*handler)(&answer, iofailure);
    }

private:
    SteamCallHandle call = 0;  // the request waited for; 0 when none
    Owner* owner = nullptr;
    Handler handler = nullptr;
};
