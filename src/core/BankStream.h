#pragma once
#include "core/Bank.h"
#include "core/Ref.h"
#include "core/Stream.h"

// A stream over a bank, so that every reader written for files reads memory
// too (package entries, network messages). Reads past the end and seeks past
// the end report "Bankstream overrun error."; writes grow the bank.
class BankStream : public Stream
{
public:
    // Over bank, at position 0; with ownsbank the stream releases the bank's
    // reference when it is destroyed. A null bank gives an owned empty one.
    BankStream(Bank* bank, bool ownsbank);

    // A new stream (one reference for the caller).
    static BankStream* Create(Bank* bank, bool ownsbank);

    int GetPos() override { return position; }
    // A negative position is ignored, as on a file.
    void Seek(int position) override;
    int GetSize() override;
    bool Eof() override;
    void Read(void* buffer, int count) override;
    void Write(const void* buffer, int count) override;

    Bank* GetBank() { return bank; }

private:
    int position = 0;       // bytes from the start of the bank
    Bank* bank = nullptr;   // never null
    Ref<Bank> ownedbank;    // bank, when the stream holds a reference to it
};
