#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Watch.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Quat.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "core/LinkedList.h"
#include "graphics/OcclusionQuery.h"
#include "graphics/SkinningPose.h"
#include "physics/CharacterController.h"
#include "scene/ProjectedShadow.h"

class Body;
class Bone;
class Camera;
class Component;
class Joint;
class GraphicsDriver;
class Material;
class OctreeNode;
class PhysicsDriver;
class OctreeView;
class PickInfo;
class SceneCamera;
class Shape;
class Sound;
class Source;
class Stream;
class Surface;
class World;
class dVec3;

// The base of everything placed in a world: a local transform (position,
// rotation, scale relative to the parent) and the global matrix derived from
// it, a place in a tree of entities, three bounding boxes, a place in the
// world's octree and lists, a physics body, an attached script and string key
// values.
//
// An entity joins the current world while it is constructed and leaves every
// list, queue and link in its destructor; worlds keep plain pointers only. A
// creator receives one reference; a parent drops one reference of each child
// when it is destroyed, while SetParent changes no reference count. Kinds set
// their class id with SetClass: the octree reads it while the entity leaves,
// after the kind's own destructor has run.
class Entity : public Object
{
public:
    // View ranges (4, never culled by distance, has no name).
    static constexpr int NearViewRange = 0;
    static constexpr int MediumViewRange = 1;
    static constexpr int FarViewRange = 2;
    static constexpr int MaxViewRange = 3;
    static constexpr int UnlimitedViewRange = 4;
    // Box masks and selectors.
    static constexpr int LocalAABB = 1;
    static constexpr int GlobalAABB = 2;
    static constexpr int RecursiveAABB = 4;
    // Physics modes.
    static constexpr int RigidBodyPhysics = 1;
    static constexpr int CharacterPhysics = 2;
    // Pick modes.
    static constexpr int SpherePick = 1;
    static constexpr int PolygonPick = 2;

    Entity();
    ~Entity() override;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // Ids 2, 4 and 9 put the entity back on the world's update, physics and post-render lists.
    void AddHook(int id, HookFunction function) override;
    // "{0xhexaddress=...,position=...,...,kids={[0]=...}}".
    std::string Debug() override;
    // The local matrix, then the local box; kinds append their own data and WriteKids.
    void Write(Stream* stream) override;
    // The kind's record through its ReadRecord, the one reader of it: a
    // damaged record is an error with the fixed text of the check that refused it.
    void Read(Stream* stream) override;
    // The same record, refused when the stream does not hold it. Kinds with
    // data of their own read it here after Entity::ReadRecord, and note their
    // damage with DamagedRecord.
    bool ReadRecord(Stream* stream) override;

    // --- Transform (global means in global space, otherwise in the parent's).
    virtual void SetPosition(float x, float y, float z, bool global = false);
    virtual void SetPosition(const Vec3& position, bool global = false);
    // Each coordinate narrowed to float.
    void SetPosition(const dVec3& position, bool global = false) { SetPosition(Vec3(position), global); }
    virtual void SetRotation(float x, float y, float z, bool global = false);
    virtual void SetRotation(const Vec3& rotation, bool global = false);
    virtual void SetRotation(const Quat& rotation, bool global = false);
    // Global: the entity's global scale becomes 1.
    virtual void SetQuaternion(const Quat& rotation, bool global = false);
    virtual void SetScale(float x, float y, float z);
    virtual void SetScale(const Vec3& scale);
    virtual void SetScale(float scale);
    // Local values follow from the matrix; the lock is not honoured.
    virtual void SetMatrix(const Mat4& matrix, bool global = true);
    virtual Vec3 GetPosition(bool global = false);
    virtual Vec3 GetRotation(bool global = false);
    virtual Quat GetQuaternion(bool global = false);
    virtual Vec3 GetScale(bool global = false);
    virtual Mat4 GetMatrix(bool global = true);
    // flag false: along the entity's own axes, scaled; true: a unit-length move of the same length.
    virtual void Move(float x, float y, float z, bool flag = false);
    virtual void Move(const Vec3& move, bool flag = false);
    // Along the global axes (global) or the parent's.
    virtual void Translate(float x, float y, float z, bool global = false);
    // About the global axes (global) or the entity's own.
    virtual void Turn(float x, float y, float z, bool global = false);
    virtual void Turn(const Vec3& angles, bool global = false);
    // Turns axis 0, 1 or 2 towards the global direction by rate (1 = at once).
    virtual void AlignToVector(float x, float y, float z, int axis = 2, float rate = 1, float roll = 0);
    virtual void AlignToVector(const Vec3& direction, int axis = 2, float rate = 1, float roll = 0);
    virtual void Point(Entity* target, int axis = 2, float rate = 1, float roll = 0);
    // While locked, setters store local values without rebuilding matrices.
    virtual void LockMatrix();
    virtual void UnlockMatrix();
    // Rebuilds the global matrix and everything that follows from it.
    virtual void UpdateMatrix();
    float GetDistance(Entity* other);
    // A second name for GetDistance: the script API binds both.
    float GetDistanceToEntity(Entity* other) { return GetDistance(other); }
    // The body is awake; false without a body.
    bool Active();

