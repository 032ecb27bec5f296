// Emitter: the release schedule, one step of the particles, the box, and drawing.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "entities/Camera.h"
#include "entities/Emitter.h"
#include "entities/ParticleQuads.h"
#include "graphics/Batch.h"
#include "graphics/Material.h"
#include "math/Math.h"
#include "math/Transform.h"

namespace {
// The fixed step: 1/60 s in milliseconds and its share of a second.
const double StepMilliseconds = 1000.0 / 60.0;
const float StepsPerSecond = 60;
const float FullCircle = 360;
const float HalfCircle = 180;
const double MillisecondsPerSecond = 1000;
const int BitsPerWord = 32;
// Draws of the 15-bit generator: one covers positions up to this count, two
// joined cover every count an int holds.
const int OneDrawRange = 32768;
const int DrawBits = 15;

// One fixed step of 1/60 s of a particle, with what every particle of the
// emitter shares read once: a large emitter steps every particle each frame.
class ParticleStep
{
public:
    explicit ParticleStep(Emitter& emitter)
        : life(static_cast<float>(emitter.duration)), loop(emitter.loopmode), paused(emitter.paused),
          spin(!emitter.rotationbyvelocity), alpha(emitter.alphapoints), start(emitter.hsvcolor[0]),
          end(emitter.hsvcolor[1])
    {
        const Vec3& a = emitter.acceleration;
        gain[0] = a.x / StepsPerSecond;
        gain[1] = a.y / StepsPerSecond;
        gain[2] = a.z / StepsPerSecond;
        // The hue goes the shorter way round the circle.
        float d = end.x - start.x;
        hue[0] = start.x;
        hue[1] = end.x;
        if (!(Math::Abs(d) < HalfCircle))
        {
            if (d < 0)
                hue[1] = end.x + FullCircle;
            else
                hue[0] = start.x + FullCircle;
        }
        turn[0] = emitter.rotation[0];
        turn[1] = static_cast<float>(life * emitter.rotation[1] / MillisecondsPerSecond);
    }

    void Advance(Particle& particle) const
    {
        Vec3& position = particle.position;
        Vec3& velocity = particle.velocity;
        particle.previousposition.x = position.x;
        particle.previousposition.y = position.y;
        particle.previousposition.z = position.z;
        if (particle.age > life && loop) particle.Respawn();
        float age = particle.age;
        if (age > 0 && age < life)
        {
            float t = age / life;
            // In place: the particles of a large emitter are stepped in one pass over memory.
            velocity.x += gain[0];
            velocity.y += gain[1];
            velocity.z += gain[2];
            position.x += velocity.x / StepsPerSecond;
            position.y += velocity.y / StepsPerSecond;
            position.z += velocity.z / StepsPerSecond;
            Vec4& color = particle.color;
            float h = Math::Lerp(hue[0], hue[1], t);
            if (h >= FullCircle) h = static_cast<float>(Math::Mod(h, FullCircle));
            color.x = h;
            color.y = Math::Lerp(start.y, end.y, t);
            color.z = Math::Lerp(start.z, end.z, t);
            color.w = Emitter::Evaluate(alpha, t);
            if (spin) particle.rotation = Math::Lerp(turn[0], turn[1], t) + particle.randomangle;
        }
        if (!paused || age > 0) particle.age = static_cast<float>(age + StepMilliseconds);
        if (paused && particle.age > 0)
            particle.pausedtime = static_cast<float>(particle.pausedtime + StepMilliseconds);
    }

private:
    float life;  // milliseconds
    bool loop;
    bool paused;
    bool spin;  // the rotation follows the rotation speed (not the motion)
    const std::vector<Vec2>& alpha;
    const Vec4& start;  // hue, saturation, value, alpha at release
    const Vec4& end;
    float gain[3];  // velocity gained in a step
    float hue[2];   // from, to: the shorter way, one of them past 360 when it wraps
    float turn[2];  // rotation (degrees) at release and at the end of the life
};

// A position from 0 to last, both included, from the engine's generator.
int RandomPosition(int last)
{
    int range = last + 1;
    if (range <= OneDrawRange) return Math::RandomInteger() % range;
    long long high = Math::RandomInteger();
    long long joined = (high << DrawBits) | Math::RandomInteger();
    return static_cast<int>(joined % range);
}
}

void Emitter::SetAlive(int i, bool value)
{
    unsigned int bit = 1u << (i & (BitsPerWord - 1));
    if (value)
        alive[i / BitsPerWord] |= bit;
    else
        alive[i / BitsPerWord] &= ~bit;
}

