#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "core/Watch.h"
#include "entities/opengl/OpenGL2Camera.h"

class Batch;
class Buffer;
class DirectionalLight;
class Light;
class Material;
class Shader;
class Surface;
class Texture;

// The camera the OpenGL 4 driver makes. Its render runs the camera's "Render"
// script function, gathers what the camera sees into instance batches, clears
// and draws them into the target or, in lighting mode 1, into a multisampled
// geometry buffer that the deferred lighting pass (RenderLights) turns into
// the lit picture on the target: one full-screen pass per directional light
// (or one ambient pass), one inside-out sphere per visible point light and one
// inside-out cone per visible spot light. The depth-sorted surfaces follow,
// and the 2-D state for what the script draws next.
//
// The first of the full-screen passes lights only the pixels the geometry
// covers where it can: when the main pass drew nothing but instanced
// triangles (and no more of them than lighting the whole output would cost)
// into a cleared single-sample geometry buffer, the output is cleared to the
// clear colour and depth and those instances are drawn once more, with their
// own vertex stage and the lighting's fragment stage, which writes the same
// colour and depth for each pixel as the full-screen pass would. Pixels no
// triangle covers hold the clear colour and the far depth there as well.
//
// When nothing can tell the difference, a render skips the geometry buffer
// altogether and draws the lit picture in one pass (OpenGL4CameraForward.cpp):
// every batch draws straight into the target with a program of its own
// vertex stage and its fragment stage followed by the directional light's,
// which lights the values the geometry buffer would have stored, rounded as
// it stores them. The buffer is made only when a render or a reader first
// needs it, so a camera that always draws in one pass never makes it.
class OpenGL4Camera : public OpenGL2Camera
{
public:
    // The lighting shader kinds of the caches.
    enum LightKind
    {
        AmbientKind,
        DirectionalKind,
        PointKind,
        SpotKind,
    };
    // Cache rows: sample levels 0-6 (log2 of the sample count), shadow use 0 or 1, light quality 0-2.
    static constexpr int SampleLevels = 7;
    static constexpr int ShadowUses = 2;
    static constexpr int LightQualities = 3;

    // Registered as the OpenGL driver's camera kind (OpenGLEntityKinds).
    static Camera* Make(Entity* parent);

    // The integer part of log2 of a multisample mode, within the cache rows;
    // a mode of 0 (no multisampling stored) counts as 1.
    static int SampleLevel(int multisamplemode);
    // The shadow-filter kernel and the shadow stage count of a light quality.
    static int Kernel(int quality);
    static int ShadowStages(int quality);
    // The define header a lighting shader of the kind is compiled with.
    static std::string LightDefines(LightKind kind, int samples, int quality, bool shadow);
    // The shader file of the kind.
    static const char* LightShaderPath(LightKind kind);

    // Loads the normal-fit texture and builds the light volumes.
    OpenGL4Camera();
    ~OpenGL4Camera() override;

    // Keeps the camera's render target while it fits and gives one a script
    // handed it the three colour textures.
    void UpdateBuffers(int width, int height) override;
    // The owed render target: a depth texture and the three colour textures.
    void MakeRenderTarget() override;
    void Render(Entity* entity = nullptr) override;
    // The deferred lighting pass into target (the render's target).
    virtual void RenderLights(Buffer* target);
    // Whether the lighting pass draws a directional light's shadow stages (the one use of the drawn depths' bound).
    bool DrawsDirectionalShadows() const;

    // Where the lit picture goes: post-effect buffer 0 when the camera has
    // post effects (and a render target), else the render's target.
    Buffer* PictureBuffer(Buffer* target);

    // The program a batch draws with instead of the one its material chose:
    // while a one-pass render draws its batches, the chosen program's one-pass
    // form; while another render draws them, for a material without a texture
    // on unit 0, the chosen program's form with UNTEXTURED defined when its
    // fragment stage tests that name; otherwise the chosen one.
    Shader* GetDrawingShader(Shader* chosen, bool untextured) override;
    // A program of vertex and fragment stages alone, compiled without defines:
    // the forms this camera makes of it compile as it does.
    static bool HasPlainStages(Shader* shader);

    // The cached lighting shader of a row, or null while it is not loaded.
    Shader* GetCachedShader(LightKind kind, int level, int shadow, int quality);

