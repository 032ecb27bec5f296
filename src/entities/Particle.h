#pragma once
#include "math/Vec3.h"
#include "math/Vec4.h"

class Camera;
class Emitter;

// One particle of an emitter: its age, where it is and how fast it goes, its
// colour, size and spin, and the quad of the emitter's surface it rewrites.
// Held by value in the emitter's array (no reference count: nothing else
// holds a particle). Positions and velocities are global; the emission
// offset is in the emitter's space. The emitter steps its particles and
// writes their quads (EmitterStep.cpp, ParticleQuads.h).
//
// A particle waits while its age is 0 or below (it follows the emitter and
// is not drawn), is in flight while 0 < age < duration, and is finished after
// that; a looping emitter releases it again in the step after its life ends.
//
// Aligned to a cache line, so that what a quad reads of a particle (the
// first fields, its position and its colour) lies in two lines: the quads
// are written in an order of their own and fetch particles out of order.
class alignas(64) Particle
{
public:
    // The drawn half size is the scale curve's value over this.
    static constexpr float ScaleDivisor = 10;

    // Draws its random spin offset (one draw of the engine's generator).
    Particle();

    // A new life: velocity, colour, emission point, the age of the next
    // release, alpha, size and (unless it turns with its motion) rotation.
    void Respawn();
    // Rewrites the quad for the camera: corners, colour and frame-sheet coordinates.
    void Draw(Camera* camera);
    // A particle not yet released stays at its emission point as the emitter moves.
    void FollowEmitter();
    // Chooses a new emission point by the emitter's shape and volume and puts the particle there.
    void Emit();

    // (r, g, b) from 0 to 1 of a hue in degrees, a saturation from 0 to 1 and a value from 0 to 255.
    static Vec3 HSVToRGB(float h, float s, float v);

    // What every step and every quad reads comes first, so that a pass over
    // a large emitter touches as few cache lines of each particle as it can.
    int quad = 0;                // its vertices are 4 x quad to 4 x quad + 3
    float age = 0;               // milliseconds since release; 0 or less: not released yet
    float halfsize = 0.1f;       // half the side of the quad before scaling
    float rotation = 0;          // degrees, in the quad's plane
    float randomangle = 0;       // degrees: the spin offset of this particle
    float pausedtime = 0;        // milliseconds lived while the emitter was paused
    Vec3 position;
    Vec4 color;                  // hue (degrees), saturation 0..1, value 0..255, alpha 0..1
    Vec3 velocity;               // units per second
    Vec3 previousposition;       // before the last step
    Emitter* emitter = nullptr;  // the owner; not counted
    Vec3 emissionpoint;          // global
    Vec3 emissionoffset;         // the emission point in the emitter's space
};
