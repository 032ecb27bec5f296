// Brush: creation, the five shapes, building, editing, boxes, copies and the collision shape.
#include "entities/Brush.h"

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "geometry/Face.h"
#include "graphics/LightModes.h"
#include "graphics/Material.h"
#include "graphics/Surface.h"
#include "math/Math.h"
#include "math/Transform.h"
#include "physics/Collision.h"
#include "physics/Shape.h"
#include "scene/ProjectedShadow.h"
#include "scene/World.h"

namespace {
// The collision type of level geometry.
const int SceneCollision = Collision::Scene;
}

Brush* Brush::Create(Entity* parent)
{
    Brush* brush = new Brush;
    brush->hull = Ref<ConvexHull>::Adopt(ConvexHull::Create());
    brush->hull->driver = brush->driver;
    if (parent != nullptr) brush->SetParent(parent, false);
    return brush;
}

Brush* Brush::FromHull(ConvexHull* made, bool smooth, bool immediate, Entity* parent)
{
    // A hull that was refused arrives as null and is passed on to the caller before any brush
    // exists.
    if (made == nullptr) return nullptr;
    Brush* brush = new Brush;
    brush->hull = Ref<ConvexHull>::Adopt(made);
    brush->hull->driver = brush->driver;
    // Surfaces come first: BuildNormals skips faces without one, and BuildShape returns early
    // without the wire surface.
    brush->hull->BuildSurfaces(brush->mat);
    if (smooth) brush->BuildNormals();
    brush->UpdateAABB(LocalAABB);
    brush->UpdateAABB(GlobalAABB | RecursiveAABB);
    brush->UpdateOctree(immediate);
    if (parent != nullptr) brush->SetParent(parent, false);
    brush->BuildShape();
    return brush;
}

Brush* Brush::Box(float width, float height, float depth, Entity* parent)
{
    return FromHull(ConvexHull::Box(width, height, depth), false, true, parent);
}

Brush* Brush::Wedge(float width, float height, float depth, Entity* parent)
{
    return FromHull(ConvexHull::Wedge(width, height, depth), false, false, parent);
}

Brush* Brush::Cylinder(float width, float height, float depth, int sides, Entity* parent)
{
    return FromHull(ConvexHull::Cylinder(width, height, depth, sides), true, false, parent);
}

Brush* Brush::Cone(float width, float height, float depth, int sides, Entity* parent)
{
    return FromHull(ConvexHull::Cone(width, height, depth, sides), true, false, parent);
}

Brush* Brush::Sphere(float width, float height, float depth, int segments, Entity* parent)
{
    return FromHull(ConvexHull::Sphere(width, height, depth, segments), true, false, parent);
}

Brush::Brush()
{
    SetClass(BrushClass);
    SetCollisionType(SceneCollision);
    drawcounted = true;
    IncrementRenderableCount(1);
    // Pick lets a brush answer shadow caster picks just while this mode is Static.
    shadowmode = LightModes::Static;
    // With this set, each new global box made in UpdateAABB also updates the navigation.
    navigationmode = true;
    shadowcaster = true;
}

Brush::~Brush()
{
    // Faces waiting in a render's batches keep their records, not this brush.
    if (hull != nullptr)
    {
        for (Ref<Face>& face : hull->faces)
            if (face->surface != nullptr && face->surface->batch != nullptr) face->surface->batch->Forget(this);
        if (hull->wiresurface != nullptr && hull->wiresurface->batch != nullptr)
            hull->wiresurface->batch->Forget(this);
    }
    // Let go last, because the loop above reaches the surfaces and their batches through the hull.
    hull = nullptr;
}

void Brush::Build()
{
    // The surfaces are mapped for the brush's matrix as they are made: no BuildTexCoords after.
    hull->Rebuild(mat);
    localaabb = hull->aabb;
    // The local box was just copied, so its bit is left out. The global box must be current before
    // BuildNormals, which widens it into the query box for touching brushes.
    UpdateAABB(GlobalAABB | RecursiveAABB);
    BuildNormals();
    BuildShape();
    UpdateOctree(false);
}

void Brush::BuildTexCoords()
{
    hull->UpdateTexCoords(mat);
}

void Brush::BuildShape(bool, bool)
{
    if (body == nullptr || hull->wiresurface == nullptr) return;
    // The wire surface holds every hull vertex.
    Shape* made = Shape::ConvexHull(hull->wiresurface);
    // The identity matrix fits because the hull's vertices are already in the brush's space.
    SetShape(made, Mat4());
    if (made != nullptr) made->Release();
}

void Brush::UpdateAABB(int mask)
{
    if (mask & LocalAABB)
    {
        localaabb = hull->aabb;
        // Each bit handled here is cleared and the rest goes to Entity: GlobalAABB with
        // RecursiveAABB computes the global box here and passes on RecursiveAABB alone.
        mask &= ~LocalAABB;
    }
    if (mask & GlobalAABB)
    {
        // A hull without vertices, as Create makes it, keeps its previous global box.
        if (!hull->vertices.empty())
        {
            const Mat4& global = Transform::Identity();
            // Starting from a real vertex keeps the origin out of the box: vertices from x 5 to 7
            // give 5 to 7, not 0 to 7.
            Vec3 first = Transform::Point(hull->vertices[0], mat, global);
            aabb.min = first;
            aabb.max = first;
            // Vertices are transformed rather than the local box's corners, which gives a tighter
            // box under rotation: a vertex at (1, 0) turned by 45 degrees reaches 0.71, while a
            // box corner at (1, 1) could reach 1.41.
            for (const Vec3& v : hull->vertices)
            {
                Vec3 p = Transform::Point(v, mat, global);
                aabb.min = Math::Min(aabb.min, p);
                aabb.max = Math::Max(aabb.max, p);
            }
            aabb.Update();
            // The recursive box and the navigation tiles follow the new box.
            aabbdirty = true;
            if (navigationmode) UpdateNavigation();
        }
        mask &= ~GlobalAABB;
    }
    if (mask != 0) Entity::UpdateAABB(mask);
}

