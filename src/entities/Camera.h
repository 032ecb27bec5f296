#pragma once
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Watch.h"
#include "entities/CameraTerrainCache.h"
#include "graphics/OcclusionQuery.h"
#include "graphics/RenderingCamera.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "scene/Entity.h"
#include "scene/SceneCamera.h"

class Batch;
class Buffer;
class ConvexHull;
class PickInfo;
class PointLight;
class SpotLight;
class Surface;

// Something drawn after a camera's main pass, far to near: an entity with a
// surface whose material sorts, and the distance of the entity's box centre
// from the camera. The entity is watched: one that goes before its turn is passed over.
struct SortedObject
{
    Watch<Entity> entity;
    Surface* surface = nullptr;  // not counted; the entity draws its sorting surfaces itself
    float distance = 0;
};

// The entity through which a world is seen: a projection (perspective or
// orthographic, near and far range, zoom), clear, render and debug settings,
// and a frustum hull kept in global space. It answers whether an entity must
// not be drawn (CullsEntity), converts between global points and pixels of
// the current render target (Project, UnProject), picks the world through a
// pixel, and gathers what it sees through its world's octree, which calls the
// visible entities' drawing. The driver's camera class renders (Render) and
// draws the boxes of the debug views and occlusion queries (DrawBox).
//
// A camera joins its world's camera list (newest first) and the world
// renders it every frame unless it is hidden or its projection mode is 0.
class Camera : public Entity, public SceneCamera, public RenderingCamera
{
public:
    // Render modes: the shader materials draw with.
    static constexpr int WireframeRender = 0;
    static constexpr int SolidRender = 1;
    static constexpr int TexturedRender = 2;
    static constexpr int NormalRender = 3;
    static constexpr int ShadowRender = 4;
    // Projection modes.
    static constexpr int NoProjection = 0;
    static constexpr int Perspective = 1;
    static constexpr int Orthographic = 2;
    // Polygon modes.
    static constexpr int Points = 1;
    static constexpr int Lines = 2;
    static constexpr int Filled = 4;
    // The lighting mode that draws into a geometry buffer and runs the deferred lighting pass.
    static constexpr int DeferredLighting = 1;
    // The colour mode that draws with the entities' third colour (their colour 2);
    // the modes below it draw with the first.
    static constexpr int ThirdColorMode = 2;
    static constexpr int ThirdColor = 2;
    // Clear mode bits.
    static constexpr int ClearColor = 1;
    static constexpr int ClearDepth = 2;

    // A new camera of the current graphics driver in the current world, under
    // parent (keeping its global place) when one is given; one reference for
    // the caller, null when the driver makes no cameras.
    static Camera* Create(Entity* parent = nullptr);

    Camera();
    ~Camera() override;

    std::string GetClassName() const override { return "Camera"; }

    // --- Entity: a camera's box is its frustum's; its matrix moves the frustum.
    void UpdateAABB(int mask) override;
    void UpdateMatrix() override;
    // A new camera of the same driver with the settings CopySettingsTo gives.
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // A projected-shadow camera whose owner needs a new shadow queues it with the drawing camera.
    void Draw(SceneCamera* camera, bool recursive, bool sorted) override;
    Entity* GetProjectedShadowOwner() override { return shadowowner; }
    // Renders the projected shadows queued while the visible entities were gathered.
    virtual void RenderProjectedShadows();

