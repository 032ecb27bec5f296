// Particles: one step of an emitter of 100,000 particles (Emitter::Update and
// every quad rewritten for a camera, as a camera's drawing does) against the
// same work over plain arrays; and frames of that emitter drawn with the
// engine's particle material into a 1024 x 768 window (step, quads, upload
// and draw, finished with glFinish), as frames per second.
//
// The emitter uses every curve over a particle's life: the default alpha
// curve, a scale curve, a colour from orange to blue (half the circle apart:
// the hue goes down through red, wrapping past 360), a spin of 30 degrees a
// second, a frame sheet of 4 x 4 whose progress the particle shader reads
// from the normals; velocities with a random part and gravity; a loop that
// releases finished particles again.
//
// The plain arrays leave none of that out: the release of finished
// particles (the same ten draws of the generator), the live count and the
// box, the hue's path and its wrap, both curves, the spin, and the quads
// written as the engine's vertex layout holds them (corners, colour bytes,
// two sets of frame coordinates, the frame's progress). They keep particles
// in the order of their quads, where the emitter steps them in release order
// and writes the quads in a shuffled one (draw order unrelated to age),
// which costs it reads out of order.
// Run under a display (xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench_particles).
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <algorithm>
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
const float SpinPerSecond = 30;
const int SheetSide = 4;
// The scale curve: (time, scale) points.
const float ScaleCurve[3][2] = {{0, 0.5f}, {0.5f, 1.5f}, {1, 1}};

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
        emitter->SetRotationSpeed(SpinPerSecond);
        for (const auto& point : ScaleCurve) emitter->AddScaleControlPoint(point[0], point[1]);
        emitter->SetAnimationRows(SheetSide);
        emitter->SetAnimationColumns(SheetSide);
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

// The same particles as plain arrays, in the order of their quads, stepped
// and written as the engine's vertex arrays hold them.
struct PlainParticles
{
    explicit PlainParticles(int count)
        : position(3 * count), velocity(3 * count), age(count), spin(count), rotation(count), hsv(3 * count),
          alpha(count), corners(12 * count), colors(16 * count), texcoords0(8 * count), texcoords1(8 * count),
          normals(12 * count)
    {
        for (int i = 0; i < count; ++i)
        {
            age[i] = Math::Random(1, Duration - 1);
            spin[i] = Math::Random(0, 360);
            for (int c = 0; c < 3; ++c)
            {
                position[3 * i + c] = Math::Random(-1, 1);
                velocity[3 * i + c] = Math::Random(-0.5f, 0.5f);
            }
        }
    }

    std::vector<float> position, velocity, age, spin, rotation, hsv, alpha, corners;
    std::vector<unsigned char> colors;
    std::vector<float> texcoords0, texcoords1, normals;
    int alive = 0;
    float low[3] = {};
    float high[3] = {};
};

// The default alpha curve of an emitter.
const float AlphaCurve[4][2] = {{0, 0}, {1.0f / 6, 1}, {2.0f / 3, 1}, {1, 0}};

// A curve's value at t: straight lines between points in time order.
template <int N>
float CurveAt(const float (&points)[N][2], float t)
{
    if (points[0][0] > t) return points[0][1];
    for (int p = 1; p < N; ++p)
        if (points[p][0] > t)
            return points[p - 1][1] +
                   (points[p][1] - points[p - 1][1]) * (t - points[p - 1][0]) / (points[p][0] - points[p - 1][0]);
    return points[N - 1][1];
}

// The frame (column, row) of the sheet as the corners' coordinates, vertices 0 to 3.
void WriteFrame(float* uv, int column, int row)
{
    float left = static_cast<float>(column) / SheetSide;
    float right = static_cast<float>(column + 1) / SheetSide;
    float top = static_cast<float>(row) / SheetSide;
    float bottom = static_cast<float>(row + 1) / SheetSide;
    const float frame[8] = {right, top, right, bottom, left, bottom, left, top};
    for (int k = 0; k < 8; ++k) uv[k] = frame[k];
}

