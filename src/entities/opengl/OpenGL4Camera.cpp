#include "entities/opengl/OpenGL4Camera.h"

#include <algorithm>
#include <cmath>

#include "core/Debug.h"
#include "entities/DirectionalLight.h"
#include "entities/Model.h"
#include "files/FileSystem.h"
#include "graphics/Buffer.h"
#include "graphics/Context.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Batch.h"
#include "graphics/Material.h"
#include "graphics/Texture.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2Material.h"
#include "graphics/opengl/OpenGL2Shader.h"
#include "scene/World.h"
#include "terrain/Terrain.h"

namespace {
// The texture the material shaders may read to pack normals (optional: not shipped).
const char* const NormalFitTexturePath = "Materials/Common/bfn.tex";
const int NormalFitUnit = 15;
// What the geometry buffer's colour textures store.
const int GeometryColorFormat = Texture::RGBA8;

// Whether the program writes the geometry buffer's second and third textures.
bool WritesGeometryExtras(Shader* shader)
{
    auto* program = dynamic_cast<OpenGL2Shader*>(shader);
    if (program == nullptr || program->GetProgram() == 0) return false;
    return glGetFragDataLocation(program->GetProgram(), "fragData1") == 1 &&
           glGetFragDataLocation(program->GetProgram(), "fragData2") == 2;
}

// Whether the last answer of a queued query hid its node or entity: the
// gathering culled something by it (hidden ones are asked again every render).
bool AnswerHides(const std::vector<OcclusionQuery*>& queries)
{
    return std::any_of(queries.begin(), queries.end(), [](OcclusionQuery* query) {
        return query->GetState() == OcclusionQuery::Available && query->GetResult() < 1;
    });
}

// Sides of the spot lights' cone.
const int VolumeSegments = 32;
// Segments of the point lights' sphere: every triangle of it is set up for
// every light on the software rasteriser, and a coarse sphere grown to hold
// the round one lights no other pixel (the light fades to nothing at its range).
const int SphereVolumeSegments = 8;
// The radius of the unit-diameter volumes.
const float VolumeRadius = 0.5f;
// The cone is made standing on y about its centre; the volume has its apex at the origin, pointing along +z.
const float ConeLift = -0.5f;
const float ConePitch = -90;
}

float OpenGL4Camera::InnerRadius(Surface* surface)
{
    float nearest = -1;
    for (int t = 0; t < surface->CountTriangles(); ++t)
    {
        Vec3 a = surface->GetVertexPosition(surface->GetTriangleVertex(t, 0));
        Vec3 b = surface->GetVertexPosition(surface->GetTriangleVertex(t, 1));
        Vec3 c = surface->GetVertexPosition(surface->GetTriangleVertex(t, 2));
        Vec3 normal = (b - a).Cross(c - a);
        // Degenerate triangles (at the poles) have no plane and hide nothing.
        if (normal.Length() <= 0) continue;
        float distance = std::fabs(normal.Normalize().Dot(a));
        if (nearest < 0 || distance < nearest) nearest = distance;
    }
    return nearest;
}

Camera* OpenGL4Camera::Make(Entity* parent)
{
    OpenGL4Camera* camera = new OpenGL4Camera;
    if (parent != nullptr) camera->SetParent(parent, true);
    return camera;
}

OpenGL4Camera::OpenGL4Camera()
{
    // Optional: a game without it renders without binding unit 15, and without a failure line per camera.
    if (FileSystem::GetFileType(NormalFitTexturePath) == FileSystem::File)
        normalfittexture = Ref<Texture>::Adopt(Texture::Load(NormalFitTexturePath, 0));
    BuildVolumes();
}

OpenGL4Camera::~OpenGL4Camera()
{
    resolvebatches.clear();
    resolveprograms.clear();
    normalfittexture = nullptr;
    spherevolume = nullptr;
    conevolume = nullptr;
    for (int level = 0; level < SampleLevels; ++level)
    {
        ambientshaders[level] = nullptr;
        for (int shadow = 0; shadow < ShadowUses; ++shadow)
            for (int quality = 0; quality < LightQualities; ++quality)
            {
                directionalshaders[level][shadow][quality] = nullptr;
                pointshaders[level][shadow][quality] = nullptr;
                spotshaders[level][shadow][quality] = nullptr;
            }
    }
}