    // --- Hierarchy, visibility and boxes.
    // Null detaches. global: keep the global placement, else the local values.
    virtual void SetParent(Entity* parent, bool global = true);
    virtual Entity* GetParent() { return parent; }
    virtual int CountChildren() { return kids.Size(); }
    // Index 0 is the newest child.
    virtual Entity* GetChild(int index);
    // Depth first by the key "name"; the entity itself is not tested.
    Entity* FindChild(const std::string& name);
    virtual void Collapse(Entity* target);
    virtual void Hide();
    virtual void Show();
    // Hidden itself or through an ancestor.
    virtual bool Hidden();
    virtual void UpdateAABB(int mask);
    virtual AABB GetAABB(int which = GlobalAABB);
    virtual void InvalidateRecursiveAABB();
    virtual void IncrementLightCount(int delta);

    // --- Scripts, hooks, key values and drawing.
    // Attaches the script class at path as the entity's component and calls its
    // "Start"; false when it cannot be loaded, or while the entity is destroyed.
    virtual bool SetScript(const std::string& path, bool start = true);
    virtual Component* GetComponent() { return component; }
    // The script API names a component; an entity has one, whatever the name.
    Component* GetComponent(const std::string&) { return component; }
    // Calls the script function name(script, extra); true when it ran without error.
    virtual bool CallFunction(const std::string& name, Object* extra = nullptr);
    // The collision form: name(script, entity, position, normal, speed).
    virtual bool CallFunction(const std::string& name, Entity* entity, const Vec3& position, const Vec3& normal,
                              float speed);
    virtual bool ContainsFunction(const std::string& name);
    // The entity's drawing for a camera: "Draw" and its hooks once per render
    // frame, "DrawEach" and its hooks every time, then the children when
    // recursive. Kinds with geometry add theirs and call this one.
    virtual void Draw(SceneCamera* camera, bool recursive, bool sorted);
    // Starts loading what Draw reads beyond the entity's own memory, for a
    // walk that draws this entity next.
    virtual void PrefetchDrawState() const {}
    // Draws every shown child with renderables that the camera does not cull.
    virtual void DrawKids(SceneCamera* camera, bool sorted);
    // The debug view of the body's shape: its debug surface in the colour of the body's state.
    void DrawPhysicsShape(SceneCamera* camera);
    // Where the debug view draws a rigid body's shape: the entity's global matrix.
    virtual Mat4 GetPhysicsShapeMatrix() { return mat; }
    // A light's shadow drawing: with recursive, every shown child with
    // renderables that the camera does not cull draws its shadow. Kinds with
    // geometry draw their own first.
    virtual void DrawKidsShadow(SceneCamera* camera, bool recursive);
    virtual void SetSelected(bool selected) { this->selected = selected; }
    virtual bool GetSelected() { return selected; }
    // An empty key does nothing; an empty value erases the key.
    void SetKeyValue(const std::string& key, const std::string& value);
    std::string GetKeyValue(const std::string& key, const std::string& defaultvalue = "");
    virtual int CountKeys() { return static_cast<int>(keys.size()); }
    // "" outside 0 .. CountKeys() - 1.
    virtual std::string GetKeyName(int index);
    void ClearKeys() { keys.clear(); }

    // --- Script values: fields of the attached script's table.
    virtual void SetString(const std::string& name, const std::string& value);
    virtual std::string GetString(const std::string& name);
    virtual void SetObject(const std::string& name, Object* object);
    virtual Object* GetObject(const std::string& name);
    virtual bool GetBool(const std::string& name);
    virtual void SetFloat(const std::string& name, float value);
    virtual float GetFloat(const std::string& name);
    // Destroys the entity at once, whatever its reference count (an entity
    // already released and waiting for deletion is left to wait).
    virtual void Free();