void PlainArraysStep(benchmark::State& state)
{
    PlainParticles p(Particles);
    const float eye[3] = {0, 1, -6};
    const float base[3] = {0, 1, 0};
    const float accel[3] = {0, -0.5f, 0};
    // Orange to blue the shorter way round the hue circle: from 390 down to 210.
    const float start[3] = {390, 1, 255};
    const float end[3] = {210, 1, 255};
    const float turn = Duration * SpinPerSecond / 1000;
    const float frames = SheetSide * SheetSide;
    const float frametime = Duration / frames;
    for (auto _ : state)
    {
        bool first = true;
        p.alive = 0;
        for (int c = 0; c < 3; ++c) p.low[c] = p.high[c] = 0;
        for (int i = 0; i < Particles; ++i)
        {
            float* pos = &p.position[3 * i];
            float* vel = &p.velocity[3 * i];
            // Released again: a new velocity and a point of the emission box,
            // with the draws the emitter makes for every shape and for the spin.
            if (p.age[i] > Duration)
            {
                for (int c = 0; c < 3; ++c) vel[c] = base[c] + Math::Random(-0.5f, 0.5f);
                for (int n = 0; n < 3; ++n) Math::Random(0, 1);
                for (int c = 0; c < 3; ++c) pos[c] = Math::Random(-1, 1);
                p.rotation[i] = Math::Random(0, 360);
                p.age[i] = 0;
            }
            float age = p.age[i];
            if (age > 0 && age < Duration)
            {
                float t = age / Duration;
                for (int c = 0; c < 3; ++c)
                {
                    vel[c] += accel[c] / StepsPerSecond;
                    pos[c] += vel[c] / StepsPerSecond;
                }
                for (int c = 0; c < 3; ++c) p.hsv[3 * i + c] = start[c] + (end[c] - start[c]) * t;
                if (p.hsv[3 * i] >= 360) p.hsv[3 * i] -= 360;
                p.alpha[i] = CurveAt(AlphaCurve, t);
                p.rotation[i] = turn * t + p.spin[i];
            }
            age = static_cast<float>(age + StepMilliseconds);
            p.age[i] = age;

            // The quad, as a camera's drawing writes it after the step.
            float* corners = &p.corners[12 * i];
            float t = age / Duration;
            float h = 0.1f * CurveAt(ScaleCurve, t);
            if (age <= 0 || age >= Duration)
            {
                for (int k = 0; k < 12; ++k) corners[k] = 0;
                continue;
            }
            ++p.alive;
            for (int c = 0; c < 3; ++c)
            {
                p.low[c] = first ? pos[c] - h : std::min(p.low[c], pos[c] - h);
                p.high[c] = first ? pos[c] + h : std::max(p.high[c], pos[c] + h);
            }
            first = false;
            // Facing the camera: the axes from the direction, rotated by the spin.
            float d[3] = {pos[0] - eye[0], pos[1] - eye[1], pos[2] - eye[2]};
            float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (float& c : d) c /= length;
            float side = std::sqrt(d[0] * d[0] + d[2] * d[2]);
            float x[3] = {d[2] / side, 0, -d[0] / side};
            float y[3] = {d[1] * x[2] - d[2] * x[1], d[2] * x[0] - d[0] * x[2], d[0] * x[1] - d[1] * x[0]};
            float r = p.rotation[i];
            float cs = std::cos(r * 0.0174532925f);
            float sn = std::sin(r * 0.0174532925f);
            static const float signs[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
            for (int k = 0; k < 4; ++k)
            {
                float a = signs[k][0] * h;
                float b = signs[k][1] * h;
                float u = a * cs - b * sn;
                float v = a * sn + b * cs;
                for (int c = 0; c < 3; ++c) corners[3 * k + c] = pos[c] + x[c] * u + y[c] * v;
            }
            // HSV to RGB by the hue's sector, then the vertex bytes (red, green and blue inverted).
            float hue = p.hsv[3 * i];
            float chroma = p.hsv[3 * i + 2] * p.hsv[3 * i + 1];
            float sector = hue / 60;
            float second = chroma * (1 - std::fabs(sector - 2 * std::floor(sector / 2) - 1));
            float m = p.hsv[3 * i + 2] - chroma;
            static const int order[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
            const float parts[3] = {chroma, second, 0};
            const int* o = order[std::min(std::max(static_cast<int>(sector), 0), 5)];
            unsigned char bytes[4];
            for (int c = 0; c < 3; ++c)
                bytes[c] = static_cast<unsigned char>(255 - (parts[o[c]] + m) / 255 * 255);
            bytes[3] = static_cast<unsigned char>(p.alpha[i] * 255);
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 4; ++c) p.colors[16 * i + 4 * k + c] = bytes[c];
            // The frame of the sheet, the next one, and how far into this one the particle is.
            float cell = t * frames;
            int column = static_cast<int>(cell - SheetSide * std::floor(cell / SheetSide));
            int row = static_cast<int>(t * SheetSide);
            WriteFrame(&p.texcoords0[8 * i], column, row);
            float progress = (age - frametime * std::floor(age / frametime)) / frametime;
            for (int k = 0; k < 4; ++k)
            {
                p.normals[12 * i + 3 * k] = progress;
                p.normals[12 * i + 3 * k + 1] = 0;
                p.normals[12 * i + 3 * k + 2] = 0;
            }
            if (column == SheetSide - 1 && row == SheetSide - 1)
                WriteFrame(&p.texcoords1[8 * i], column, row);
            else
                WriteFrame(&p.texcoords1[8 * i], (column + 1) % SheetSide,
                           static_cast<int>((age + frametime) / Duration * SheetSide));
        }
        benchmark::ClobberMemory();
    }
    state.counters["alive"] = p.alive;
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
