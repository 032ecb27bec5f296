// The quads an emitter writes, pinned for a table of settings: after a run of
// steps and draws, every quad's corners, colour bytes and texture coordinates
// of both sets are summed with weights that tell particles and corners apart,
// and the sums must stay what the emitter wrote before. Any rewrite of how the
// step or the quads are computed keeps every picture by keeping these.
//
// The runs do not depend on the engine's generator: no emission volume and no
// velocity spread, each particle's spin offset set by the test, the quads
// read through each particle's own quad, and no particle in the first frame
// of its life (its spin is still the random one of its release) at the end.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "entities/Camera.h"
#include "entities/Emitter.h"
#include "scene/SceneFixture.h"

namespace {
const int Count = 12;
const double StepMilliseconds = 1000.0 / 60.0;
// The sums' tolerances. The corners may move by float rounding (seen: up to
// 3e-6), while every quad turned by a tenth of a degree moves a sum of each
// case by 1e-3 or more; the texture coordinates and the box are computed as
// before, to the printed digits.
const double CornerTolerance = 5e-5;
const double CoordinateTolerance = 1e-5;
const float BoxTolerance = 1e-6f;

// Weighted sums of every vertex of the surface, read particle by particle.
struct Digest
{
    double corners[3] = {};
    long long colour[4] = {};
    double set0[2] = {};
    double set1[2] = {};
    int live = 0;
    float box[6] = {};  // the emitter's global box, min then max
};

Digest DigestOf(Emitter* emitter)
{
    Digest digest;
    digest.live = emitter->livecount;
    AABB box = emitter->GetAABB();
    const float corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    std::copy(corners, corners + 6, digest.box);
    Surface* surface = emitter->surface;
    for (int i = 0; i < emitter->GetParticleCount(); ++i)
        for (int k = 0; k < 4; ++k)
        {
            int v = 4 * emitter->particles[i].quad + k;
            double weight = 1 + (4 * i + k) % 13;
            Vec3 p = surface->GetVertexPosition(v);
            digest.corners[0] += weight * p.x;
            digest.corners[1] += weight * p.y;
            digest.corners[2] += weight * p.z;
            // The stored bytes, as the colour getter gives them back.
            Vec4 c = surface->GetVertexColor(v);
            const float channels[4] = {c.x, c.y, c.z, c.w};
            for (int n = 0; n < 4; ++n)
                digest.colour[n] += static_cast<long long>(weight) * std::lround(channels[n] * 255);
            Vec2 uv0 = surface->GetVertexTexCoords(v, 0);
            Vec2 uv1 = surface->GetVertexTexCoords(v, 1);
            digest.set0[0] += weight * uv0.x;
            digest.set0[1] += weight * uv0.y;
            digest.set1[0] += weight * uv1.x;
            digest.set1[1] += weight * uv1.y;
        }
    return digest;
}
}

class EmitterQuadsTest : public SceneTest
{
protected:
    EmitterQuadsTest() : camera(Camera::Create()) {}
    ~EmitterQuadsTest() override { camera->Release(); }

    Camera* camera;
};

