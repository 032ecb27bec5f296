#pragma once
#include "math/Vec3.h"

// The device's orientation and acceleration. Desktops measure neither: the
// orientation is only what was last set, and the acceleration is zero.
class Device
{
public:
    static constexpr int Landscape = 0;
    static constexpr int Portrait = 1;

    static Vec3 GetAcceleration() { return Vec3(0, 0, 0); }
    static int GetOrientation() { return orientation; }
    // Stored for GetOrientation; nothing else reads it.
    static void SetOrientation(int value) { orientation = value; }

private:
    static int orientation;
};
