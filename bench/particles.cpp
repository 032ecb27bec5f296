// Particles: one step of an emitter of 100,000 particles (Emitter::Update and
// every quad rewritten for a camera, as a camera's drawing does) against the
// same arithmetic over plain arrays (positions, velocities, ages, colours
// stepped; the quads built facing the camera and written with their colours
// and texture coordinates into plain vertex arrays); and frames of that
// emitter drawn with the engine's particle material into a 1024 x 768 window
// (step, quads, upload and draw, finished with glFinish), as frames per second.
// Run under a display (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_particles).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/System.h"
#include "entities/Camera.h"
#include "entities/Emitter.h"
#include "entities/ParticleQuads.h"
#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "math/Math.h"
#include "platform/Window.h"
#include "scene/World.h"
#include "support/TestSupport.h"

namespace {
const int Particles = 100000;
const int WindowWidth = 1024;
const int WindowHeight = 768;
// Steps before measuring: every particle released (3000 ms of release at 1/60 s a step).
const int WarmUpSteps = 200;
const float StepsPerSecond = 60;
const double StepMilliseconds = 1000.0 / 60.0;
const float Duration = 3000;

struct Stage
{
    Stage()
    {
        working = std::make_unique<ScopedWorkingFolder>(std::string(ORVANTESK_SOURCE_DIR) + "/assets");
        GraphicsDriver::GetCurrent();
        window = Window::Create("particles", 0, 0, WindowWidth, WindowHeight, Window::Hidden);
        context = window != nullptr ? Context::Create(window) : nullptr;
        world = World::Create();
        camera = Camera::Create();
        camera->SetPosition(0, 1, -6);
        emitter = Emitter::Create(Particles);
        emitter->SetVelocity(0, 1, 0, 0);
        emitter->SetVelocity(1, 1, 1, 1);
        emitter->SetAcceleration(0, -0.5f, 0);
        emitter->SetParticleColor(1, 0.5f, 0, 1, 0);
        emitter->SetParticleColor(0, 0.5f, 1, 1, 1);
        for (int n = 0; n < WarmUpSteps; ++n) emitter->Update();
    }

    std::unique_ptr<ScopedWorkingFolder> working;
    Window* window = nullptr;
    Context* context = nullptr;
    World* world = nullptr;
    Camera* camera = nullptr;
    Emitter* emitter = nullptr;
};

Stage& GetStage()
{
    static Stage* stage = new Stage;
    return *stage;
}

void EmitterStep(benchmark::State& state)
{
    Stage& stage = GetStage();
    Camera* camera = stage.camera;
    Emitter* emitter = stage.emitter;
    for (auto _ : state)
    {
        emitter->Update();
        ParticleQuads(*emitter, camera).WriteAll();
        benchmark::ClobberMemory();
    }
    state.counters["alive"] = emitter->livecount;
    state.SetItemsProcessed(state.iterations() * Particles);
}
BENCHMARK(EmitterStep)->Unit(benchmark::kMillisecond);

// The same particles as plain arrays, stepped and written as plain vertex arrays.
struct PlainParticles
{
    explicit PlainParticles(int count)
        : position(3 * count), velocity(3 * count), age(count), hsv(3 * count), alpha(count), corners(12 * count),
          colors(16 * count), texcoords(16 * count)
    {
        for (int i = 0; i < count; ++i)
        {
            age[i] = Math::Random(1, Duration - 1);
            for (int c = 0; c < 3; ++c)
            {
                position[3 * i + c] = Math::Random(-1, 1);
                velocity[3 * i + c] = Math::Random(-0.5f, 0.5f);
            }
        }
    }

