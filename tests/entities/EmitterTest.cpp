// Particle emitters on the CPU driver: the defaults and the world's emitter
// list, the release schedule (groups, pausing, looping, releasing itself),
// the shuffled quads, the curves, the colour conversions and the hue's path,
// the emission shapes, the frame sheet, the quads' facing for each view mode,
// the sorted pass, copies, and the values that are refused.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/Watch.h"
#include "entities/Camera.h"
#include "entities/Emitter.h"
#include "entities/Model.h"
#include "graphics/Material.h"
#include "scene/SceneFixture.h"

namespace {
// What the surface holds of a quad: its four corners and its texture coordinates.
struct Quad
{
    // Corners 0 and 2 lie on one diagonal, 1 and 3 on the other. With a single frame they carry
    // the texture coordinates (1, 0), (1, 1), (0, 1) and (0, 0) in this order.
    Vec3 corners[4];
    // Set 0 addresses the frame being shown and set 1 the frame after it, so the two differ only
    // when the texture is split into frames.
    Vec2 set0[4];
    Vec2 set1[4];
};

// The particle's index is not its place in the surface, since quads are dealt out shuffled. The
// result is a snapshot by value, so it has to be taken again after each draw.
Quad QuadOf(Emitter* emitter, int particle)
{
    Quad quad;
    // A particle on quad 7 owns vertices 28 to 31.
    int first = 4 * emitter->particles[particle].quad;
    for (int k = 0; k < 4; ++k)
    {
        quad.corners[k] = emitter->surface->GetVertexPosition(first + k);
        quad.set0[k] = emitter->surface->GetVertexTexCoords(first + k, 0);
        quad.set1[k] = emitter->surface->GetVertexTexCoords(first + k, 1);
    }
    return quad;
}

// A pair of coordinates as gtest compares and prints them.
std::vector<float> UV(const Vec2& v)
{
    return {v.x, v.y};
}

// Each update advances the emitter by 1000 / 60 ms, so 18 steps make 300 ms and 60 make a second.
// The ages are float sums, which is why the schedule cases stop at least one step clear of an
// exact release time.
void Steps(Emitter* emitter, int count)
{
    for (int n = 0; n < count; ++n) emitter->Update();
}

std::vector<Emitter*> EmittersOf(World* world)
{
    std::vector<Emitter*> emitters;
    // The list links the emitters' scene parts, and GetEntity leads back to the owner. The
    // downcast holds as long as only Emitters put themselves in this list.
    for (SceneEmitter* e = world->emitters.Front(); e != nullptr; e = decltype(world->emitters)::Next(e))
        emitters.push_back(static_cast<Emitter*>(e->GetEntity()));
    return emitters;
}
}

class EmitterTest : public SceneTest
{
};

TEST_F(EmitterTest, ANewEmitterHasTheDefaultsAndOneQuadPerParticle)
{
    Emitter* emitter = Emitter::Create();
    EXPECT_EQ(Object::EmitterClass, emitter->GetClass());
    EXPECT_EQ("Emitter", emitter->GetClassName());
    EXPECT_EQ(10, emitter->GetParticleCount());
    // The interval is derived, not stored as a default of its own: quantity x duration / count,
    // here 1 x 3000 / 10.
    EXPECT_FLOAT_EQ(300, emitter->GetInterval());
    EXPECT_EQ(3000, emitter->GetDuration());
    EXPECT_EQ(1, emitter->GetReleaseQuantity());
    EXPECT_TRUE(emitter->GetLoopMode());
    EXPECT_FALSE(emitter->GetPaused());
    EXPECT_EQ(0, emitter->GetShadowMode());
    EXPECT_TRUE(emitter->GetOcclusionCullingMode());
    EXPECT_EQ(1, emitter->renderables);
    ExpectVec3Near(Vec3(0, 0.3f, 0), emitter->GetVelocity(0), 0);
    ExpectVec3Near(Vec3(0, -1, 0), emitter->GetFacingDirection(), 0);
    ExpectVec3Near(Vec3(1, 1, 1), emitter->GetEmissionVolume(), 0);
    ASSERT_EQ(4, emitter->CountAlphaControlPoints());
    // The default alpha rises from 0 to 1 over the first sixth of the life, holds until two thirds
    // and falls back to 0. With 3000 ms that is full opacity from 500 to 2000 ms.
    EXPECT_EQ(1.0f / 6.0f, emitter->GetAlphaControlPointTime(1));
    EXPECT_EQ(2.0f / 3.0f, emitter->GetAlphaControlPointTime(2));
    EXPECT_EQ(0, emitter->GetAlphaControlPointValue(3));
    EXPECT_EQ(0, emitter->CountScaleControlPoints());
    // Asking for a point of an empty curve is an error, although evaluating an empty curve is
    // allowed and gives 1.
    EXPECT_ENGINE_ERROR(emitter->GetScaleControlPointTime(0), "Control point index out of range.");

    // Four vertices and two triangles per particle, every particle on a quad of its own.
    Surface* surface = emitter->surface;
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(40, surface->CountVertices());
    EXPECT_EQ(20, surface->CountTriangles());
    EXPECT_EQ(UV(Vec2(1, 0)), UV(surface->GetVertexTexCoords(0)));
    EXPECT_EQ(UV(Vec2(0, 0)), UV(surface->GetVertexTexCoords(3)));
    EXPECT_NEAR(0.5f, surface->GetVertexColor(2).w, 0.01f);
    // Both triangles share the diagonal from 0 to 2 and run the same way round, so the quad has
    // one consistent front.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 3, 0}),
              (std::vector<int>{surface->GetTriangleVertex(0, 0), surface->GetTriangleVertex(0, 1),
                                surface->GetTriangleVertex(0, 2), surface->GetTriangleVertex(1, 0),
                                surface->GetTriangleVertex(1, 1), surface->GetTriangleVertex(1, 2)}));
    emitter->Release();
}

