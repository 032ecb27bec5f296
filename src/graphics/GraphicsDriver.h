#pragma once
#include <string>

#include "core/Ref.h"
#include "files/Driver.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

class Buffer;
class Camera;
class Context;
class DirectionalLight;
class Font;
class Entity;
class IndiceArray;
class Material;
class Model;
class OcclusionQuery;
class PointLight;
class RenderingCamera;
class Shader;
class SpotLight;
class Surface;
class Texture;
class Uniform;
class VertexArray;
class Window;

// The engine's graphics interface: the factory of every object that owns
// graphics-API state, the current render target and window context, the 2-D
// drawing state and the capability queries. Exactly one driver is current,
// held as every driver family holds it (files/DriverRegistry.h).
class GraphicsDriver : public Driver
{
public:
    // Blend modes of 2-D drawing and materials.
    static constexpr int Solid = 0;
    static constexpr int Alpha = 1;
    static constexpr int Shade = 2;
    static constexpr int Light = 3;
    static constexpr int Mod2X = 4;

    // The built-in shaders: ids of the driver's shader cache.
    static constexpr int DrawTextShader = 4;
    static constexpr int DrawLCDTextShader = 5;
    static constexpr int DrawPrimitiveShader = 6;
    static constexpr int OcclusionQueryShader = 7;
    static constexpr int DrawImageShader = 8;
    static constexpr int DrawImageCubemapShader = 9;
    static constexpr int WireframeShader = 10;
    static constexpr int SolidShader = 11;
    static constexpr int TexturedShader = 12;
    static constexpr int GridShader = 13;
    static constexpr int ShaderCacheSize = 32;

    // Adapter vendors, as GetVendor answers them.
    static constexpr int OtherVendor = 0;
    static constexpr int AMDVendor = 1;
    static constexpr int NVIDIAVendor = 2;
    static constexpr int IntelVendor = 3;

    // The current driver. With none current, a new driver of the registered
    // default (the program's is OpenGL 4) becomes current and is initialised;
    // when it cannot start, or none is registered, the program stops with
    // "Failed to initialize graphics.  Your graphics hardware may not be supported."
    static GraphicsDriver* GetCurrent();
    // Makes another driver current (null allowed: the next GetCurrent makes a
    // new one); not counted. Returns the driver that was current.
    static GraphicsDriver* SetCurrent(GraphicsDriver* driver);

    GraphicsDriver();
    ~GraphicsDriver() override;

    std::string GetClassName() const override { return "GraphicsDriver"; }

    // A new uniform of this driver's class, for a program being linked.
    virtual Uniform* CreateUniform() = 0;
    // Releases the driver-held shared resources: the current font, then the built-in shaders.
    virtual void ReleaseTextures();
    virtual bool Initialize() = 0;
    virtual int CountTextures() { return texturecount; }
    // Model files loaded and alive (each asset counts itself while it lives).
    virtual int CountModels() { return modelcount; }
    virtual void ReleaseShaders() = 0;
    virtual bool IsAvailable() = 0;
    virtual int GetMaxColorAttachments() = 0;
    virtual int GetMaxTextureUnits() = 0;
    virtual int GetMaxContextSamples() = 0;
    virtual int GetMaxTextureSamples() = 0;
    // y counts from the top of the current render target; all four 0 turn scissoring off.
    virtual void SetScissor(int x, int y, int width, int height) = 0;
    virtual void SetColor2(float r, float g, float b);
    virtual void SetColor2(float r, float g, float b, float a);
    virtual Vec4 GetColor2() { return color2; }
    // Always null; nothing in the engine asks for it.
    virtual void* GetReserved() { return nullptr; }
    // False when initialisation failed.
    virtual bool IsReady() = 0;
    // One of the vendor codes above.
    virtual int GetVendor() = 0;
    virtual std::string GetDeviceName() = 0;
    // Whether the device is a rasteriser that runs on the processor (llvmpipe
    // and its kin), by its name: every texel it samples and every pixel it
    // fills costs processor time.
    bool IsSoftwareRasteriser();
    // An initialised texture, not counted as live; null when it cannot be made.
    virtual Texture* CreateTexture(int width, int height, int format, int flags, int faces) = 0;
    // An empty texture of this driver, counted by CountTextures while it lives.
    virtual Texture* CreateTexture() = 0;
    // The window's context, or null when the window cannot have one.
    virtual Context* CreateContext(Window* window, int samples) = 0;
    // A new empty surface of this driver's class (one reference for the caller).
    virtual Surface* CreateSurface() = 0;
    // A new empty shader of this driver's class (one reference for the caller).
    virtual Shader* CreateShader() = 0;
    // Enables the context; null enables the driver's own hidden context.
    virtual void SetContext(Context* context) = 0;
    // A render target with its textures, or null (size too large, incomplete).
    virtual Buffer* CreateBuffer(int width, int height, int colortextures, int depthtexture, int samples) = 0;
    // An empty array of this driver's class with the layout stored unchecked
    // (the attribute ids and data types of VertexArray), owned by the caller.
    virtual VertexArray* CreateVertexArray(int attribute, int datatype, int components) = 0;
    // An empty index list of this driver's class, owned by the caller. The two
    // numbers say why it is made (1, 4 first; 4, 5125 widened to 32 bits; 0, 0
    // read from a stream) and change nothing.
    virtual IndiceArray* CreateIndiceArray(int reason, int type) = 0;
    virtual void SetBlendMode(int mode) { blendmode = mode; }
    // A new empty material of this driver's class (one reference for the caller).
    virtual Material* CreateMaterial() = 0;
    // A new camera of this driver's class in the current world, parented to
    // parent (keeping its global place) when one is given; one reference for
    // the caller, null when the driver makes none.
    virtual Camera* CreateCamera(Entity* parent) = 0;
    // A new light of this driver's class in the current world, without a
    // parent (one reference for the caller), or null when the driver makes none.
    virtual DirectionalLight* CreateDirectionalLight() = 0;
    virtual PointLight* CreatePointLight() = 0;
    virtual SpotLight* CreateSpotLight() = 0;
    // A new empty model of this driver's class in the current world (one
    // reference for the caller), or null when the driver makes none.
    virtual Model* CreateModel() = 0;
    // A new query of this driver, or null when the driver has no occlusion queries.
    virtual OcclusionQuery* CreateOcclusionQuery() = 0;
    // The context whose graphics objects drawing uses now, where occlusion
    // queries are made and issued: the current context here.
    virtual Context* GetDrawingContext() { return currentcontext; }
    // The grey material of "Shaders/Model/default.shader", made on first use.
    virtual Material* GetDefaultMaterial();
    // "Shaders/Model/default.shader", loaded on first use; a failed load is tried again next time.
    virtual Shader* GetDefaultShader();
    // "Shaders/Model/Shadow/shadow.shader", loaded on first use; a failed load is tried again next time.
    virtual Shader* GetShadowShader();

