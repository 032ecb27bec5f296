#pragma once
#include "sound/SoundDriver.h"

class OpenALSoundDriver;

// A channel of the OpenAL driver: one OpenAL source, set up for the linear
// distance model (reference distance 0, roll-off 1).
class OpenALChannel : public Channel
{
public:
    explicit OpenALChannel(OpenALSoundDriver* driver);
    ~OpenALChannel() override;

    // Stops the OpenAL source and gives the channel back.
    void Free() override;
    // Prepares the channel to play source's sound from the start with its
    // settings; starting it is the caller's (alSourcePlay).
    virtual void Bind(Source* source);
    // The distance setup for source: positional up to its range, or, for a
    // range of 0 or less, at the listener.
    void ApplyRange(const Source* source);
    // The OpenAL source, with the driver's context made current.
    unsigned int Voice();
    // Stops the channel and takes buffer off it when it plays that buffer.
    void Detach(unsigned int buffer);

private:
    OpenALSoundDriver* Owner() const;

    unsigned int name = 0;  // the OpenAL source
};