TEST_F(EmitterTest, EmittersJoinTheirWorldsListNewestFirstAndLeaveIt)
{
    // The second emitter is a child of the first, yet it stands in the same flat list: parenting
    // does not change the order.
    Emitter* a = Emitter::Create(2);
    Emitter* b = Emitter::Create(3, a);
    EXPECT_EQ((std::vector<Emitter*>{b, a}), EmittersOf(world));
    EXPECT_EQ(a, b->GetParent());
    b->Release();
    EXPECT_EQ((std::vector<Emitter*>{a}), EmittersOf(world));
    a->Release();
    EXPECT_TRUE(world->emitters.Empty());
}

TEST_F(EmitterTest, ParticlesAreReleasedInGroupsOneIntervalApart)
{
    struct Case
    {
        const char* what;
        int count;
        int quantity;
        bool loop;
        float interval;
        // The step totals count from the emitter's creation and must rise within a case, because
        // the loop below runs only the difference to the previous total.
        std::vector<std::pair<int, int>> alive;  // after so many steps of 1/60 s, so many alive
    };
    // In the case without looping, 190 steps are 3167 ms: the first particle has passed 3000 and 9
    // remain. At 340 steps, 5667 ms, only the last one, released at 2700, is still within its
    // life. With looping the count stays at 10, since a finished particle is released again.
    const std::vector<Case> cases = {
        // Every 300 ms one: the first at the first step, the last 2700 ms later.
        {"count 10", 10, 1, true, 300, {{1, 1}, {20, 2}, {100, 6}, {161, 9}, {164, 10}, {190, 10}, {400, 10}}},
        {"count 10, once", 10, 1, false, 300, {{164, 10}, {190, 9}, {340, 1}, {400, 0}}},
        // Three at a time every 3 x 3000 / 9 ms.
        {"count 9 in threes", 9, 3, true, 1000, {{1, 3}, {59, 3}, {61, 6}, {119, 6}, {121, 9}}},
    };
    for (const Case& c : cases)
    {
        Emitter* emitter = Emitter::Create(c.count);
        emitter->SetReleaseQuantity(c.quantity);
        emitter->SetLoopMode(c.loop);
        EXPECT_FLOAT_EQ(c.interval, emitter->GetInterval()) << c.what;
        int done = 0;
        for (const auto& [steps, alive] : c.alive)
        {
            Steps(emitter, steps - done);
            done = steps;
            EXPECT_EQ(alive, emitter->livecount) << c.what << " after " << steps << " steps";
            // The live count is kept by the emitter while Alive judges each particle, so counting
            // the flags catches the two drifting apart.
            int flags = 0;
            for (int i = 0; i < c.count; ++i) flags += emitter->Alive(i) ? 1 : 0;
            EXPECT_EQ(emitter->livecount, flags) << c.what;
        }
        emitter->Release();
    }
}

TEST_F(EmitterTest, APausedEmitterLetsItsParticlesFinishThenWaitsForPlay)
{
    Emitter* emitter = Emitter::Create(10);
    // 100 steps are 1667 ms, which covers the releases at 0, 300, 600, 900, 1200 and 1500.
    Steps(emitter, 100);
    ASSERT_EQ(6, emitter->livecount);
    // The last particle started at -2700 and now stands near -1033: still waiting, so the pause
    // must freeze it there.
    float waiting = emitter->particles[9].age;
    emitter->Pause();
    Steps(emitter, 50);
    EXPECT_EQ(6, emitter->livecount) << "in flight, they go on";
    EXPECT_EQ(waiting, emitter->particles[9].age) << "not released yet, it holds its age";
    EXPECT_NEAR(50 * 1000.0f / 60, emitter->particles[0].pausedtime, 0.01f);
    // The sixth particle was about 167 ms old at the pause. The 190 steps since then add 3167 ms,
    // which takes even this youngest one past 3000.
    Steps(emitter, 140);
    EXPECT_EQ(0, emitter->livecount) << "all finished and none released again";
    // From now on every step starts the schedule afresh.
    Steps(emitter, 5);
    EXPECT_EQ(0, emitter->livecount);
    EXPECT_EQ(0, emitter->particles[0].age);
    EXPECT_FLOAT_EQ(-2700, emitter->particles[9].age);
    // Because the paused steps kept putting the first particle back to age 0, a single step after
    // Play is enough to release it, with no leftover delay.
    emitter->Play();
    Steps(emitter, 1);
    EXPECT_EQ(1, emitter->livecount);
    emitter->Release();
}

