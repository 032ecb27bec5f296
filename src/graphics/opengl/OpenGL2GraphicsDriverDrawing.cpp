// The 2-D drawing of the OpenGL driver: rectangles, lines, points, images and
// text. With a current shader each shape is drawn alone on the helper
// surfaces; with the built-in shaders consecutive shapes that share their
// state are gathered and drawn together (DrawingBatch).
#include <cmath>

#include "core/Debug.h"
#include "core/System.h"
#include "graphics/Buffer.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/opengl/DrawingBatch.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"

namespace {
// DrawRect fills the rectangle for every other style.
const int OutlineStyle = 1;
// Corners of the quad surface: the vertex whose x is k stands for corner k.
const int QuadCorners = 4;
// Pairs of u and v in the order top left, top right, bottom right, bottom left. The corner arrays
// below keep the same order, or images would come out twisted.
const float QuadTexCoords[QuadCorners * 2] = {0, 0, 1, 0, 1, 1, 0, 1};

// The built-in shader of an operation when no shader is current, loaded
// (or, failing that, tried) once per operation; null while a shader is current.
Shader* BuiltInShader(OpenGL2GraphicsDriver* driver, int id)
{
    // Null has two meanings, a shader being current or the built-in one failing to load; callers
    // tell them apart by Shader::GetCurrent. Ask before making a DrawingShader, which itself makes
    // a shader current.
    return Shader::GetCurrent() == nullptr ? driver->GetBuiltInShader(id) : nullptr;
}

// The shader a 2-D shape drawn alone draws with: the current one, else the
// operation's built-in one, enabled for the shape and disabled again at its
// end, so that the driver's current shader is left as it was found.
class DrawingShader
{
public:
    DrawingShader(OpenGL2GraphicsDriver* driver, Shader* builtin) : driver(driver), shader(Shader::GetCurrent())
    {
        // A shader that was already current is used as it is, and the destructor leaves it
        // enabled.
        if (shader != nullptr) return;
        shader = builtin;
        // With neither shader the object tests false and the caller draws nothing.
        if (shader == nullptr) return;
        driver->SetShader(shader);
        enabled = true;
    }
    ~DrawingShader()
    {
        if (enabled) driver->SetShader(nullptr);
    }
    // A copy would disable the shader a second time, perhaps while another shape is using it.
    DrawingShader(const DrawingShader&) = delete;
    DrawingShader& operator=(const DrawingShader&) = delete;

    Shader* operator->() const { return shader; }
    explicit operator bool() const { return shader != nullptr; }

private:
    OpenGL2GraphicsDriver* driver;
    Shader* shader;
    bool enabled = false;
};

// The draw matrix with (x, y) added to its translation.
Mat4 Translated(const Mat4& drawmatrix, float x, float y)
{
    Mat4 matrix = drawmatrix;
    // Added after the matrix's own scale and rotation: under a scale of 2, an x of 10 still moves
    // the shape by 10, not 20.
    matrix.t.x += x;
    matrix.t.y += y;
    return matrix;
}

// Enables, draws and disables a helper surface.
void DrawHelper(Surface* surface)
{
    surface->Enable();
    surface->Draw(0);
    surface->Disable();
}
}