    // --- Settings. Setters store without checking unless they say otherwise.
    // 1, 2, 4, 8, 16 or 32, lowered to the driver's largest texture sample
    // count; anything else stores 0 (no multisampling).
    virtual void SetMultisampleMode(int samples);
    virtual int GetMultisampleMode() { return multisamplemode; }
    virtual void SetReservedFlag(bool flag) { reservedflag = flag; }
    virtual bool GetReservedFlag() { return reservedflag; }
    // Releases the render target and both post-effect buffers.
    virtual void ReleaseBuffers();
    // The render target for a target of this size: needed in lighting mode 1
    // on a driver with deferred lighting; one that no longer fits (size,
    // sample count, a window's back buffer, no depth texture) or is not needed
    // is released. A missing one is owed, not made: a render that draws
    // its lit picture in one pass never touches it, and its textures cost a
    // large share of a first frame (MakeRenderTarget makes it).
    virtual void UpdateBuffers(int width, int height);
    // Makes the owed render target, when there is one: one colour texture and
    // a depth texture, of the size and sample count UpdateBuffers noted.
    virtual void MakeRenderTarget();
    // Whether a render target is owed: needed by the last render, not made yet.
    bool OwesRenderTarget() const { return owedtarget.width > 0; }
    // The sample count the render target is made with: the multisample mode,
    // 1 for a mode of 0 (the mode a refused request stores).
    int GetBufferSamples() const { return multisamplemode > 0 ? multisamplemode : 1; }
    // Holds buffer as the render target instead of the one held (the script
    // API's assignment); the next render replaces one that does not fit.
    // Whoever gives the camera a target may read it: as GetRenderTarget.
    void SetRenderTarget(Buffer* buffer);
    // The render target (the geometry buffer) for a reader, the script API's
    // field among them, made now when it is owed: from then on every render
    // of this camera fills it, where otherwise a render may draw its lit
    // picture without it.
    Buffer* GetRenderTarget();
    virtual float GetZoom() { return zoom; }
    // The projection scale becomes tan(45) / zoom; nothing when unchanged.
    virtual void SetZoom(float zoom);
    // Degrees: the zoom becomes 1 / tan(fov / 2).
    virtual void SetFOV(float fov);
    // 2 x atan(1 / zoom) in degrees.
    virtual float GetFOV();
    virtual void SetRenderMode(int mode) { rendermode = mode; }
    int GetRenderMode() override { return rendermode; }
    virtual int GetLightingMode() { return lightingmode; }
    // 1 runs the deferred lighting pass; other values draw without lighting.
    virtual void SetLightingMode(int mode) { lightingmode = mode; }
    virtual void SetDetailMode(int mode) { detailmode = mode; }
    // Which entity colour the drawing uses: 0 and 1 the first, 2 the third.
    virtual void SetColorMode(int mode) { colormode = mode; }
    virtual void SetGridMode(bool mode) { gridmode = mode; }
    // Grid spacing and line count of the background grid.
    virtual void SetGrid(float spacing, int count) = 0;
    virtual void SetDebugEntityBoxesMode(bool mode) { debugentityboxesmode = mode; }
    bool GetDebugEntityBoxesMode() override { return debugentityboxesmode; }
    virtual void SetDebugPhysicsMode(bool mode) { debugphysicsmode = mode; }
    bool GetDebugPhysicsMode() override { return debugphysicsmode; }
    virtual void SetDebugNavigationMode(bool mode) { debugnavigationmode = mode; }
    virtual bool GetDebugNavigationMode() { return debugnavigationmode; }
    virtual void SetPolygonMode(int mode) { polygonmode = mode; }
    int GetPolygonMode() override { return polygonmode; }
    virtual Vec2 GetRange() { return Vec2(range.x, range.y); }
    virtual void SetRange(float nearrange, float farrange);
    virtual void SetProjectionMode(int mode);
    virtual int GetProjectionMode() override { return projectionmode; }
    virtual void SetClearColor(const Vec4& color);
    virtual void SetClearColor(float r, float g, float b, float a = 1);
    virtual Vec4 GetClearColor() { return Vec4(clearcolor.x, clearcolor.y, clearcolor.z, clearcolor.w); }
    virtual void SetClearMode(int mode) { clearmode = mode; }
    virtual int GetClearMode() { return clearmode; }
    // Stored for whoever asks; the engine reads none of them.
    virtual void SetFlag(unsigned char value) { flag = value; }
    virtual void SetReservedObject(Object* object);
    virtual void SetReservedVector(float x, float y, float z, float w);
    virtual Vec4 GetReservedVector() { return reservedvector; }
    virtual void SetReservedPair(int a, int b);

