// OpenGL4Camera: the lit picture drawn in one pass, without the geometry buffer.
//
// The deferred render fills the geometry buffer (three 8-bit colour textures
// and a 24-bit depth texture) and its first lighting pass turns each pixel of
// it into the lit picture, a function of that pixel's stored values alone.
// A batch's fragment stage can as well compute those values, round them as
// the textures store them and light them with the same function, straight
// into the target: then the geometry buffer is neither cleared nor filled
// nor read, and each instance is drawn once. The pixels come out the same
// when the target's depth test keeps the fragment the buffer's would have
// kept (the same triangles in the same order, through the same projection:
// into a window with the upper-left clip origin, as the lighting pass draws
// over the geometry) and nothing else could have seen the difference:
//
// - a world render of a camera of lighting mode 1 with a geometry buffer of
//   one sample, of three 8-bit colour textures and a depth texture (held, or
//   owed: such renders never make it), that no script or caller has fetched
//   (GetRenderTarget), without post effects or render hooks, that clears
//   colour and depth, with no grid and no debug drawing, into a frame buffer
//   or into a window when the driver can move the clip origin;
// - a world with an ambient light of alpha above 0 and exactly one
//   directional light, shown, whose lighting shader has the one-pass form;
// - no point or spot light gathered, and every gathered batch's material
//   opaque, depth-tested and depth-writing, without a texture on the shadow
//   map's unit when the light casts shadows, drawn by a program without
//   defines or stages beyond the vertex and fragment ones whose one-pass form
//   could be made.
//
// A model shader none of whose gathered batches carries bone weights gets
// its one-pass program with UNSKINNED defined, which its vertex stage may test
// to leave the bones out and to take its instance records from the attribute
// "vertex_instancerecord" (all in one draw); one none of whose batches'
// materials has a texture on unit 0 (which then holds the blank white one),
// with UNTEXTURED defined, which its fragment stage may test to leave out
// that texture's sample.
//
// Whatever does not hold keeps the whole render deferred. The last of these
// is known only once the render has gathered: one that then goes deferred
// drops the occlusion queries the gathering queued when they live in another
// context than the geometry buffer's (the next render queues them again).
#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "entities/DirectionalLight.h"
#include "entities/opengl/OpenGL4Camera.h"
#include "graphics/Batch.h"
#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2Material.h"
#include "scene/World.h"

