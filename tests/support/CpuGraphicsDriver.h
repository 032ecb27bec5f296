#pragma once
#include <string>
#include <vector>

#include "entities/Camera.h"
#include "graphics/Batch.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/IndiceArray.h"
#include "graphics/Material.h"
#include "graphics/Surface.h"
#include "graphics/VertexArray.h"

// A graphics driver that makes no graphics-API call, for tests of the scene,
// of meshes and of everything else that needs a current graphics driver but
// draws nothing: worlds and entities record it, surfaces keep their arrays in
// banks only, uploads and 2-D drawing are counted (the glyphs of the last
// text kept), and it makes no textures, contexts or render targets.
class CpuGraphicsDriver : public GraphicsDriver
{
public:
    Uniform* CreateUniform() override { return nullptr; }
    bool Initialize() override { return true; }
    void ReleaseShaders() override {}
    bool IsAvailable() override { return true; }
    int GetMaxColorAttachments() override { return 8; }
    int GetMaxTextureUnits() override { return 16; }
    int GetMaxContextSamples() override { return 1; }
    int GetMaxTextureSamples() override { return 1; }
    void SetScissor(int, int, int, int) override {}
    bool IsReady() override { return true; }
    int GetVendor() override { return vendor; }
    std::string GetDeviceName() override { return "CPU"; }
    Texture* CreateTexture(int, int, int, int, int) override { return nullptr; }
    Texture* CreateTexture() override { return nullptr; }
    Context* CreateContext(Window*, int) override { return nullptr; }
    void SetContext(Context*) override {}
    Buffer* CreateBuffer(int, int, int, int, int) override { return nullptr; }
    Surface* CreateSurface() override;
    // Shaders need a graphics API: none here.
    Shader* CreateShader() override { return nullptr; }
    VertexArray* CreateVertexArray(int attribute, int datatype, int components) override;
    Material* CreateMaterial() override;
    // A camera that counts its renders and boxes.
    Camera* CreateCamera(Entity* parent) override;
    // A plain model: its surfaces' batches record their draws.
    Model* CreateModel() override;
    // Lights of the entity kinds themselves: their shadow renders draw nothing.
    DirectionalLight* CreateDirectionalLight() override;
    PointLight* CreatePointLight() override;
    SpotLight* CreateSpotLight() override;
    // No occlusion queries: their owners count as visible.
    OcclusionQuery* CreateOcclusionQuery() override { return nullptr; }
    IndiceArray* CreateIndiceArray(int, int) override;
    void DrawRect(float, float, float, float, int) override { ++drawcalls; }
    void DrawLine(float, float, float, float, bool) override { ++drawcalls; }
    void Plot(float, float) override { ++drawcalls; }
    void DrawImage(Texture*, float, float, float, float) override { ++drawcalls; }
    void BeginText(float x, float y, int lcd) override
    {
        textorigin = Vec4(x, y, static_cast<float>(lcd), 0);
        characters.clear();
    }
    void DrawCharacter(float x, float y, float width, float height, const Vec4&) override
    {
        characters.push_back(Vec4(x, y, width, height));
    }
    void EndText() override { ++drawcalls; }
    void DrawFullScreenImage(Texture*) override { ++drawcalls; }
    void SetShader(Shader*) override {}

    int vendor = 0;     // what GetVendor answers
    int drawcalls = 0;  // 2-D drawing calls received; a text counts once
    Vec4 textorigin;                // x, y and lcd of the last BeginText
    std::vector<Vec4> characters;   // x, y, width, height of each glyph of the last text
    int uploads = 0;    // uploads of vertex and index arrays that held data
    int enables = 0;    // array enables
    int livearrays = 0;  // vertex and index arrays made and not yet deleted
};

// A material that records its passes instead of setting render state.
class CpuMaterial : public Material
{
public:
    explicit CpuMaterial(GraphicsDriver* owner) { driver = owner; }
    Asset* Copy() override;
    void Enable(int, int pass) override { passes.push_back(pass); }
    void Disable() override { ++disables; }

    std::vector<int> passes;  // the pass of each Enable
    int disables = 0;
};

// A camera that draws nothing: its renders and boxes are counted.
class CpuCamera : public Camera
{
public:
    void SetGrid(float spacing, int count) override
    {
        gridspacing = spacing;
        gridlinecount = count;
    }
    void DrawBackground() override {}
    void DrawDebug() override {}
    // The visible entities are gathered as the driver's camera gathers them,
    // and their batches and sorted objects drawn (recorded by the batches).
    void Render(Entity* entity = nullptr) override
    {
        ++renders;
        CallFunction("Render");
        ResetStatistics();
        UpdateFrustum();
        if (entity == nullptr) CollectVisibleEntities();
        DrawBatches();
        DrawSortedObjects();
    }
    void DrawBox(const AABB& box, bool outline) override
    {
        ++boxes;
        lastbox = box;
        lastoutline = outline;
    }

    int renders = 0;
    int boxes = 0;
    AABB lastbox;
    bool lastoutline = false;
};

// A batch that records its draws instead of drawing, and counts the statistics as the GL batch does.
class CpuBatch : public Batch
{
public:
    struct Drawn
    {
        RenderingCamera* camera;
        int first;
        int count;                  // the instance count at the draw
        int flushat;                // the slot it was asked to send the GPU what came before (-1: none)
        std::vector<float> records;  // of the instances drawn, first to count - 1
        std::vector<Entity*> entities;
        int order;  // among the draws of every CPU batch
    };

    explicit CpuBatch(Surface* surface) : Batch(surface) {}
    void Draw(RenderingCamera* camera, int first, int flushat) override;

    std::vector<Drawn> draws;
    static inline int drawsequence = 0;  // draws of CPU batches so far
};

// A surface whose arrays live in banks only; its batch records its draws.
class CpuSurface : public Surface
{
public:
    explicit CpuSurface(GraphicsDriver* driver) : Surface(driver) { batch = std::make_unique<CpuBatch>(this); }
    CpuBatch* GetBatch() { return static_cast<CpuBatch*>(batch.get()); }
    Surface* Copy() override;
    void Draw(int) override {}
};

class CpuVertexArray : public VertexArray
{
public:
    CpuVertexArray(int attribute, int datatype, int components, CpuGraphicsDriver* owner);
    ~CpuVertexArray() override { --owner->livearrays; }
    VertexArray* Copy() override;
    void Upload() override;
    void Enable() override;
    void Disable() override {}

    CpuGraphicsDriver* owner;
};

class CpuIndiceArray : public IndiceArray
{
public:
    explicit CpuIndiceArray(CpuGraphicsDriver* owner) : owner(owner) { ++owner->livearrays; }
    ~CpuIndiceArray() override { --owner->livearrays; }
    IndiceArray* Copy() override;
    void Upload() override;
    void Enable() override;
    void Disable() override {}

    CpuGraphicsDriver* owner;
};