    // Triangles per output pixel that the first lighting pass draws once more,
    // at most, rather than lighting every pixel of the output; 0 lights every
    // pixel. Drawing a triangle again costs about what lighting this many
    // pixels costs on the software rasteriser.
    float resolvetrianglesperpixel = 1.0f / 32;

    // The distance from the origin to the nearest plane of the surface's triangles (-1 without any).
    static float InnerRadius(Surface* surface);

    // A program of one model shader's vertex stage and one lighting shader's fragment stage.
    struct ResolveProgram
    {
        Watch<Shader> model;
        Shader* lighting = nullptr;  // one of this camera's cached lighting shaders
        bool onepass = false;
        bool unskinned = false;      // made with UNSKINNED defined
        bool untextured = false;     // made with UNTEXTURED defined
        std::string vertexsource;    // the sources it was made from
        std::string fragmentsource;
        std::string modelfragmentsource;  // of the one-pass form
        Ref<Shader> program;              // null when it could not be made
    };
    // The programs made so far, the one-pass ones and the model shaders' untextured forms among them.
    const std::vector<ResolveProgram>& GetResolvePrograms() const { return resolveprograms; }

    Ref<Surface> spherevolume;  // coarse sphere about the origin holding the unit-diameter one, inside out
    Ref<Surface> conevolume;    // apex at the origin, base of radius 0.5 at z = 1, inside out
    Ref<Texture> normalfittexture;

private:
    // Instances the main pass drew, kept for the first lighting pass to draw once more.
    struct ResolveBatch
    {
        Ref<Surface> surface;
        Watch<Shader> shader;  // the program the main pass drew them with
        bool culled = true;    // back faces culled, as the material had them
        std::vector<float> records;
        int count = 0;
    };

    // One model shader's one-pass program.
    struct OnePassProgram
    {
        Shader* model = nullptr;
        Shader* program = nullptr;  // one of resolveprograms
        bool skinned = false;       // some batch of the model shader carries bone weights
        bool textured = false;      // some batch's material has a texture on unit 0
    };

    // Whether a render draws the lit picture in one pass is decided in two
    // steps of one decision: OnePassLight before the gathering, from what the
    // camera, its world and the target are, and OnePassFits after it, from
    // what was gathered. The first gives the world's one directional light
    // when the render may, null when it must fill the geometry buffer.
    DirectionalLight* OnePassLight(Buffer* target);
    // The light's shadow maps, drawn before the main pass samples them; the
    // gathered instances are held aside meanwhile, as a light's shadow pass
    // gathers into the same batches.
    void DrawOnePassShadows(DirectionalLight* light);
    // Whether every gathered batch's program has a one-pass form and no
    // point or spot light was gathered; makes the forms, and the light's
    // shadow maps once the batches are known to allow them.
    bool OnePassFits(DirectionalLight* light);
    // The geometry buffer (made when owed) current after a gathering for one pass that did not fit.
    void FallBackFromOnePass();
    // The target cleared as the lighting pass leaves the background, the
    // programs given the light, and the batches' programs replaced.
    void BeginOnePass(DirectionalLight* light, Buffer* target);
    // The programs back, and the target's projection and state as the lighting pass leaves them.
    void EndOnePass(Buffer* target);
    // The fragment stage of a model shader's one-pass program, or "" when the
    // two stages cannot be put together (see OpenGL4CameraForward.cpp).
    static std::string OnePassFragment(const std::string& vertex, const std::string& fragment,
                                       const std::string& lighting);
    // Whether the driver can put the clip origin at the upper left (OpenGL 4.5 or ARB_clip_control).
    static bool HasClipControl();
    // A colour as the geometry buffer's 8-bit textures hold it.
    static Vec4 StoredColor(const Vec4& color);
    // The geometry buffer's colour textures: base colour, normal and specular, emission.
    static constexpr int GeometryColorTextures = 3;
    // Gives the render target the three colour textures when it has fewer.
    void GiveGeometryTextures(int width, int height, int samples);
    // Whether the render target stores 8-bit colour in its three colour
    // textures and has a depth texture: the one held, or the one owed, which
    // is made so.
    bool StoresEightBitGeometry();
    // The material the main pass draws the batch's instances with; null when it draws none of them.
    Material* DrawnMaterial(Batch* batch) const;

