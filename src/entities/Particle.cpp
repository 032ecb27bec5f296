// Particle: a life from release to the end of the duration, one fixed step at
// a time, and the quad it rewrites for each camera.
#include "entities/Particle.h"

#include <cmath>

#include "entities/Camera.h"
#include "entities/Emitter.h"
#include "graphics/Material.h"
#include "math/Mat4.h"
#include "math/Math.h"
#include "math/Transform.h"

namespace {
// The fixed step: 1/60 s in milliseconds and its share of a second.
const double StepMilliseconds = 1000.0 / 60.0;
const float StepsPerSecond = 60;
const float FullCircle = 360;
const float HalfCircle = 180;
const float HueSector = 60;
// The drawn half size is the scale curve's value over this.
const float ScaleDivisor = 10;
const double MillisecondsPerSecond = 1000;
// A quad's corners (x, y) before its rotation, vertices 0 to 3.
const float CornerSigns[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
// The texture coordinates of a quad that shows the whole texture.
const float WholeTexture[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
}

Particle::Particle() : randomangle(Math::Random(FullCircle)) {}

Vec3 Particle::HSVToRGB(float h, float s, float v)
{
    float chroma = v * s;
    float sector = h / HueSector;
    float x = chroma * (1 - Math::Abs((sector - 2 * std::floor(sector / 2)) - 1));
    Vec3 rgb;
    if (sector >= 0 && sector < 1)
        rgb = Vec3(chroma, x, 0);
    else if (sector >= 1 && sector < 2)
        rgb = Vec3(x, chroma, 0);
    else if (sector >= 2 && sector < 3)
        rgb = Vec3(0, chroma, x);
    else if (sector >= 3 && sector < 4)
        rgb = Vec3(0, x, chroma);
    else if (sector >= 4 && sector < 5)
        rgb = Vec3(x, 0, chroma);
    else if (sector >= 5 && sector < 6)
        rgb = Vec3(chroma, 0, x);
    else
        rgb = Vec3(0, 0, 0);
    float m = v - chroma;
    return Vec3((rgb.x + m) / 255, (rgb.y + m) / 255, (rgb.z + m) / 255);
}

void Particle::Respawn()
{
    Emitter& e = *emitter;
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
        age = life - static_cast<float>(e.particlecount) * e.interval / static_cast<float>(e.releasequantity) -
              pausedtime;
        if (age > 0) age = 0;
        pausedtime = 0;
    }
    float t = age / static_cast<float>(e.duration);
    color.w = e.GetAlphaAtTime(t);
    halfsize = e.GetScaleAtTime(t) / ScaleDivisor;
    if (!e.rotationbyvelocity) rotation = Math::Random(0, FullCircle) + e.rotation[0];
    velocity = Transform::Vector(velocity, e.mat, Transform::Identity());
}

void Particle::Emit()
{
    Emitter& e = *emitter;
    const Vec3& v = e.emissionvolume;
    Vec3 offset;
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
            offset = Vec3(v.x * Math::Cos(a) * Math::Cos(b), Math::Random(-v.y, v.y), v.z * Math::Cos(a) * Math::Sin(b));
            break;
        case Emitter::CylinderShellShape:
            offset = Vec3(v.x * Math::Sin(b), Math::Random(-v.y, v.y), v.z * Math::Cos(b));
            break;
        case Emitter::TorusShape:
        {
            float ring = v.x + v.z * Math::Cos(b);
            offset = Vec3(ring * Math::Cos(a), v.y * Math::Sin(b), ring * Math::Sin(a));
            break;
        }
        case Emitter::ConeShape:
            offset = Vec3(v.x * r * Math::Sin(a), v.y * r, v.z * r * Math::Cos(a));
            break;
        default: break;
        }
    }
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

void Particle::Update()
{
    Emitter& e = *emitter;
    float life = static_cast<float>(e.duration);
    previousposition.x = position.x;
    previousposition.y = position.y;
    previousposition.z = position.z;
    if (age > life && e.loopmode) Respawn();
    if (age > 0 && age < life)
    {
        float t = age / life;
        // In place: the particles of a large emitter are stepped in one pass over memory.
        const Vec3& a = e.acceleration;
        velocity.x += a.x / StepsPerSecond;
        velocity.y += a.y / StepsPerSecond;
        velocity.z += a.z / StepsPerSecond;
        position.x += velocity.x / StepsPerSecond;
        position.y += velocity.y / StepsPerSecond;
        position.z += velocity.z / StepsPerSecond;

        // The hue goes the shorter way round the circle.
        const Vec4& start = e.hsvcolor[0];
        const Vec4& end = e.hsvcolor[1];
        float d = end.x - start.x;
        float hue;
        if (Math::Abs(d) < HalfCircle)
            hue = Math::Lerp(start.x, end.x, t);
        else if (d < 0)
            hue = Math::Lerp(start.x, end.x + FullCircle, t);
        else
            hue = Math::Lerp(start.x + FullCircle, end.x, t);
        if (hue >= FullCircle) hue = static_cast<float>(Math::Mod(hue, FullCircle));
        color.x = hue;
        color.y = Math::Lerp(start.y, end.y, t);
        color.z = Math::Lerp(start.z, end.z, t);
        color.w = e.GetAlphaAtTime(t);
        if (!e.rotationbyvelocity)
        {
            float turn = static_cast<float>(life * e.rotation[1] / MillisecondsPerSecond);
            rotation = Math::Lerp(e.rotation[0], turn, t) + randomangle;
        }
    }
    if (!e.paused || age > 0) age = static_cast<float>(age + StepMilliseconds);
    if (e.paused && age > 0) pausedtime = static_cast<float>(pausedtime + StepMilliseconds);
}

