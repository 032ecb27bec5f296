#pragma once
#include "entities/Light.h"

// A light that lights a cone along its +z axis, with an outer and an inner
// cone angle; its shadow map is one perspective map. Cameras of lighting mode
// 1 that draw it list it for their lighting pass.
class SpotLight : public Light
{
public:
    // A new light of the current graphics driver, under parent (keeping its
    // local place) when one is given; one reference for the caller.
    static SpotLight* Create(Entity* parent = nullptr);

    // Range (0.02, 10), cone angles (45, 35), shadow offset (0.01, 0.98) at stage 0.
    SpotLight();
    ~SpotLight() override;

    std::string GetClassName() const override { return "SpotLight"; }
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // Outer and inner angle in degrees; refreshes the box, not the shadows.
    virtual void SetConeAngles(float outer, float inner);
    virtual Vec2 GetConeAngles() { return Vec2(coneangles.x, coneangles.y); }
    // Local: x and y from -far to far, z from 0 to far, whatever the angles.
    void UpdateAABB(int mask) override;
    void Draw(SceneCamera* camera, bool recursive, bool sorted) override;
    // The shadow pass's gathering: the linked casters whose mode shares a bit with the pass's.
    void CollectVisibleEntities() override;

private:
    Entity* MakeCopy(int mode, bool recursive);
};
