#pragma once
#include "math/Vec2.h"
#include "scene/Entity.h"

// A point that a renderer may show as a lens flare: it keeps three settings
// for that and draws nothing itself (the entity's drawing: scripts and
// hooks, debug views, children). It has no copies.
class LensFlare : public Entity
{
public:
    // In the current world; under parent keeping its global place.
    static LensFlare* Create(Entity* parent = nullptr);

    LensFlare();

    // The script API's name for a lens flare is Object's.
    std::string GetClassName() const override { return "Object"; }

    Entity* Copy(bool = true) override { return nullptr; }
    Entity* Instance(bool = true) override { return nullptr; }

    // How strongly the flare shows (default 1).
    void SetBrightness(float value) { brightness = value; }
    float GetBrightness() { return brightness; }
    // The flare's size on the screen, as a share of the target's width and height (default (0, 0)).
    void SetSize(float width, float height) { size = Vec2(width, height); }
    Vec2 GetSize() { return Vec2(size.x, size.y); }
    // Seconds the flare takes to fade in or out as it is hidden or shown (default 0.25).
    void SetFadeTime(float seconds) { fadetime = seconds; }
    float GetFadeTime() { return fadetime; }

private:
    float brightness = 1;
    Vec2 size{0, 0};
    float fadetime = 0.25f;
};