void OpenGL4Camera::BuildVolumes()
{
    // The primitives are models in the current world, released at once: the camera keeps their surfaces.
    if (Model* sphere = Model::Sphere(SphereVolumeSegments))
    {
        spherevolume.Reset(sphere->GetSurface(0));
        if (spherevolume != nullptr)
        {
            spherevolume->FlipNormals();
            // Grown until its flattest face is as far out as the round sphere, so that it covers it whole.
            float inner = InnerRadius(spherevolume);
            if (inner > 0) spherevolume->Scale(VolumeRadius / inner, VolumeRadius / inner, VolumeRadius / inner);
        }
        sphere->Release();
    }
    if (Model* cone = Model::Cone(VolumeSegments))
    {
        conevolume.Reset(cone->GetSurface(0));
        if (conevolume != nullptr)
        {
            conevolume->Translate(0, ConeLift, 0);
            conevolume->Rotate(ConePitch, 0, 0);
            conevolume->FlipNormals();
        }
        cone->Release();
    }
}

void OpenGL4Camera::UpdateBuffers(int width, int height)
{
    Camera::UpdateBuffers(width, height);
    // One a script gave gets the three colour textures, kept while it fits.
    GiveGeometryTextures(width, height, GetBufferSamples());
}

void OpenGL4Camera::MakeRenderTarget()
{
    if (gbuffer != nullptr || !OwesRenderTarget()) return;
    OwedTarget owed = owedtarget;
    owedtarget = OwedTarget();
    // The depth texture alone at first: no colour texture is made only to be replaced.
    gbuffer = Buffer::Create(owed.width, owed.height, 0, 1, owed.samples);
    GiveGeometryTextures(owed.width, owed.height, owed.samples);
}

void OpenGL4Camera::GiveGeometryTextures(int width, int height, int samples)
{
    if (gbuffer == nullptr || gbuffer->CountColorTextures() >= GeometryColorTextures) return;
    for (int i = 0; i < GeometryColorTextures; ++i)
    {
        Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(width, height, GeometryColorFormat, 0, 1, samples));
        if (texture == nullptr) break;
        texture->SetFilter(Texture::Pixel);
        gbuffer->SetColorTexture(texture, i, 0);
    }
}

bool OpenGL4Camera::StoresEightBitGeometry()
{
    if (gbuffer == nullptr) return OwesRenderTarget();
    for (int i = 0; i < GeometryColorTextures; ++i)
    {
        Texture* color = gbuffer->GetColorTexture(i);
        if (color == nullptr || color->GetFormat() != GeometryColorFormat) return false;
    }
    Texture* depth = gbuffer->GetDepthTexture();
    return depth != nullptr && depth->GetFormat() == Texture::Depth;
}

Buffer* OpenGL4Camera::PictureBuffer(Buffer* target)
{
    if (gbuffer != nullptr && !posteffects.empty() && posteffectbuffers[0] != nullptr) return posteffectbuffers[0];
    return target;
}

bool OpenGL4Camera::BuildProjection(float width, float height, bool mirror)
{
    float n = range.x;
    float f = range.y;
    float s = projectionscale;
    if (projectionmode == Perspective)
    {
        // Into a frame buffer the picture is mirrored in y, so that it reads upright as a texture.
        if (mirror)
            projectionmatrix.SetFrustum(-n * s * aspect, n * s * aspect, -n * s, n * s, n, f);
        else
            projectionmatrix.SetFrustum(-n * s * aspect, n * s * aspect, n * s, -n * s, n, f);
        glFrontFace(mirror ? GL_CW : GL_CCW);
    }
    else if (projectionmode == Orthographic)
    {
        projectionmatrix.SetOrtho(-width / (2 * zoom), width / (2 * zoom), -height / (2 * zoom), height / (2 * zoom),
                                  -n, -f);
        if (mirror) projectionmatrix.j = projectionmatrix.j * -1.0f;
        glFrontFace(mirror ? GL_CW : GL_CCW);
    }
    else
        return false;
    // Points in front of the camera have positive z in its space.
    projectionmatrix.k = projectionmatrix.k * -1.0f;
    return true;
}

