#pragma once
#include <string>

#include "graphics/Buffer.h"
#include "graphics/OcclusionQuery.h"
#include "math/Vec4.h"
#include "platform/WindowListener.h"

class Font;
class Shader;
class Window;

// The 2-D drawing surface of a window and, as a Buffer, the render target
// that presents to the screen. Drawing calls forward to the current driver,
// which keeps the 2-D state; the driver's context class does the window work
// (enabling, clearing, presenting, screenshots). Coordinates are pixels from
// the top-left corner, y downwards. The context is its window's listener.
class Context : public Buffer, public WindowListener
{
public:
    // The window's context, enabled; null without a ready driver or when the
    // window cannot have one. A window has at most one context.
    static Context* Create(Window* window, int samples = 0);
    static Context* GetCurrent();
    static void SetCurrent(Context* context);

    explicit Context(Window* window);
    // Clears the window's record of it.
    ~Context() override;

    std::string GetClassName() const override { return "Context"; }
    // "{window=" + the window's address + "}".
    std::string Debug() override;

    // Writes the back buffer as a TGA file; "" picks the next free numbered
    // file in the application's screenshot folder. Capture before Sync. The
    // driver's context class does it; a context without one answers false.
    virtual bool Screenshot(const std::string& path = "");
    virtual Window* GetWindow() { return window; }
    // Presents the frame; sync waits for the vertical blank. The driver's
    // context class presents after this base part, which reads the game
    // controllers: the moment of the frame they are read. A window's GL
    // context shows the frame a little later, at the next use of the GL
    // (OpenGL2Context::Sync).
    virtual void Sync(bool sync = true);
    virtual void SetMultisample(bool enable) = 0;
    // The text in white over its black shadow one pixel down and to the
    // right, with kerning 1; the draw colour is white afterwards.
    virtual void DrawShadowedText(const std::string& text, float x, float y);
    // The statistics overlay of the current world, shadowed lines 18 pixels
    // apart from (x, y): frame rate, polygons, shadow polygons, lights drawn
    // and shadows rendered; extended adds batches, draw calls, render and
    // update times and the memory of the program and of its scripts. Leaves
    // the blend mode Alpha; draws nothing without a world or a font.
    virtual void DrawStats(float x, float y, bool extended = false);
    virtual void DrawRect(float x, float y, float width, float height, int style = 0);
    virtual void DrawLine(float x1, float y1, float x2, float y2, bool drawendpoint = true);
    virtual void Plot(float x, float y);
    // At the texture's own size.
    virtual void DrawImage(Texture* texture, float x, float y);
    virtual void DrawImage(Texture* texture, float x, float y, float width, float height);
    virtual Vec4 GetColor();
    virtual void SetTranslation(float x, float y);
    // Degrees.
    virtual void SetRotation(float angle);
    virtual void SetScale(float x, float y);
    // Makes the font current for text (the driver holds a reference); a font
    // of another driver leaves none current. Null is an engine error.
    virtual void SetFont(Font* font);
    // The current font. Without one the default font is loaded at 10 points:
    // Arial.ttf from the fonts folder (the game's Fonts/, in its folder or its
    // packages, then the system's), else DejaVuSans.ttf from there. Null when
    // none loads.
    virtual Font* GetFont();
    // Draws the text with the current font (the default one when none is
    // set), its top-left origin at (x, y); each character advances by its
    // width times kerning.
    virtual void DrawText(const std::string& text, float x, float y, float kerning = 1);
    // The shader 2-D drawing uses instead of the built-in ones; null goes back to them.
    virtual void SetShader(Shader* shader);
    // The current shader, or null.
    virtual Shader* GetShader();
    virtual void SetBlendMode(int mode);
    virtual int GetBlendMode();

    // A window context has no textures to swap: both raise an engine error.
    bool SetColorTexture(Texture* texture, int index = 0, int face = 0) override;
    bool SetDepthTexture(Texture* texture, int face = 0) override;

    // The window is being destroyed: the context lets go of it and of its
    // GL state and draws nothing from then on. The object itself stays for
    // whoever still holds a reference.
    void DetachWindow() override;

    ContextQueryList occlusionqueries;  // the queries made while it was current; destroyed with it

protected:
    // Reads the back buffer: width x height red, green, blue bytes, bottom row first.
    using PixelReader = void (*)(char* pixels, int width, int height);

    // The screenshot file for a path given to Screenshot: the path itself, or
    // the next free "screenshot<n>.tga" in the application's screenshot folder
    // (created when missing); "" without a user data folder.
    static std::string ScreenshotPath(const std::string& path);
    // The rest of a screenshot once the back buffer is ready to read: prints
    // the writing line, writes the TGA file, hands it to the store client's
    // screenshot library and prints the saved line. False, with the failure
    // printed, when the file cannot be written.
    static bool WriteScreenshot(const std::string& file, int width, int height, PixelReader read);
    // Prints the line of a screenshot that could not be written; false.
    static bool ScreenshotFailed(const std::string& file);

    Window* window = nullptr;  // null for a detached context
};