void OpenGL2GraphicsDriver::DrawRect(float x, float y, float width, float height, int style)
{
    if (width == 0 || height == 0) return;
    // A negative size is turned into the same area with a positive one: x 10 and width -4 become x
    // 6 and width 4. The calls below can then rely on positive sizes.
    if (width < 0) return DrawRect(x + width, y, -width, height, style);
    if (height < 0) return DrawRect(x, y + height, width, -height, style);
    if (width == 1 && height == 1) return Plot(x, y);
    if (width == 1) return DrawLine(x, y, x, y + height - 1, false);
    if (height == 1) return DrawLine(x, y, x + width - 1, y, false);
    if (style == OutlineStyle)
    {
        // The last column lies inside the rectangle: x 0 and width 10 give 9.
        float right = x + width - 1;
        float bottom = y + height - 1;
        // Each side leaves out its end point, which is where the next side starts, so that
        // blending does not cover a corner twice.
        DrawLine(x, y, right, y, false);
        DrawLine(right, y, right, bottom, false);
        DrawLine(right, bottom, x, bottom, false);
        DrawLine(x, bottom, x, y, false);
        return;
    }
    if (quadsurface == nullptr)
    {
        System::Print("NULL Draw surface");
        return;
    }
    bool backbuffer = currentbuffer != nullptr && currentbuffer->IsBackBuffer();
    // The y offset changes sign between the back buffer and a render target. DrawImage and
    // DrawFullScreenImage choose it in the same way, so the three must change together.
    Vec2 offset(0.5f, backbuffer ? -0.5f : 0.5f);
    // Relative to x and y, which reach the shader through the draw matrix or the batch.
    float corners[QuadCorners * 2] = {0, 0, width, 0, width, height, 0, height};
    Shader* builtin = BuiltInShader(this, DrawPrimitiveShader);
    if (BeginBatch(DrawingBatch::Rectangles, builtin, nullptr, offset))
        return drawingbatch->AddQuad(x, y, corners, QuadTexCoords, 0, 0, drawcolor);
    // Shapes gathered earlier have to lie beneath this one, so they are drawn before it.
    FlushDrawing();
    DrawingShader shader(this, builtin);
    if (!shader) return;
    shader->SetMat4("drawmatrix", Translated(drawmatrix, x, y));
    shader->SetVec2("offset", offset);
    shader->SetVec2("position", corners, QuadCorners);
    shader->SetVec2("texcoords", QuadTexCoords, QuadCorners);
    ApplyBlendMode(blendmode);
    DrawHelper(quadsurface);
    glDisable(GL_BLEND);
    CheckGLError();
}

void OpenGL2GraphicsDriver::DrawLine(float x1, float y1, float x2, float y2, bool drawendpoint)
{
    // A line without length is a point, and is drawn even when drawendpoint is false.
    if (x1 == x2 && y1 == y2) return Plot(x1, y1);
    if (linesurface == nullptr) return;
    Shader* builtin = BuiltInShader(this, DrawPrimitiveShader);
    if (BeginBatch(DrawingBatch::Lines, builtin, nullptr, Vec2(0.5f, 0.5f)))
    {
        drawingbatch->AddLine(x1, y1, x2 - x1, y2 - y1, drawcolor);
        // No shader is current here, so the point can go to the batch as well.
        if (drawendpoint) Plot(x2, y2);
        return;
    }
    FlushDrawing();
    DrawingShader shader(this, builtin);
    if (!shader) return;
    Debug::Assert(Shader::GetCurrent() != nullptr);
    shader->SetMat4("drawmatrix", Translated(drawmatrix, x1, y1));
    shader->SetVec2("offset", Vec2(0.5f, 0.5f));
    // Relative to the first end: a line from (3, 4) to (10, 4) gives 0, 0, 7, 0.
    float ends[4] = {0, 0, x2 - x1, y2 - y1};
    shader->SetVec2("position", ends, 2);
    ApplyBlendMode(blendmode);
    DrawHelper(linesurface);
    // The line's shader is still current, so Plot finds no built-in one, skips the batch and draws
    // with the same shader. It replaces the drawmatrix, offset and position uniforms, so it has to
    // follow the line's own draw.
    if (drawendpoint) Plot(x2, y2);
    glDisable(GL_BLEND);
    CheckGLError();
}

void OpenGL2GraphicsDriver::Plot(float x, float y)
{
    if (pointsurface == nullptr) return;
    Shader* builtin = BuiltInShader(this, DrawPrimitiveShader);
    // At the pixel's centre.
    if (BeginBatch(DrawingBatch::Points, builtin, nullptr, Vec2(0, 0)))
        return drawingbatch->AddPoint(x + 0.5f, y + 0.5f, drawcolor);
    FlushDrawing();
    DrawingShader shader(this, builtin);
    if (!shader) return;
    // The half pixel goes into the translation, so the offset stays zero: a point at (3, 4) is
    // placed at (3.5, 4.5).
    shader->SetMat4("drawmatrix", Translated(drawmatrix, x + 0.5f, y + 0.5f));
    shader->SetVec2("offset", Vec2(0, 0));
    float corner[2] = {0, 0};
    shader->SetVec2("position", corner, 1);
    ApplyBlendMode(blendmode);
    DrawHelper(pointsurface);
    glDisable(GL_BLEND);
    CheckGLError();
}

