// OpenGL4Camera: the first lighting pass drawn over the main pass's geometry
// instead of over the whole output.
//
// Every pixel of the full-screen pass is a function of the geometry buffer at
// that pixel alone (the lighting shaders read it with texelFetch at their own
// pixel and write the colour and the scene depth), so drawing the pass over
// any set of pixels that holds every pixel the main pass touched gives the
// same picture as drawing it over all of them, once the others hold what the
// pass would have written there: the clear colour of the geometry buffer's
// first texture and the far depth. The main pass's own instances, drawn again
// through their own vertex stage, touch exactly its pixels; into a window,
// whose picture is upright where the geometry buffer's is mirrored, they are
// drawn with the upper-left clip origin, which mirrors the output's rows and
// so rasterises every triangle exactly as the main pass did.
#include <cmath>
#include <sstream>

#include "entities/opengl/OpenGL4Camera.h"
#include "graphics/Batch.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2Material.h"
#include "graphics/opengl/OpenGL4Batch.h"

namespace {
// The material draw mode that draws in the camera's polygon mode.
const int CameraMode = -1;
const float ColorLevels = 255;

// Whether a vertex stage places its vertices from the engine's own uniforms
// alone: the combined program gets those, but not a material's values or
// textures, so a stage that reads any of them could place a triangle elsewhere.
// Material colours only feed what the vertex stage passes on, which the
// lighting's fragment stage ignores.
bool PlacesFromBuiltIns(const std::string& source)
{
    std::istringstream lines(source);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string word, type, name;
        words >> word;
        if (word != "uniform") continue;
        words >> type >> name;
        // A block ("uniform instancematrices" and the bones) has no type before its name.
        if (type == "instancematrices" || type == "bonematrices") continue;
        name = name.substr(0, name.find_first_of("[;"));
        if (type.find("sampler") != std::string::npos) return false;
        bool builtin = name.rfind("materialcolor", 0) == 0;
        for (int i = 0; i < Shader::BuiltInCount && !builtin; ++i)
            builtin = name == Shader::BuiltInName(static_cast<Shader::BuiltIn>(i));
        if (!builtin) return false;
    }
    return true;
}

// The program the material draws the surface's instances with in the main pass, when that
// draw is one this pass can repeat: filled triangles, instanced, unskinned,
// by a program of a vertex and a fragment stage alone compiled without
// defines, whose vertex stage places vertices from built-in uniforms alone.
Shader* RepeatableShader(Surface* surface, Material* material, int cameramode)
{
    auto* glmaterial = dynamic_cast<OpenGL2Material*>(material);
    if (glmaterial == nullptr || surface->primitivetype != Surface::Triangles) return nullptr;
    if (surface->boneweights != nullptr || surface->boneindices != nullptr) return nullptr;
    int mode = material->drawmode == CameraMode ? cameramode : material->drawmode;
    if (mode != Camera::Filled) return nullptr;
    Shader* shader = glmaterial->ChooseShader(Material::NormalPass);
    if (shader == nullptr || !shader->instanceblock || !OpenGL4Camera::HasPlainStages(shader)) return nullptr;
    return PlacesFromBuiltIns(shader->GetSource(Shader::Vertex)) ? shader : nullptr;
}
}

bool OpenGL4Camera::HasPlainStages(Shader* shader)
{
    if (!shader->defines.empty()) return false;
    for (int stage : {Shader::Geometry, Shader::Evaluation, Shader::Control})
        if (!shader->GetSource(stage).empty()) return false;
    return true;
}

bool OpenGL4Camera::HasClipControl()
{
    return glClipControl != nullptr && (GLEW_VERSION_4_5 || GLEW_ARB_clip_control);
}

Vec4 OpenGL4Camera::StoredColor(const Vec4& color)
{
    auto level = [](float value) {
        float clamped = value < 0 ? 0 : value > 1 ? 1 : value;
        return std::round(clamped * ColorLevels) / ColorLevels;
    };
    return Vec4(level(color.x), level(color.y), level(color.z), level(color.w));
}

bool OpenGL4Camera::KeepResolveBatches(Buffer* output, float width, float height)
{
    resolvebatchcount = 0;
    if (lightingmode != DeferredLighting || gbuffer == nullptr || output == nullptr || driver == nullptr) return false;
    // The background must be the cleared colour and depth, seen through one sample.
    Texture* color = gbuffer->GetColorTexture(0);
    if (GetBufferSamples() != 1 || color == nullptr || color->GetFormat() != Texture::RGBA8) return false;
    if (clearmode != (ClearColor | ClearDepth) || gridmode || debugnavigationmode) return false;
    if (output->IsBackBuffer() && !HasClipControl()) return false;
    double budget = static_cast<double>(resolvetrianglesperpixel) * width * height;
    double triangles = 0;
    for (Batch* batch : batches)
    {
        // What the main pass does not draw needs nothing drawn again.
        Material* material = DrawnMaterial(batch);
        if (material == nullptr) continue;
        Surface* surface = batch->surface;
        Shader* shader = RepeatableShader(surface, material, polygonmode);
        triangles += static_cast<double>(surface->CountTriangles()) * batch->instancecount;
        if (shader == nullptr || triangles > budget)
        {
            resolvebatchcount = 0;
            return false;
        }
        if (static_cast<int>(resolvebatches.size()) <= resolvebatchcount) resolvebatches.emplace_back();
        ResolveBatch& kept = resolvebatches[static_cast<size_t>(resolvebatchcount++)];
        kept.surface.Reset(surface);
        kept.shader = shader;
        kept.culled = material->backfacecullmode;
        kept.count = batch->instancecount;
        kept.records.assign(batch->instancedata.begin(),
                            batch->instancedata.begin() + static_cast<std::ptrdiff_t>(kept.count) * Batch::RecordFloats);
    }
    return resolvebatchcount > 0;
}

