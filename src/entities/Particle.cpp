// Particle: its release, its emission point, and waiting at it as the emitter moves.
#include "entities/Particle.h"

#include "entities/Emitter.h"
#include "math/Math.h"
#include "math/Transform.h"

namespace {
const float FullCircle = 360;
}

Particle::Particle() : randomangle(Math::Random(FullCircle)) {}

void Particle::Respawn()
{
    Emitter& e = *emitter;
    // The spread is a full width centred on the base velocity: a spread of 2 on an axis adds
    // between -1 and 1.
    const Vec3& spread = e.velocity[1];
    velocity = e.velocity[0];
    velocity.x += Math::Random(-0.5f * spread.x, 0.5f * spread.x);
    velocity.y += Math::Random(-0.5f * spread.y, 0.5f * spread.y);
    velocity.z += Math::Random(-0.5f * spread.z, 0.5f * spread.z);
    color = e.hsvcolor[0];
    Emit();
    position = emissionpoint;
    previousposition = position;
    if (age > 0)
    {
        // The next release: at once with the emitter's own interval, later by
        // the time lived through a pause or by a longer interval.
        float life = static_cast<float>(e.duration);
        // With a duration of 1000, 10 particles and 2 released every 200 ms, this is 1000 - 10 *
        // 200 / 2 = 0, so the particle starts at once. An interval of 300 gives -500, a wait of
        // 500 ms, and paused time lengthens the wait further.
        age = life - static_cast<float>(e.particlecount) * e.interval / static_cast<float>(e.releasequantity) -
              pausedtime;
        // A shorter interval would give a positive age and start the particle partway through its
        // life.
        if (age > 0) age = 0;
        pausedtime = 0;
    }
    // The age is 0 or below by now, so both curves are read at or before their start.
    float t = age / static_cast<float>(e.duration);
    color.w = e.GetAlphaAtTime(t);
    halfsize = e.GetScaleAtTime(t) / ScaleDivisor;
    // Otherwise ParticleQuads::Write sets the rotation from the motion.
    if (!e.rotationbyvelocity) rotation = Math::Random(0, FullCircle) + e.rotation[0];
    // Turned last, so that the spread lies along the emitter's own axes; later turns of the
    // emitter leave this velocity alone.
    velocity = Transform::Vector(velocity, e.mat, Transform::Identity());
}

void Particle::Emit()
{
    Emitter& e = *emitter;
    const Vec3& v = e.emissionvolume;
    Vec3 offset;
    // With a zero volume nothing is drawn from the generator and the point is the emitter's
    // origin.
    if (v.x != 0 || v.y != 0 || v.z != 0)
    {
        // Drawn for every shape, in this order, so that runs repeat whatever the shape.
        float a = Math::Random(0, FullCircle);
        float b = Math::Random(0, FullCircle);
        float r = Math::Random(-1, 0);
        switch (e.emissionshape)
        {
        case Emitter::BoxShape:
        {
            float z = Math::Random(-v.z, v.z);
            float y = Math::Random(-v.y, v.y);
            float x = Math::Random(-v.x, v.x);
            offset = Vec3(x, y, z);
            break;
        }
        case Emitter::SphereShellShape:
            offset = Vec3(v.x * Math::Cos(a) * Math::Cos(b), v.y * Math::Cos(a) * Math::Sin(b), v.z * Math::Sin(a));
            break;
        case Emitter::CylinderShape:
            // Cos(a) pulls the point in from the rim, so the disc is filled; the shell shape below
            // leaves that factor out.
            offset = Vec3(v.x * Math::Cos(a) * Math::Cos(b), Math::Random(-v.y, v.y), v.z * Math::Cos(a) * Math::Sin(b));
            break;
        case Emitter::CylinderShellShape:
            offset = Vec3(v.x * Math::Sin(b), Math::Random(-v.y, v.y), v.z * Math::Cos(b));
            break;
        case Emitter::TorusShape:
        {
            // For a volume of (5, 1, 1) the ring runs from 4 to 6 from the axis.
            float ring = v.x + v.z * Math::Cos(b);
            offset = Vec3(ring * Math::Cos(a), v.y * Math::Sin(b), ring * Math::Sin(a));
            break;
        }
        case Emitter::ConeShape:
            // As r runs from -1 to 0, the tip is at the emitter's origin and the base at -v.y: r =
            // -0.5 is halfway down at half the radius.
            offset = Vec3(v.x * r * Math::Sin(a), v.y * r, v.z * r * Math::Cos(a));
            break;
        default: break;
        }
    }
    // Kept untransformed, so that FollowEmitter can place the same point again under a moved
    // matrix.
    emissionoffset = offset;
    emissionpoint = Transform::Vector(offset, e.mat, Transform::Identity()) + Vec3(e.mat.t.x, e.mat.t.y, e.mat.t.z);
    position = emissionpoint;
    previousposition = position;
}

void Particle::FollowEmitter()
{
    if (age > 0) return;
    Emitter& e = *emitter;
    emissionpoint =
        Transform::Vector(emissionoffset, e.mat, Transform::Identity()) + Vec3(e.mat.t.x, e.mat.t.y, e.mat.t.z);
    position = emissionpoint;
}