void OpenGL2GraphicsDriver::DrawImage(Texture* texture, float x, float y, float width, float height)
{
    if (texture == nullptr) return;
    // The fraction is dropped first, so a width of 0.5 becomes 0 and is then replaced by the
    // texture's own width.
    float wholewidth = std::trunc(width);
    float wholeheight = std::trunc(height);
    int id = texture->GetType() == Texture::Cubemap ? DrawImageCubemapShader : DrawImageShader;
    Shader* builtin = BuiltInShader(this, id);
    // Stops only when the built-in shader could not be loaded; a null one beside a current shader
    // is the normal case.
    if (builtin == nullptr && Shader::GetCurrent() == nullptr) return;
    if (wholewidth == 0) wholewidth = static_cast<float>(texture->GetWidth(0));
    if (wholeheight == 0) wholeheight = static_cast<float>(texture->GetHeight(0));
    // Flat images go as DrawRect takes them: nothing, a point or a line.
    bool quad = std::abs(wholewidth) > 1 && std::abs(wholeheight) > 1 && quadsurface != nullptr;
    // DrawRect takes no texture, so on the path at the end the image reaches the shader only
    // through unit 0.
    texture->Bind(0);
    // Cube maps use another shader and are drawn alone.
    if (quad && id == DrawImageShader)
    {
        // As in DrawRect, a negative width moves the left edge: x 50 and width -20 give left 30
        // and w 20. The texture coordinates stay the same, so the image is not mirrored.
        float left = wholewidth < 0 ? x + wholewidth : x;
        float top = wholeheight < 0 ? y + wholeheight : y;
        float w = std::abs(wholewidth);
        float h = std::abs(wholeheight);
        bool backbuffer = currentbuffer != nullptr && currentbuffer->IsBackBuffer();
        float corners[QuadCorners * 2] = {0, 0, w, 0, w, h, 0, h};
        if (BeginBatch(DrawingBatch::Images, builtin, texture, Vec2(0.5f, backbuffer ? -0.5f : 0.5f)))
            return drawingbatch->AddQuad(left, top, corners, QuadTexCoords, w, h, drawcolor);
    }
    FlushDrawing();
    DrawingShader shader(this, builtin);
    // With the image shader current, DrawRect and the lines or points it may turn to draw with
    // that shader instead of the built-in primitive one.
    DrawRect(x, y, wholewidth, wholeheight, 0);
}

bool OpenGL2GraphicsDriver::BeginBatch(int kind, Shader* builtin, Texture* texture, const Vec2& offset)
{
    // A null builtin also covers a current shader, whose uniforms the batch knows nothing of.
    // After false the caller calls FlushDrawing itself before it draws alone.
    if (builtin == nullptr || drawingbatch == nullptr || !batching) return false;
    DrawingBatch::State state(static_cast<DrawingBatch::Kind>(kind), texture, *this, offset.x, offset.y);
    return drawingbatch->Begin(state, builtin);
}

// The body calls the free function of the same name; without the leading colons the method would
// call itself without end.
void OpenGL2GraphicsDriver::FlushDrawing()
{
    ::FlushDrawing();
}

void OpenGL2GraphicsDriver::DrawFullScreenImage(Texture* texture)
{
    if (texture == nullptr || currentbuffer == nullptr || quadsurface == nullptr) return;
    // This image is not gathered, so the shapes before it are drawn first.
    FlushDrawing();
    int texturewidth = texture->GetWidth(0);
    int textureheight = texture->GetHeight(0);
    if (texturewidth <= 0 || textureheight <= 0) return;
    float width = static_cast<float>(currentbuffer->GetWidth());
    float height = static_cast<float>(currentbuffer->GetHeight());
    DrawingShader shader(this, BuiltInShader(this, DrawImageShader));
    if (!shader) return;
    texture->Bind(0);
    // Texels one to one onto pixels.
    float u = width / static_cast<float>(texturewidth);
    // A target 600 high and a texture 1200 high give v 0.5, so half of the texture's height is
    // shown. A smaller texture gives more than 1, and its wrap mode decides what fills the rest.
    float v = height / static_cast<float>(textureheight);
    // The identity matrix, so the driver's own draw matrix does not move the image.
    shader->SetMat4("drawmatrix", Mat4());
    // The corners on the target's edges with the rectangles' pixel-centre
    // offset: the drawing shaders take every quad the same way, and texel
    // centres land on pixel centres.
    bool backbuffer = currentbuffer->IsBackBuffer();
    shader->SetVec2("offset", Vec2(0.5f, backbuffer ? -0.5f : 0.5f));
    float corners[QuadCorners * 2] = {0, 0, width, 0, width, height, 0, height};
    float texcoords[QuadCorners * 2] = {0, 0, u, 0, u, v, 0, v};
    shader->SetVec2("position", corners, QuadCorners);
    shader->SetVec2("texcoords", texcoords, QuadCorners);
    DrawHelper(quadsurface);
    CheckGLError();
}