    // --- Picking and octree placement.
    // Sphere-pick entities are tested here; kinds with polygons replace it.
    virtual bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius = 0, bool closest = false,
                      bool recursive = false, int collisiontype = 0);
    // Not immediate: queues the entity for the world's next placement.
    virtual void UpdateOctree(bool immediate);
    virtual void RemoveFromOctree();
    // Leaves the octree node, the octree, light and navigation queues and the
    // three lazy lists, and forgets its navigation tiles; the world's entity list keeps it.
    void Withdraw();

    // --- Appearance.
    virtual void SetColor(float r, float g, float b);
    virtual void SetColor(float r, float g, float b, float a, int mode = 0, bool recursive = false);
    virtual void SetColor(const Vec4& color, int mode = 0, bool recursive = false);
    virtual Vec4 GetColor(int mode = 0);
    virtual void SetIntensity(float intensity, int mode = 0, bool recursive = false);
    virtual float GetIntensity(int mode = 0);
    // 0 to 4; other values are refused.
    virtual void SetViewRange(int range);
    virtual int GetViewRange() { return viewrange; }
    virtual void SetPickMode(int mode);
    virtual int GetPickMode() { return pickmode; }
    virtual void SetPickRadius(float radius);
    virtual float GetPickRadius() { return pickradius; }
    virtual void SetOcclusionCullingMode(bool mode) { occlusioncullingmode = mode; }
    virtual bool GetOcclusionCullingMode() { return occlusioncullingmode; }
    // A light keeps one of Static and Dynamic. On a driver that draws projected
    // shadows, the Dynamic bit gives a root entity its projected shadow (a
    // child drops to mode 0 instead) and a mode without it hides the shadow.
    virtual void SetShadowMode(int mode);
    virtual int GetShadowMode() { return shadowmode; }
    // The projected-shadow camera follows the recursive box and the world's shadow direction.
    virtual void UpdateProjectedShadowCamera();
    // Renders the projected shadow again (the renderer calls it for an entity its camera queued).
    virtual void UpdateProjectedShadow();
    // Adds what of the entity receives a projected shadow under the receiver's
    // box to its surface; nothing here (models, terrain patches and brushes receive).
    virtual void AddShadowReceiverGeometry(ShadowReceiver&) {}
    // Calls visit(surface, extra) for each surface of the entity's own mesh,
    // in drawing order: a model's; none for other kinds.
    using SurfaceVisitor = void (*)(Surface* surface, void* extra);
    virtual void ForEachMeshSurface(SurfaceVisitor, void*) {}
    // Holds material (null allowed) instead of the one held; recursive: the children too.
    virtual void SetMaterial(Material* material, bool recursive = false);
    // The material of the file at path (none when it cannot be loaded).
    virtual void SetMaterial(const std::string& path, bool recursive = false);
    // The held material, or null.
    virtual Material* GetMaterial() { return material; }
    // With a camera: whether it culls the entity, its occlusion queries left
    // out. Without one: whether the entity was not drawn in the world's current render frame.
    virtual bool GetCulled(SceneCamera* camera = nullptr);
    // The entity's query for the view's camera and the current context, made
    // on first use; null when the driver makes none.
    virtual OcclusionQuery* GetOcclusionQuery(OctreeView& view);
    // Whether the entity's occlusion query says it is hidden from the view:
    // never while occlusion culling is off, while the camera is inside the
    // entity's box (grown by its near range), or before a result has been read.
    virtual bool Occluded(OctreeView& view);
    virtual void IncrementRenderableCount(int delta);
    virtual void ClearLightLinks();
    virtual void UpdateLightLinks();
    // Clears the flag that the light links changed.
    virtual void SkipLightingUpdate() { lightingchanged = false; }

    // --- Physics (EntityPhysics.cpp): the settings the scene keeps, forwarded to
    // the body, which does the rest. Vectors are global, or in the entity's own
    // space when global is false; without a body nothing happens and readings are 0.
    // Kept here and given to the body in every mode.
    virtual void SetMass(float mass);
    virtual float GetMass() { return mass; }
    virtual void SetCollisionType(int type);
    virtual int GetCollisionType() { return collisiontype; }
    // Holds one reference; the body gets the shape with the offset matrix.
    virtual void SetShape(Shape* shape);
    virtual void SetShape(Shape* shape, const Mat4& offset);
    virtual Shape* GetShape() { return shape; }
    // Tells the body the placement that moves left it behind with. Whatever
    // reads the body's placement or can change whether it is idle (mass,
    // shape, joints, physics mode) comes after this.
    void CatchUpBody()
    {
        if (bodybehind) TellBody();
    }
    // Asks the body whether moves may leave it behind; after anything that
    // can change its answer.
    void NoteBodyNeeds();
    // Nothing for a plain entity; kinds with geometry build their shape.
    virtual void BuildShape(bool, bool) {}
    // 0 none, RigidBodyPhysics, CharacterPhysics; anything else is an error (stored first).
    virtual void SetPhysicsMode(int mode);
    virtual int GetPhysicsMode() { return physicsmode; }
    // Rigid-body mode: to the body; other modes go to the character controller.
    virtual void AddForce(const Vec3& force, bool global = true);
    virtual void AddForce(float x, float y, float z, bool global = true);
    // Degree units.
    virtual void AddTorque(const Vec3& torque, bool global = true);
    virtual void AddTorque(float x, float y, float z, bool global = true);
    // The force, and the torque it gives about the body's centre of mass.
    virtual void AddPointForce(const Vec3& force, const Vec3& point, bool global = true);
    virtual void AddPointForce(float fx, float fy, float fz, float px, float py, float pz, bool global = true);
    // The fluid below the plane nx x + ny y + nz z + d = 0 lifts and drags the body.
    virtual void AddBuoyancyForce(float nx, float ny, float nz, float d, float density = 1, float viscosity = 0.1f);
    // Rigid-body mode: the body's; other modes: the character controller's.
    virtual Vec3 GetVelocity(bool global = true);
    virtual void SetVelocity(const Vec3& velocity, bool global = true);
    // Radians per second.
    virtual Vec3 GetOmega(bool global = true);
    virtual void SetOmega(const Vec3& omega, bool global = true);
    // The velocity of a global point moving with the body.
    virtual Vec3 GetPointVelocity(const Vec3& point);
    virtual Vec3 GetPointVelocity(float x, float y, float z);
    virtual void SetFriction(float staticfriction, float kineticfriction);
    virtual void SetGravityMode(bool mode);
    virtual bool GetGravityMode();
    virtual void SetSweptCollisionMode(bool mode);
    virtual bool GetSweptCollisionMode();
    // The velocity that covers the share blend of the way to the point in one step.
    virtual void PhysicsSetPosition(float x, float y, float z, float blend = 0.5f);
    // The torque that turns the body the share blend of the way to the rotation in one step.
    virtual void PhysicsSetRotation(const Quat& rotation, float blend = 0.5f);
    virtual void PhysicsSetRotation(float pitch, float yaw, float roll, float blend = 0.5f);
    // The average angular velocity, degrees per unit of time, that turns q0 into q1 in time.
    static Vec3 CalcAverageOmega(const Quat& q0, const Quat& q1, double time);
    // Told of each contact of a physics step, before the script's "Collision"; does nothing here.
    virtual void OnCollision(Entity* other, const Vec3& position, const Vec3& normal, float speed);
    // Places the entity between its body's last two states (fraction 0 to 1 of
    // a step past the last one), or its character controller's, without
    // telling either.
    virtual void Interpolate(double fraction);

    // --- Character control (EntityCharacter.cpp): forwarded to the character
    // controller in CharacterPhysics mode; nothing and false in other modes.
    // angle is added to the controller angle; jump waits for the next step.
    virtual void SetInput(float angle, float move, float strafe = 0, float jump = 0, bool crouch = false,
                          float maxacceleration = 1, float maxdeceleration = 0.5f, bool detailed = false);
    virtual bool GetAirborne();
    virtual bool GetCrouched();
    // Degrees added to every input angle; the entity is drawn turned by it.
    virtual void SetCharacterControllerAngle(float angle) { controllerangle = angle; }
    virtual float GetCharacterControllerAngle() { return controllerangle; }
    // Walks to the point over the world's navigation mesh; true at once when
    // already walking to within 0.1 of it.
    virtual bool GoToPoint(const Vec3& point, float speed = 1.4f, float acceleration = 1);
    virtual bool GoToPoint(float x, float y, float z, float speed = 1.4f, float acceleration = 1);
    // Walks after target (null stops); false when it is already the target.
    virtual bool Follow(Entity* target, float speed = 1.4f, float acceleration = 1);
    virtual void Stop();

    // --- Sound.
    // Plays sound from the entity's position through a new source that follows
    // the entity and is released when its sound ends or the entity goes.
    // Asserts that sound is not null.
    virtual void EmitSound(Sound* sound, float range = 50, float volume = 1, float pitch = 1, bool loop = false);
    // Drops source from the emitted sounds and releases the reference the list held.
    void ReleaseEmittedSound(Source* source);
    // Releases every emitted source (the entity is going).
    void ReleaseEmittedSounds();

    // --- Copies.
    virtual void CopyTo(Entity* target, int mode = 0);
    virtual void CopyKids(Entity* target, int mode = 0);
    // A new entity of the same kind (one reference), or null for kinds that are not copied.
    virtual Entity* Copy(bool recursive = true) = 0;
    virtual Entity* Instance(bool recursive = true) = 0;
    virtual void WriteKids(Stream* stream);
    // The children WriteKids wrote: false for a missing or negative count, a
    // count the bytes do not hold, nesting too deep, or a child that is
    // damaged or not an entity.
    virtual bool ReadKidsRecord(Stream* stream);
    // Bones of a loaded model register in target's bone table; plain entities have none.
    virtual void RegisterBones(Entity* target);
    // What skinning reads of this model root: its matrix, its bone table and its bone matrix list.
    SkinningPose GetSkinningPose();
    // The model root whose bone table holds this entity's bones.
    virtual Entity* GetFileRoot();
    // Entry index of the bone table; null outside it.
    Bone* GetBone(int index);

    // --- Animation (EntityAnimation.cpp). Sequence k of a model root and
    // sequence k of each of its limbs make one animation.
    virtual int CountAnimations();
    // recorded: the length recorded for the sequence, else the keys this
    // entity stores for it; 0 for a sequence outside the list.
    virtual int GetAnimationLength(int sequence = 0, bool recorded = true);
    // The local matrix of one stored key (no interpolation); the identity for
    // a key or sequence that is not stored.
    virtual Mat4 GetAnimationFrame(int frame, int sequence = 0);
    // Poses the entity at frame (wrapped to its keys, the last blending into
    // the first), blended from the current pose by blend, and its children
    // too when recursive; the matrices of the whole hierarchy are rebuilt
    // once. A sequence outside the list, one without keys or a blend of 0 or
    // less (or a frame that is no number) leaves the entity's own pose as it is.
    virtual void SetAnimationFrame(double frame, float blend = 1, int sequence = 0, bool recursive = true);
    // Appends the sequences of the model file at path (read past the asset
    // cache) and returns the index of the last sequence; -1 when the file cannot be loaded.
    virtual int LoadAnimation(const std::string& path);
    // Appends the source's sequences and lengths, then child i takes those of
    // the source's child i, as far as both have children. Null does nothing.
    virtual void CopyAnimations(Entity* source);
    // A new sequence of up to length keys of sequence from key start, its
    // recorded length being length; every child does the same. The new index,
    // or -1 for a sequence outside the list.
    virtual int ExtractAnimationSequence(int sequence, int start, int length);
    // Removes the sequence here and in every child (later ones move down by
    // one); asserts that sequence is not negative.
    virtual void RemoveAnimationSequence(int sequence);

    // --- Internal steps of the transform cascade.
    // Starts loading the front of the entity, up to its children list, which
    // a move reads and writes and the world's placement of moved entities
    // reads: walks over thousands of entities wait on memory, and lines asked
    // for together arrive together.
    void PrefetchMovedState() const;
    virtual void UpdateGlobalMatrix();
    virtual void UpdateLocalTransform();
    virtual void UpdateKidsMatrices();
    virtual void InvalidateLightLinks();
    // The emitted sources follow the entity; those that have stopped are released.
    virtual void UpdateEmittedSounds();
    // A change of mode queues the entity for the world's navigation update;
    // recursive: then every descendant, changed here or not.
    virtual void SetNavigationMode(bool mode, bool recursive = false);
    virtual bool GetNavigationMode() { return navigationmode; }
    // Queues the entity (once) for its world's navigation update, which
    // rebuilds the tiles its geometry was gathered into and those near its
    // box. Called when the mode changes and, in navigation mode, whenever the box does.
    virtual void UpdateNavigation();
    // Links visited to the lights near moved; the light code hooks in here.
    static void UpdateLightLinkCallback(Entity* visited, void* moved);

    // True while Draw runs the script functions and hooks of an entity.
    static bool drawing;

    // Fields that scripts read and write directly (no engine update follows a write).
    World* world = nullptr;
    Vec3 position;
    Vec3 rotation;        // Euler angles in degrees, kept in step with quat
    Vec3 scale{1, 1, 1};
    Mat4 mat;             // global matrix
    Entity* parent = nullptr;

    // The state the rest of the scene reads; changed only through the operations above.
    //
    // First what every move and every gathering of a frame reads and writes,
    // side by side: a frame that turns and draws ten thousand entities pays
    // for each memory line of each entity it touches.
    Quat quat;             // the rotation the matrices are built from
    std::unique_ptr<Body> body;  // made with the entity when its world has a physics driver
    // While the body is idle (Body::Idle: nothing it does depends on where it
    // is), a move only notes the body's placement here, beside the state the
    // move writes anyway, instead of reaching into the body: the body is told
    // it (CatchUpBody) before anything else uses the body.
    bool bodyidle = false;
    bool bodybehind = false;  // bodyplacement holds a placement the body was not told
    // Plain floats: Mat4, Quat and Vec3 are script objects, heavier to hold and copy.
    struct BodyPlacement
    {
        float matrix[16];   // the global matrix's elements, rows i, j, k, t
        float rotation[4];  // the local rotation's x, y, z, w
        float scale[3];     // the local scale
    } bodyplacement;
    Ref<Component> component;
    int lockcount = 0;
    int pickmode = 0;
    float pickradius = 0.5f;
    int viewrange = MaxViewRange;
    int renderables = 0;  // renderable entities in the subtree, itself included
    int drawframe = -1;
    bool hidden = false;
    bool navigationmode = false;
    bool shadowcaster = false;
    bool occlusioncullingmode = false;
    bool brushpoint = false;  // a brush marks its position in cameras that collect editor handles
    bool hasdraw = true;
    bool hasdraweach = true;
    int shadowmode = 0;
    // Membership of the world's octree and light queues (the other lists and queues are below).
    bool inoctreequeue = false;
    bool inlightqueue = false;
    bool lightingchanged = true;