Shader* OpenGL4Camera::GetResolveProgram(Shader* model, Shader* lighting, bool onepass, bool unskinned,
                                         bool untextured)
{
    std::string vertex = model->GetSource(Shader::Vertex);
    // A stage that does not test the name compiles the same either way: one program serves both.
    unskinned = unskinned && vertex.find("UNSKINNED") != std::string::npos;
    bool own = lighting == nullptr;  // the model's own fragment stage
    std::string fragment = own ? model->GetSource(Shader::Fragment) : lighting->GetSource(Shader::Fragment);
    std::string modelfragment = onepass ? model->GetSource(Shader::Fragment) : std::string();
    untextured = untextured && (own ? fragment : modelfragment).find("UNTEXTURED") != std::string::npos;
    for (ResolveProgram& made : resolveprograms)
        if (made.model == model && made.lighting == lighting && made.onepass == onepass &&
            made.unskinned == unskinned && made.untextured == untextured)
        {
            // A shader loaded anew from a changed file gets a program of its new sources.
            if (made.vertexsource == vertex && made.fragmentsource == fragment &&
                made.modelfragmentsource == modelfragment)
                return made.program;
            made.model = nullptr;
        }
    // Programs of shaders that are gone make room.
    for (size_t i = 0; i < resolveprograms.size();)
        if (resolveprograms[i].model == nullptr)
            resolveprograms.erase(resolveprograms.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    // A pair that cannot be made is remembered too: it is not compiled again every render.
    ResolveProgram made;
    made.model = model;
    made.lighting = lighting;
    made.onepass = onepass;
    made.unskinned = unskinned;
    made.untextured = untextured;
    made.vertexsource = vertex;
    made.fragmentsource = fragment;
    made.modelfragmentsource = modelfragment;
    // The model's own program again, unchanged, is not worth a copy.
    std::string combined = own && !untextured ? std::string()
                           : onepass          ? OnePassFragment(vertex, modelfragment, fragment)
                                              : fragment;
    Ref<Shader> program = combined.empty() ? nullptr : Ref<Shader>::Adopt(Shader::Create());
    if (program != nullptr)
    {
        program->defines = (own ? model->defines : lighting->defines) + (onepass ? "#define FORWARD\n" : "") +
                           (unskinned ? "#define UNSKINNED\n" : "") + (untextured ? "#define UNTEXTURED\n" : "");
        program->SetSource(vertex, Shader::Vertex);
        program->SetSource(combined, Shader::Fragment);
        if (program->Compile(Shader::Vertex) && program->Compile(Shader::Fragment) && program->Link() &&
            program->ReceivesInstances() == model->ReceivesInstances() &&
            (onepass || own || program->ReceivesInstances()))
            made.program = program;
    }
    resolveprograms.push_back(made);
    return made.program;
}

bool OpenGL4Camera::DrawLightingOverGeometry(Shader* lighting, const std::function<void(Shader*)>& setuniforms)
{
    std::vector<Shader*> programs;
    for (int i = 0; i < resolvebatchcount; ++i)
    {
        Shader* model = resolvebatches[static_cast<size_t>(i)].shader;
        Shader* program = model != nullptr ? GetResolveProgram(model, lighting) : nullptr;
        if (program == nullptr) return false;
        programs.push_back(program);
    }
    if (programs.empty()) return false;
    DrawResolveBatches(setuniforms, programs);
    return true;
}

void OpenGL4Camera::ReleaseResolveBatches()
{
    for (int i = 0; i < resolvebatchcount; ++i) resolvebatches[static_cast<size_t>(i)].surface = nullptr;
    resolvebatchcount = 0;
}

void OpenGL4Camera::DrawResolveBatches(const std::function<void(Shader*)>& setuniforms,
                                       const std::vector<Shader*>& programs)
{
    FlushDrawing();
    Buffer* output = Buffer::GetCurrent();
    bool window = output != nullptr && output->IsBackBuffer();
    Vec4 background = StoredColor(clearcolor);
    glClearColor(background.x, background.y, background.z, background.w);
    glClearDepth(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // As the main pass drew them: this camera's projection of the geometry buffer, counter-clockwise fronts.
    GLint frontface = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontface);
    RenderingCamera* previouscamera = driver->renderingcamera;
    driver->renderingcamera = this;
    glFrontFace(GL_CCW);
    if (window) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_BLEND);
    Shader* enabled = nullptr;
    for (int i = 0; i < resolvebatchcount; ++i)
    {
        ResolveBatch& kept = resolvebatches[static_cast<size_t>(i)];
        Shader* program = programs[static_cast<size_t>(i)];
        if (program != enabled)
        {
            program->Enable();
            setuniforms(program);
            enabled = program;
        }
        if (kept.culled)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        kept.surface->EnableArrays();
        OpenGL4Batch::DrawRecords(kept.surface, kept.records.data(), kept.count);
        kept.surface->DisableArrays();
    }
    if (window) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glEnable(GL_CULL_FACE);
    glFrontFace(static_cast<GLenum>(frontface));
    driver->renderingcamera = previouscamera;
    CheckGLError();
}