void OpenGL2GraphicsDriver::BeginText(float x, float y, int lcd)
{
    // Both flags are cleared first, so that EndText undoes only what this call has set up.
    textshaderenabled = false;
    textbatched = false;
    if (quadsurface == nullptr) return;
    Shader* builtin = BuiltInShader(this, lcd == 1 ? DrawLCDTextShader : DrawTextShader);
    DrawingBatch::Kind kind = lcd == 1 ? DrawingBatch::LcdText : DrawingBatch::Text;
    // The glyph texture is the one bound to unit 0, so the caller has to bind it before BeginText.
    if (BeginBatch(kind, builtin, Texture::GetBound(0), Vec2(0, 0)))
    {
        textbatched = true;
        // Glyph corners are given relative to this origin, which the batch needs with each quad.
        textorigin = Vec2(x, y);
        return;
    }
    FlushDrawing();
    quadsurface->Enable();
    if (builtin != nullptr)
    {
        SetShader(builtin);
        textshaderenabled = true;
    }
    // Set once for the whole text, so each glyph sends only its corners. If no shader could be
    // loaded, DrawCharacter returns without drawing.
    if (Shader* shader = Shader::GetCurrent()) shader->SetMat4("drawmatrix", Translated(drawmatrix, x, y));
    ApplyBlendMode(blendmode);
}

void OpenGL2GraphicsDriver::DrawCharacter(float x, float y, float width, float height, const Vec4& rectangle)
{
    // A glyph of no pixels, as a space is, covers nothing.
    if (quadsurface == nullptr || width == 0 || height == 0) return;
    float corners[QuadCorners * 2] = {x, y, x + width, y, x + width, y + height, x, y + height};
    // The rectangle holds left and top in x and y, right and bottom in z and w, in texture
    // coordinates.
    float texcoords[QuadCorners * 2] = {rectangle.x, rectangle.y, rectangle.z, rectangle.y,
                                        rectangle.z, rectangle.w, rectangle.x, rectangle.w};
    if (textbatched)
    {
        drawingbatch->AddQuad(textorigin.x, textorigin.y, corners, texcoords, 0, 0, drawcolor);
        return;
    }
    Shader* shader = Shader::GetCurrent();
    if (shader == nullptr) return;
    shader->SetVec2("position", corners, QuadCorners);
    shader->SetVec2("texcoords", texcoords, QuadCorners);
    // Relies on BeginText having enabled the surface, which spares enabling it for each glyph.
    quadsurface->Draw(0);
}

void OpenGL2GraphicsDriver::EndText()
{
    // BeginText returned before it enabled anything, so there is nothing to undo; the glyphs stay
    // in the batch until the next flush.
    if (textbatched)
    {
        textbatched = false;
        return;
    }
    if (quadsurface != nullptr) quadsurface->Disable();
    // A shader that was current before BeginText stays current.
    if (textshaderenabled) SetShader(nullptr);
    textshaderenabled = false;
    CheckGLError();
    glDisable(GL_BLEND);
}

void OpenGL2GraphicsDriver::SetAlphaBlending(bool on)
{
    // Gathered shapes are drawn before the blending state changes under them.
    FlushDrawing();
    if (on)
    {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    else
        glDisable(GL_BLEND);
}

void OpenGL2GraphicsDriver::SetDepthTest(bool on)
{
    // Likewise, shapes gathered under the old depth test are drawn with it.
    FlushDrawing();
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}
