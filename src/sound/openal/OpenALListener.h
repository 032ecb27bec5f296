#pragma once
#include "core/LinkedList.h"
#include "scene/Listener.h"

class OpenALSoundDriver;

// The listener of the OpenAL driver: whenever its matrices are rebuilt, the
// device's listener and the driver's listener position follow it. OpenAL is
// given the rows j then k of the global matrix as its "at" and "up" vectors,
// so it hears the entity's +X (row i) on the right.
class OpenALListener : public Listener
{
public:
    explicit OpenALListener(OpenALSoundDriver* driver);
    // Leaves the driver's list of listeners.
    ~OpenALListener() override;

    void UpdateMatrix() override;

    // The driver's place in the driver's list; the driver clears sounddriver when it goes first.
    ListLink<OpenALListener> driverlink;
};
