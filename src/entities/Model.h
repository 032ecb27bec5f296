#pragma once
#include <string>
#include <vector>

#include "core/Ref.h"
#include "entities/ModelFactory.h"
#include "graphics/Surface.h"
#include "scene/Entity.h"
#include "math/Plane.h"
#include "scene/SceneModel.h"

class Camera;
class Texture;

// The entity that carries meshes: an ordered list of surfaces drawn with the
// model's matrix. Models are loaded from model files (Load), made empty and
// filled by scripts (Create, AddSurface), built as primitives (Box,
// Cylinder, Cone, Sphere) or read from object streams. Instances of one
// loaded file share their surfaces, so editing one edits them all; Copy gives
// surfaces of its own.
//
// A model draws by queueing one instance of itself in each surface's batch
// while a camera gathers what it sees; surfaces whose material sorts go to
// the camera's render-order list instead and are drawn there, far to near.
class Model : public Entity, public SceneModel
{
public:
    // A new empty model of the current graphics driver in the current world,
    // under parent (keeping its local transform) when one is given; null when
    // the driver makes no models.
    static Model* Create(Entity* parent = nullptr);
    // A new instance of the model file at path: the driver's cache is asked
    // first (not with Asset::Unmanaged), so a file is read once while any of
    // its instances lives. Null, after an error line, when it cannot be loaded.
    static Model* Load(const std::string& path, int flags = 0);

    // --- Primitives: one surface each, centred on the origin, y up.
    static Model* Box(float width, float height, float depth, Entity* parent = nullptr);
    static Model* Box(float size, Entity* parent = nullptr);
    static Model* Box(Entity* parent = nullptr);
    // Counts whose mesh would have more than 2^20 vertices give null at once:
    // above 262,144 sides for a cylinder, 349,524 for a cone, 362 segments for a sphere.
    // Radius 0.5, height 1; null below 3 sides.
    static Model* Cylinder(int sides = 16, Entity* parent = nullptr);
    // Apex at y 0.5, base of radius 0.5 at y -0.5; null below 3 sides.
    static Model* Cone(int sides = 16, Entity* parent = nullptr);
    // Radius 0.5; null below 2 segments.
    static Model* Sphere(int segments = 16, Entity* parent = nullptr);

    Model();
    // Releases the surfaces, leaves the world's model list, releases the file
    // it was loaded from; a shadow model tells its owner it is gone.
    ~Model() override;

    std::string GetClassName() const override { return "Model"; }
    // The entity record, the surface count and each surface's record, then the children.
    void Write(Stream* stream) override;
    // Reads the record into this new model (Entity::Read as well); false for
    // damaged bytes (a surface record its surface refuses, counts the stream
    // does not hold, a broken child), with the model left in whatever state it reached.
    bool ReadRecord(Stream* stream) override;

    // --- Entity.
    // Every surface's geometry moves into target's surfaces of the same
    // material (target's space); then the children collapse into target. No
    // target: the children collapse into this model.
    void Collapse(Entity* target) override;
    // Polygon picks against the surfaces (PolygonPick), then the children.
    bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius = 0, bool closest = false,
              bool recursive = false, int collisiontype = 0) override;
    // The local box is the union of the surfaces' boxes (the entity's own without surfaces).
    void UpdateAABB(int mask) override;
    Model* Copy(bool recursive = true) override;
    Model* Instance(bool recursive = true) override;
    void DrawKidsShadow(SceneCamera* camera, bool recursive) override;
    using Entity::SetMaterial;
    // Every surface's material, then the entity's.
    void SetMaterial(Material* material, bool recursive = false) override;
    // Queues the surfaces in the camera's batches and render-order list
    // (sorted false), or draws the sorting surfaces at once (sorted true).
    void Draw(SceneCamera* camera, bool recursive, bool sorted) override;
    void PrefetchDrawState() const override;

    // --- Surfaces.
    // A new empty surface at the end of the list (the model keeps it); null
    // without a graphics driver.
    Surface* AddSurface();
    virtual void FlipNormals();
    virtual int CountSurfaces() { return static_cast<int>(surfaces.size()); }
    // The fatal error "Surface index out of range." outside 0 .. count - 1.
    virtual Surface* GetSurface(int index);
    // Every surface, null ones included, in drawing order.
    void ForEachMeshSurface(SurfaceVisitor visit, void* extra) override;
    using Entity::CopyTo;
    // Mode 1 appends copies of the surfaces to target; mode 0 shares them
    // (and the file they came from); then the entity settings.
    virtual void CopyTo(Model* target, int mode);
    // The first surface whose material and first extra texture are these (null matching null).
    virtual Surface* FindSurface(Material* material, Texture* texture = nullptr);
    // A static triangle mesh of every surface becomes the entity's shape.
    virtual void BuildPolyMeshShape();
    // Each moves every surface's vertices, then the boxes follow.
    virtual void TranslateSurfaces(float x, float y, float z);
    // Degrees.
    virtual void RotateSurfaces(float pitch, float yaw, float roll);
    virtual void ScaleSurfaces(float x, float y, float z);

    // Scene geometry: its surfaces that cast shadows (or have no material), cut to the receiver's box.
    void AddShadowReceiverGeometry(ShadowReceiver& receiver) override;

    // --- SceneModel.
    Entity* GetEntity() override { return this; }

    // What each drawing of the model reads, side by side.
    std::vector<Ref<Surface>> surfaces;  // drawing and lookup order
    Entity* shadowowner = nullptr;  // the entity whose projected shadow this model is; not counted
    int drawnframe = -1;         // the render frame of the camera that drew it last
    Ref<ModelFactory> factory;   // the model file this is an instance of; keeps it loaded
    bool scenegeometry = false;     // collects merged static geometry: receives projected shadows
    // A projected-shadow model is cut to its camera's box (global planes) and
    // maps global positions onto the shadow picture with its texture matrix.
    Plane clipplanes[6];
    bool clipplaneenabled[6] = {};
    Mat4 texturematrix;

private:
    // Box, local and global, from the single surface of a primitive.
    void FinishPrimitive();
    // Every surface's box when stale, then the boxes and the octree place.
    void SurfacesChanged();
    // The colour the camera's colour mode chooses, its intensity applied.
    Vec4 DrawColor(Camera* camera);
};