void Emitter::Reset()
{
    particles.resize(particlecount);
    alive.assign((particlecount + BitsPerWord - 1) / BitsPerWord, 0u);
    livecount = 0;

    // Quads in an order unrelated to the release order.
    std::vector<int>& order = quadowners;
    order.resize(particlecount);
    std::iota(order.begin(), order.end(), 0);
    for (int i = 1; i < particlecount; ++i) std::swap(order[i], order[RandomPosition(i)]);

    bool rebuild = surface != nullptr && surface->CountVertices() != 4 * particlecount;
    if (rebuild) surface->Clear();
    for (int i = 0; i < particlecount; ++i)
    {
        particles[order[i]].quad = i;
        Particle& particle = particles[i];
        particle.emitter = this;
        particle.age = -static_cast<float>(i / releasequantity) * interval;
        particle.Respawn();
        if (!rebuild) continue;
        int v = 4 * i;
        surface->AddVertex(0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0.5f);
        surface->AddVertex(0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0.5f);
        surface->AddVertex(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0.5f);
        surface->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0.5f);
        surface->AddTriangle(v, v + 1, v + 2);
        surface->AddTriangle(v + 2, v + 3, v);
    }
    if (rebuild) surface->SetArraysModified();
}

void Emitter::Update()
{
    Step();
    ReleaseIfFinished();
}

void Emitter::Step()
{
    updated = true;
    Vec3 origin(mat.t.x, mat.t.y, mat.t.z);
    aabb.min = origin;
    aabb.max = origin;
    aabb.Update();
    if (paused && livecount == 0)
        Reset();
    else
    {
        // The box is gathered in plain floats: the pass runs over every particle.
        bool first = true;
        float low[3] = {origin.x, origin.y, origin.z};
        float high[3] = {origin.x, origin.y, origin.z};
        float life = static_cast<float>(duration);
        ParticleStep step(*this);
        for (int i = 0; i < particlecount; ++i)
        {
            Particle& particle = particles[i];
            step.Advance(particle);
            if (particle.age > 0 && particle.age < life)
            {
                if (!Alive(i))
                {
                    SetAlive(i, true);
                    ++livecount;
                }
                const float p[3] = {particle.position.x, particle.position.y, particle.position.z};
                float s = particle.halfsize;
                for (int c = 0; c < 3; ++c)
                {
                    low[c] = first ? p[c] - s : std::min(low[c], p[c] - s);
                    high[c] = first ? p[c] + s : std::max(high[c], p[c] + s);
                }
                first = false;
            }
            else if ((particle.age <= 0 || particle.age > life) && Alive(i))
            {
                SetAlive(i, false);
                --livecount;
            }
        }
        aabb.min = Vec3(low[0], low[1], low[2]);
        aabb.max = Vec3(high[0], high[1], high[2]);
        aabb.Update();
        InvalidateRecursiveAABB();
        UpdateOctree(false);
    }
    if (releasewhenfinished && !loopmode && livecount == 0) finished = true;
}

void Emitter::ReleaseIfFinished()
{
    if (!finished || releasedself) return;
    finished = false;
    // Once: a holder of another reference keeps an emitter that stays finished.
    releasedself = true;
    Release();
}

void Emitter::UpdateAABB(int mask)
{
    int rest = mask & ~GlobalAABB;
    // The particles' box is Update's; before the first step the entity's own stands.
    if ((mask & GlobalAABB) && !updated) rest |= GlobalAABB;
    if (rest != 0) Entity::UpdateAABB(rest);
}

void Emitter::Draw(SceneCamera* view, bool recursive, bool sorted)
{
    Camera* camera = view != nullptr ? view->GetCamera() : nullptr;
    if (camera == nullptr) return;
    Vec3 origin(mat.t.x, mat.t.y, mat.t.z);
    if (!sorted && material != nullptr && material->GetSortMode())
    {
        float distance = (camera->GetViewPosition() - origin).Length();
        camera->sortedobjects.push_back(SortedObject{this, surface, distance});
        Entity::Draw(view, recursive, sorted);
        return;
    }
    Step();
    ParticleQuads(*this, camera).WriteAll();
    if (surface != nullptr && surface->batch != nullptr)
        surface->batch->DrawInstance(camera, Transform::Identity(), GetColor(0), this);
    if (!sorted) Entity::Draw(view, recursive, sorted);
    // Last: nothing touches the emitter after it has released itself.
    ReleaseIfFinished();
}