TEST_F(EmitterTest, AFinishedEmitterReleasesItselfOnceAfterItsStepHasReturned)
{
    // Through the script's Update.
    Emitter* emitter = Emitter::Create(2);
    emitter->SetLoopMode(false, true);
    // The plain pointer dangles once the emitter has released itself, so the watch, which then
    // reads null, has to decide whether another step may be taken.
    Watch<Emitter> watched(emitter);
    int steps = 0;
    // The limit keeps a failure to release from hanging the test.
    while (watched != nullptr && steps < 1000)
    {
        emitter->Update();
        ++steps;
    }
    EXPECT_EQ(nullptr, watched);
    // The second particle is released at 1500 ms and dies past 4500 ms, in step 270 or 271
    // (the ages add up in floats).
    EXPECT_NEAR(270.5, steps, 0.5);

    // Through a camera's drawing: the entity's own drawing still sees it whole.
    Camera* camera = Camera::Create();
    emitter = Emitter::Create(1);
    emitter->SetLoopMode(false, true);
    // The hook is a plain function pointer, so its lambda cannot capture and the list it fills
    // must be static. Being static it survives repeated runs, hence the clear.
    static std::vector<std::string> seen;
    seen.clear();
    emitter->AddHook(Object::DrawEachHook,
                     reinterpret_cast<HookFunction>(+[](Entity* entity, Camera*) { seen.push_back(entity->GetClassName()); }));
    watched = emitter;
    // One particle lives 3000 ms, or 180 steps. As each draw also steps the emitter, 200 draws are
    // enough to reach the end.
    for (int n = 0; n < 200 && watched != nullptr; ++n) emitter->Draw(camera, false, false);
    EXPECT_EQ(nullptr, watched);
    EXPECT_EQ(std::string("Emitter"), seen.back()) << "the last draw's hook ran before the release";

    // A holder of another reference keeps it: it is released once, not at every step.
    emitter = Emitter::Create(1);
    emitter->SetLoopMode(false, true);
    emitter->AddRef();
    // The count goes from 2 to 1 when the life ends, near step 180. The remaining 220 or so steps
    // would drop it further if the emitter released itself again, and the test's own reference
    // would be lost.
    Steps(emitter, 400);
    EXPECT_EQ(1, emitter->GetRefCount());
    emitter->Release();
    camera->Release();
}

TEST_F(EmitterTest, QuadsAreShuffledAndKeptUntilTheCountChanges)
{
    // With 100 quads the chance that a shuffle leaves them in their original order is 1 in 100
    // factorial, so the inequality below does not fail by luck.
    Emitter* emitter = Emitter::Create(100);
    std::vector<int> quads;
    for (const Particle& particle : emitter->particles) quads.push_back(particle.quad);
    std::vector<int> sorted = quads;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 100; ++i) ASSERT_EQ(i, sorted[i]) << "every quad once";
    EXPECT_NE(sorted, quads) << "in an order unrelated to the release order";

    Surface* surface = emitter->surface;
    // A colour that the emitter does not write by default marks the vertex: if Reset rebuilt the
    // quads, the mark would be gone.
    surface->SetVertexColor(5, 0, 0, 0, 1);
    emitter->Reset();
    EXPECT_EQ(400, surface->CountVertices());
    EXPECT_EQ(Vec4(0, 0, 0, 1), surface->GetVertexColor(5)) << "the same count rewrites no vertex";
    emitter->SetParticleCount(3);
    EXPECT_EQ(12, surface->CountVertices());
    // Count and duration both feed the interval: 3000 / 3 is 1000, and with the duration at 600 it
    // becomes 200. SetInterval then replaces the derived value.
    EXPECT_FLOAT_EQ(1000, emitter->GetInterval());
    emitter->SetDuration(600);
    EXPECT_FLOAT_EQ(200, emitter->GetInterval());
    emitter->SetInterval(50);
    // The third particle waits two intervals, so it starts at -2 x 50.
    EXPECT_FLOAT_EQ(-100, emitter->particles[2].age) << "reset on the new interval";
    emitter->Release();
}

