/*
 * Loads WAV sounds through the current driver's asset cache and plays them on short-lived sources.
 * Load passes a factory for cache misses, and Reload fills a sound from its path through ReadWav.
 * Copy and Play ask the sound's own driver for the new object, so without one Copy gives null and
 * Play does nothing.
 */
#include "sound/Sound.h"

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/System.h"
#include "files/FileSystem.h"
#include "sound/SoundDriver.h"
#include "sound/Source.h"

Sound* Sound::Load(const std::string& path, int flags)
{
    SoundDriver* driver = SoundDriver::GetCurrent();
    if (driver == nullptr) return nullptr;
    auto create = [&]() {
        // Printed on every miss, LoadQuiet or not, with the dots inside the quotes.
        System::Print("Loading sound \"" + FileSystem::RealPath(path) + "...\"");
        return driver->CreateSound();
    };
    return Asset::LoadCached<Sound>(driver, path, flags, create, "Error: Failed to load sound ");
}

Sound::Sound(SoundDriver* driver)
{
    this->driver = driver;
}

Sound::~Sound()
{
    samples.reset();
    System::Print("Deleting sound \"" + path + "\"");
}

bool Sound::Reload(int)
{
    // Runs before the file is opened, so a failed read leaves no old samples behind; OpenALSound's
    // override also replaces its buffer here.
    Reset();
    Ref<Stream> stream = Ref<Stream>::Adopt(FileSystem::ReadFile(path));
    if (stream == nullptr) return false;
    return ReadWav(stream);
}

void Sound::Reset()
{
    samples.reset();
}

Asset* Sound::Copy()
{
    SoundDriver* owner = dynamic_cast<SoundDriver*>(driver);
    Sound* copy = owner != nullptr ? owner->CreateSound() : nullptr;
    if (copy == nullptr) return nullptr;
    if (samples != nullptr) copy->samples.reset(samples->Copy());
    return copy;
}

void Sound::Play()
{
    SoundDriver* owner = dynamic_cast<SoundDriver*>(driver);
    Source* source = owner != nullptr ? owner->CreateSource() : nullptr;
    if (source == nullptr) return;
    // The driver's list is the only holder of the creator's reference.
    source->releasewhenstopped = true;
    // Comes before Play, which does nothing on a source without a sound.
    source->SetSound(this);
    source->Play();
}