private:
    // Read by every move, beside the flags above.
    // Set by the destructor: no list, queue or octree node takes the entity again.
    bool leaving = false;
    // Interpolate is placing the entity where its body already is: the body is not told.
    bool interpolating = false;
    // SetMatrix is only turning the entity (SetQuaternion): the character
    // controller keeps the feet where its last step put them.
    bool turning = false;

public:
    ListLink<Entity> octreequeuelink;
    ListLink<Entity> lightqueuelink;
    std::map<Entity*, bool> lightlinks;  // point and spot lights that count the entity as a shadow caster
    OctreeNode* octreenode = nullptr;  // only root entities are held
    AABB localaabb;      // box in the entity's own space
    AABB aabb;           // global box
    // The box walks of the octree read these together: kept side by side.
    bool aabbdirty = true;
    ListLink<Entity> octreelink;  // in the node's list of its view range
    AABB recursiveaabb;           // global box of the entity and its descendants
    // The recursive box the entity had when it was last placed in octreenode:
    // the same box lands in the same node, so placing it again finds nothing new.
    Vec3 octreeplacedmin;
    Vec3 octreeplacedmax;
    // A root's recursive box moves its projected shadow (UpdateAABB).
    bool shadowredraw = true;  // a root's projected shadow must be rendered again
    std::unique_ptr<ProjectedShadow> projectedshadow;  // made on drivers that draw projected shadows
    Vec4 color[3]{Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1)};
    float intensity[3]{1, 1, 1};
    std::list<Ref<Source>> sounds;  // emitted sources, newest first
    ListLink<Entity> kidslink;      // in the parent's children
    using KidList = LinkedList<Entity, &Entity::kidslink>;
    KidList kids;  // newest first

    // Then the rest.
    Mat4 loadmat;         // the local matrix a model file gave the entity
    // Animation: each sequence holds 7 floats per key (position x, y, z and
    // rotation quaternion x, y, z, w, local); its length in frames is the
    // longest found in the entity's own keys or below it.
    std::vector<std::vector<float>> sequences;
    std::vector<int> sequencelengths;
    // The graphics driver current when the entity was made (asking for it makes one on first use):
    // the entity's occlusion queries are made on it, and its projected shadows ask it whether it has them.
    GraphicsDriver* driver = nullptr;
    Ref<CharacterController> controller;  // in CharacterPhysics mode only
    float controllerangle = 0;            // degrees
    FollowerList followers;               // controllers that follow the entity
    // Joints that hold the entity, as child or parent; not owned: each is
    // deleted when the entity goes.
    std::vector<Joint*> joints;
    float mass = 0;
    Ref<Material> material;
    OcclusionQueryTable queries;  // one per camera and context; destroyed with the entity
    // The physics driver current when the entity was made; null once it is
    // gone (a script may release a driver it made).
    Watch<PhysicsDriver> physicsdriver;
    std::map<std::string, std::string> keys;  // byte-wise ordered
    bool limb = false;
    int collisiontype = 1;
    bool light = false;
    bool selected = false;
    std::vector<Bone*> bones;       // bone table of a model root; entries may be null
    std::vector<float> bonematrices;  // 16 floats per bone, filled by skinning (Surface::UpdateSkinning)
    bool modelroot = false;
    Entity* skeletonroot = nullptr;
    bool drawcounted = false;
    int physicsmode = RigidBodyPhysics;
    int lights = 0;  // point and spot lights in the subtree, itself included
    Ref<Shape> shape;
    int clearindex = -1;  // index in the world's cleararray during World::Clear
    bool hascollision = true;
    // Scene files: the entity belongs to a prefab (a master tree or an instance
    // of one); the child index of its record among its parent's records; the
    // prefab file a prefab reference record loaded into it.
    bool prefab = false;
    int recordindex = 0;
    std::string prefabpath;

    // Membership of the world's lists and queues, which the world walks and
    // empties (an entity's own operations join them). The world's entity list
    // needs no flag: an entity with a world is on it.
    bool inupdateworldlist = false;
    bool inupdatephysicslist = false;
    bool inpostrenderlist = false;
    bool innavigationqueue = false;
    ListLink<Entity> entitieslink;
    ListLink<Entity> updateworldlink;
    ListLink<Entity> updatephysicslink;
    ListLink<Entity> postrenderlink;
    ListLink<Entity> navigationqueuelink;
    // The tiles of the world's navigation mesh that gathered the entity's
    // geometry (their indices in the mesh's grid), each once; the world's
    // navigation update queues them for a rebuild and empties the list.
    std::vector<int> navigationtiles;
    ListLink<Entity> octreelightlink;  // in the octree node's list of lights

    // Its destruction is under way (its scripts are told): nothing takes it back, and
    // a nested clear of its world leaves it to the destruction in progress.
    bool Leaving() const { return leaving; }

