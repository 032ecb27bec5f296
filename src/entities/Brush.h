#pragma once
#include <string>
#include <vector>

#include "core/Ref.h"
#include "geometry/ConvexHull.h"
#include "graphics/Surface.h"
#include "scene/Entity.h"

class Camera;
class Face;

// Level geometry made of a convex solid: an entity that wraps one convex hull
// whose polygon faces each carry a material, a texture mapping and smoothing
// groups. The hull's faces build the meshes (a surface per face, the wire
// surface of the edges and the solid surface of the visible faces); the brush
// draws them face by face, leaving out the faces turned away from the camera,
// smooths vertex normals across its faces and across the brushes it touches,
// picks against the solid and builds a convex collision shape. There is no
// boolean combination of solids.
//
// Made empty by Create (the caller adds vertices and faces, then Build), as
// one of five shapes, or by Copy and Instance. The editing operations change
// the geometry in place: Build afterwards brings normals, texture
// coordinates, boxes and the collision shape up to date.
class Brush : public Entity
{
public:
    // A new empty brush of the current graphics driver in the current world,
    // under parent (keeping its local transform) when one is given.
    static Brush* Create(Entity* parent = nullptr);
    // Shapes centred on the brush's origin, built and ready (null when the
    // hull refuses the sides or segments).
    static Brush* Box(float width, float height, float depth, Entity* parent = nullptr);
    static Brush* Wedge(float width, float height, float depth, Entity* parent = nullptr);
    static Brush* Cylinder(float width, float height, float depth, int sides, Entity* parent = nullptr);
    static Brush* Cone(float width, float height, float depth, int sides, Entity* parent = nullptr);
    static Brush* Sphere(float width, float height, float depth, int segments, Entity* parent = nullptr);

    Brush();
    // Releases the hull.
    ~Brush() override;

    std::string GetClassName() const override { return "Brush"; }

    // --- Entity.
    // A convex shape of every hull vertex, for a brush with a body.
    void BuildShape(bool = false, bool = false) override;
    // Against the solid (in the brush's space); the pick names the face.
    bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius = 0, bool closest = false,
              bool recursive = false, int collisiontype = 0) override;
    // Local: the hull's box. Global: the bounds of the hull's vertices in global space.
    void UpdateAABB(int mask) override;
    // The surface of every face whose material is absent or casts shadows and
    // whose plane turns against the shadow's direction: the faces it falls on.
    void AddShadowReceiverGeometry(ShadowReceiver& receiver) override;
    Brush* Copy(bool recursive = true) override;
    Brush* Instance(bool recursive = true) override;
    using Entity::SetMaterial;
    // Every face's material, then the entity's.
    void SetMaterial(Material* material, bool recursive = false) override;
    // Queues the faces that face the camera in their surfaces' batches (the
    // wire surface with a camera drawing lines).
    void Draw(SceneCamera* camera, bool recursive, bool sorted) override;

    // --- Geometry.
    // Every face's texture coordinates for the brush's global matrix.
    virtual void BuildTexCoords();
    using Entity::CopyTo;
    // Target's hull becomes a copy of this one; then the entity settings.
    virtual void CopyTo(Brush* target, int mode);
    // An index the hull lacks is its fatal error "Face index out of range.".
    virtual Face* GetFace(int index);
    // Moves the origin to the middle of the global box, the geometry staying where it is.
    virtual void Center();
    // The geometry into global space, the matrix to the identity.
    virtual void FreezeTransform();
    virtual void SetVertex(int index, float x, float y, float z);
    // In the brush's space; (0, 0, 0) for an index the hull lacks.
    virtual Vec3 GetVertex(int index);
    // Returns the new vertex's index.
    virtual int AddVertex(float x, float y, float z);
    // A new empty face with the brush's material.
    virtual Face* AddFace();
    // Edges, windings, surfaces, boxes, normals, texture coordinates and the shape anew.
    virtual void Build();
    virtual int CountFaces();
    // About the hull's box centre; nothing else follows.
    virtual void Scale(float x, float y, float z);
    // Moves every vertex (and the boxes) in the brush's space. Entity::Translate moves the brush itself.
    virtual void TranslateVertices(float x, float y, float z);
    // Does nothing: a brush is turned through its entity rotation.
    virtual void Rotate(float, float, float) {}
    // Multiplies every vertex (and the boxes) by the factors.
    virtual void ScaleVertices(float x, float y, float z);
    // Each face's vertex normals: its own plane's, or smoothed over the faces
    // of this brush and of the brushes touching it that share a smoothing
    // group and lie within the smoothing angle.
    virtual void BuildNormals();

    // The world's walk for BuildNormals: appends entity and its children that
    // are brushes whose boxes meet the query box.
    static void GatherBrushes(Entity* entity, void* extra);

    Ref<ConvexHull> hull;
    float smoothingangle = 45;  // degrees

    // What BuildNormals gathers while it runs (empty otherwise): the brushes
    // near the one smoothing, and the box they must meet.
    static std::vector<Brush*> gathered;
    static AABB querybox;

private:
    // Gives the hull its surfaces and the brush its boxes, octree place and shape, as the shape creators do.
    static Brush* FromHull(ConvexHull* hull, bool smooth, bool immediate, Entity* parent);
    // Applies f to every vertex of the hull, the boxes and the material surfaces.
    template <class Change>
    void ChangeVertices(Change change);
    // The colour the camera's colour mode chooses, its intensity applied.
    Vec4 DrawColor(Camera* camera);
};