namespace {
// The unit the lighting shader samples the light's shadow map on.
const int ShadowMapUnit = 5;

// The names the lighting shader declares for its one-pass form: its
// uniforms, constants and functions at file scope, outside what it leaves out
// with "#ifndef FORWARD". A model shader that uses any of them would not
// compile or link beside it (which prints), so it is not tried.
std::set<std::string> LightingNames(const std::string& lighting)
{
    static const std::regex declaration(R"(^(?:uniform\s+|const\s+|out\s+)?\w+\s+(\w+)\s*[\(\[;=])");
    std::set<std::string> names;
    std::istringstream lines(lighting);
    std::string line;
    int skipped = 0;  // depth of the conditional block left out, 0 outside one
    while (std::getline(lines, line))
    {
        if (line.rfind("#if", 0) == 0)
        {
            if (skipped > 0)
                ++skipped;
            else if (line.rfind("#ifndef FORWARD", 0) == 0)
                skipped = 1;
            continue;
        }
        if (line.rfind("#else", 0) == 0 && skipped == 1)
        {
            skipped = 0;
            continue;
        }
        if (line.rfind("#endif", 0) == 0 && skipped > 0)
        {
            --skipped;
            continue;
        }
        std::smatch match;
        if (skipped == 0 && std::regex_search(line, match, declaration)) names.insert(match[1]);
    }
    return names;
}

// The words of a source.
std::set<std::string> Words(const std::string& source)
{
    static const std::regex word(R"([A-Za-z_]\w*)");
    std::set<std::string> words;
    for (std::sregex_iterator it(source.begin(), source.end(), word), end; it != end; ++it) words.insert(it->str());
    return words;
}

// The words of a source outside its comments.
std::set<std::string> CodeWords(const std::string& source)
{
    static const std::regex comment(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    std::set<std::string> words = Words(std::regex_replace(source, comment, " "));
    // Each stage has its own main; the model's fragment stage has its renamed.
    words.erase("main");
    return words;
}

// The source without its "#version" line.
std::string WithoutVersion(const std::string& source)
{
    static const std::regex version(R"((^|\n)\s*#version[^\n]*)");
    return std::regex_replace(source, version, "$1", std::regex_constants::format_first_only);
}
}

std::string OpenGL4Camera::OnePassFragment(const std::string& vertex, const std::string& fragment,
                                           const std::string& lighting)
{
    if (lighting.find("#ifdef FORWARD") == std::string::npos) return "";
    // The model's stage must write the three values the buffer stores, through
    // its own main, and leave the depth to the rasteriser.
    static const std::regex output(R"(\bout\s+vec4\s+fragData([0-2])\s*;)");
    static const std::regex mainfunction(R"(\bvoid\s+main\s*\(\s*(void)?\s*\))");
    int outputs = 0;
    for (std::sregex_iterator it(fragment.begin(), fragment.end(), output), end; it != end; ++it) ++outputs;
    if (outputs != GeometryColorTextures || !std::regex_search(fragment, mainfunction)) return "";
    if (fragment.find("gl_FragDepth") != std::string::npos) return "";
    static const std::regex outputuse(R"(\bfragData([0-9]))");
    std::string model = std::regex_replace(WithoutVersion(fragment), output, "vec4 fragData$1;");
    model = std::regex_replace(model, outputuse, "materialFragData$1");
    model = std::regex_replace(model, mainfunction, "void MaterialMain()");
    std::set<std::string> taken = CodeWords(model);
    for (const std::string& word : CodeWords(vertex)) taken.insert(word);
    for (const std::string& name : LightingNames(lighting))
        if (taken.count(name) != 0) return "";
    // The lighting's version line heads the stage (the defines follow it).
    size_t versionend = lighting.find('\n', lighting.find("#version"));
    if (lighting.find("#version") == std::string::npos || versionend == std::string::npos) return "";
    return lighting.substr(0, versionend + 1) + model + "\n" + WithoutVersion(lighting);
}

DirectionalLight* OpenGL4Camera::OnePassLight(Buffer* target)
{
    if (world == nullptr || driver == nullptr || target == nullptr) return nullptr;
    if (lightingmode != DeferredLighting || gbufferread || !posteffects.empty()) return nullptr;
    if (clearmode != (ClearColor | ClearDepth) || GetBufferSamples() != 1) return nullptr;
    if (gridmode || debugnavigationmode || debugentityboxesmode || debugphysicsmode || debugoctreemode) return nullptr;
    if (HasHook(CameraRenderHook) || HasHook(CameraBeginRenderHook)) return nullptr;
    if (target->IsBackBuffer() && !HasClipControl()) return nullptr;
    // What the one-pass program rounds its values as.
    if (!StoresEightBitGeometry()) return nullptr;
    // The first lighting pass leaves the background as the buffer holds it only with an ambient light of alpha.
    if (world->GetAmbientLight().w <= 0) return nullptr;
    DirectionalLight* light = nullptr;
    int lights = 0;
    LinkedList<SceneLight, &SceneLight::kindlink>::Walk walk(world->directionallights);
    while (SceneLight* scenelight = walk.Step())
    {
        light = static_cast<DirectionalLight*>(scenelight->GetEntity());
        ++lights;
    }
    if (lights != 1 || light->Hidden()) return nullptr;
    return light;
}

void OpenGL4Camera::DrawOnePassShadows(DirectionalLight* light)
{
    if (light->shadowmode == 0) return;
    // Taken out of the batches, which the shadow pass fills, draws and clears, and put back after.
    std::vector<Batch*> gathered;
    gathered.swap(batches);
    if (heldbatches.size() < gathered.size()) heldbatches.resize(gathered.size());
    for (size_t i = 0; i < gathered.size(); ++i)
    {
        Batch* batch = gathered[i];
        HeldBatch& held = heldbatches[i];
        held.batch = batch;
        held.count = batch->instancecount;
        held.records.swap(batch->instancedata);
        held.entities.swap(batch->entities);
        batch->Clear();
    }
    light->Render(this);
    ++world->shadowsrendered;
    for (size_t i = 0; i < gathered.size(); ++i)
    {
        HeldBatch& held = heldbatches[i];
        // The first instance joins the batch to this camera's list again; the records then replace it.
        held.batch->AddInstance(this, Mat4(), Vec4(), nullptr);
        held.batch->instancecount = held.count;
        held.batch->instancedata.swap(held.records);
        held.batch->entities.swap(held.entities);
        held.batch = nullptr;
    }
}

bool OpenGL4Camera::OnePassFits(DirectionalLight* light)
{
    onepassprograms.clear();
    if (!visiblepointlights.empty() || !visiblespotlights.empty()) return false;
    // Shaders load in the order the deferred render loads them: the batches' as the main pass
    // draws them, the occlusion queries' as they are issued, the shadow pass's, then the lighting's.
    for (Batch* batch : batches)
    {
        Material* material = DrawnMaterial(batch);
        if (material == nullptr) continue;
        auto* glmaterial = dynamic_cast<OpenGL2Material*>(material);
        if (glmaterial == nullptr || material->blendmode != GraphicsDriver::Solid || !material->depthtestmode ||
            !material->depthmaskmode)
            return false;
        if (light->CastsShadows() && material->textures[ShadowMapUnit] != nullptr) return false;
        Shader* shader = glmaterial->ChooseShader(Material::NormalPass);
        // A batch without a program draws nothing either way.
        if (shader == nullptr) continue;
        bool skinned = batch->surface->CarriesBones();
        bool textured = material->textures[0] != nullptr;
        auto known = std::find_if(onepassprograms.begin(), onepassprograms.end(),
                                  [shader](const OnePassProgram& made) { return made.model == shader; });
        if (known != onepassprograms.end())
        {
            known->skinned = known->skinned || skinned;
            known->textured = known->textured || textured;
            continue;
        }
        if (!HasPlainStages(shader)) return false;
        onepassprograms.push_back({shader, nullptr, skinned, textured});
    }
    if (AsksOcclusionQueries()) driver->GetBuiltInShader(GraphicsDriver::OcclusionQueryShader);
    // Should the forms below fail, the deferred render draws the maps again.
    DrawOnePassShadows(light);
    Shader* lighting = LoadLightShader(DirectionalKind, SampleLevel(1), light->CastsShadows() ? 1 : 0,
                                       world->GetLightQuality());
    if (lighting == nullptr) return false;
    for (OnePassProgram& made : onepassprograms)
    {
        made.program = GetResolveProgram(made.model, lighting, true, !made.skinned, !made.textured);
        if (made.program == nullptr) return false;
    }
    return true;
}

void OpenGL4Camera::FallBackFromOnePass()
{
    Context* gathering = driver->GetDrawingContext();
    MakeRenderTarget();
    if (gbuffer == nullptr) return;
    gbuffer->Enable();
    // The occlusion queries the gathering queued live in the target's context
    // (a window's): they cannot test the geometry buffer's depth, and are
    // queued again by the next render that still needs them.
    if (driver->GetDrawingContext() != gathering) pendingqueries.clear();
}

void OpenGL4Camera::BeginOnePass(DirectionalLight* light, Buffer* target)
{
    // What the lighting pass leaves where nothing was drawn: the clear colour as the buffer holds it, the far depth.
    Vec4 background = StoredColor(clearcolor);
    glClearColor(background.x, background.y, background.z, background.w);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (light->CastsShadows())
    {
        Buffer* map = light->dynamicbuffers[0];
        if (Texture* depth = map != nullptr ? map->GetDepthTexture() : nullptr) depth->Bind(ShadowMapUnit);
    }
    int quality = world->GetLightQuality();
    for (const OnePassProgram& made : onepassprograms)
    {
        made.program->Enable();
        SetDirectionalUniforms(made.program, light, true, quality);
    }
    driver->SetShader(nullptr);
    // Rows as the geometry buffer has them, so that every triangle covers the pixels it covers there.
    if (target->IsBackBuffer()) glClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    onepassdrawing = true;
    CheckGLError();
}

void OpenGL4Camera::EndOnePass(Buffer* target)
{
    onepassdrawing = false;
    onepassprograms.clear();
    if (target->IsBackBuffer()) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    ++world->lightsdrawn;
    // The projection for the target and the state, as the lighting pass leaves them.
    float width = static_cast<float>(target->GetWidth());
    float height = static_cast<float>(target->GetHeight());
    driver->SetBlendMode(GraphicsDriver::Solid);
    driver->renderingcamera = this;
    BuildProjection(width, height, dynamic_cast<Context*>(target) != nullptr);
    projectionviewmatrix = projectionmatrix * mat.Inverse();
    driver->projectionmatrix = projectionmatrix;
    driver->projectioncameramatrix = projectionviewmatrix;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    driver->SetShader(nullptr);
    CheckGLError();
}

Shader* OpenGL4Camera::GetDrawingShader(Shader* chosen, bool untextured)
{
    if (onepassdrawing)
    {
        for (const OnePassProgram& made : onepassprograms)
            if (made.model == chosen) return made.program;
        return chosen;
    }
    // The blank texture's sample leaves every colour as it is: the form without it draws the same.
    if (!drawingbatches || !untextured || chosen == nullptr) return chosen;
    for (const UntexturedForm& known : untexturedforms)
        if (known.model == chosen) return known.program;
    Shader* form = HasPlainStages(chosen) ? GetResolveProgram(chosen, nullptr, false, false, true) : nullptr;
    untexturedforms.push_back({chosen, form != nullptr ? form : chosen});
    return untexturedforms.back().program;
}