protected:
    // A release to 0 while the entity is destroyed (its world deletes it
    // whatever its count, and its "Delete" function releases it) leaves it to
    // the destruction in progress.
    bool Dying() const override { return leaving; }
    // Joins whichever of the world's three lazy lists it is not on.
    void RejoinUpdateLists();
    // Leaves whichever of the three lazy lists it is on.
    void LeaveUpdateLists();

private:
    // Puts the character controller's feet at the global position, with no
    // interpolation across the jump. Only the placing operations (SetPosition,
    // Move, SetMatrix) do: the entity's own placement lags a step behind the
    // controller's, so any other rebuild would pull the character back.
    void PlaceController(const Vec3& feet);

    // The character controller for CharacterPhysics mode, from the current driver.
    void MakeController();
    // Drops the controller (the last reference goes).
    void DropController();
    // Interpolate's placement from the character controller.
    void InterpolateCharacter(double fraction);
    // A move's placement for the body: told at once, or noted while the body is idle.
    void PlaceBody();
    // Tells the body the noted placement.
    void TellBody();
    // Deletes the joints that hold the entity, whoever holds them.
    void DeleteJoints();

    // Pushes the script table; true when it is a table.
    bool PushScriptTable();
};

// The form of collision hooks (Object::CollisionHook): the entity, the other
// entity, the contact point and normal as three floats each, and the speed.
using CollisionHookFunction = void (*)(Entity* entity, Entity* other, float* position, float* normal, float speed);

// D = A * B for affine matrices (B first, then A); D keeps its w parts.
void MultiplyAffineMatrices(const Mat4& a, const Mat4& b, Mat4& d);
