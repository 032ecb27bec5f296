// ParticleQuads: the quads of an emitter's particles, written for a camera
// straight into the surface's arrays; and Particle's own quad and colours.
#include "entities/ParticleQuads.h"

#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "entities/Camera.h"
#include "entities/Emitter.h"
#include "entities/Particle.h"
#include "graphics/Material.h"
#include "graphics/Surface.h"
#include "math/Math.h"
#include "math/Transform.h"

namespace {
const float HueSector = 60;
const int VerticesPerQuad = 4;
// How many quads ahead the pass asks for a particle's memory, and the bytes
// the second request lies past the first.
const int PrefetchDistance = 8;
const int CacheLine = 64;
// A quad's corners (x, y) before its rotation, vertices 0 to 3.
const float CornerSigns[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
// The texture coordinates of a quad that shows the whole texture.
const float WholeTexture[8] = {1, 0, 1, 1, 0, 1, 0, 0};

// Particle::HSVToRGB into three floats.
inline void HsvToRgb(float h, float s, float v, float* rgb)
{
    float chroma = v * s;
    float sector = h / HueSector;
    float x = chroma * (1 - Math::Abs((sector - 2 * std::floor(sector / 2)) - 1));
    // The hue's sector puts the chroma and x in their channels; outside 0 to 360, none.
    float r = 0;
    float g = 0;
    float b = 0;
    if (sector >= 0 && sector < 1)
    {
        r = chroma;
        g = x;
    }
    else if (sector >= 1 && sector < 2)
    {
        r = x;
        g = chroma;
    }
    else if (sector >= 2 && sector < 3)
    {
        g = chroma;
        b = x;
    }
    else if (sector >= 3 && sector < 4)
    {
        g = x;
        b = chroma;
    }
    else if (sector >= 4 && sector < 5)
    {
        r = x;
        b = chroma;
    }
    else if (sector >= 5 && sector < 6)
    {
        r = chroma;
        b = x;
    }
    float m = v - chroma;
    rgb[0] = (r + m) / 255;
    rgb[1] = (g + m) / 255;
    rgb[2] = (b + m) / 255;
}

// The same four floats (or bytes) for each vertex of a quad.
template <class T>
void Fill(T* quad, const T* value, int size)
{
    for (int k = 0; k < VerticesPerQuad; ++k) std::copy(value, value + size, quad + k * size);
}
}

Vec3 Particle::HSVToRGB(float h, float s, float v)
{
    float rgb[3];
    HsvToRgb(h, s, v, rgb);
    return Vec3(rgb[0], rgb[1], rgb[2]);
}

void Particle::Draw(Camera* camera)
{
    ParticleQuads(*emitter, camera).Write(*this);
}

ParticleQuads::ParticleQuads(Emitter& emitter, Camera* camera)
    : emitter(emitter), surface(emitter.surface), scalecurve(emitter.scalepoints)
{
    life = static_cast<float>(emitter.duration);
    scale[0] = emitter.scale.x;
    scale[1] = emitter.scale.y;
    maxscale = emitter.maxscale;
    if (camera != nullptr)
    {
        Vec3 position = camera->GetViewPosition();
        eye[0] = position.x;
        eye[1] = position.y;
        eye[2] = position.z;
    }
    viewmode = emitter.viewmode;
    byvelocity = emitter.rotationbyvelocity;
    // A zero direction leaves the quad in the global XY plane.
    Mat4 facing;
    facing.AlignToVector(viewmode == Emitter::FaceDirection ? emitter.facingdirection.Normalize() : Vec3(), 2);
    fixed = AxesOf(facing);
    wholetexture = emitter.animationrows == 1 && emitter.animationcolumns == 1;
    rows = static_cast<float>(emitter.animationrows);
    columns = static_cast<float>(emitter.animationcolumns);
    cycles = static_cast<float>(emitter.animationcycles);
    lastframeonce = emitter.animationcycles <= 1;
    frametime = life / (rows * columns * cycles);
    Material* material = surface != nullptr ? surface->GetMaterial() : nullptr;
    blend = material != nullptr && material->GetShader(0) != nullptr;
}

void ParticleQuads::WriteAll()
{
    const std::vector<int>& owners = emitter.quadowners;
    int count = static_cast<int>(owners.size());
    if (surface == nullptr || count == 0) return;
    Require(VerticesPerQuad * count);
    // Quad after quad, so that the arrays are written front to back; the
    // particles, read out of order, are asked for a few quads ahead.
    Particle* particles = emitter.particles.data();
    for (int q = 0; q < count; ++q)
    {
        if (q + PrefetchDistance < count)
        {
            const char* ahead = reinterpret_cast<const char*>(particles + owners[q + PrefetchDistance]);
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch(ahead + CacheLine, 1);
        }
        Write(particles[owners[q]]);
    }
}

void ParticleQuads::Require(int end) const
{
    // The arrays are written in place: none may end before the quads do.
    if (surface->CountVertices() < end) Debug::Error("Illegal bank offset.");
    for (VertexArray* array : {surface->positions.get(), surface->texcoords[0].get(), surface->texcoords[1].get(),
                               surface->colors.get(), surface->normals.get()})
        if (array != nullptr && array->CountVertices() < end) Debug::Error("Illegal bank offset.");
}

ParticleQuads::Axes ParticleQuads::Facing(float x, float y, float z) const
{
    if (viewmode != Emitter::FaceCamera && viewmode != Emitter::FaceCameraUpright) return fixed;
    // Turned as Mat4::AlignToVector turns its Z axis to the direction, built
    // from the direction itself rather than through its angles.
    float dx = x - eye[0];
    float dy = viewmode == Emitter::FaceCamera ? y - eye[1] : y - y;
    float dz = z - eye[2];
    float side = std::sqrt(dx * dx + dz * dz);
    if (side == 0)
    {
        // Straight above or below the eye (or at it): the angles decide.
        Mat4 m;
        m.AlignToVector(Vec3(dx, dy, dz).Normalize(), 2);
        return AxesOf(m);
    }
    float length = std::sqrt(side * side + dy * dy);
    float cosyaw = dz / side;
    float sinyaw = -dx / side;
    float cospitch = side / length;
    float sinpitch = -dy / length;
    return {{cosyaw, 0, sinyaw},
            {-sinpitch * sinyaw, cospitch, sinpitch * cosyaw},
            {cospitch * -sinyaw, -sinpitch, cospitch * cosyaw}};
}

ParticleQuads::Axes ParticleQuads::AxesOf(const Mat4& m)
{
    return {{m.i.x, m.i.y, m.i.z}, {m.j.x, m.j.y, m.j.z}, {m.k.x, m.k.y, m.k.z}};
}

void ParticleQuads::Write(Particle& particle)
{
    if (surface == nullptr) return;
    int first = VerticesPerQuad * particle.quad;
    if (positions == nullptr)
    {
        Require(first + VerticesPerQuad);
        positions = surface->WritePositions();
    }
    float age = particle.age;
    particle.halfsize = Emitter::Evaluate(scalecurve, age / life) / Particle::ScaleDivisor;
    float w = particle.halfsize * scale[0] * maxscale;
    float h = particle.halfsize * scale[1] * maxscale;
    float* corners = positions + 3 * first;
    bool flying = age > 0 && age < life;
    // Turning with the motion sets the rotation of every particle, in flight or not.
    if (!flying && !byvelocity)
    {
        std::fill(corners, corners + 3 * VerticesPerQuad, 0.0f);
        return;
    }

    const Vec3& p = particle.position;
    Axes axes = Facing(p.x, p.y, p.z);
    const float* i = axes.i;
    const float* j = axes.j;
    const float* k = axes.k;
    float centre[3] = {p.x, p.y, p.z};
    if (byvelocity)
    {
        Vec3 u = particle.velocity.Normalize();
        centre[0] = centre[0] + w * u.x;
        centre[1] = centre[1] + w * u.y;
        centre[2] = centre[2] + w * u.z;
        Mat4 m(i[0], i[1], i[2], 0, j[0], j[1], j[2], 0, k[0], k[1], k[2], 0, centre[0], centre[1], centre[2], 1);
        Vec3 motion = Transform::Vector(p - particle.previousposition, Transform::Identity(), m).Normalize();
        particle.rotation = Math::ATan2(motion.y, motion.x);
        if (!flying)
        {
            std::fill(corners, corners + 3 * VerticesPerQuad, 0.0f);
            return;
        }
    }

    float c = Math::Cos(particle.rotation);
    float s = Math::Sin(particle.rotation);
    for (int n = 0; n < VerticesPerQuad; ++n)
    {
        float a = CornerSigns[n][0] * w;
        float b = CornerSigns[n][1] * h;
        float x = a * c - b * s;
        float y = a * s + b * c;
        corners[3 * n] = centre[0] + i[0] * x + j[0] * y;
        corners[3 * n + 1] = centre[1] + i[1] * x + j[1] * y;
        corners[3 * n + 2] = centre[2] + i[2] * x + j[2] * y;
    }

    const Vec4& hsva = particle.color;
    float rgb[3];
    HsvToRgb(hsva.x, hsva.y, hsva.z, rgb);
    // As SetVertexColor: an opaque white makes no colour array.
    if (colors == nullptr && (surface->colors != nullptr || rgb[0] != 1 || rgb[1] != 1 || rgb[2] != 1 || hsva.w != 1))
        colors = surface->WriteColors();
    if (colors != nullptr)
    {
        unsigned char bytes[4];
        Surface::EncodeColor(rgb[0], rgb[1], rgb[2], hsva.w, bytes);
        Fill(colors + 4 * first, bytes, 4);
    }
    WriteFrame(first, age);
}

void ParticleQuads::WriteFrame(int first, float age)
{
    // Frames always have coordinates other than 0, so both sets are made at the first write.
    for (int set = 0; set < 2; ++set)
        if (texcoords[set] == nullptr) texcoords[set] = surface->WriteTexCoords(set);
    if (wholetexture)
    {
        for (float* set : texcoords) std::copy(WholeTexture, WholeTexture + 8, set + 2 * first);
        return;
    }
    float f = cycles * age / life;
    int column = static_cast<int>(Math::Mod(f * rows * columns, columns));
    int row = static_cast<int>(f * rows);
    // Corners 0 to 3 of the frame at (column, row) into coordinate set.
    auto frame = [&](int col, int r, int set) {
        float left = col / columns;
        float right = (col + 1) / columns;
        float top = r / rows;
        float bottom = (r + 1) / rows;
        const float corners[8] = {right, top, right, bottom, left, bottom, left, top};
        std::copy(corners, corners + 8, texcoords[set] + 2 * first);
    };
    frame(column, row, 0);

    // Shaders that blend two frames read how far the particle is into this one.
    if (blend)
    {
        float progress = static_cast<float>(Math::Mod(age, frametime) / frametime);
        // As SetVertexNormal: a zero normal makes no normal array.
        if (normals == nullptr && (surface->normals != nullptr || progress != 0)) normals = surface->WriteNormals();
        if (normals != nullptr)
        {
            const float normal[3] = {progress, 0, 0};
            Fill(normals + 3 * first, normal, 3);
        }
    }
    bool last = column == static_cast<int>(columns) - 1 && row == static_cast<int>(rows) - 1;
    if (last && lastframeonce)
    {
        frame(column, row, 1);
        return;
    }
    int nextcolumn = static_cast<int>(Math::Mod(column + 1, columns));
    int nextrow = static_cast<int>((age + frametime) * cycles / life * rows);
    frame(nextcolumn, nextrow, 1);
}