Material* OpenGL4Camera::DrawnMaterial(Batch* batch) const
{
    Surface* surface = batch->surface;
    Material* material = surface->material != nullptr ? surface->material.Get() : driver->fallbackmaterial.Get();
    // Draw mode 0 draws nothing.
    if (material == nullptr || material->drawmode == 0 || batch->instancecount < 1) return nullptr;
    return material;
}

bool OpenGL4Camera::GeometryExtrasRead(bool gathered)
{
    // The background of a render that keeps the depth, or that another pass lights, may be read.
    if (!gathered || !(clearmode & ClearDepth) || lightingmode != DeferredLighting || driver == nullptr) return true;
    // Post effects, scripts and hooks of the camera, and scripts that hold the target may read any texel.
    if (!posteffects.empty() || gbufferread || component != nullptr || HasHook(CameraBeginRenderHook) ||
        HasHook(CameraRenderHook))
        return true;
    // What the main pass draws besides its batches (terrain, the grid, debug drawing) may write neither texture.
    if ((world != nullptr && world->terrain != nullptr) || gridmode || debugnavigationmode || debugentityboxesmode ||
        debugphysicsmode || polygonmode != Filled)
        return true;
    Shader* checked = nullptr;
    for (Batch* batch : batches)
    {
        Material* material = DrawnMaterial(batch);
        if (material == nullptr) continue;
        auto* glmaterial = dynamic_cast<OpenGL2Material*>(material);
        Shader* shader = glmaterial != nullptr ? glmaterial->ChooseShader(Material::NormalPass) : nullptr;
        if (shader == checked) continue;
        if (shader == nullptr || !WritesGeometryExtras(shader)) return true;
        checked = shader;
    }
    return false;
}

void OpenGL4Camera::ClearTarget(bool gathered)
{
    GLbitfield mask = 0;
    if (clearmode & ClearColor) mask |= GL_COLOR_BUFFER_BIT;
    if (clearmode & ClearDepth) mask |= GL_DEPTH_BUFFER_BIT;
    if (mask == 0) return;
    glClearColor(clearcolor.x, clearcolor.y, clearcolor.z, clearcolor.w);
    if (gbuffer != nullptr)
    {
        // Each attachment is cleared through its own draw-buffer slot: changing
        // the draw buffers between clears would make the software rasteriser
        // finish a pass over the whole buffer for each set of them.
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
        glDrawBuffers(GeometryColorTextures, all);
        const GLfloat zero[] = {0, 0, 0, 0};
        if (GeometryExtrasRead(gathered))
        {
            glClearBufferfv(GL_COLOR, 1, zero);
            glClearBufferfv(GL_COLOR, 2, zero);
        }
        if (mask & GL_COLOR_BUFFER_BIT)
        {
            const GLfloat color[] = {clearcolor.x, clearcolor.y, clearcolor.z, clearcolor.w};
            glClearBufferfv(GL_COLOR, 0, color);
        }
        if (mask & GL_DEPTH_BUFFER_BIT) glClear(GL_DEPTH_BUFFER_BIT);
    }
    else
        glClear(mask);
    CheckGLError();
}