    // --- Post effects, run over the lit picture of a camera of lighting mode 1.
    // A ".lua" path (extension in any case) adds a script effect and calls its
    // "Start" with the camera: true when that ran. A ".shader" path adds a
    // shader drawn over the whole target: false even when added. Anything
    // else, or a failed load, adds nothing: false. The path is not changed.
    virtual bool AddPostEffect(std::string& path);
    // Calls "Detach" of every script effect in order, releases every effect, empties the list.
    virtual void ClearPostEffects();
    // Runs the chain from post-effect buffer 0 into final: effect i draws from
    // buffer i mod 2 into the other one, the last into final. A script effect's
    // "Render" gets the camera, the context, the target, the render target's
    // depth texture, the source colour texture and the render target's second
    // colour texture (units 0, 1, 2); a shader effect draws one rectangle.
    virtual void RenderPostEffects(Buffer* final);

    // --- Seeing.
    // Zeroes the counters of the last render.
    virtual void ResetStatistics();
    // The view volume in global space from the projection and the matrix, and
    // with it the camera's box (a light keeps the box its own kind computes).
    virtual void UpdateFrustum();
    // Whether the entity must not be drawn: outside the frustum (its sphere,
    // then its box), beyond the distance of its view range (perspective
    // only), or hidden by its occlusion query while occlusion culling is on.
    virtual bool CullsEntity(Entity* entity) override;
    // Walks the world's octree and draws every entity the camera sees.
    virtual void CollectVisibleEntities();
    // Lowers nearestdrawndepth to the nearest depth along the view axis of a
    // gathered entity's box (kids included), or makes it unbounded when the
    // entity or a kid may draw through a script or a hook, outside any box.
    void BoundDrawnDepth(Entity* entity);
    // Starts the bound of a render's gathering: nothing drawn yet, depths measured from the camera's place now.
    void BeginDrawnDepth();
    // Issues the queued occlusion queries: each draws its box.
    virtual void RenderOcclusionQueries();
    // The main pass: every gathered batch draws all its instances and is
    // cleared, in the order of their first instances.
    virtual void DrawBatches();
    // The render-order list, farthest first: each entity draws its sorting surfaces; then the list is emptied.
    virtual void DrawSortedObjects();
    // Empties the batches and the render-order list without drawing them.
    void ClearBatches();
    // Gathers the debug surfaces of the world's navigation mesh that the
    // frustum touches into their batches (the next DrawBatches draws them).
    virtual void DrawNavigationMesh();
    // A global point as pixels of the current render target from the top-left
    // corner (x, y) and its depth along the view axis (z).
    virtual Vec3 Project(const Vec3& point);
    // Pixels and depth back to a global point.
    virtual Vec3 UnProject(const Vec3& screen);
    // Picks the world along the pixel's ray from the near to the far range.
    virtual bool Pick(int x, int y, PickInfo& pick, float radius = 0, bool closest = false,
                      int collisiontype = 0);
    // The target receives the clear colour and mode, the range, the projection
    // scale and matrix, then the entity settings (mode 1 copy, 0 instance).
    virtual void CopySettingsTo(Camera* target, int mode);
    // Writes the entity record, the FOV, clear colour, projection, polygon and
    // clear modes and the range, then the children.
    virtual void WriteSettings(Stream* stream);

    // --- The driver's camera class.
    // Renders the view into the current render target (entity null: the world's).
    virtual void Render(Entity* entity = nullptr) = 0;
    // Draws one box at once (a unit cube scaled and placed), filled or as its outline.
    void DrawBox(const AABB& box, bool outline) override = 0;
    virtual void DrawBackground() = 0;
    virtual void DrawDebug() = 0;

