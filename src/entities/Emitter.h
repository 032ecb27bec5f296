#pragma once
#include <string>
#include <vector>

#include "core/Ref.h"
#include "entities/Particle.h"
#include "graphics/Batch.h"
#include "graphics/Surface.h"
#include "math/Math.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "scene/Entity.h"
#include "scene/SceneEmitter.h"

// The entity that shows a cloud of camera-facing textured quads. It owns a
// fixed number of particles and one surface of four vertices and two
// triangles per particle. Particles are released in groups of the release
// quantity one interval after another, live for the duration, move under a
// constant acceleration, and change alpha, size, colour (along the shorter
// way round the hue circle) and rotation over their life; in loop mode a
// finished particle is released again.
//
// The emitter has no clock: every time a camera draws it, it advances one
// fixed step of 1/60 s and rewrites the quads for that camera, in global
// space (the surface is drawn with the identity matrix). Settings that change
// the schedule or the emission reset it.
//
// Values that would divide by zero or size an array negatively (a count below
// 0 or too large for the quads' vertex numbers, a release quantity below 1,
// frame-sheet rows, columns or cycles below 1)
// are refused with a warning, keeping the value held; the colour and velocity
// pairs answer indices 0 and 1 only.
class Emitter : public Entity, public SceneEmitter
{
public:
    // Emission shapes.
    static constexpr int BoxShape = 0;
    static constexpr int SphereShellShape = 1;
    static constexpr int CylinderShape = 2;
    static constexpr int CylinderShellShape = 3;
    static constexpr int TorusShape = 4;
    static constexpr int ConeShape = 5;
    // View modes.
    static constexpr int FaceCamera = 0;
    static constexpr int FaceCameraUpright = 1;
    static constexpr int FaceDirection = 2;

    // A new emitter of count particles (below 0 or too many: none) in the current world,
    // under parent (keeping its global place) when one is given, with the
    // material "Materials/Effects/default.mat" when it loads. One reference
    // for the caller.
    static Emitter* Create(int count = 10, Entity* parent = nullptr);
    // (hue in degrees, saturation 0..1, value 0..255) of red, green and blue from 0 to 255.
    static Vec3 RGBToHSV(float r, float g, float b);

    Emitter();
    // Leaves the world's emitter list and releases the surface.
    ~Emitter() override;

    std::string GetClassName() const override { return "Emitter"; }

    // --- Entity.
    using Entity::SetPosition;
    // Particles not yet released follow.
    void SetPosition(float x, float y, float z, bool global = false) override;
    void UpdateMatrix() override;
    // The global box is the particles' (Update) once the emitter has stepped.
    void UpdateAABB(int mask) override;
    Emitter* Copy(bool recursive = true) override;
    Emitter* Instance(bool recursive = true) override;
    using Entity::SetMaterial;
    // The surface's material, then the entity's.
    void SetMaterial(Material* material, bool recursive = false) override;
    // With a sorting material: a render-order record (sorted false), the
    // particles drawn in the sorted pass (sorted true). Otherwise one step,
    // every quad rewritten for the camera and the surface drawn at once.
    void Draw(SceneCamera* camera, bool recursive, bool sorted) override;

    // --- Emission.
    virtual void SetEmissionShape(int shape);
    virtual int GetEmissionShape() { return emissionshape; }
    // The box extends the volume on each side of the origin; (0, 0, 0) emits from the origin.
    virtual void SetEmissionVolume(const Vec3& volume);
    virtual void SetEmissionVolume(float x, float y, float z);
    virtual Vec3 GetEmissionVolume() { return emissionvolume; }
    // Index 0 the base velocity, 1 its random part, in the emitter's space, units per second.
    virtual void SetVelocity(float x, float y, float z, int index = 0);
    virtual Vec3 GetVelocity(int index = 0);
    // Global, units per second squared.
    virtual void SetAcceleration(float x, float y, float z);
    virtual Vec3 GetAcceleration() { return acceleration; }
    // Degrees per second.
    virtual void SetRotationSpeed(float speed) { rotation[1] = speed; }
    virtual float GetRotationSpeed() { return rotation[1]; }
    // Quads turn along their motion instead of spinning.
    virtual void SetRotationByVelocityMode(bool mode) { rotationbyvelocity = mode; }
    virtual bool GetRotationByVelocityMode() { return rotationbyvelocity; }

    // --- Schedule.
    virtual void SetReleaseQuantity(int quantity);
    virtual int GetReleaseQuantity() { return releasequantity; }
    // Milliseconds between two releases.
    virtual void SetInterval(float interval);
    virtual float GetInterval() { return interval; }
    // Resets only when loop is true.
    virtual void SetLoopMode(bool loop, bool releasewhenfinished = false);
    virtual bool GetLoopMode() { return loopmode; }
    virtual void SetParticleCount(int count);
    virtual int GetParticleCount() { return particlecount; }
    // Milliseconds of one particle's life.
    virtual void SetDuration(int duration);
    virtual int GetDuration() { return duration; }
    // No new releases; particles in flight finish their life.
    virtual void Pause() { paused = true; }
    virtual void Play() { paused = false; }
    virtual bool GetPaused() { return paused; }

