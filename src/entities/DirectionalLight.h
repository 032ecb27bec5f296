#pragma once
#include "core/Watch.h"
#include "entities/Light.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

// A light that lights the whole world from its orientation (along its +z
// axis). Its shadow map is a set of orthographic cascades around the camera
// that views the world, redrawn at every lighting pass; it is in no octree
// light list and links no casters.
class DirectionalLight : public Light
{
public:
    // A new light of the current graphics driver, under parent (keeping its
    // local place) when one is given; one reference for the caller.
    static DirectionalLight* Create(Entity* parent = nullptr);

    // Range (-150, 150), shadow map size 2048, stage ranges 6, 15, 30 and 80.
    DirectionalLight();
    ~DirectionalLight() override;

    std::string GetClassName() const override { return "DirectionalLight"; }
    // A new light of the same driver with the camera settings and the entity's;
    // the shadow settings are the new light's own.
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // The entity's update alone: moving a directional light relinks nothing.
    void UpdateMatrix() override;

    float stageranges[ShadowStageCount]{6, 15, 30, 80};  // far edge of each stage along the viewing axis
    float stagediameters[ShadowStageCount]{};             // edge of each stage's square, set by the shadow pass
    Mat4 stageprojectionviewmatrices[ShadowStageCount];
    Mat4 stagelightmatrices[ShadowStageCount];
    Vec3 stagecentres[ShadowStageCount];
    // The camera whose view the cascades cover (set by each shadow pass);
    // culling measures view-range distances from it.
    Watch<Camera> viewingcamera;

private:
    Entity* MakeCopy(int mode, bool recursive);
};
