#include "scene/Sprite.h"

#include "graphics/Batch.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Surface.h"
#include "math/Mat4.h"
#include "scene/SceneCamera.h"

namespace {
// The quad's corners: position x and y, texture coordinates u and v. Turned
// to face the camera (its z axis towards the camera, its triangles' front
// side seen), the quad's +x runs to the viewer's left: u runs along -x, so
// that the picture reads as it does in 2-D drawing and on a model's face.
const float QuadCorners[4][4] = {{-0.5f, -0.5f, 1, 1}, {0.5f, -0.5f, 0, 1}, {0.5f, 0.5f, 0, 0}, {-0.5f, 0.5f, 1, 0}};
// The projection mode whose sprites face the camera's position.
const int PerspectiveProjection = 1;
// The axis of the sprite's matrix that faces the camera (z).
const int FacingAxis = 2;
}

Sprite* Sprite::Create(Entity* parent)
{
    Sprite* sprite = new Sprite;
    if (parent != nullptr) sprite->SetParent(parent, false);
    return sprite;
}

Sprite::Sprite()
{
    drawcounted = true;
    renderables = 1;
    if (driver == nullptr) return;
    quad = Ref<Surface>::Adopt(driver->CreateSurface());
    if (quad == nullptr) return;
    for (const auto& corner : QuadCorners)
        quad->AddVertex(corner[0], corner[1], 0, 0, 0, 1, corner[2], corner[3], 0, 0, 1, 1, 1, 1);
    quad->AddTriangle(0, 1, 2);
    quad->AddTriangle(0, 2, 3);
}

Sprite::~Sprite()
{
    quad = nullptr;
}

Entity* Sprite::MakeCopy(int mode, bool recursive)
{
    Sprite* copy = Create(nullptr);
    copy->size = Vec2(size.x, size.y);
    copy->angle = angle;
    if (mode == 1 && copy->quad != nullptr && quad != nullptr) copy->quad->SetMaterial(quad->GetMaterial());
    CopyTo(copy, mode);
    if (recursive) CopyKids(copy, mode);
    return copy;
}

Entity* Sprite::Copy(bool recursive)
{
    return MakeCopy(1, recursive);
}

Entity* Sprite::Instance(bool recursive)
{
    return MakeCopy(0, recursive);
}

void Sprite::SetSize(float width, float height)
{
    size = Vec2(width, height);
}

void Sprite::SetMaterial(Material* newmaterial, bool)
{
    if (quad != nullptr) quad->SetMaterial(newmaterial);
    Entity::SetMaterial(newmaterial, false);
}

void Sprite::Draw(SceneCamera* camera, bool, bool)
{
    if (camera == nullptr || quad == nullptr || quad->batch == nullptr) return;
    Vec4 drawcolor(color[0].x, color[0].y, color[0].z, color[0].w);
    Vec3 p(mat.t.x, mat.t.y, mat.t.z);
    const Mat4& view = camera->GetEntity()->mat;
    Vec3 facing;
    if (camera->GetProjectionMode() == PerspectiveProjection)
        facing = camera->GetViewPosition() - p;
    else
        facing = Vec3(-view.k.x, -view.k.y, -view.k.z);
    facing = facing.Normalize();
    Mat4 matrix;
    matrix.AlignToVector(facing, FacingAxis);
    Mat4 turn;
    turn.SetRotation(0, 0, angle);
    matrix = matrix * turn;
    matrix.i = matrix.i * size.x;
    matrix.j = matrix.j * size.y;
    matrix.t = Vec4(p.x, p.y, p.z, matrix.t.w);
    quad->batch->AddInstance(camera->GetRenderingCamera(), matrix, drawcolor, this);
}