    // --- SceneCamera and RenderingCamera.
    Entity* GetEntity() override { return this; }
    bool RendersWithWorld() override;
    void RenderView() override { Render(nullptr); }
    RenderingCamera* GetRenderingCamera() override { return this; }
    // In orthographic views with the editor handle mode on: a cross at the projected position.
    void AddBrushPoint(const Vec3& position, bool selected) override;
    Camera* GetCamera() override { return this; }
    World* GetWorld() override { return world; }
    Vec3 GetViewPosition() override { return Vec3(mat.t.x, mat.t.y, mat.t.z); }
    float GetFarRange() override { return range.y; }
    float GetNearRange() override { return range.x; }
    bool IntersectsAABB(const AABB& box) override;
    bool AsksOcclusionQueries() override { return occlusioncullingmode && !leavesoutocclusionqueries; }
    bool IsPlainCamera() override { return GetClass() == CameraClass; }
    bool IsLight() override { return light; }
    CameraQueryList& GetOcclusionQueries() override { return occlusionqueries; }
    void QueueOcclusionQuery(OcclusionQuery* query) override;
    bool TakesFirstOcclusionQuery() override;
    int GetOcclusionQueryMinEntities() override { return occlusionqueryminentities; }
    void GetUniforms(Uniforms& uniforms) override;
    std::vector<Batch*>& GetBatches() override { return batches; }
    void AddPolygonsDrawn(int polygons) override { polygonsdrawn += polygons; }

    // The frustum hull and the two debug surfaces, made by the constructor.
    std::unique_ptr<ConvexHull> frustum;  // eight corners in global space
    Ref<Surface> boxsurface;              // unit cube with normals, for filled boxes
    Ref<Surface> wireboxsurface;          // unit cube as 12 lines, for outlines