void OpenGL4Camera::Render(Entity* entity)
{
    FlushDrawing();
    Buffer* target = Buffer::GetCurrent();
    // The world's terrain keeps this camera's clipmaps and prepares its material.
    Terrain::UpdateCameraCache(this);
    CallFunction("Render");
    ResetStatistics();
    if (target == nullptr || driver == nullptr) return;
    bool mirror = dynamic_cast<Context*>(target) != nullptr;
    float width = static_cast<float>(target->GetWidth());
    float height = static_cast<float>(target->GetHeight());
    aspect = height > 0 ? width / height : 1;
    UpdateBuffers(target->GetWidth(), target->GetHeight());
    // The lit picture straight into the target when nothing can tell (OpenGL4CameraForward.cpp).
    DirectionalLight* onepass = entity == nullptr ? OnePassLight(target) : nullptr;
    if (onepass == nullptr) MakeRenderTarget();
    if (gbuffer != nullptr && onepass == nullptr)
    {
        gbuffer->Enable();
        mirror = false;
    }
    else
        target->Enable();
    // Drawn as into the geometry buffer.
    if (onepass != nullptr) mirror = false;
    if (normalfittexture != nullptr) normalfittexture->Bind(NormalFitUnit);
    if (driver->currentcontext == nullptr) return;
    ++renderframe;

    driver->renderingcamera = this;
    UpdateFrustum();
    leavesoutocclusionqueries = !occlusionqueriespay;
    bool hidden = false;  // an answer of the queries hid something in this render
    if (entity == nullptr)
    {
        CallHooks<Camera*>(CameraBeginRenderHook, this);
        // The lighting pass may leave out shadow stages nearer than everything drawn, when every
        // drawn thing is known by its box: scripts and debug drawing may draw anywhere (occlusion
        // queries write neither colour nor depth). Without such stages the bound is not gathered.
        bool bounded = projectionmode == Perspective && component == nullptr && !HasHook(CameraBeginRenderHook) &&
                       !debugnavigationmode && !debugentityboxesmode && !debugphysicsmode &&
                       lightingmode == DeferredLighting && DrawsDirectionalShadows();
        if (bounded)
            BeginDrawnDepth();
        else
            nearestdrawndepth = UnboundedDepth;
        gathering = true;
        CollectVisibleEntities();
        gathering = false;
        hidden = AnswerHides(pendingqueries);
        if (onepass != nullptr && !OnePassFits(onepass))
        {
            onepass = nullptr;
            FallBackFromOnePass();
        }
    }
    else
        nearestdrawndepth = UnboundedDepth;
    BuildProjection(width, height, mirror);
    Mat4 inverseview = mat.Inverse();
    driver->projectionmatrix = projectionmatrix;
    driver->projectioncameramatrix = projectionmatrix * inverseview;
    previousprojectionviewmatrix = projectionviewmatrix;
    projectionviewmatrix = driver->projectioncameramatrix;
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    CheckGLError();
    if (onepass != nullptr)
        BeginOnePass(onepass, target);
    else
        ClearTarget(entity == nullptr);

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    DrawBackground();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    viewmatrix = mat.Inverse();
    if (polygonmode == Points) glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
    if (polygonmode == Lines) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (polygonmode == Filled) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    CheckGLError();
    // The first lighting pass may draw the main pass's instances once more.
    if (onepass == nullptr) KeepResolveBatches(PictureBuffer(target), width, height);
    drawingbatches = true;
    DrawBatches();
    if (debugnavigationmode)
    {
        DrawNavigationMesh();
        DrawBatches();
    }
    drawingbatches = false;
    untexturedforms.clear();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    driver->SetShader(nullptr);
    if (AsksOcclusionQueries()) RenderOcclusionQueries();
    // Without a geometry buffer (a driver without deferred lighting) there is nothing to light.
    if (onepass != nullptr)
        EndOnePass(target);
    else if (lightingmode == DeferredLighting && gbuffer != nullptr)
        RenderLights(target);
    nearestdrawndepth = UnboundedDepth;
    ReleaseResolveBatches();
    visiblepointlights.clear();
    visiblespotlights.clear();
    // Queries that the lighting pass's culling queued wait for the next render's gathering.
    pendingqueries.clear();

    // With post effects the lit picture and the sorted pass go into post-effect buffer 0.
    Buffer* output = PictureBuffer(target);
    output->Enable();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    if (entity == nullptr)
        DrawSortedObjects();
    else
        Debug::Error("This should not happen!");
    occlusionqueriespay = polygonsdrawn >= OcclusionQueriesPayFromPolygons || hidden;
    // What the answers hid is missing from this render's figures: the threshold stays.
    if (!hidden) occlusionqueryminentities = MinEntitiesWorthAQuery(polygonsdrawn, instancesdrawn);
    leavesoutocclusionqueries = false;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    CallHooks<Camera*>(CameraRenderHook, this);
    if (output != target) RenderPostEffects(target);

    driver->renderingcamera = nullptr;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (dynamic_cast<Context*>(target) != nullptr)
    {
        glFrontFace(GL_CW);
        driver->projectionmatrix.SetOrtho(0, width, 0, height, -1, 1);
    }
    else
    {
        glFrontFace(GL_CCW);
        driver->projectionmatrix.SetOrtho(0, width, height, 0, -1, 1);
    }
    driver->SetShader(nullptr);
    CheckGLError();
    if (projectionmode == Orthographic && editorhandlemode) DrawDebug();
}
