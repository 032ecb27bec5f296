// Emitter: creation, settings, curves, colours and copies.
#include "entities/Emitter.h"

#include <climits>
#include <cmath>

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "math/Math.h"
#include "scene/World.h"

namespace {
// The engine's own particle material.
const char* const DefaultMaterialPath = "Materials/Effects/default.mat";
// The alpha curve of a new emitter: fade in over the first sixth, out over the last third.
const float FadeInEnd = 1.0f / 6.0f;
const float FadeOutStart = 2.0f / 3.0f;
const float HueSector = 60;
const float SectorsPerCircle = 6;
// Four vertices a particle: more particles than this number no quad in an int.
const int MaxParticleCount = INT_MAX / 4;

// Whether count particles can be held, with a warning when they cannot.
bool ValidCount(int count)
{
    if (count < 0)
    {
        Debug::Warning("Particle count must not be negative.");
        return false;
    }
    // The limit is 536870911: four times that is 2147483644, which still fits an int, while one
    // particle more would need 2147483648.
    if (count > MaxParticleCount)
    {
        Debug::Warning("Particle count is too large.");
        return false;
    }
    return true;
}
}

Emitter* Emitter::Create(int count, Entity* parent)
{
    Emitter* emitter = new Emitter;
    if (parent != nullptr) emitter->SetParent(parent, true);
    // Without a driver the surface stays null, which is why SetMaterial, CopyTo and the destructor
    // test it.
    if (emitter->driver != nullptr) emitter->surface = Ref<Surface>::Adopt(emitter->driver->CreateSurface());
    // A count the particle array or the quads cannot hold gives no particles.
    emitter->particlecount = count < 0 || count > MaxParticleCount ? 0 : count;
    // The release quantity is still 1 here, so it drops out of Reschedule's formula: 3000 ms over
    // 10 particles is a release every 300 ms. The division is in floats, so a count of 0 gives
    // infinity instead of an integer division by zero.
    emitter->interval = static_cast<float>(emitter->duration) / static_cast<float>(emitter->particlecount);
    if (Material* material = Material::Load(DefaultMaterialPath, 0))
    {
        // This is the emitter's own override, which also hands the material to the surface, so the
        // surface has to be created first.
        emitter->SetMaterial(material, false);
        material->Release();
    }
    // Evaluate walks the points in the order added, so they go in by rising time. Alpha is 0.5 at
    // t = 1/12, stays 1 from 1/6 to 2/3 and is back to 0.5 at 5/6.
    emitter->AddAlphaControlPoint(0, 0);
    emitter->AddAlphaControlPoint(FadeInEnd, 1);
    emitter->AddAlphaControlPoint(FadeOutStart, 1);
    emitter->AddAlphaControlPoint(1, 0);
    emitter->Reset();
    return emitter;
}

Emitter::Emitter()
{
    SetClass(EmitterClass);
    drawcounted = true;
    IncrementRenderableCount(1);
    // Zero shares no bit with any shadow pass mask, so Gather in CameraView.cpp leaves the emitter
    // out of a light's shadow pass.
    shadowmode = 0;
    occlusioncullingmode = true;
    if (world != nullptr) world->emitters.PushFront(this);
}

Emitter::~Emitter()
{
    if (world != nullptr) world->emitters.Erase(this);
    // The batch is reached through the surface, so it must forget this emitter before the surface
    // is let go.
    if (surface != nullptr && surface->batch != nullptr) surface->batch->Forget(this);
    surface = nullptr;
}

void Emitter::SetPosition(float x, float y, float z, bool global)
{
    Entity::SetPosition(x, y, z, global);
    // The entity moves first, so that the particles following it find the new place.
    for (Particle& particle : particles) particle.FollowEmitter();
}

void Emitter::UpdateMatrix()
{
    Entity::UpdateMatrix();
    for (Particle& particle : particles) particle.FollowEmitter();
}

void Emitter::SetMaterial(Material* material, bool recursive)
{
    if (surface != nullptr) surface->SetMaterial(material);
    Entity::SetMaterial(material, recursive);
}

// --- Emission.

