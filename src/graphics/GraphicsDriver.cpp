/*
 * Keeps the state graphics drivers share: which driver is current, the shaders and materials
 * loaded on demand, and the 2-D colours and transform. GetCurrent creates and initialises the
 * registered default when none is current. The asset getters fill their references on first use
 * and hand out pointers the driver still owns. The transform setters rebuild one shared matrix.
 * ReleaseDriverAssets empties the references and may run twice, first from a derived driver and
 * again from the destructor here.
 */
#include "graphics/GraphicsDriver.h"

#include "core/Debug.h"
#include "core/String.h"
#include "files/DriverRegistry.h"
#include "graphics/Font.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "math/Quat.h"

namespace {
using Registry = DriverRegistry<GraphicsDriver>;

const char* const DefaultShaderPath = "Shaders/Model/default.shader";
const char* const ShadowShaderPath = "Shaders/Model/Shadow/shadow.shader";
const Vec4 DefaultMaterialDiffuse(0.5f, 0.5f, 0.5f, 1);
// Device names of the rasterisers that run on the processor.
const char* const SoftwareRasterisers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};

// The files of the built-in shaders by cache id; the drawing shaders are
// named from the working folder, like the games that bring their own.
const char* BuiltInShaderPath(int id)
{
    // A new built-in shader needs a case here and an id below ShaderCacheSize, because
    // GetBuiltInShader uses the same id as its array index.
    switch (id)
    {
    case GraphicsDriver::DrawTextShader: return "./Shaders/Drawing/drawtext.shader";
    case GraphicsDriver::DrawLCDTextShader: return "./Shaders/Drawing/drawlcdtext.shader";
    case GraphicsDriver::DrawPrimitiveShader: return "./Shaders/Drawing/drawprimitive.shader";
    case GraphicsDriver::OcclusionQueryShader: return "./Shaders/Misc/occlusionquery.shader";
    case GraphicsDriver::DrawImageShader: return "./Shaders/Drawing/drawimage.shader";
    case GraphicsDriver::DrawImageCubemapShader: return "./Shaders/Drawing/drawimagecubemap.shader";
    case GraphicsDriver::WireframeShader: return "Shaders/Editor/wireframe.shader";
    case GraphicsDriver::SolidShader: return "Shaders/Editor/solid.shader";
    case GraphicsDriver::TexturedShader: return "Shaders/Editor/textured.shader";
    case GraphicsDriver::GridShader: return "Shaders/Editor/grid.shader";
    default: return nullptr;
    }
}
}

bool GraphicsDriver::IsSoftwareRasteriser()
{
    // Lower-casing makes the match ignore case, so the list must stay in lower case: "Software
    // Rasterizer" matches its last entry.
    std::string name = String::Lower(GetDeviceName());
    for (const char* software : SoftwareRasterisers)
        if (name.find(software) != std::string::npos) return true;
    return false;
}

GraphicsDriver* GraphicsDriver::GetCurrent()
{
    if (Registry::Current() == nullptr)
    {
        GraphicsDriver* driver = Registry::MakeDefault();
        if (driver != nullptr)
        {
            // Current while it initialises: the contexts it makes record it.
            SetCurrent(driver);
            if (!driver->Initialize())
            {
                // Forgotten before the release, so that no failed driver is left current for the
                // check below to accept.
                Registry::Forget(driver);
                driver->Release();
            }
        }
        // The text, two blanks included, is the one players have always seen.
        if (Registry::Current() == nullptr)
            Debug::Error("Failed to initialize graphics.  Your graphics hardware may not be supported.");
    }
    Debug::Assert(Registry::Current() != nullptr);
    return Registry::Current();
}

GraphicsDriver* GraphicsDriver::SetCurrent(GraphicsDriver* driver)
{
    return Registry::Exchange(driver);
}

GraphicsDriver::GraphicsDriver() = default;

GraphicsDriver::~GraphicsDriver()
{
    ReleaseDriverAssets();
    Registry::Forget(this);
}

void GraphicsDriver::ReleaseDriverAssets()
{
    // The qualified name runs this class's version even when a derived driver overrides
    // ReleaseTextures and gets here while it is still alive.
    GraphicsDriver::ReleaseTextures();
    fallbackmaterial = nullptr;
    defaultmaterial = nullptr;
    defaultshader = nullptr;
    shadowshader = nullptr;
}

Material* GraphicsDriver::GetDefaultMaterial()
{
    if (defaultmaterial == nullptr)
    {
        // Adopt takes over the one reference CreateMaterial gives its caller. After a null result
        // the member stays null, so the next call tries again.
        defaultmaterial = Ref<Material>::Adopt(CreateMaterial());
        if (defaultmaterial == nullptr) return nullptr;
        defaultmaterial->SetColor(DefaultMaterialDiffuse, 0);
        defaultmaterial->SetShader(GetDefaultShader(), 0);
    }
    return defaultmaterial;
}

Shader* GraphicsDriver::GetDefaultShader()
{
    if (defaultshader == nullptr) defaultshader = Ref<Shader>::Adopt(Shader::Load(DefaultShaderPath));
    return defaultshader;
}

Shader* GraphicsDriver::GetShadowShader()
{
    if (shadowshader == nullptr) shadowshader = Ref<Shader>::Adopt(Shader::Load(ShadowShaderPath));
    return shadowshader;
}

void GraphicsDriver::ReleaseTextures()
{
    font = nullptr;
    for (Ref<Shader>& shader : builtinshaders) shader = nullptr;
}

Shader* GraphicsDriver::GetBuiltInShader(int id)
{
    const char* path = BuiltInShaderPath(id);
    // Ids outside 4 to 13 stop here, so -1 or 40 never indexes the array.
    if (path == nullptr) return nullptr;
    if (builtinshaders[id] == nullptr) builtinshaders[id] = Ref<Shader>::Adopt(Shader::Load(path));
    return builtinshaders[id];
}

void GraphicsDriver::SetColor2(float r, float g, float b)
{
    // The alpha stays as it was: it starts at 0, so SetColor2(1, 0, 0) on a new driver gives (1,
    // 0, 0, 0).
    color2.x = r;
    color2.y = g;
    color2.z = b;
}

void GraphicsDriver::SetColor2(float r, float g, float b, float a)
{
    color2 = Vec4(r, g, b, a);
}

void GraphicsDriver::SetColor(float r, float g, float b, float a)
{
    drawcolor = Vec4(r, g, b, a);
}

void GraphicsDriver::SetColor(float r, float g, float b)
{
    drawcolor.x = r;
    drawcolor.y = g;
    drawcolor.z = b;
}

void GraphicsDriver::SetTranslation(float x, float y)
{
    translation.x = x;
    translation.y = y;
    UpdateDrawMatrix();
}

void GraphicsDriver::SetRotation(float angle)
{
    rotation.z = angle;
    UpdateDrawMatrix();
}

void GraphicsDriver::SetScale(float x, float y)
{
    scale.x = x;
    scale.y = y;
    UpdateDrawMatrix();
}

// Rebuilds the whole matrix from the three fields, so the order of the setter calls does not
// change the result. Code that writes a field directly keeps the old matrix until a setter runs.
void GraphicsDriver::UpdateDrawMatrix()
{
    drawmatrix.SetTRS(translation, Quat(rotation), scale);
}