void Brush::SetMaterial(Material* material, bool recursive)
{
    for (Ref<Face>& face : hull->faces) face->SetMaterial(material);
    Entity::SetMaterial(material, recursive);
}

Face* Brush::GetFace(int index)
{
    return hull->GetFace(index);
}

int Brush::CountFaces()
{
    return hull->CountFaces();
}

Vec3 Brush::GetVertex(int index)
{
    return hull->GetVertex(index);
}

int Brush::AddVertex(float x, float y, float z)
{
    return hull->AddVertex(x, y, z);
}

Face* Brush::AddFace()
{
    Face* face = hull->AddFace();
    // SetMaterial reaches just the faces present when it is called, so a later face takes the
    // brush's material here.
    face->SetMaterial(material);
    return face;
}

void Brush::SetVertex(int index, float x, float y, float z)
{
    // The last argument updates the surfaces' copies of the vertex too. Boxes, normals and
    // collision shape are not recomputed here; Build does that.
    hull->SetVertex(index, x, y, z, true);
    UpdateNavigation();
}

void Brush::Scale(float x, float y, float z)
{
    hull->Scale(x, y, z);
}

template <class Change>
void Brush::ChangeVertices(Change change)
{
    // The hull's box goes with its vertices: scaling about its centre relies on it.
    for (AABB* box : {&localaabb, &hull->aabb})
    {
        // A move by 3 along x turns a box from -1 to 1 into 2 to 4, and its centre from 0 into 3.
        box->min = change(box->min);
        box->max = change(box->max);
        box->center = change(box->center);
    }
    // With the surface update every copy of a vertex moves with it: the face
    // surfaces, the solid surface and the material surfaces.
    for (int i = 0; i < hull->CountVertices(); ++i)
    {
        Vec3 v = change(hull->vertices[i]);
        hull->SetVertex(i, v.x, v.y, v.z, true);
    }
    // The global box is measured from the moved vertices, so this has to follow the loop, and the
    // octree update has to follow the box.
    UpdateAABB(GlobalAABB);
    UpdateOctree(false);
}

void Brush::TranslateVertices(float x, float y, float z)
{
    Vec3 move(x, y, z);
    ChangeVertices([&move](const Vec3& v) { return v + move; });
}

void Brush::ScaleVertices(float x, float y, float z)
{
    Vec3 factors(x, y, z);
    // Scales about the brush's origin, unlike Scale, which works about the box centre: with factor
    // 2, vertices from x 2 to 4 go to 4 to 8 here, but to 1 to 5 there.
    ChangeVertices([&factors](const Vec3& v) { return v * factors; });
}

void Brush::Center()
{
    // For an unrotated, unscaled brush at x 10 with vertices from -1 to 5, the global centre is 12
    // and d is 2. The vertices become -3 to 3 and the position 12, so the solid still spans 9 to
    // 15.
    Vec3 d = aabb.center - Vec3(mat.t.x, mat.t.y, mat.t.z);
    for (Vec3& v : hull->vertices) v -= d;
    hull->aabb.min -= d;
    hull->aabb.max -= d;
    hull->aabb.center -= d;
    localaabb.min -= d;
    localaabb.max -= d;
    localaabb.center -= d;
    SetPosition(aabb.center, true);
    hull->Build();
}

void Brush::FreezeTransform()
{
    const Mat4& global = Transform::Identity();
    for (Vec3& v : hull->vertices) v = Transform::Point(v, mat, global);
    hull->UpdateFaces();
    // The matrix is reset after the vertices have taken it in; the other way round the transform
    // would be lost. A vertex at x 1 in a brush moved by 10 becomes 11 and stays there.
    SetMatrix(Mat4(), true);
}

Brush* Brush::Copy(bool recursive)
{
    Brush* copy = Create();
    CopyTo(copy, 1);
    if (recursive) CopyKids(copy, 1);
    return copy;
}

Brush* Brush::Instance(bool recursive)
{
    Brush* instance = Create();
    CopyTo(instance, 0);
    if (recursive) CopyKids(instance, 0);
    instance->UpdateOctree(false);
    return instance;
}

void Brush::CopyTo(Brush* target, int mode)
{
    if (target == nullptr) return;
    // Replaces the empty hull made by Create. The hull is copied whatever the mode, so an instance
    // also has its own geometry and can be edited alone.
    target->hull = Ref<ConvexHull>::Adopt(hull->Copy());
    Entity::CopyTo(target, mode);
}

void Brush::AddShadowReceiverGeometry(ShadowReceiver& receiver)
{
    if (receiver.surface == nullptr || hull == nullptr) return;
    for (Ref<Face>& face : hull->faces)
    {
        if (face->surface == nullptr) continue;
        Material* material = face->GetMaterial();
        if (material != nullptr && !material->GetShadowMode()) continue;
        Vec3 normal = Transform::Normal(face->plane.GetNormal(), mat, Transform::Identity());
        // With a shadow direction of (0, -1, 0), a floor with normal (0, 1, 0) gives -1 and is
        // added. A ceiling's underside gives 1 and a wall 0, so both are left out.
        if (normal.Dot(receiver.direction) < 0) face->surface->Add(receiver.surface, mat);
    }
}