void Emitter::SetEmissionShape(int shape)
{
    emissionshape = shape;
    Reset();
}

void Emitter::SetEmissionVolume(const Vec3& volume)
{
    SetEmissionVolume(volume.x, volume.y, volume.z);
}

void Emitter::SetEmissionVolume(float x, float y, float z)
{
    emissionvolume = Vec3(x, y, z);
    Reset();
}

void Emitter::SetVelocity(float x, float y, float z, int index)
{
    if (index != 0 && index != 1) return;
    velocity[index] = Vec3(x, y, z);
    Reset();
}

Vec3 Emitter::GetVelocity(int index)
{
    if (index != 0 && index != 1) return Vec3();
    return velocity[index];
}

void Emitter::SetAcceleration(float x, float y, float z)
{
    acceleration = Vec3(x, y, z);
    Reset();
}

// --- Schedule.

void Emitter::Reschedule()
{
    // The product is taken in 64 bits because a long duration times a large quantity can pass the
    // int range: 3000000 ms times 1000 is 3000000000. For 3000 ms, quantity 2 and 10 particles the
    // interval is 600 ms, so five releases of two fill one life.
    long long product = static_cast<long long>(duration) * releasequantity;
    interval = static_cast<float>(product) / static_cast<float>(particlecount);
    Reset();
}

void Emitter::SetReleaseQuantity(int quantity)
{
    if (quantity < 1)
    {
        Debug::Warning("Release quantity must be at least 1.");
        return;
    }
    releasequantity = quantity;
    Reschedule();
}

void Emitter::SetInterval(float value)
{
    // A value set here is lost at the next accepted release quantity, particle count or duration,
    // since those setters recompute the interval through Reschedule.
    interval = value;
    Reset();
}

void Emitter::SetLoopMode(bool loop, bool releasewhenfinished)
{
    loopmode = loop;
    this->releasewhenfinished = releasewhenfinished;
    // Turning looping off skips the reset, which would wipe out the particles still in flight.
    if (loop) Reset();
}

void Emitter::SetParticleCount(int count)
{
    if (!ValidCount(count)) return;
    particlecount = count;
    Reschedule();
}

void Emitter::SetDuration(int value)
{
    duration = value;
    Reschedule();
}

// --- Appearance.

void Emitter::SetParticleColor(float r, float g, float b, float a, int index)
{
    if (index != 0 && index != 1) return;
    rgbcolor[index] = Vec4(r, g, b, a);
    // RGBToHSV works on 0 to 255, hence the scaling; alpha passes through unscaled. Orange (1,
    // 0.5, 0) becomes hue 30, saturation 1, value 255. The colour as given is kept beside it, so
    // GetParticleColor returns it without a round trip.
    Vec3 hsv = RGBToHSV(r * 255, g * 255, b * 255);
    hsvcolor[index] = Vec4(hsv.x, hsv.y, hsv.z, a);
}

Vec4 Emitter::GetParticleColor(int index)
{
    if (index != 0 && index != 1) return Vec4(0, 0, 0, 0);
    return rgbcolor[index];
}

void Emitter::SetFacingDirection(float x, float y, float z)
{
    facingdirection = Vec3(x, y, z).Normalize();
}

void Emitter::SetAnimationRows(int rows)
{
    if (rows < 1)
    {
        Debug::Warning("Animation rows must be at least 1.");
        return;
    }
    animationrows = rows;
}

void Emitter::SetAnimationColumns(int columns)
{
    if (columns < 1)
    {
        Debug::Warning("Animation columns must be at least 1.");
        return;
    }
    animationcolumns = columns;
}

void Emitter::SetAnimationCycles(int cycles)
{
    if (cycles < 1)
    {
        Debug::Warning("Animation cycles must be at least 1.");
        return;
    }
    animationcycles = cycles;
}

