#pragma once
#include <memory>
#include <string>

#include "core/Bank.h"
#include "files/Asset.h"

class SoundDriver;
class Stream;

// A loaded sound file: uncompressed PCM samples read from a WAV file, kept in
// memory and handed to the audio device as one buffer that any number of
// sources play. Sounds are made by the current sound driver
// (SoundDriver::CreateSound) and shared through its asset cache.
class Sound : public Asset
{
public:
    // Sample formats (the script API's constants; sounds read from files are 1 to 4).
    static constexpr int Mono8 = 1;
    static constexpr int Stereo8 = 2;
    static constexpr int Mono16 = 3;
    static constexpr int Stereo16 = 4;
    static constexpr int Mono32 = 5;
    static constexpr int Stereo32 = 6;

    // The sound of a WAV file through the current driver's cache (one
    // reference for the caller), or null with an error line. The loading line
    // is printed on every cache miss, LoadQuiet or not.
    static Sound* Load(const std::string& path, int flags = 0);

    // An empty sound of driver (null for none).
    explicit Sound(SoundDriver* driver);
    // Prints "Deleting sound" with the path, also an empty one.
    ~Sound() override;

    std::string GetClassName() const override { return "Sound"; }
    // Reads the WAV file at the path; the flags are not used.
    bool Reload(int flags) override;
    // Drops the samples.
    void Reset() override;
    // A new sound of the same driver with a copy of the samples and nothing else.
    Asset* Copy() override;
    // Seconds.
    virtual float GetLength() { return length; }
    // Plays the sound once, in 2-D at full volume, through a new source that
    // the driver releases when the sound has ended.
    virtual void Play();

    // The WAV reader: the chunks of stream into this sound's fields, with the
    // reader's error lines. True when a data chunk was read.
    bool ReadWav(Stream* stream);

    std::unique_ptr<Bank> samples;  // the data chunk's bytes; null until one is read
    float length = 0;               // seconds
    int channels = 0;               // 1 or 2
    int format = 0;                 // Mono8, Stereo8, Mono16 or Stereo16; 0 before a format chunk
    int frequency = 0;              // samples per second
    int bits = 0;                   // bits per sample, 8 or 16
};
