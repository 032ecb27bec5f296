#pragma once
#include "sound/Sound.h"

class OpenALSoundDriver;

// A sound of the OpenAL driver: the samples also live in one OpenAL buffer,
// filled after each read of the file.
class OpenALSound : public Sound
{
public:
    explicit OpenALSound(OpenALSoundDriver* driver);
    ~OpenALSound() override;

    // Reads the file, then fills the buffer. Fails without a line for a file
    // without a format; "Error: Unsupported sample rate N." for a rate below 1.
    bool Reload(int flags) override;
    // A fresh, empty buffer and no samples.
    void Reset() override;
    // Gives the buffer back to OpenAL while its driver's context is current
    // (the driver is going); the sound plays nothing afterwards.
    void DeleteBuffer();

    unsigned int buffer = 0;  // the OpenAL buffer; 0 for none

private:
    // The driver whose device holds the buffer; null once it has gone.
    OpenALSoundDriver* Owner() const;
};