// Counts the hue in sixths of the circle, starting from 0, 2 or 4 as red, green or blue is
// largest, and turns it into degrees at the end.
Vec3 Emitter::RGBToHSV(float r, float g, float b)
{
    float max;
    float chroma;
    float h;
    // The comparisons are strict, so ties fall through to a later branch that still gives the
    // right hue: yellow (255, 255, 0) takes the green one, -1 + 2 = 1, or 60 degrees.
    if (r > g && r > b)
    {
        max = r;
        chroma = r - Math::Min(g, b);
        h = (g - b) / chroma;
        // Red with more blue than green comes out negative and is wrapped into 0 to 6: (255, 0,
        // 128) gives about -0.5, then 5.5, a hue near 330.
        h = h - std::floor(h / SectorsPerCircle) * SectorsPerCircle;
    }
    else if (g > b)
    {
        max = g;
        chroma = g - Math::Min(r, b);
        h = (b - r) / chroma + 2;
    }
    else
    {
        max = b;
        chroma = b - Math::Min(r, g);
        h = (r - g) / chroma + 4;
    }
    // Greys end up in the blue branch with a chroma of 0, where h is 0 / 0. Returning here
    // discards that value and also keeps black from dividing by a max of 0.
    if (chroma == 0) return Vec3(0, 0, max);
    return Vec3(HueSector * h, chroma / max, max);
}

// --- Curves.

namespace {
const Vec2& PointAt(const std::vector<Vec2>& curve, int index)
{
    // The vector's own indexing checks nothing, so the test has to come first. An empty curve has
    // no valid index, although Evaluate answers 1 for it.
    if (index < 0 || index >= static_cast<int>(curve.size())) Debug::Error("Control point index out of range.");
    return curve[index];
}
}

float Emitter::GetAlphaControlPointTime(int index)
{
    return PointAt(alphapoints, index).x;
}

float Emitter::GetAlphaControlPointValue(int index)
{
    return PointAt(alphapoints, index).y;
}

float Emitter::GetScaleControlPointTime(int index)
{
    return PointAt(scalepoints, index).x;
}

float Emitter::GetScaleControlPointValue(int index)
{
    return PointAt(scalepoints, index).y;
}

// --- Copies.

Emitter* Emitter::Copy(bool recursive)
{
    // Create's default alpha curve, material and surface are only a start: CopyTo replaces the
    // curve and the surface.
    Emitter* copy = Create(particlecount, nullptr);
    CopyTo(copy, 1);
    if (recursive) CopyKids(copy, 1);
    return copy;
}

Emitter* Emitter::Instance(bool recursive)
{
    Emitter* instance = Create(particlecount, nullptr);
    // The mode reaches only Entity::CopyTo. An instance still gets its own copy of the surface,
    // because each emitter rewrites its quads as it is drawn.
    CopyTo(instance, 0);
    if (recursive) CopyKids(instance, 0);
    return instance;
}

void Emitter::CopyTo(Emitter* target, int mode)
{
    if (target == nullptr) return;
    target->particlecount = particlecount;
    target->particles = particles;
    target->alive = alive;
    target->livecount = livecount;
    target->duration = duration;
    target->emissionshape = emissionshape;
    for (int i = 0; i < 2; ++i)
    {
        target->hsvcolor[i] = hsvcolor[i];
        target->rgbcolor[i] = rgbcolor[i];
        target->velocity[i] = velocity[i];
        target->rotation[i] = rotation[i];
    }
    target->acceleration = acceleration;
    target->rotationbyvelocity = rotationbyvelocity;
    target->releasequantity = releasequantity;
    // Taken as it stands, not recomputed, so an interval given through SetInterval carries over.
    target->interval = interval;
    target->loopmode = loopmode;
    target->paused = paused;
    target->maxscale = maxscale;
    target->alphapoints = alphapoints;
    target->scalepoints = scalepoints;
    target->viewmode = viewmode;
    target->emissionvolume = emissionvolume;
    // As in the destructor, the batch must drop the target while the old surface still leads to
    // it.
    if (target->surface != nullptr && target->surface->batch != nullptr) target->surface->batch->Forget(target);
    target->surface = nullptr;
    if (surface != nullptr) target->surface = Ref<Surface>::Adopt(surface->Copy());
    // Runs once the settings and the new surface are in place. It restarts the target with nothing
    // alive, so the particle states copied above do not carry on in flight.
    target->Reset();
    Entity::CopyTo(target, mode);
}
