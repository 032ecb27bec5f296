#pragma once
#include "entities/Light.h"

// A light that lights a sphere of radius equal to its far range around its
// position; its shadow map is a cube. Cameras of lighting mode 1 that draw it
// list it for their lighting pass.
class PointLight : public Light
{
public:
    // A new light of the current graphics driver, under parent (keeping its
    // global place) when one is given; one reference for the caller.
    static PointLight* Create(Entity* parent = nullptr);

    // Range (0.02, 5), shadow offset (0, 0.98) at stage 0.
    PointLight();
    ~PointLight() override;

    std::string GetClassName() const override { return "PointLight"; }
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // Local: a cube of half-size far range; global: the same around the global position.
    void UpdateAABB(int mask) override;
    // In lighting mode 1 the camera lists the light (its links rebuilt first
    // when they must be); then the entity's drawing.
    void Draw(SceneCamera* camera, bool recursive, bool sorted) override;
    // The shadow pass's gathering: the linked casters of the pass's modes.
    void CollectVisibleEntities() override;

private:
    Entity* MakeCopy(int mode, bool recursive);
};
