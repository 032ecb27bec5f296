#pragma once
#include <vector>

#include "math/Vec2.h"

class Camera;
class Emitter;
class Mat4;
class Particle;
class Surface;

// Writes the quads of an emitter's particles for one camera straight into
// the arrays of the emitter's surface. What every quad shares (the eye, the
// view mode's facing, the quad's scale, the frame sheet, whether blending
// shaders read how far into its frame a particle is) is read once; a large
// emitter rewrites every quad each frame.
//
// A quad in flight gets its corners (facing the camera by the view mode,
// turned by the particle's rotation), its colour and the texture
// coordinates of its frame (set 0) and of the next frame (set 1); a quad not
// in flight collapses to the origin. Each write sets the particle's half
// size, and in the rotation-by-velocity mode its rotation.
class ParticleQuads
{
public:
    // Nothing is written for an emitter without a surface.
    ParticleQuads(Emitter& emitter, Camera* camera);

    // Rewrites one particle's quad.
    void Write(Particle& particle);
    // Rewrites every particle's quad.
    void WriteAll();

private:
    // Rows i, j, k of the quad's turn: its plane's axes and its normal.
    struct Axes
    {
        float i[3];
        float j[3];
        float k[3];
    };

    // The turn of the quad of a particle at (x, y, z).
    inline Axes Facing(float x, float y, float z) const;
    static Axes AxesOf(const Mat4& m);
    // Texture coordinates of both sets (and the frame's progress) for the frame sheet at age.
    void WriteFrame(int first, float age);
    // Fails with "Illegal bank offset." unless every vertex up to end (excluded) is in the surface.
    void Require(int end) const;

    Emitter& emitter;
    Surface* surface = nullptr;
    float life = 0;         // milliseconds
    float scale[2] = {};    // the emitter's entity scale, x and y
    float maxscale = 1;
    float eye[3] = {};
    int viewmode = 0;
    bool byvelocity = false;
    Axes fixed{};           // the turn of the modes that do not look at the camera
    const std::vector<Vec2>& scalecurve;
    // The frame sheet.
    bool wholetexture = true;
    float rows = 1;
    float columns = 1;
    float cycles = 1;
    bool lastframeonce = true;  // one cycle: the last frame is also the next one
    float frametime = 0;        // milliseconds a frame shows
    bool blend = false;         // the material's shader reads the frame's progress from the normals
    // The arrays, asked for at their first write as the one-vertex setters make them.
    float* positions = nullptr;
    float* texcoords[2] = {nullptr, nullptr};
    unsigned char* colors = nullptr;
    float* normals = nullptr;
};