TEST_F(EmitterTest, CurvesAreEvaluatedInTheOrderTheirPointsWereAdded)
{
    Emitter* emitter = Emitter::Create(1);
    struct Case
    {
        float t;
        float alpha;
    };
    // Times outside 0 to 1 take the value of the nearest end point. In between it is linear: 1/12
    // is half way up the first slope and 5/6 half way down the last, both 0.5.
    for (const Case& c : std::vector<Case>{{-1, 0}, {0, 0}, {1.0f / 12, 0.5f}, {1.0f / 6, 1}, {0.5f, 1}, {2.0f / 3, 1},
                                           {5.0f / 6, 0.5f}, {1, 0}, {2, 0}})
        EXPECT_NEAR(c.alpha, emitter->GetAlphaAtTime(c.t), 1e-5f) << "default alpha at " << c.t;
    for (float t : {-1.0f, 0.0f, 0.5f, 3.0f}) EXPECT_EQ(1, emitter->GetScaleAtTime(t)) << "empty curve at " << t;

    // Out of time order: walked as given.
    emitter->AddScaleControlPoint(0.5f, 2);
    emitter->AddScaleControlPoint(0.25f, 4);
    emitter->AddScaleControlPoint(1, 6);
    EXPECT_EQ(2, emitter->GetScaleAtTime(0.1f)) << "before the first point: its value";
    EXPECT_EQ(2, emitter->GetScaleAtTime(0.3f)) << "the point at 0.25 comes after one already later";
    EXPECT_NEAR(4 + 2 * (0.5f / 0.75f), emitter->GetScaleAtTime(0.75f), 1e-5f) << "from the last point passed, 0.25";
    EXPECT_EQ(0.25f, emitter->GetScaleControlPointTime(1));
    EXPECT_EQ(4, emitter->GetScaleControlPointValue(1));
    emitter->ClearAlphaControlPoints();
    EXPECT_EQ(1, emitter->GetAlphaAtTime(0));
    emitter->Release();
}

TEST(ParticleColor, ConversionsBetweenRgbAndHsv)
{
    struct Case
    {
        Vec3 rgb;  // 0 to 255
        Vec3 hsv;
    };
    const std::vector<Case> cases = {
        {Vec3(255, 0, 0), Vec3(0, 1, 255)},
        {Vec3(0, 255, 0), Vec3(120, 1, 255)},
        {Vec3(0, 0, 255), Vec3(240, 1, 255)},
        {Vec3(255, 255, 0), Vec3(60, 1, 255)},
        {Vec3(255, 0, 42.5f), Vec3(350, 1, 255)},
        {Vec3(127.5f, 127.5f, 127.5f), Vec3(0, 0, 127.5f)},
        {Vec3(0, 0, 0), Vec3(0, 0, 0)},
    };
    // The two directions use different scales: RGBToHSV takes channels from 0 to 255 and keeps
    // that range in its value, while HSVToRGB returns channels from 0 to 1, hence the division.
    // Grey has no hue of its own and is given hue 0.
    for (const Case& c : cases)
    {
        {
            SCOPED_TRACE(testing::Message() << c.rgb.ToString());
            ExpectVec3Near(c.hsv, Emitter::RGBToHSV(c.rgb.x, c.rgb.y, c.rgb.z), 1e-3f);
        }
        {
            SCOPED_TRACE(testing::Message() << c.hsv.ToString());
            ExpectVec3Near(c.rgb / 255, Particle::HSVToRGB(c.hsv.x, c.hsv.y, c.hsv.z), 1e-5f);
        }
    }
    {
        SCOPED_TRACE(testing::Message() << "outside 0 to 360: nothing");
        ExpectVec3Near(Vec3(0, 0, 0), Particle::HSVToRGB(360, 1, 255), 0);
    }
}

TEST_F(EmitterTest, ColoursAreStoredAsGivenAndInHsvAndTheHueTakesTheShorterWay)
{
    Emitter* emitter = Emitter::Create(1);
    emitter->SetParticleColor(1, 0, 0, 1, 0);
    EXPECT_EQ(Vec4(1, 0, 0, 1), emitter->GetParticleColor(0));
    EXPECT_EQ(Vec4(0, 1, 255, 1), emitter->hsvcolor[0]);
    emitter->SetParticleColor(0.5f, 0.5f, 0.5f, 0.25f, 1);
    EXPECT_EQ(Vec4(0, 0, 127.5f, 0.25f), emitter->hsvcolor[1]);

    // From hue 350 to hue 10 through 0, not through 180.
    emitter->SetParticleColor(1, 0, 42.5f / 255, 1, 0);
    emitter->SetParticleColor(1, 42.5f / 255, 0, 1, 1);
    // Particles take the colours when they are released, so a change made after creation needs a
    // restart to show from the first step.
    emitter->Reset();
    Particle& particle = emitter->particles[0];
    std::vector<float> hues;
    // 180 steps cover the whole life of 3000 ms, so the complete path of the hue is sampled.
    for (int n = 0; n < 180; ++n)
    {
        emitter->Update();
        hues.push_back(particle.color.x);
    }
    for (float hue : hues) EXPECT_TRUE(hue >= 350 || hue <= 10) << hue;
    // Wrapping matters because HSVToRGB gives black for a hue of 360, which would show as a dark
    // flash in the middle of the life.
    EXPECT_LT(hues[60], 360) << "360 and above wrap round";
    // Half way from 350 to 370 is 360, and rounding may leave the hue just below 360 or just above
    // 0. Taking the smaller distance accepts both.
    EXPECT_NEAR(0, std::min(hues[89], 360 - hues[89]), 0.2f) << "red at half the life";
    emitter->Release();
}

