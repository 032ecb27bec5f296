#pragma once
#include <map>

#include "core/Ref.h"
#include "entities/Camera.h"
#include "graphics/LightModes.h"
#include "math/Vec2.h"
#include "scene/SceneLight.h"

class Buffer;

// The base of the light kinds: a camera that draws shadow maps. Its shadow
// modes Static, Dynamic and Buffered (1, 2, 4) are the engine-wide,
// script-writable LightModes that entities and materials test too.
//
// A light keeps the shadow settings the lighting pass reads (map size,
// per-stage offsets, softness), the buffers its shadow maps live in, a
// needs-update flag per shadow mode, and the two-way links with the models and
// brushes that cast its shadows (point and spot lights only). It is in the
// world's camera list but never renders as a view of the world.
class Light : public Camera, public SceneLight, public LightModes
{
public:
    static constexpr int ShadowBufferCount = 6;  // one per cube face; other kinds use the first
    static constexpr int ShadowStageCount = 4;

    // Run first by each kind's constructor: range (0.1, 5), shadow mode
    // Static | Dynamic, render mode Shadow, detail mode 0; joins the world's light list.
    Light();
    ~Light() override;

    std::string GetClassName() const override { return "Light"; }

    // --- Settings.
    // Keeps the near range.
    virtual void SetRange(float farrange);
    // Also refreshes the box and the octree place, relinks the casters and redraws the shadows.
    void SetRange(float nearrange, float farrange) override;
    // Edge in texels of one shadow map at the highest light quality; a new size releases every shadow buffer.
    virtual void SetShadowMapSize(int size);
    virtual int GetShadowMapSize() { return shadowmapsize; }
    // Edge in texels of one shadow map at a light quality: Round(size x 2^quality / 4).
    int GetShadowMapEdge(int quality) const;
    // Draws the shadow map of a point or spot light; nothing here.
    virtual void RenderShadow() {}
    // Whether a caster of the sets the pass mask selects (Static: the static
    // set, Dynamic: the dynamic one) would be drawn by DrawCasters for the
    // light's current frustum; nothing is drawn.
    bool CastersMeetFrustum();
    // Stage 0-3; a stage outside them is ignored (and reads (0, 0)).
    virtual void SetShadowOffset(float x, float y, int stage);
    virtual Vec2 GetShadowOffset(int stage);
    virtual void SetShadowSoftness(float softness);
    virtual float GetShadowSoftness() { return shadowsoftness; }

    // Whether the shadow of a mode value (Static or Dynamic) must be redrawn;
    // false for a value outside the flags.
    bool NeedsUpdate(int mode) const;
    // Sets or clears the flag of a mode value; a value outside the flags changes nothing.
    void SetNeedsUpdate(int mode, bool value);
    // Whether the Static or the Dynamic shadow must be redrawn.
    bool ShadowsNeedUpdate() const { return NeedsUpdate(Dynamic) || NeedsUpdate(Static); }
    // Whether the light's shadow mode shares a bit with Static or Dynamic.
    bool CastsShadows() const { return (shadowmode & (Static | Dynamic)) != 0; }

    // --- SceneLight.
    Entity* GetEntity() override { return this; }
    // Nothing while light-link updates are suspended (an entity's "Draw" runs);
    // other bits than Static and Dynamic are ignored.
    void InvalidateShadows(int modes) override;
    bool LinkCaster(Entity* caster) override;
    bool UnlinkCaster(Entity* caster) override;

    // --- Entity.
    // Drops the links and rebuilds them the next time a camera draws the light.
    void InvalidateLightLinks() override;
    // Every linked caster forgets the light; both caster sets are emptied.
    void ClearLightLinks() override;
    // Links the models and brushes inside the light's box (point and spot lights in a world).
    void UpdateLightLinks() override;
    void SetMatrix(const Mat4& matrix, bool global = true) override;
    // Point and spot lights: relinks and redraws the shadows, then the entity's
    // update (a light's frustum follows its shadow passes, not its matrix).
    void UpdateMatrix() override;
    // Stores the mode as it is; buffers of a mode it lacks are released.
    void SetShadowMode(int mode) override;

    // --- A light draws no view of its own.
    void SetGrid(float, int) override {}
    void DrawDebug() override {}
    void DrawBackground() override {}
    void DrawBox(const AABB&, bool) override {}
    void Render(Entity* = nullptr) override {}

    std::map<Entity*, bool> staticcasters;   // models and brushes whose shadow mode has the Static bit
    std::map<Entity*, bool> dynamiccasters;  // the same for the Dynamic bit
    Vec2 coneangles{0, 90};                  // outer, inner, degrees (spot lights)
    int shadowmapsize = 1024;
    Ref<Buffer> staticbuffers[ShadowBufferCount];   // the cached static map
    Ref<Buffer> dynamicbuffers[ShadowBufferCount];  // the map the lighting pass samples
    Vec2 shadowoffsets[ShadowStageCount];
    int shadowpassmask = 0;  // the entity shadow modes the running shadow pass draws
    int castersdrawn = 0;    // casters the shadow pass has drawn since it last set this to 0
    // Whether live map i holds only its cleared depth (set when a pass drew no
    // caster into it, false for a new map): while no caster meets its frustum
    // it needs no redraw.
    bool clearmaps[ShadowBufferCount]{};
    bool relinkneeded = false;  // cleared once UpdateLightLinks has run
    // The last map size the driver refused, so that the warning is printed once per light and size.
    int refusedshadowwidth = 0;
    int refusedshadowheight = 0;
    float shadowsoftness = 1;

protected:
    // Releases the six buffers of one array.
    static void ReleaseBuffers(Ref<Buffer> (&buffers)[ShadowBufferCount]);
    // Draws the casters of one set whose shadow mode shares a bit with the pass
    // mask and whose box meets the light's frustum; a caster of mode 0 is passed over.
    void DrawCasters(std::map<Entity*, bool>& casters);

private:
    // Octree walk callback of UpdateLightLinks: links entity (and its children) to the light.
    static void LinkCallback(Entity* entity, void* light);
    // Whether DrawCasters draws the caster in the running pass: its shadow
    // mode shares a bit with the mask and its box meets the frustum.
    bool MeetsPass(Entity* caster);
    void LinkEntity(Entity* entity);

    // Needs-update flags indexed by the shadow-mode values 0, 1 and 2.
    static constexpr int NeedsUpdateFlags = 3;
    unsigned char needsupdate[NeedsUpdateFlags]{1, 1, 1};
};
