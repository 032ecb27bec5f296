/*
 * Sets GL state for a draw as a difference from a resting state: depth test, depth writes and
 * culling on, blending and polygon offset off. Enable switches only what its material needs
 * otherwise and relies on an earlier Disable having put the rest back, so the two belong in pairs
 * around each draw. ChooseShader finds the shader that Enable makes current before handing it the
 * colours and textures.
 */
#include "graphics/opengl/OpenGL2Material.h"

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/RenderingCamera.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"

namespace {
// The camera's editor render modes, which replace the material's shader.
const int WireframeRender = 0;
const int SolidRender = 1;
const int TexturedRender = 2;
// Texture slots a material binds (the rest stay for the renderer's own units).
const int BoundTextureSlots = 16;
// Negative values pull the surface towards the viewer in depth, so that a decal lying exactly on a
// wall wins the depth test against it.
const float DecalOffset = -1.0f;

// The GL factors of blend modes 1 to 4; false for other modes.
bool BlendFactors(int mode, GLenum& source, GLenum& destination)
{
    switch (mode)
    {
    case GraphicsDriver::Alpha: source = GL_SRC_ALPHA; destination = GL_ONE_MINUS_SRC_ALPHA; return true;
    case GraphicsDriver::Shade: source = GL_ZERO; destination = GL_SRC_COLOR; return true;
    case GraphicsDriver::Light: source = GL_ONE; destination = GL_ONE; return true;
    // GL adds source * destination and destination * source, twice the product: source 0.5 over
    // 0.8 gives 0.4 + 0.4 = 0.8, so mid grey changes nothing.
    case GraphicsDriver::Mod2X: source = GL_DST_COLOR; destination = GL_SRC_COLOR; return true;
    default: return false;
    }
}
}

OpenGL2Material::OpenGL2Material(GraphicsDriver* owner)
{
    driver = owner;
}

Asset* OpenGL2Material::Copy()
{
    OpenGL2Material* copy = new OpenGL2Material(nullptr);
    CopyInto(copy);
    return copy;
}

Shader* OpenGL2Material::ChooseShader(int pass)
{
    GraphicsDriver* graphics = GetGraphicsDriver();
    Shader* shader = shaders[pass == ShadowPass ? 1 : 0];
    if (!alwaysuseshader && graphics->renderingcamera != nullptr)
    {
        int mode = graphics->renderingcamera->GetRenderMode();
        // Without a texture in slot 0 there is nothing for the textured editor shader to show, so
        // the solid one takes over.
        if (mode == TexturedRender && textures[0] == nullptr) mode = SolidRender;
        if (mode == WireframeRender)
        {
            // Unlike the two modes below, a missing wireframe shader is accepted: the material's
            // own stays chosen.
            if (Shader* wireframe = graphics->GetBuiltInShader(GraphicsDriver::WireframeShader)) shader = wireframe;
        }
        else if (mode == SolidRender || mode == TexturedRender)
        {
            shader = graphics->GetBuiltInShader(mode == SolidRender ? GraphicsDriver::SolidShader
                                                                    : GraphicsDriver::TexturedShader);
            Debug::Assert(shader != nullptr);
        }
    }
    // Reached with null when the material has no shader for the pass and no editor mode replaced
    // it.
    if (shader == nullptr) shader = pass == ShadowPass ? graphics->GetShadowShader() : graphics->GetDefaultShader();
    if (shader != nullptr && pass != ShadowPass && graphics->renderingcamera != nullptr)
        shader = graphics->renderingcamera->GetDrawingShader(shader, textures[0] == nullptr);
    return shader;
}

void OpenGL2Material::Enable(int, int pass)
{
    FlushDrawing();
    if (decal)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(DecalOffset, DecalOffset);
        CheckGLError();
    }
    Shader* shader = ChooseShader(pass);
    if (shader != nullptr)
    {
        shader->Enable();
        shader->SetVec4("materialcolordiffuse", colors[0]);
        shader->SetVec4("materialcolorspecular", colors[1]);
        for (int slot = 0; slot < BoundTextureSlots; ++slot)
            if (textures[slot] != nullptr && shader->GetTextureUniform(slot) != nullptr) textures[slot]->Bind(slot);
        // Without a texture of its own the surface is drawn in its colours, whatever unit 0 held.
        if (textures[0] == nullptr && shader->GetTextureUniform(0) != nullptr)
            if (OpenGL2GraphicsDriver* gl = dynamic_cast<OpenGL2GraphicsDriver*>(GetGraphicsDriver()))
                if (Texture* blank = gl->GetBlankTexture()) blank->Bind(0);
        CheckGLError();
    }
    GraphicsDriver* graphics = GetGraphicsDriver();
    graphics->SetBlendMode(blendmode);
    if (!depthtestmode) glDisable(GL_DEPTH_TEST);
    if (!depthmaskmode) glDepthMask(GL_FALSE);
    if (!backfacecullmode) glDisable(GL_CULL_FACE);
    // Binding textures can leave a higher unit active; later texture calls expect unit 0.
    glActiveTexture(GL_TEXTURE0);
    CheckGLError();
    if (blendmode != GraphicsDriver::Solid)
    {
        GLenum source = GL_ONE;
        GLenum destination = GL_ZERO;
        // A mode without factors here draws unblended; the initial GL_ONE and GL_ZERO are never
        // handed to GL.
        if (BlendFactors(blendmode, source, destination))
        {
            glEnable(GL_BLEND);
            glBlendFunc(source, destination);
        }
        else
            glDisable(GL_BLEND);
        CheckGLError();
    }
}

void OpenGL2Material::Disable()
{
    FlushDrawing();
    glDisable(GL_POLYGON_OFFSET_FILL);
    GraphicsDriver* graphics = GetGraphicsDriver();
    graphics->SetBlendMode(blendmode);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    CheckGLError();
}