    float projectionscale = 1;  // tan(45) / zoom: the half-height of the view at distance 1
    Vec2 range{0.1f, 1000};     // near, far
    float zoom = 1;             // 1 / tan(FOV / 2); orthographic: pixels per world unit
    float aspect = 1;           // width / height of the target, written at each render
    Mat4 projectionmatrix;
    Mat4 projectionviewmatrix;          // projection x inverse global matrix of this render
    Mat4 previousprojectionviewmatrix;  // the same of the render before
    Mat4 viewmatrix;                    // inverse global matrix of this render
    int entitiestested = 0;             // CullsEntity calls since the last reset
    int clearmode = 0;                  // ClearColor | ClearDepth; the driver's class sets it
    Vec4 clearcolor{0, 0, 0, 1};
    int projectionmode = Perspective;
    int polygonmode = Filled;
    int rendermode = NormalRender;
    unsigned char flag = 0;
    int renderframe = 0;  // renders so far
    int lightingmode = 1;
    int detailmode = 1;   // 1 terrain clipmaps and full materials, 0 plain
    int colormode = 1;
    bool gridmode = false;
    int gridlinecount = 10;
    Vec4 editorcolors[3];  // of the background grid and the editor handles
    float gridspacing = 1;
    bool debugphysicsmode = false;
    int batchesdrawn = 0;
    int instancesdrawn = 0;
    int polygonsdrawn = 0;
    bool debugentityboxesmode = false;
    int octreenodesvisited = 0;
    bool debugoctreemode = false;
    std::vector<OcclusionQuery*> pendingqueries;  // to issue after the main pass
    // While a render's lighting pass runs: no pixel of the main pass lies nearer
    // than this along the view axis (camera units). UnboundedDepth otherwise.
    float nearestdrawndepth = UnboundedDepth;
    static constexpr float UnboundedDepth = -std::numeric_limits<float>::max();
    Mat4 drawndepthview;  // the inverse global matrix BoundDrawnDepth measures with
    CameraQueryList occlusionqueries;  // every query made for this camera; destroyed with it
    int occlusionqueriesissued = 0;    // by the last RenderOcclusionQueries
    // Queries asked for the first time by the gathering of this render. A
    // render that sees a whole world at once would otherwise ask every node
    // and entity at once: on the software rasteriser each query copies the
    // whole fragment state (tens of kilobytes) into the frame's commands, so
    // asking them all in one frame grows that memory by tens of megabytes.
    int firstocclusionqueries = 0;
    static constexpr int FirstOcclusionQueriesPerRender = 64;
    // A render asks no occlusion queries when they cannot pay: when the
    // camera's render before drew fewer polygons than this and none of its
    // queries' answers hid anything. Each query draws a box over the pixels of
    // a node; a render that cheap costs less than the queries it would ask
    // (on the software rasteriser a query costs about as much as a small
    // draw). Once a query hides something, renders go on asking, so a heavy
    // subtree behind a wall stays culled however little is drawn around it.
    static constexpr int OcclusionQueriesPayFromPolygons = 10000;
    // Whether the next render asks occlusion queries; a camera's first render
    // asks none, as nothing could have answered yet.
    bool occlusionqueriespay = false;
    // A query's box costs about as much as drawing this many polygons (on the
    // software rasteriser each query stores the whole fragment state in the
    // frame's commands and marks every tile). A render asks an octree node
    // only when the entities of its subtree, at the polygons per instance of
    // the render before, come to as many: a field of small nodes of a few
    // boxes each asks none of them, while a heavy model alone in its node is
    // asked as before.
    static constexpr int OcclusionQueryPolygons = 384;
    // Those entities, set by each render for the next (1 before the first),
    // unless the render's answers hid something.
    int occlusionqueryminentities = 1;
    // The entities worth a query after a render that drew polygons in instances (at least 1).
    static int MinEntitiesWorthAQuery(int polygons, int instances);
    // True while a render leaves the occlusion queries out; outside renders the switch alone decides.
    bool leavesoutocclusionqueries = false;
    bool editorhandlemode = false;
    // Editor handles in pixels of the target, gathered while entities and brushes draw and emptied by
    // DrawDebug: crosses (the brush points), then points; index 0 in the first editor colour, 1
    // (selected) in red.
    std::vector<Vec2> editorhandlecrosses[2];
    std::vector<Vec2> editorhandlepoints[2];
    bool debugnavigationmode = false;
    bool projectedshadowcamera = false;  // renders an entity's projected shadow
    Entity* shadowowner = nullptr;       // that entity; not counted (it holds the camera)
    // The roots whose projected shadows this render draws again, queued by their shadow cameras.
    std::vector<Ref<Entity>> projectedshadowowners;
    // The render target (geometry buffer); one reference. Read it through
    // GetRenderTarget unless this camera's own render is reading it.
    Buffer* gbuffer = nullptr;
    bool gbufferread = false;  // someone has fetched the render target (GetRenderTarget)
    // The render target the last render needed while none was held; 0 x 0 when none is owed.
    struct OwedTarget
    {
        int width = 0, height = 0;  // pixels
        int samples = 0;
    } owedtarget;
    int multisamplemode = 1;
    std::vector<Batch*> batches;            // gathered for this render; each leaves when it goes
    std::list<SortedObject> sortedobjects;  // the render-order list of this render
    // The post effects in order, each a script Component or a Shader (one reference each).
    std::vector<Ref<Object>> posteffects;
    // Ping-pong targets of the chain: 0 takes the lit picture, 1 exists with two or more effects.
    Ref<Buffer> posteffectbuffers[2];
    // The point and spot lights this render drew, for its lighting pass (lighting mode 1 only).
    std::vector<PointLight*> visiblepointlights;
    std::vector<SpotLight*> visiblespotlights;
    // The terrain's clipmap levels for this camera; null until it first renders a world with a terrain.
    std::unique_ptr<CameraTerrainCache> terraincache;

private:
    // The frustum's eight corners in the camera's space for the projection mode; false for other modes.
    bool FrustumCorners(Vec3 corners[8]);
    // The global box from the frustum (grown around the position for sphere picks).
    void BoxFromFrustum();
    // Builds the two debug surfaces.
    void BuildBoxSurfaces();

    Ref<Object> reservedobject;
    Vec4 reservedvector;
    bool reservedvectorset = false;
    int reservedpair[2]{4, 4};
    bool reservedflag = false;
};
