#pragma once
#include "core/Ref.h"
#include "math/Vec2.h"
#include "scene/Entity.h"

class Surface;

// A flat textured quad that turns to face the camera that draws it: width by
// height units about its position, turned by its angle about the facing axis,
// in its material (the quad surface's). Its drawing adds the quad to the
// quad's instance batch; it runs no "Draw" or "DrawEach" and draws no children.
class Sprite : public Entity
{
public:
    // In the current world; under parent keeping its local transform.
    static Sprite* Create(Entity* parent = nullptr);

    // Size (1, 1), angle 0; the quad is made by the current graphics driver.
    Sprite();
    ~Sprite() override;

    std::string GetClassName() const override { return "Sprite"; }
    // Size and angle come along; a copy gives its quad this sprite's material too.
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // Width and height in units; nothing else changes.
    virtual void SetSize(float width, float height);
    virtual Vec2 GetSize() { return Vec2(size.x, size.y); }
    // Degrees about the facing axis.
    virtual void SetAngle(float angle) { this->angle = angle; }
    virtual float GetAngle() { return angle; }
    // The quad's material, and the entity's (not the children's).
    void SetMaterial(Material* material, bool recursive = false) override;
    using Entity::SetMaterial;
    // Faces the camera: towards its position in perspective, against its
    // looking direction otherwise; the quad joins its batch for this camera.
    void Draw(SceneCamera* camera, bool recursive, bool sorted) override;

    Vec2 size{1, 1};
    float angle = 0;
    Ref<Surface> quad;  // four vertices in the XY plane at +-0.5, facing +z

private:
    Entity* MakeCopy(int mode, bool recursive);
};