    // Keeps the gathered batches for the first lighting pass when every one
    // can be drawn again (see the class comment); false, keeping none, otherwise.
    bool KeepResolveBatches(Buffer* output, float width, float height);
    // The combined program for a batch's shader and a lighting shader, made
    // when missing; null when it cannot be made. The one-pass form has the
    // model's fragment stage before the lighting's; the other the lighting's
    // alone. Without a lighting shader, the model's own stages (made only untextured).
    // Unskinned, for batches without bone weights, the model's stages are
    // compiled with UNSKINNED defined when its vertex stage tests that name;
    // untextured, for materials without a texture on unit 0, with UNTEXTURED
    // defined when its fragment stage tests that name.
    Shader* GetResolveProgram(Shader* model, Shader* lighting, bool onepass = false, bool unskinned = false,
                              bool untextured = false);
    // The first full-screen pass with the lighting shader and its uniforms,
    // drawn over the kept batches: false, drawing nothing, when none are kept
    // or a program of theirs cannot be made.
    bool DrawLightingOverGeometry(Shader* lighting, const std::function<void(Shader*)>& setuniforms);
    // The output cleared to the clear colour (as the geometry buffer's 8-bit
    // texture holds it) and the far depth, then the kept batches drawn with their programs.
    void DrawResolveBatches(const std::function<void(Shader*)>& setuniforms, const std::vector<Shader*>& programs);
    // Forgets the kept batches (their surfaces are not held past the render).
    void ReleaseResolveBatches();

    // The projection of this render; false for a projection mode that has none.
    bool BuildProjection(float width, float height, bool mirror);
    // The clear of the render: attachments 1 and 2 to zero (where they may be
    // read, see GeometryExtrasRead), the picture to the clear colour and the depth.
    void ClearTarget(bool gathered);
    // Whether anything may read the geometry buffer's second and third textures
    // (normal and specular, emission) where the main pass of a render that
    // gathered its batches draws nothing. The engine's lighting shaders read
    // them only where the depth is nearer than the far plane: they choose the
    // clear colour by depth. So their clear is spared when the render clears the
    // depth, lights in the deferred mode, has no post effects, no script or
    // render hook, a target no script has read or handed it, draws no terrain,
    // grid or debug shapes, fills its polygons, and every program of its batches
    // writes both textures, so that the drawn pixels hold what this render wrote.
    bool GeometryExtrasRead(bool gathered);
    // The cache slot of a row (null for a row outside the caches).
    Ref<Shader>* ShaderSlot(LightKind kind, int level, int shadow, int quality);
    // The cached shader of a row, loaded when missing (a failed load is tried again next time).
    Shader* LoadLightShader(LightKind kind, int level, int shadow, int quality);
    void BuildVolumes();
    // The full-screen passes of step 8 and 9; false when no directional light was done.
    bool DrawDirectionalLights(float width, float height, int level, int quality);
    void DrawAmbientLight(float width, float height, int level);
    void SetDirectionalUniforms(Shader* shader, DirectionalLight* light, bool first, int quality);
    // The shared uniforms of a point or spot light volume.
    void SetVolumeUniforms(Shader* shader, Light* light);

    std::vector<ResolveBatch> resolvebatches;
    int resolvebatchcount = 0;  // kept for this render; 0 lights every pixel of the output
    std::vector<ResolveProgram> resolveprograms;
    std::vector<OnePassProgram> onepassprograms;  // of this render's batches
    bool onepassdrawing = false;                  // the batches draw with their one-pass programs
    bool drawingbatches = false;                  // the main pass draws the gathered batches
    // The programs the main pass has drawn materials without a texture with, this render.
    struct UntexturedForm
    {
        Shader* model = nullptr;
        Shader* program = nullptr;  // one of resolveprograms, or the model itself
    };
    std::vector<UntexturedForm> untexturedforms;
    // The gathered instances of one batch, held while a shadow pass uses the batch.
    struct HeldBatch
    {
        Batch* batch = nullptr;
        int count = 0;
        std::vector<float> records;
        std::vector<Entity*> entities;
    };
    std::vector<HeldBatch> heldbatches;  // their room kept from render to render
    Ref<Shader> ambientshaders[SampleLevels];
    Ref<Shader> directionalshaders[SampleLevels][ShadowUses][LightQualities];
    Ref<Shader> pointshaders[SampleLevels][ShadowUses][LightQualities];
    Ref<Shader> spotshaders[SampleLevels][ShadowUses][LightQualities];
};