    std::vector<float> position, velocity, age, hsv, alpha, corners, colors, texcoords;
};

// The default alpha curve of an emitter.
float AlphaAt(float t)
{
    static const float times[4] = {0, 1.0f / 6, 2.0f / 3, 1};
    static const float values[4] = {0, 1, 1, 0};
    for (int p = 0; p < 4; ++p)
        if (times[p] > t)
            return p == 0 ? values[0]
                          : values[p - 1] + (values[p] - values[p - 1]) * (t - times[p - 1]) / (times[p] - times[p - 1]);
    return values[3];
}

void PlainArraysStep(benchmark::State& state)
{
    PlainParticles p(Particles);
    const float eye[3] = {0, 1, -6};
    const float accel[3] = {0, -0.5f, 0};
    const float start[3] = {30, 1, 255};
    const float end[3] = {210, 1, 255};
    const float whole[8] = {1, 0, 1, 1, 0, 1, 0, 0};
    for (auto _ : state)
    {
        for (int i = 0; i < Particles; ++i)
        {
            float* pos = &p.position[3 * i];
            float* vel = &p.velocity[3 * i];
            float t = p.age[i] / Duration;
            for (int c = 0; c < 3; ++c)
            {
                vel[c] += accel[c] / StepsPerSecond;
                pos[c] += vel[c] / StepsPerSecond;
            }
            for (int c = 0; c < 3; ++c) p.hsv[3 * i + c] = start[c] + (end[c] - start[c]) * t;
            p.alpha[i] = AlphaAt(t);
            p.age[i] = static_cast<float>(p.age[i] + StepMilliseconds);
            if (p.age[i] > Duration) p.age[i] = 0;

            // The quad facing the camera: its axes from the direction, rotated by the spin.
            float d[3] = {pos[0] - eye[0], pos[1] - eye[1], pos[2] - eye[2]};
            float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (float& c : d) c /= length;
            float side = std::sqrt(d[0] * d[0] + d[2] * d[2]);
            float x[3] = {d[2] / side, 0, -d[0] / side};
            float y[3] = {d[1] * x[2] - d[2] * x[1], d[2] * x[0] - d[0] * x[2], d[0] * x[1] - d[1] * x[0]};
            float r = t * 90;
            float cs = std::cos(r * 0.0174532925f);
            float sn = std::sin(r * 0.0174532925f);
            float h = 0.1f * AlphaAt(t);
            static const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
            for (int k = 0; k < 4; ++k)
            {
                float a = signs[k][0] * h;
                float b = signs[k][1] * h;
                float u = a * cs - b * sn;
                float v = a * sn + b * cs;
                for (int c = 0; c < 3; ++c) p.corners[12 * i + 3 * k + c] = pos[c] + x[c] * u + y[c] * v;
            }
            // HSV to RGB of the hue's sector.
            float hue = p.hsv[3 * i];
            float chroma = p.hsv[3 * i + 2] * p.hsv[3 * i + 1];
            float sector = hue / 60;
            float second = chroma * (1 - std::fabs(sector - 2 * std::floor(sector / 2) - 1));
            float m = p.hsv[3 * i + 2] - chroma;
            float rgb[3] = {chroma, second, 0};
            if (sector >= 1 && sector < 2)
            {
                rgb[0] = second;
                rgb[1] = chroma;
            }
            else if (sector >= 2 && sector < 3)
            {
                rgb[0] = 0;
                rgb[1] = chroma;
                rgb[2] = second;
            }
            else if (sector >= 3)
            {
                rgb[0] = 0;
                rgb[1] = second;
                rgb[2] = chroma;
            }
            for (int k = 0; k < 4; ++k)
            {
                for (int c = 0; c < 3; ++c) p.colors[16 * i + 4 * k + c] = (rgb[c] + m) / 255;
                p.colors[16 * i + 4 * k + 3] = p.alpha[i];
            }
            for (int k = 0; k < 8; ++k) p.texcoords[16 * i + k] = p.texcoords[16 * i + 8 + k] = whole[k];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Particles);
}
BENCHMARK(PlainArraysStep)->Unit(benchmark::kMillisecond);

// Frames of the emitter in the window: a step, every quad rewritten, the changed arrays
// uploaded and the surface drawn with the particle material.
void EmitterFrames(benchmark::State& state)
{
    Stage& stage = GetStage();
    if (stage.context == nullptr) return state.SkipWithError("no window context");
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    Camera* camera = stage.camera;
    float aspect = static_cast<float>(WindowWidth) / WindowHeight;
    const float nearrange = 0.1f;
    Mat4 projection;
    projection.SetFrustum(-nearrange * aspect, nearrange * aspect, nearrange, -nearrange, nearrange, 100);
    projection.k = projection.k * -1.0f;
    camera->viewmatrix = camera->mat.Inverse();
    camera->projectionviewmatrix = projection * camera->viewmatrix;
    stage.context->Enable();
    glViewport(0, 0, WindowWidth, WindowHeight);
    glDisable(GL_DEPTH_TEST);
    for (auto _ : state)
    {
        driver->SetColor(0, 0, 0, 1);
        stage.context->Clear(Buffer::Color);
        driver->renderingcamera = camera;
        stage.emitter->Draw(camera, false, true);
        driver->renderingcamera = nullptr;
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(EmitterFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
}