    // 2-D drawing in pixels of the current render target, y downwards.
    // Each draws with the current shader, else its built-in one, which it
    // disables again: the current shader is left as it was found.
    virtual void DrawRect(float x, float y, float width, float height, int style) = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, bool drawendpoint) = 0;
    virtual void Plot(float x, float y) = 0;
    // Width and height are taken whole; 0 means the texture's own.
    virtual void DrawImage(Texture* texture, float x, float y, float width, float height) = 0;
    // Text, one quad per glyph of the atlas bound to unit 0: BeginText at the
    // text's origin (lcd 1 for sub-pixel fonts), DrawCharacter per glyph at its
    // place relative to that origin with its atlas rectangle (left, top,
    // right, bottom), then EndText. Nothing else is drawn in between.
    virtual void BeginText(float x, float y, int lcd) = 0;
    virtual void DrawCharacter(float x, float y, float width, float height, const Vec4& rectangle) = 0;
    virtual void EndText() = 0;
    // Texels one to one onto the pixels of the whole render target, from the top-left corner.
    virtual void DrawFullScreenImage(Texture* texture) = 0;
    // Draws what 2-D drawing has gathered to draw at once. The driver's own
    // operations do it first where it matters; code that reads a target back
    // or draws with the graphics API itself calls it.
    virtual void FlushDrawing() {}
    // Enables the shader for drawing; null makes no program and no shader current.
    virtual void SetShader(Shader* shader) = 0;
    // The draw colour, also the clear colour of contexts and buffers.
    virtual void SetColor(float r, float g, float b, float a);
    // Keeps the alpha.
    virtual void SetColor(float r, float g, float b);
    virtual void SetTranslation(float x, float y);
    // Degrees about z.
    virtual void SetRotation(float angle);
    virtual void SetScale(float x, float y);
    // Blending of 3-D draws by the source alpha over what is there (on), or none (off).
    virtual void SetAlphaBlending(bool) {}
    virtual void SetDepthTest(bool) {}

    // The built-in shader of a cache id, loaded from its file on first use; a
    // file that cannot be loaded leaves null, tried again on the next call.
    Shader* GetBuiltInShader(int id);

    // Shared state, read and written by the driver's objects and the renderers.
    bool terrainunits = false;             // the driver can draw a terrain through its clipmaps
    bool projectedshadows = false;         // the driver draws entities' projected shadows
    int texturecount = 0;                  // live textures of the parameterless CreateTexture
    int modelcount = 0;                    // live model files (ModelFactory)
    Buffer* currentbuffer = nullptr;       // where drawing goes: a Buffer or a Context; not counted
    Context* currentcontext = nullptr;     // the window context last enabled; not counted
    int blendmode = Solid;
    Vec3 translation;                      // 2-D translation, x and y used
    Vec3 rotation;                         // 2-D rotation, z used, degrees
    Vec3 scale = Vec3(1, 1, 1);
    Mat4 drawmatrix;                       // built from the three above
    Vec4 color2 = Vec4(0, 0, 0, 0);
    bool occlusionqueriessupported = false;  // CreateOcclusionQuery makes none while false
    Mat4 projectionmatrix;                 // 2-D projection of the current render target
    // Projection x inverse view of the last camera render: the "projectioncameramatrix"
    // uniform while no camera renders.
    Mat4 projectioncameramatrix;
    Ref<Font> font;                        // the current font of 2-D text (Context::SetFont, GetFont)
    // The camera that is drawing (a camera render, or a light's shadow render), or null;
    // not counted: a camera clears it before it goes.
    RenderingCamera* renderingcamera = nullptr;
    // Drawn for a surface without a material; made by the driver's start-up.
    Ref<Material> fallbackmaterial;
    int deferredlightinglevel = 0;         // above 0: cameras of lighting mode 1 draw into a geometry buffer
    int apilevel = 0;                      // 210 OpenGL 2 layer, 400 OpenGL 4 driver
    Vec4 drawcolor = Vec4(1, 1, 1, 1);
    int maxtexturesize = 0;                // pixels; larger render targets are refused
    float maxanisotropy = 1.0f;

protected:
    // Releases the built-in, default and shadow shaders and the default and
    // fallback materials (GL drivers call it while their context still exists).
    void ReleaseDriverAssets();

private:
    void UpdateDrawMatrix();

    Ref<Shader> builtinshaders[ShaderCacheSize];  // by id; ids 0-3 and 14-31 are never used
    Ref<Material> defaultmaterial;
    Ref<Shader> defaultshader;
    Ref<Shader> shadowshader;
};
