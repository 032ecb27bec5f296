#pragma once
#include <map>
#include <string>

#include "core/Ref.h"
#include "graphics/GraphicsDriver.h"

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
    // 2-D drawing runs on the engine's drawing shaders; without them nothing is drawn.
    // LATER(renderer): the drawing shaders and the 2-D drawing through them go here.
    void DrawRect(float x, float y, float width, float height, int style) override;
    void DrawLine(float x1, float y1, float x2, float y2, bool drawendpoint) override;
    void Plot(float x, float y) override;
    void DrawImage(Texture* texture, float x, float y, float width, float height) override;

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
    OpenGL2Context* GetBackgroundContext() const { return backgroundcontext.Get(); }

    // Bytes of texture storage allocated, as the textures count it.
    long texturememory = 0;

protected:
    // The version texts as three-digit numbers.
    static int VersionNumber(const char* text);

    int maxtextureunits = -1;                       // read on first use
    std::map<std::string, std::string> extensions;  // every extension name, mapped to itself
    Ref<Window> backgroundwindow;                   // hidden; goes after its context
    Ref<OpenGL2Context> backgroundcontext;          // on backgroundwindow
    bool initializationfailed = false;
    int vendor = -1;                                // computed once
    int maxcontextsamples = 0;                      // largest sample count a window context took
    int maxtexturesamples = 0;
};
