#pragma once
#include "core/LinkedList.h"
#include "math/Vec3.h"
#include "sound/SoundDriver.h"
#include "sound/openal/OpenALListener.h"

// OpenAL's device and context (<AL/alc.h>), kept opaque here.
struct ALCdevice_struct;
struct ALCcontext_struct;

// The sound driver on OpenAL: one device, one context with the linear distance
// model, sixteen OpenAL sources as its channels. Whichever OpenAL driver's
// objects are used, that driver's context is made current first, so several
// drivers (and devices) can live side by side.
class OpenALSoundDriver : public SoundDriver
{
public:
    // A new driver on the default device (one reference), not made current.
    static OpenALSoundDriver* Create();

    // Opens the default device; "Failed to initialize sound device.  Is OpenAL
    // installed?" or "Failed to initialize sound context." through Debug::Error
    // when the device or its context cannot be had.
    OpenALSoundDriver();
    // The same on a device the caller opened (a loopback device, for tests),
    // which the driver takes over; contextattributes are those alcCreateContext
    // takes (zero-terminated pairs), null for none.
    OpenALSoundDriver(ALCdevice_struct* device, const int* contextattributes);
    // Stops and frees its sources' channels, its channels and its sounds' buffers
    // while its context is current, then destroys the context and closes the device.
    ~OpenALSoundDriver() override;

    void ReleaseChannels() override;
    // Makes the driver's context current and updates once.
    void Activate() override;
    Listener* CreateListener() override;
    int CountChannels() override;
    Channel* CreateChannel() override;
    Sound* CreateSound() override;
    Source* CreateSource() override;
    void Update() override;

    // Makes this driver's context OpenAL's current one, unless it is already.
    void MakeContextCurrent();
    // Stops every channel that plays an OpenAL buffer and takes the buffer off
    // it, so that the buffer can be deleted.
    void DetachBuffer(unsigned int buffer);
    // A source with a range above 0 farther than its range from the listener.
    bool BeyondRange(const Source* source) const;
    // The device it plays on.
    ALCdevice_struct* GetDevice() const { return device; }
    // Destroys the context and closes the device, leaving the driver silent
    // (the destructor's last step, and every live driver's at process exit).
    void Close();

    Vec3 listenerposition;  // where the last moved listener stands; the range tests measure from it
    LinkedList<OpenALListener, &OpenALListener::driverlink> listeners;  // not counted

private:
    // Creates the context on the device and sets it up (the constructors' shared part).
    void Start(const int* contextattributes);
    // The destructor's work while the context is still current.
    void ReleaseEverything();

    ALCdevice_struct* device = nullptr;
    ALCcontext_struct* context = nullptr;
};