TEST_F(EmitterTest, EmissionShapesPlaceParticlesInTheirVolume)
{
    struct Case
    {
        const char* what;
        int shape;
        Vec3 volume;
        // The offset is measured from the emitter's position. Volumes act as half extents or
        // radii: a box with x 1 reaches from -1 to 1, a torus takes x as its ring radius and y as
        // its tube radius.
        bool (*inside)(const Vec3& offset);
    };
    const std::vector<Case> cases = {
        {"box on a 2 by 2 square", Emitter::BoxShape, Vec3(1, 0, 1),
         [](const Vec3& o) { return std::fabs(o.x) <= 1 && o.y == 0 && std::fabs(o.z) <= 1; }},
        {"sphere shell", Emitter::SphereShellShape, Vec3(2, 3, 4),
         [](const Vec3& o) { return std::fabs(o.x * o.x / 4 + o.y * o.y / 9 + o.z * o.z / 16 - 1) < 1e-3f; }},
        {"solid cylinder", Emitter::CylinderShape, Vec3(2, 3, 2),
         [](const Vec3& o) { return o.x * o.x + o.z * o.z <= 4.001f && std::fabs(o.y) <= 3; }},
        {"cylinder shell", Emitter::CylinderShellShape, Vec3(2, 3, 2),
         [](const Vec3& o) { return std::fabs(o.x * o.x + o.z * o.z - 4) < 1e-3f && std::fabs(o.y) <= 3; }},
        {"torus", Emitter::TorusShape, Vec3(3, 1, 1), [](const Vec3& o) {
             float ring = std::sqrt(o.x * o.x + o.z * o.z) - 3;
             return std::fabs(ring * ring + o.y * o.y - 1) < 1e-3f;
         }},
        {"cone opening downwards", Emitter::ConeShape, Vec3(1, 2, 1), [](const Vec3& o) {
             // The tip is at the emitter and the radius grows to 1 at a depth of 2, so at y = -1
             // it may be at most 0.5.
             return o.y <= 0 && o.y >= -2 && std::sqrt(o.x * o.x + o.z * o.z) <= -o.y / 2 + 1e-4f;
         }},
        {"no volume", Emitter::SphereShellShape, Vec3(0, 0, 0), [](const Vec3& o) { return o == Vec3(0, 0, 0); }},
        {"unknown shape", 9, Vec3(1, 1, 1), [](const Vec3& o) { return o == Vec3(0, 0, 0); }},
    };
    Emitter* emitter = Emitter::Create(50);
    emitter->SetPosition(10, 20, 30);
    for (const Case& c : cases)
    {
        emitter->SetEmissionShape(c.shape);
        // No step is run before the check: setting the volume alone must place the particles
        // afresh, in the shape chosen just before.
        emitter->SetEmissionVolume(c.volume);
        for (const Particle& particle : emitter->particles)
        {
            EXPECT_TRUE(c.inside(particle.emissionoffset)) << c.what << ": " << particle.emissionoffset.ToString();
            {
                SCOPED_TRACE(testing::Message() << c.what);
                ExpectVec3Near(particle.emissionoffset + Vec3(10, 20, 30), particle.position, 1e-4f);
            }
        }
    }
    emitter->Release();
}

TEST_F(EmitterTest, WaitingParticlesFollowTheEmitterAndReleasedOnesMoveOnTheirOwn)
{
    Emitter* emitter = Emitter::Create(2);
    emitter->SetEmissionVolume(0, 0, 0);
    emitter->SetVelocity(1, 0, 0);
    emitter->SetAcceleration(0, -6, 0);
    // Released in the first step, the particle moves from the second on: one second is 61 steps.
    Steps(emitter, 61);
    Particle& flying = emitter->particles[0];
    Particle& waiting = emitter->particles[1];
    // The velocity gained 6 down, the particle went 1 along x and fell through 60 steps.
    EXPECT_NEAR(1, flying.position.x, 1e-4f);
    EXPECT_NEAR(-6, flying.velocity.y, 1e-4f);
    // The velocity changes before the position in each step, so the fall adds up 0.1 x n / 60 for
    // n from 1 to 60. That is 3.05, not the 3 of the exact formula for constant acceleration.
    EXPECT_NEAR(-6.0f / 60 * (60 * 61 / 2) / 60, flying.position.y, 1e-4f);
    emitter->SetPosition(5, 0, 0);
    ExpectVec3Near(Vec3(5, 0, 0), waiting.position, 1e-5f);
    EXPECT_NEAR(1, flying.position.x, 1e-4f);
    // The velocity is given in the emitter's space.
    emitter->SetRotation(0, 90, 0);
    emitter->SetVelocity(1, 0, 0);
    // Setting the velocity also restarts that of a particle in flight, so the 6 gained downwards
    // is gone. A quarter turn about y takes x to -z.
    ExpectVec3Near(Vec3(0, 0, -1), emitter->particles[0].velocity, 1e-5f);
    emitter->Release();
}

