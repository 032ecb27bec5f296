#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Ref.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Surface.h"
#include "math/Vec2.h"

class DrawingBatch;
class OpenGL2Context;

// The base layer of the OpenGL driver: version and extension queries, the
// hidden background context every window context shares its objects with,
// textures, and the capability answers of GraphicsDriver.
// Not OpenGL 2 code but the shared layer of the only driver, OpenGL 4; scripts
// see the class name (GetClassName), so it stays.
class OpenGL2GraphicsDriver : public GraphicsDriver
{
public:
    OpenGL2GraphicsDriver();
    ~OpenGL2GraphicsDriver() override;

    std::string GetClassName() const override { return "OpenGL2GraphicsDriver"; }

    void ReleaseTextures() override;
    void ReleaseShaders() override {}
    bool IsAvailable() override { return true; }
    int GetMaxColorAttachments() override;
    int GetMaxTextureUnits() override;
    int GetMaxContextSamples() override { return maxcontextsamples; }
    int GetMaxTextureSamples() override { return 0; }
    void SetScissor(int x, int y, int width, int height) override;
    bool IsReady() override { return !initializationfailed; }
    int GetVendor() override;
    std::string GetDeviceName() override;
    Texture* CreateTexture(int width, int height, int format, int flags, int faces) override;
    Texture* CreateTexture() override;
    void SetContext(Context* context) override;
    Material* CreateMaterial() override;
    // The camera kind registered in OpenGLEntityKinds; null without one.
    Camera* CreateCamera(Entity* parent) override;
    // The model kind registered in OpenGLEntityKinds; null without one.
    Model* CreateModel() override;
    // The light kinds registered in OpenGLEntityKinds; null without them.
    DirectionalLight* CreateDirectionalLight() override;
    PointLight* CreatePointLight() override;
    SpotLight* CreateSpotLight() override;
    // The current window context, or the background context while a render
    // target is the current buffer (frame buffers are drawn there).
    Context* GetDrawingContext() override;
    // Null while occlusion queries are not supported.
    OcclusionQuery* CreateOcclusionQuery() override;
    // 2-D drawing. With a current shader: one of the helper surfaces drawn
    // with it, the corners in the uniform arrays "position" and "texcoords"
    // (corner k is the vertex whose x is k). Without one each operation uses
    // its built-in one from the working folder's Shaders/Drawing (when that
    // cannot be loaded nothing is drawn), and consecutive shapes that share
    // their state are gathered and drawn together by the drawing batch,
    // whose shaders are the built-in ones compiled for many shapes: what
    // reads or changes the target draws them first (FlushDrawing). Text keeps
    // the quad surface enabled from BeginText to EndText when it draws glyph
    // by glyph, and its glyph corners lie on the pixels' edges, so that
    // texels map one to one.
    void DrawRect(float x, float y, float width, float height, int style) override;
    void DrawLine(float x1, float y1, float x2, float y2, bool drawendpoint) override;
    void Plot(float x, float y) override;
    void DrawImage(Texture* texture, float x, float y, float width, float height) override;
    void BeginText(float x, float y, int lcd) override;
    void DrawCharacter(float x, float y, float width, float height, const Vec4& rectangle) override;
    void EndText() override;
    void DrawFullScreenImage(Texture* texture) override;
    void FlushDrawing() override;
    void SetShader(Shader* shader) override;
    void SetAlphaBlending(bool on) override;
    void SetDepthTest(bool on) override;

    // Exact, case-sensitive extension names.
    virtual bool HasExtension(const std::string& name);
    // GL_VERSION as three digits: "4.5.0 Mesa" gives 450.
    virtual int GetVersion();
    // GL_SHADING_LANGUAGE_VERSION as three digits; 0 without one.
    virtual int GetShadingLanguageVersion();
    // Enables the background context: GL context, current context and target.
    virtual void MakeBackgroundContextCurrent();
    // With a current window context, puts the background GL context back in use
    // without changing the driver's records.
    virtual void RestoreBackgroundContext();
    // Loads GL through a helper context and creates the background context.
    virtual bool InitializeOpenGL();

    // The background GL context in use, the driver's records unchanged: render
    // targets do their frame-buffer work there, since frame buffers are not shared.
    void UseBackgroundGLContext();

    // Window contexts' GL contexts live as long as the driver. A closed window's
    // GL context is kept here, bindings and all, and serves the next window of its
    // sample count: a destroyed GL context left pieces of itself in objects the
    // background context still held, and the software renderer's next background
    // draw reached into the freed context (crashes and hangs inside Mesa).
    void RetireGLContext(void* glcontext, int samples);
    // A kept GL context of the sample count, made current on the window with the
    // bindings and drawing state of a new one; null when none is kept or none takes the window.
    void* ReuseGLContext(Window* window, int samples);
    OpenGL2Context* GetBackgroundContext() const { return backgroundcontext.Get(); }

    // Bytes of texture storage allocated, as the textures count it.
    long texturememory = 0;
    // A 1 x 1 white texture, made on first use: what a material without a
    // texture in slot 0 gives a shader that samples unit 0, so that it draws
    // in its colours rather than in whatever texture was bound there last.
    Texture* GetBlankTexture();

    // Whether 2-D shapes of the built-in shaders are gathered into one draw;
    // off, each is drawn alone (the tests compare the pictures).
    bool batching = true;

    // The 2-D helper surfaces, made at start-up: a quad of corners 0-3, a
    // line of corners 0 and 1, a point.
    Ref<Surface> quadsurface;
    Ref<Surface> linesurface;
    Ref<Surface> pointsurface;
    Ref<Surface> gridlinesurface;  // one line of the cameras' grid borders and axes, made by the first grid

protected:
    // The version texts as three-digit numbers.
    static int VersionNumber(const char* text);
    // Makes the three helper surfaces and the drawing batch.
    void CreateHelperSurfaces();
    // Makes the state of a shape of the kind (DrawingBatch::Kind) the drawing
    // batch's; false when the shape is to be drawn alone: a shader is current
    // (builtin is null), or the batch cannot take it.
    bool BeginBatch(int kind, Shader* builtin, Texture* texture, const Vec2& offset);

    int maxtextureunits = -1;                       // read on first use
    std::map<std::string, std::string> extensions;  // every extension name, mapped to itself
    Ref<Window> backgroundwindow;                   // hidden; goes after its context
    Ref<OpenGL2Context> backgroundcontext;          // on backgroundwindow
    Ref<Texture> blanktexture;                      // made by the first GetBlankTexture
    bool initializationfailed = false;
    int vendor = -1;                                // computed once
    int maxcontextsamples = 0;                      // largest sample count a window context took
    int maxtexturesamples = 0;
    bool textshaderenabled = false;                 // BeginText enabled a built-in text shader, which EndText disables
    bool textbatched = false;                       // the glyphs from BeginText to EndText go to the drawing batch
    Vec2 textorigin;                                // where they are placed
    std::unique_ptr<DrawingBatch> drawingbatch;     // made with the helper surfaces

private:
    struct RetiredGLContext
    {
        void* glcontext;  // SDL_GLContext
        int samples;
    };
    std::vector<RetiredGLContext> retiredglcontexts;
};