void Particle::Draw(Camera* camera)
{
    Emitter& e = *emitter;
    Surface* surface = e.surface;
    if (surface == nullptr) return;
    float life = static_cast<float>(e.duration);
    int first = 4 * quad;
    halfsize = e.GetScaleAtTime(age / life) / ScaleDivisor;
    float w = halfsize * e.scale.x * e.maxscale;
    float h = halfsize * e.scale.y * e.maxscale;

    Vec3 eye = camera->GetViewPosition();
    Vec3 dir;
    switch (e.viewmode)
    {
    case Emitter::FaceCamera: dir = (position - eye).Normalize(); break;
    case Emitter::FaceCameraUpright: dir = (position - Vec3(eye.x, position.y, eye.z)).Normalize(); break;
    case Emitter::FaceDirection: dir = e.facingdirection.Normalize(); break;
    default: break;  // a zero direction: the quad lies in the global XY plane
    }
    Mat4 m;
    m.AlignToVector(dir, 2);
    m.t = Vec4(position.x, position.y, position.z, 1);
    if (e.rotationbyvelocity)
    {
        Vec3 u = velocity.Normalize();
        m.t = Vec4(m.t.x + w * u.x, m.t.y + w * u.y, m.t.z + w * u.z, 1);
        Vec3 motion = Transform::Vector(position - previousposition, Transform::Identity(), m).Normalize();
        rotation = Math::ATan2(motion.y, motion.x);
    }
    // The quad's four vertices go in one write per array: a large emitter
    // rewrites every quad each frame.
    float corners[4][3] = {};
    if (age <= 0 || age >= life)
    {
        surface->SetVertexPositionRun(first, 4, corners[0]);
        return;
    }

    float c = Math::Cos(rotation);
    float s = Math::Sin(rotation);
    for (int k = 0; k < 4; ++k)
    {
        float p = CornerSigns[k][0] * w;
        float q = CornerSigns[k][1] * h;
        float x = p * c - q * s;
        float y = p * s + q * c;
        corners[k][0] = m.t.x + m.i.x * x + m.j.x * y;
        corners[k][1] = m.t.y + m.i.y * x + m.j.y * y;
        corners[k][2] = m.t.z + m.i.z * x + m.j.z * y;
    }
    surface->SetVertexPositionRun(first, 4, corners[0]);
    Vec3 rgb = HSVToRGB(color.x, color.y, color.z);
    surface->SetVertexColorRun(first, 4, rgb.x, rgb.y, rgb.z, color.w);
    WriteFrame(first);
}

void Particle::WriteFrame(int first)
{
    Emitter& e = *emitter;
    Surface* surface = e.surface;
    int nr = e.animationrows;
    int nc = e.animationcolumns;
    if (nr == 1 && nc == 1)
    {
        for (int set = 0; set < 2; ++set) surface->SetVertexTexCoordRun(first, 4, WholeTexture[0], set);
        return;
    }
    float life = static_cast<float>(e.duration);
    float ny = static_cast<float>(e.animationcycles);
    float rows = static_cast<float>(nr);
    float columns = static_cast<float>(nc);
    float f = ny * age / life;
    int column = static_cast<int>(Math::Mod(f * rows * columns, columns));
    int row = static_cast<int>(f * rows);
    // Corners 0 to 3 of the frame at (column, row) into coordinate set.
    auto frame = [&](int col, int r, int set) {
        float left = col / columns;
        float right = (col + 1) / columns;
        float top = r / rows;
        float bottom = (r + 1) / rows;
        const float corners[8] = {right, top, right, bottom, left, bottom, left, top};
        surface->SetVertexTexCoordRun(first, 4, corners, set);
    };
    frame(column, row, 0);

    // Shaders that blend two frames read how far the particle is into this one.
    float frametime = life / (rows * columns * ny);
    Material* material = surface->GetMaterial();
    if (material != nullptr && material->GetShader(0) != nullptr)
    {
        float blend = static_cast<float>(Math::Mod(age, frametime) / frametime);
        for (int k = 0; k < 4; ++k) surface->SetVertexNormal(first + k, blend, 0, 0);
    }
    bool last = column == nc - 1 && row == nr - 1;
    if (last && e.animationcycles <= 1)
    {
        frame(column, row, 1);
        return;
    }
    int nextcolumn = static_cast<int>(Math::Mod(column + 1, columns));
    int nextrow = static_cast<int>((age + frametime) * ny / life * rows);
    frame(nextcolumn, nextrow, 1);
}