TEST_F(EmitterTest, TheGlobalBoxHoldsTheParticlesInFlight)
{
    Emitter* emitter = Emitter::Create(4);
    emitter->SetPosition(3, 0, 0);
    // Before any step there is no box made from particles, so this one is built around the emitter
    // itself.
    emitter->UpdateAABB(Entity::GlobalAABB);
    {
        SCOPED_TRACE(testing::Message() << "the entity's own before the first step");
        ExpectVec3Near(Vec3(3, 0, 0), emitter->GetAABB().center, 1e-5f);
    }
    // 200 steps are 3333 ms: all four particles have been released, 750 ms apart, and the first
    // has started over.
    Steps(emitter, 200);
    AABB box = emitter->GetAABB();
    for (const Particle& particle : emitter->particles)
        if (particle.age > 0 && particle.age < 3000)
        {
            EXPECT_TRUE(box.IntersectsPoint(particle.position + particle.halfsize));
            EXPECT_TRUE(box.IntersectsPoint(particle.position - particle.halfsize));
        }
    // Without this rule the entity's own update would replace the box with one that ignores how
    // far the particles have travelled.
    emitter->UpdateAABB(Entity::GlobalAABB);
    EXPECT_EQ(box.min, emitter->GetAABB().min) << "after a step the particles' box stays";
    emitter->Release();
}

TEST_F(EmitterTest, CopiesTakeTheSettingsButNotTheFacingTheSheetOrTheRelease)
{
    Emitter* emitter = Emitter::Create(6);
    emitter->SetDuration(1200);
    emitter->SetReleaseQuantity(2);
    emitter->SetParticleColor(0, 1, 0, 0.5f, 1);
    emitter->SetVelocity(1, 2, 3, 1);
    emitter->SetRotationSpeed(90);
    emitter->SetMaxScale(3);
    emitter->SetViewMode(1);
    emitter->AddScaleControlPoint(0, 2);
    emitter->SetFacingDirection(0, 0, 2);
    emitter->SetAnimationRows(2);
    emitter->SetAnimationColumns(4);
    emitter->SetAnimationCycles(3);
    emitter->SetLoopMode(false, true);
    emitter->Pause();
    // Both ways of duplicating are held to the same list, including a surface of their own.
    for (Emitter* copy : {emitter->Copy(), emitter->Instance()})
    {
        EXPECT_EQ(6, copy->GetParticleCount());
        EXPECT_EQ(1200, copy->GetDuration());
        EXPECT_EQ(2, copy->GetReleaseQuantity());
        EXPECT_FLOAT_EQ(400, copy->GetInterval());
        EXPECT_EQ(Vec4(0, 1, 0, 0.5f), copy->GetParticleColor(1));
        EXPECT_EQ(Vec3(1, 2, 3), copy->GetVelocity(1));
        EXPECT_EQ(90, copy->GetRotationSpeed());
        EXPECT_EQ(3, copy->GetMaxScale());
        EXPECT_EQ(1, copy->GetViewMode());
        EXPECT_EQ(1, copy->CountScaleControlPoints());
        EXPECT_FALSE(copy->GetLoopMode());
        EXPECT_TRUE(copy->GetPaused());
        // Looping off is copied but the release at the end is not, so whoever made the copy must
        // release it, as this loop does.
        EXPECT_FALSE(copy->releasewhenfinished);
        EXPECT_EQ(Vec3(0, -1, 0), copy->GetFacingDirection());
        EXPECT_EQ(1, copy->GetAnimationRows());
        EXPECT_EQ(1, copy->GetAnimationColumns());
        EXPECT_EQ(1, copy->GetAnimationCycles());
        // Each emitter writes its particles' corners into its surface at every draw, so two
        // sharing one would overwrite each other.
        ASSERT_NE(emitter->surface.Get(), copy->surface.Get());
        EXPECT_EQ(24, copy->surface->CountVertices());
        // Particles point back to their emitter. Copied as they are, they would follow the source
        // and dangle after its release.
        for (const Particle& particle : copy->particles) EXPECT_EQ(copy, particle.emitter);
        copy->Release();
    }
    emitter->Release();
}

