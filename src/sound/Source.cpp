/*
 * Makes sources through the current driver and keeps each one in its driver's list until it is
 * destroyed.
 */
#include "sound/Source.h"

#include "sound/SoundDriver.h"

Source* Source::Create()
{
    SoundDriver* driver = SoundDriver::GetCurrent();
    return driver != nullptr ? driver->CreateSource() : nullptr;
}

Source::Source(SoundDriver* driver) : driver(driver)
{
    if (driver != nullptr) driver->sources.PushFront(this);
}

Source::~Source()
{
    if (driver != nullptr) driver->sources.Erase(this);
    driver = nullptr;
    // Without this the channel would stay taken in the pool.
    if (channel != nullptr) channel->Free();
    channel = nullptr;
    sound = nullptr;
}