    // --- Appearance.
    virtual void SetMaxScale(float scale) { maxscale = scale; }
    virtual float GetMaxScale() { return maxscale; }
    // Index 0 the start colour, 1 the end colour; red, green, blue, alpha from 0 to 1.
    virtual void SetParticleColor(float r, float g, float b, float a, int index = 0);
    virtual Vec4 GetParticleColor(int index = 0);
    // 0 towards the camera, 1 towards it about the vertical axis, 2 along the facing direction.
    virtual void SetViewMode(int mode) { viewmode = mode; }
    virtual int GetViewMode() { return viewmode; }
    // Stored unit length.
    virtual void SetFacingDirection(float x, float y, float z);
    virtual Vec3 GetFacingDirection() { return facingdirection; }
    // The texture's frame sheet, read row after row, played cycles times over a life.
    virtual void SetAnimationRows(int rows);
    virtual int GetAnimationRows() { return animationrows; }
    virtual void SetAnimationColumns(int columns);
    virtual int GetAnimationColumns() { return animationcolumns; }
    virtual void SetAnimationCycles(int cycles);
    virtual int GetAnimationCycles() { return animationcycles; }

    // --- Curves over a particle's life (x the time fraction, y the value),
    // kept in the order given; an index outside a curve is the array's fatal error.
    virtual float GetAlphaControlPointTime(int index);
    virtual float GetAlphaControlPointValue(int index);
    virtual float GetScaleControlPointTime(int index);
    virtual float GetScaleControlPointValue(int index);
    virtual int CountAlphaControlPoints() { return static_cast<int>(alphapoints.size()); }
    virtual int CountScaleControlPoints() { return static_cast<int>(scalepoints.size()); }
    virtual void ClearAlphaControlPoints() { alphapoints.clear(); }
    virtual void ClearScaleControlPoints() { scalepoints.clear(); }
    virtual void AddAlphaControlPoint(float time, float alpha) { alphapoints.emplace_back(time, alpha); }
    virtual void AddScaleControlPoint(float time, float scale) { scalepoints.emplace_back(time, scale); }
    // 1 for an empty curve.
    virtual float GetAlphaAtTime(float t) { return Evaluate(alphapoints, t); }
    virtual float GetScaleAtTime(float t) { return Evaluate(scalepoints, t); }
    // A curve's value at t: 1 when empty, the first point's before the first
    // point later than t is passed, the last point's after all; between the
    // last point passed and the next, a straight line.
    static float Evaluate(const std::vector<Vec2>& curve, float t)
    {
        if (curve.empty()) return 1;
        const Vec2* passed = nullptr;
        for (const Vec2& point : curve)
        {
            if (point.x > t)
            {
                if (passed == nullptr) return point.y;
                return Math::Lerp(passed->y, point.y, (t - passed->x) / (point.x - passed->x));
            }
            passed = &point;
        }
        return curve.back().y;
    }

    // --- Running.
    // Restarts from nothing alive with a new shuffled quad order.
    virtual void Reset();
    // One step of every particle, the live count and the global box. An
    // emitter that releases itself when finished does so as the last thing
    // it does here.
    virtual void Update();
    // The settings into target (not the facing direction, the frame sheet or
    // release when finished), a copy of the surface, a reset, then the entity's.
    using Entity::CopyTo;
    virtual void CopyTo(Emitter* target, int mode);

    // --- SceneEmitter.
    Entity* GetEntity() override { return this; }

    // Whether particle i counted as alive at the last step.
    bool Alive(int i) const { return (alive[i >> 5] >> (i & 31)) & 1u; }

    int particlecount = 0;
    std::vector<Particle> particles;
    std::vector<int> quadowners;      // the particle of each quad
    std::vector<unsigned int> alive;  // one bit per particle
    int livecount = 0;                // set bits of alive
    int duration = 3000;              // milliseconds
    int emissionshape = BoxShape;
    Ref<Surface> surface;             // four vertices and two triangles per particle
    Vec3 velocity[2]{Vec3(0, 0.3f, 0), Vec3(0, 0, 0)};
    Vec3 acceleration;
    bool updated = false;             // stepped at least once: the global box is the particles'
    float rotation[2]{0, 0};          // start angle offset (degrees), speed (degrees per second)
    bool rotationbyvelocity = false;
    int releasequantity = 1;
    float interval = 0;               // milliseconds
    bool loopmode = true;
    bool paused = false;
    bool releasewhenfinished = false;
    std::vector<Vec2> alphapoints;
    std::vector<Vec2> scalepoints;
    float maxscale = 1;
    Vec4 hsvcolor[2]{Vec4(0, 0, 255, 1), Vec4(0, 0, 255, 1)};  // hue, saturation, value, alpha
    Vec4 rgbcolor[2]{Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1)};      // as last given
    int viewmode = FaceCamera;
    Vec3 facingdirection{0, -1, 0};
    int animationrows = 1;
    int animationcolumns = 1;
    int animationcycles = 1;
    Vec3 emissionvolume{1, 1, 1};

private:
    // Interval = duration x quantity / count (the product in integers, divided as float), then Reset.
    void Reschedule();
    // One step; sets finished when the emitter is due to release itself.
    void Step();
    // The release an emitter owes itself when finished, once (its caller touches it no more).
    void ReleaseIfFinished();
    void SetAlive(int i, bool value);

    bool finished = false;      // due to release itself
    bool releasedself = false;  // it has
};