TEST_F(EmitterTest, ValuesThatWouldDivideByZeroOrSizeAnArrayNegativelyAreRefused)
{
    // Creation still returns a usable emitter for a refused count, but an empty one, and stepping
    // it must be harmless although the interval divides by the count.
    for (int count : {-5, INT_MAX})
    {
        Emitter* none = Emitter::Create(count);
        EXPECT_EQ(0, none->GetParticleCount()) << count;
        EXPECT_EQ(0, none->surface->CountVertices()) << count;
        none->Update();
        EXPECT_EQ(0, none->livecount) << count;
        none->Release();
    }

    Emitter* emitter = Emitter::Create(4);
    struct Case
    {
        const char* what;
        void (*change)(Emitter*);
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"count", [](Emitter* e) { e->SetParticleCount(-1); }, "Warning: Particle count must not be negative."},
        {"a count past the quads' vertex numbers", [](Emitter* e) { e->SetParticleCount(INT_MAX / 4 + 1); },
         "Warning: Particle count is too large."},
        {"quantity", [](Emitter* e) { e->SetReleaseQuantity(0); }, "Warning: Release quantity must be at least 1."},
        {"rows", [](Emitter* e) { e->SetAnimationRows(0); }, "Warning: Animation rows must be at least 1."},
        {"columns", [](Emitter* e) { e->SetAnimationColumns(-2); }, "Warning: Animation columns must be at least 1."},
        {"cycles", [](Emitter* e) { e->SetAnimationCycles(0); }, "Warning: Animation cycles must be at least 1."},
    };
    for (const Case& c : cases)
    {
        // A capture for each case keeps the outputs apart, so the comparison also shows that
        // exactly one line was printed.
        PrintCapture output;
        c.change(emitter);
        EXPECT_EQ(std::vector<std::string>{c.warning}, output.Lines()) << c.what;
    }
    EXPECT_EQ(4, emitter->GetParticleCount());
    EXPECT_EQ(1, emitter->GetReleaseQuantity());
    EXPECT_EQ(1, emitter->GetAnimationRows());
    EXPECT_EQ(1, emitter->GetAnimationColumns());
    EXPECT_EQ(1, emitter->GetAnimationCycles());
    EXPECT_FLOAT_EQ(750, emitter->GetInterval());

    // The colour and velocity pairs have indices 0 and 1 only.
    for (int index : {-1, 2, 1000000})
    {
        emitter->SetParticleColor(0, 0, 0, 0, index);
        emitter->SetVelocity(9, 9, 9, index);
        EXPECT_EQ(Vec4(0, 0, 0, 0), emitter->GetParticleColor(index));
        EXPECT_EQ(Vec3(0, 0, 0), emitter->GetVelocity(index));
    }
    EXPECT_EQ(Vec4(1, 1, 1, 1), emitter->GetParticleColor(0));
    EXPECT_EQ(Vec4(1, 1, 1, 1), emitter->GetParticleColor(1));
    EXPECT_EQ(Vec3(0, 0.3f, 0), emitter->GetVelocity(0));
    EXPECT_EQ(Vec3(0, 0, 0), emitter->GetVelocity(1));
    emitter->Release();
}

class EmitterDrawTest : public SceneTest
{
protected:
    // The base class is constructed before this initialiser runs. The downcast is valid only while
    // the driver in use creates CpuCameras.
    EmitterDrawTest() : camera(static_cast<CpuCamera*>(Camera::Create())) {}
    ~EmitterDrawTest() override { camera->Release(); }

    CpuCamera* camera;
};

TEST_F(EmitterDrawTest, FrameSheetCoordinatesFollowTheAge)
{
    Emitter* emitter = Emitter::Create(1);
    emitter->SetDuration(4000);
    emitter->SetAnimationRows(2);
    emitter->SetAnimationColumns(2);
    Particle& particle = emitter->particles[0];
    struct Case
    {
        float age;
        Vec2 corner0;  // set 0, vertex 0: (column + 1) / columns, row / rows
        Vec2 next0;    // set 1, vertex 0
    };
    // Four frames share 4000 ms, 1000 each. At 1500 the frame is 1, in column 1 of row 0, and the
    // next is frame 2, at the start of row 1. The last frame has no successor and names itself, so
    // blending there changes nothing. Halves are exact in floats, so plain equality works.
    for (const Case& c : std::vector<Case>{{500, Vec2(0.5f, 0), Vec2(1, 0)},
                                           {1500, Vec2(1, 0), Vec2(0.5f, 0.5f)},
                                           {2500, Vec2(0.5f, 0.5f), Vec2(1, 0.5f)},
                                           {3500, Vec2(1, 0.5f), Vec2(1, 0.5f)}})
    {
        particle.age = c.age;
        particle.Draw(camera);
        Quad quad = QuadOf(emitter, 0);
        EXPECT_EQ(UV(c.corner0), UV(quad.set0[0])) << c.age;
        EXPECT_EQ(UV(c.next0), UV(quad.set1[0])) << c.age;
        EXPECT_EQ(quad.set0[0].x - 0.5f, quad.set0[2].x) << c.age;
        EXPECT_EQ(quad.set0[0].y + 0.5f, quad.set0[2].y) << c.age;
    }
    // Two cycles: the rows are not wrapped, the coordinates pass 1.
    emitter->SetAnimationCycles(2);
    particle.age = 3500;
    particle.Draw(camera);
    EXPECT_EQ(UV(Vec2(1, 1.5f)), UV(QuadOf(emitter, 0).set0[0]));
    // One frame: the whole texture in both sets.
    emitter->SetAnimationRows(1);
    emitter->SetAnimationColumns(1);
    particle.Draw(camera);
    Quad whole = QuadOf(emitter, 0);
    const float wholetexture[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(UV(Vec2(wholetexture[k][0], wholetexture[k][1])), UV(whole.set0[k])) << k;
        EXPECT_EQ(UV(whole.set0[k]), UV(whole.set1[k])) << k;
    }
    emitter->Release();
}