TEST_F(EmitterQuadsTest, AfterStepsAndDrawsTheQuadsAreWhatTheyWereForEachSetting)
{
    struct Case
    {
        const char* what;
        std::function<void(Emitter*, Camera*)> setup;
        int updates;  // steps of Update before the draws
        int pauseat;  // the update before which the emitter pauses (-1: never), played again for the draws
        int draws;    // draws through the camera, a step each
        Digest expected;
    };
    const std::vector<Case> cases = {
        {"the defaults", [](Emitter*, Camera*) {}, 200, -1, 30,
         {{325.370204, 297.447286, 658.976958}, {81090, 81090, 81090, 60242}, {161, 159}, {161, 159}, 12,
          {0.901736617f, 0.419696242f, 1.90300786f, 1.17380726f, 1.43709004f, 2.22783518f}}},
        {"gravity, a hue the short way through red, a scale curve, a larger quad",
         [](Emitter* e, Camera*) {
             e->SetVelocity(0.5f, 2, 0.3f, 0);
             e->SetAcceleration(0, -3, 0);
             e->SetParticleColor(1, 0, 0.1f, 1, 0);
             e->SetParticleColor(1, 0.2f, 0, 0.5f, 1);
             e->AddScaleControlPoint(0, 1);
             e->AddScaleControlPoint(0.5f, 3);
             e->AddScaleControlPoint(1, 0.5f);
             e->SetMaxScale(2);
         },
         100, -1, 90,
         {{692.297734, -457.03556, 803.618364}, {81090, 6108, 937, 62022}, {161, 159}, {161, 159}, 12,
          {0.993157029f, -6.80722904f, 1.92599452f, 3.26694202f, 1.28168154f, 2.96100426f}}},
        {"no curves, upright, spinning, from blue to yellow",
         [](Emitter* e, Camera*) {
             e->ClearAlphaControlPoints();
             e->SetViewMode(Emitter::FaceCameraUpright);
             e->SetRotationSpeed(45);
             e->SetParticleColor(0.2f, 0.4f, 0.9f, 0.8f, 0);
             e->SetParticleColor(0.9f, 0.9f, 0.1f, 1, 1);
         },
         150, -1, 100,
         {{330.492009, 305.890416, 659.302765}, {26144, 68670, 35949, 81090}, {161, 159}, {161, 159}, 12,
          {0.903907418f, 0.444316536f, 1.90676773f, 1.1755439f, 1.45678627f, 2.23084307f}}},
        {"a frame sheet of two cycles, facing a direction",
         [](Emitter* e, Camera*) {
             e->SetDuration(2000);
             e->SetAnimationRows(2);
             e->SetAnimationColumns(3);
             e->SetAnimationCycles(2);
             e->SetViewMode(Emitter::FaceDirection);
             e->SetFacingDirection(1, 1, 0);
         },
         100, -1, 70,
         {{327.597735, 263.462675, 657.194182}, {81090, 81090, 81090, 58398}, {181.000003, 323.5}, {143.000002, 395.5},
          12,
          {0.903473258f, 0.439392477f, 1.90601575f, 1.15209925f, 1.19088709f, 2.19023657f}}},
        {"turning with the motion under gravity, scaled",
         [](Emitter* e, Camera*) {
             e->SetRotationByVelocityMode(true);
             e->SetVelocity(1, 3, 0);
             e->SetAcceleration(0, -4, 0);
             e->SetScale(2, 0.5f, 1);
         },
         150, -1, 60,
         {{782.546712, -288.031908, 518.79487}, {81090, 81090, 81090, 58510}, {161, 159}, {161, 159}, 11,
          {1.33453429f, -6.69199944f, 1.52569616f, 4.19787264f, 1.66581774f, 2.06336093f}}},
        {"groups of three, once, paused for a while",
         [](Emitter* e, Camera*) {
             e->SetReleaseQuantity(3);
             e->SetLoopMode(false);
             e->SetAnimationRows(4);
         },
         120, 50, 60,
         {{162.031481, 140.18995, 328.195594}, {81090, 81090, 81090, 39277}, {161, 173}, {120, 165.75}, 6,
          {0.908249021f, 0.493557125f, 1.91428745f, 1.15861166f, 1.26474798f, 2.20151615f}}},
        {"rising straight towards a camera above",
         [](Emitter* e, Camera* c) {
             c->SetPosition(1, 8, 2);
             e->SetRotation(0, 0, 0);
             e->SetVelocity(0, 1, 0);
         },
         200, -1, 45,
         {{312.813046, 642.432872, 635.496866}, {81090, 81090, 81090, 60382}, {161, 159}, {161, 159}, 12,
          {0.899999976f, 0.466666609f, 1.89999998f, 1.10000002f, 3.41666389f, 2.0999999f}}},
        {"a view mode the emitter does not know", [](Emitter* e, Camera*) { e->SetViewMode(7); }, 190, -1, 50,
         {{302.501858, 282.934814, 612.632613}, {81090, 81090, 81090, 60998}, {161, 159}, {161, 159}, 11,
          {0.906078219f, 0.468936831f, 1.91052759f, 1.1712023f, 1.40754569f, 2.22332335f}}},
    };
    for (const Case& c : cases)
    {
        camera->SetPosition(-2, 3, -6);
        Emitter* emitter = Emitter::Create(Count);
        emitter->SetPosition(1, 0.5f, 2);
        emitter->SetRotation(10, 30, 0);
        emitter->SetEmissionVolume(0, 0, 0);
        c.setup(emitter, camera);
        for (int i = 0; i < Count; ++i) emitter->particles[i].randomangle = 31.0f * i;
        for (int n = 0; n < c.updates; ++n)
        {
            if (n == c.pauseat) emitter->Pause();
            emitter->Update();
        }
        emitter->Play();
        for (int n = 0; n < c.draws; ++n) emitter->Draw(camera, false, false);
        for (const Particle& particle : emitter->particles)
            ASSERT_FALSE(particle.age > 0 && particle.age < 2 * StepMilliseconds)
                << c.what << ": a particle in its first frame shows a random spin";
        Digest d = DigestOf(emitter);
        const Digest& e = c.expected;
        for (int n = 0; n < 3; ++n)
            EXPECT_NEAR(e.corners[n], d.corners[n], CornerTolerance) << c.what << ": corners " << n;
        for (int n = 0; n < 4; ++n) EXPECT_EQ(e.colour[n], d.colour[n]) << c.what << ": colour " << n;
        for (int n = 0; n < 2; ++n)
        {
            EXPECT_NEAR(e.set0[n], d.set0[n], CoordinateTolerance) << c.what << ": set 0, " << n;
            EXPECT_NEAR(e.set1[n], d.set1[n], CoordinateTolerance) << c.what << ": set 1, " << n;
        }
        EXPECT_EQ(e.live, d.live) << c.what;
        for (int n = 0; n < 6; ++n) EXPECT_NEAR(e.box[n], d.box[n], BoxTolerance) << c.what << ": box " << n;
        emitter->Release();
    }
}