TEST_F(EmitterDrawTest, QuadsFaceTheCameraByTheViewMode)
{
    camera->SetPosition(0, 5, -10);
    Emitter* emitter = Emitter::Create(1);
    emitter->SetEmissionVolume(0, 0, 0);
    emitter->SetVelocity(0, 0, 0);
    emitter->SetPosition(2, 0, 0);
    struct Case
    {
        int mode;
        Vec3 normal;  // of the quad's plane, either way round
    };
    // The camera is placed but not turned, so this direction depends on its position alone. The
    // upright mode drops the height from it, leaving (2, 0, 10).
    Vec3 towards = (Vec3(2, 0, 0) - Vec3(0, 5, -10)).Normalize();
    Vec3 upright = Vec3(2, 0, 10).Normalize();
    for (const Case& c : std::vector<Case>{{0, towards}, {1, upright}, {2, Vec3(0, 1, 0)}})
    {
        emitter->SetViewMode(c.mode);
        // The first draw also releases the particle, since every draw takes a step. Its velocity
        // is zero, so later draws find it in the same place.
        emitter->Draw(camera, false, false);
        Quad quad = QuadOf(emitter, 0);
        // The cross product of two neighbouring edges gives the plane's normal. Its sign depends
        // on the winding, which is why the dot product is compared without its sign.
        Vec3 normal = (quad.corners[1] - quad.corners[0]).Cross(quad.corners[2] - quad.corners[1]).Normalize();
        EXPECT_NEAR(1, std::fabs(normal.Dot(c.normal)), 1e-4f) << "view mode " << c.mode;
        Vec3 middle = (quad.corners[0] + quad.corners[2]) * 0.5f;
        {
            SCOPED_TRACE(testing::Message() << "view mode " << c.mode);
            ExpectVec3Near(Vec3(2, 0, 0), middle, 1e-4f);
        }
        // Half size 0.1: the diagonal of the square is 0.2 x sqrt 2.
        EXPECT_NEAR(0.2f * std::sqrt(2.0f), (quad.corners[0] - quad.corners[2]).Length(), 1e-4f);
    }
    // The quads of particles not in flight collapse.
    emitter->particles[0].age = -1;
    // Drawn through the particle, which only writes the quad. The emitter's own draw would step
    // first and bring the age from -1 to about 15.7, in flight again.
    emitter->particles[0].Draw(camera);
    EXPECT_EQ(Vec3(0, 0, 0), QuadOf(emitter, 0).corners[3]);
    emitter->Release();
}

TEST_F(EmitterDrawTest, EveryDrawIsOneStepAndOneDrawOfTheSurface)
{
    Emitter* emitter = Emitter::Create(4);
    emitter->SetPosition(0, 0, 10);
    emitter->SetColor(1, 0.5f, 0.25f, 1);
    CpuBatch* batch = static_cast<CpuBatch*>(emitter->surface->batch.get());
    // Rendering the world draws once for every camera in it, and the fixture's camera is the
    // first.
    Camera* second = Camera::Create();
    world->Render();
    EXPECT_NEAR(2 * 1000.0f / 60, emitter->particles[0].age, 1e-3f) << "two cameras, two steps";
    ASSERT_EQ(2u, batch->draws.size());
    const CpuBatch::Drawn& drawn = batch->draws[0];
    EXPECT_EQ(emitter, drawn.entities[0]);
    // Each row of the matrix carries one colour channel in its fourth place: 1, 0.5, 0.25, 1. The
    // matrix is the identity although the emitter stands at z 10, because the quads' corners are
    // already in world space and would otherwise be moved twice.
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1, 0, 1, 0, 0.5f, 0, 0, 1, 0.25f, 0, 0, 0, 1}), drawn.records)
        << "the identity matrix with the emitter's colour";
    second->Release();
    emitter->Release();
}

TEST_F(EmitterDrawTest, ASortingEmitterDrawsInTheSortedPassAfterTheOpaqueGeometry)
{
    Ref<Material> glow = Ref<Material>::Adopt(Material::Create());
    glow->SetSortMode(true);
    // The world lists its newest emitter first, so the near one leads there. Drawing the far one
    // first therefore has to come from the distances.
    Emitter* far = Emitter::Create(2);
    far->SetPosition(0, 0, 30);
    far->SetMaterial(glow);
    Emitter* near = Emitter::Create(2);
    near->SetPosition(0, 0, 10);
    near->SetMaterial(glow);
    Model* wall = Model::Box();
    wall->SetPosition(0, 0, 20);
    world->Render();
    CpuBatch* farbatch = static_cast<CpuBatch*>(far->surface->batch.get());
    CpuBatch* nearbatch = static_cast<CpuBatch*>(near->surface->batch.get());
    CpuBatch* wallbatch = static_cast<CpuBatch*>(wall->GetSurface(0)->batch.get());
    // These counts guard the reads of the first draw below, and show that a sorting emitter is
    // left out of the main pass instead of being drawn twice.
    ASSERT_EQ(1u, farbatch->draws.size());
    ASSERT_EQ(1u, nearbatch->draws.size());
    ASSERT_EQ(1u, wallbatch->draws.size());
    EXPECT_LT(wallbatch->draws[0].order, farbatch->draws[0].order) << "after the main pass";
    EXPECT_LT(farbatch->draws[0].order, nearbatch->draws[0].order) << "the farther first";
    EXPECT_NEAR(1000.0f / 60, far->particles[0].age, 1e-3f) << "one step, in the sorted pass";
    wall->Release();
    near->Release();
    far->Release();
}
