/*
 * Builds, configures and tears down a view onto a world, and keeps the camera's frustum, box and
 * render target in step with its settings. Projection setters store a value and then call
 * UpdateFrustum, and the frustum hull in turn supplies the global box. The render target has a
 * split life: UpdateBuffers decides whether one is needed and notes its size as owed,
 * MakeRenderTarget creates it on demand, and ReleaseBuffers drops it with the post-effect buffers.
 * Projected shadows are queued by Draw while entities are gathered and rendered later by
 * RenderProjectedShadows.
 */
#include "entities/Camera.h"

#include "core/Stream.h"
#include "geometry/ConvexHull.h"
#include "graphics/Buffer.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "math/Math.h"
#include "scene/World.h"

namespace {
// The sample counts a render target takes.
const int SampleCounts[] = {1, 2, 4, 8, 16, 32};

// The filled unit cube: per face its outward normal and its four corners in
// the order of the texture coordinates (0,0), (0,1), (1,1), (1,0); the faces
// z-, z+, x-, x+, y-, y+.
struct BoxFace
{
    float normal[3];
    float corners[4][3];
    // The flag keeps the winding uniform: in each emitted triangle (a, b, c) the cross product (b
    // - a) x (c - a) points along the face normal. For z-, (0,2,0) x (2,2,0) gives (0,0,-4), so
    // its corners go in listed order; z+ lists the same x and y and must be reversed.
    bool forward;  // triangles (0,1,2), (0,2,3); else (2,1,0), (3,2,0)
};
const BoxFace BoxFaces[] = {
    {{0, 0, -1}, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, true},
    {{0, 0, 1}, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}}, false},
    {{-1, 0, 0}, {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}}, false},
    {{1, 0, 0}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, true},
    {{0, -1, 0}, {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1}}, false},
    {{0, 1, 0}, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, true},
};
const float BoxTexCoords[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// The outline: eight corners and twelve edges.
const float WireCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},
                                 {-1, 1, -1},  {1, 1, -1},  {1, 1, 1},  {-1, 1, 1}};
// Indices into WireCorners: four edges around the bottom (y = -1), four around the top, then four
// uprights joining corner i to corner i + 4.
const int WireEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Brings the corner tables from -1..1 down to -0.5..0.5, so the cube has edge length 1 and scaling
// it by a box's size gives that box.
const float HalfSize = 0.5f;
const int LinePrimitives = 2;
}

Camera* Camera::Create(Entity* parent)
{
    return GraphicsDriver::GetCurrent()->CreateCamera(parent);
}

Camera::Camera()
{
    SetClass(CameraClass);
    occlusioncullingmode = true;
    frustum.reset(ConvexHull::Box(1, 1, 1));
    if (world != nullptr) world->cameras.PushFront(this);
    BuildBoxSurfaces();
    // A new camera culls with its view volume, not with the unit box, before it first moves or renders.
    UpdateFrustum();
}

Camera::~Camera()
{
    // Runs while the camera is still whole, because script effects get their "Detach" call here.
    ClearPostEffects();
    ClearBatches();
    ReleaseBuffers();
    if (driver != nullptr && driver->renderingcamera == this) driver->renderingcamera = nullptr;
    if (world != nullptr) world->cameras.Erase(this);
    projectedshadowowners.clear();
    if (shadowowner != nullptr)
    {
        // The member is cleared before the owner is called, so anything that asks this camera for
        // its shadow owner during Forget or SetShadowMode already gets null.
        Entity* owner = shadowowner;
        shadowowner = nullptr;
        if (owner->projectedshadow != nullptr) owner->projectedshadow->Forget(this);
        owner->SetShadowMode(0);
    }
    frustum.reset();
    // These are plain pointers to queries that occlusionqueries also lists, so they go before the
    // queries are deleted. The loop below ends only because a deleted query takes itself off that
    // list.
    pendingqueries.clear();
    while (OcclusionQuery* query = occlusionqueries.Front()) delete query;
    boxsurface = nullptr;
    wireboxsurface = nullptr;
}

void Camera::BuildBoxSurfaces()
{
    // Without a driver both surfaces stay null, so users of them must allow for that.
    if (driver == nullptr) return;
    boxsurface = Ref<Surface>::Adopt(driver->CreateSurface());
    wireboxsurface = Ref<Surface>::Adopt(driver->CreateSurface());
    if (boxsurface != nullptr)
    {
        for (const BoxFace& face : BoxFaces)
        {
            // Faces share no vertices, since each needs its own normal at the corners. For the
            // third face (x-) first is 8, and its reversed triangles are (10,9,8) and (11,10,8).
            int first = boxsurface->CountVertices();
            for (int k = 0; k < 4; ++k)
            {
                const float* c = face.corners[k];
                boxsurface->AddVertex(c[0] * HalfSize, c[1] * HalfSize, c[2] * HalfSize, face.normal[0],
                                      face.normal[1], face.normal[2], BoxTexCoords[k][0], BoxTexCoords[k][1]);
            }
            if (face.forward)
            {
                boxsurface->AddTriangle(first, first + 1, first + 2);
                boxsurface->AddTriangle(first, first + 2, first + 3);
            }
            else
            {
                boxsurface->AddTriangle(first + 2, first + 1, first);
                boxsurface->AddTriangle(first + 3, first + 2, first);
            }
        }
    }
    if (wireboxsurface != nullptr)
    {
        wireboxsurface->primitivetype = LinePrimitives;
        for (const auto& corner : WireCorners)
            wireboxsurface->AddVertex(corner[0] * HalfSize, corner[1] * HalfSize, corner[2] * HalfSize);
        for (const auto& edge : WireEdges)
        {
            wireboxsurface->AddIndice(edge[0]);
            wireboxsurface->AddIndice(edge[1]);
        }
    }
}

void Camera::UpdateMatrix()
{
    // The frustum follows the matrix it is built from.
    Entity::UpdateMatrix();
    UpdateFrustum();
}

void Camera::UpdateAABB(int mask)
{
    if (mask & GlobalAABB) BoxFromFrustum();
    // Both box bits are masked out so that the base class does not replace the frustum's box with
    // one of its own.
    Entity::UpdateAABB(mask & ~(LocalAABB | GlobalAABB));
}

void Camera::BoxFromFrustum()
{
    aabb = frustum->aabb;
    if (pickmode == SpherePick)
    {
        // The box only ever grows here: at x = 10 with a pick radius of 2 it spans at least 8 to
        // 12, however narrow the frustum is.
        Vec3 p = GetViewPosition();
        aabb.min = Math::Min(aabb.min, p - pickradius);
        aabb.max = Math::Max(aabb.max, p + pickradius);
    }
    aabb.Update();
}

Entity* Camera::Copy(bool recursive)
{
    // The driver makes the copy because Camera itself is abstract; no parent is passed, so the
    // copy starts as a root.
    Camera* copy = driver != nullptr ? driver->CreateCamera(nullptr) : nullptr;
    if (copy == nullptr) return nullptr;
    CopySettingsTo(copy, 1);
    if (recursive) CopyKids(copy, 1);
    return copy;
}

Entity* Camera::Instance(bool recursive)
{
    Camera* copy = driver != nullptr ? driver->CreateCamera(nullptr) : nullptr;
    if (copy == nullptr) return nullptr;
    CopySettingsTo(copy, 0);
    if (recursive) CopyKids(copy, 0);
    return copy;
}

void Camera::CopySettingsTo(Camera* target, int mode)
{
    if (target == nullptr) return;
    target->clearcolor = GetClearColor();
    target->clearmode = clearmode;
    target->range = GetRange();
    // The copy renders with this projection scale while it reports its own zoom.
    target->projectionscale = projectionscale;
    target->projectionmatrix = projectionmatrix;
    CopyTo(target, mode);
}

void Camera::Draw(SceneCamera* camera, bool recursive, bool sorted)
{
    Camera* drawing = camera != nullptr ? dynamic_cast<Camera*>(camera->GetEntity()) : nullptr;
    if (projectedshadowcamera && shadowowner != nullptr && shadowowner->parent == nullptr &&
        shadowowner->shadowredraw && drawing != nullptr)
    {
        // Clearing the flag queues the owner once, even if several cameras reach this shadow
        // camera before the flag is set again. The queued reference keeps the owner alive until
        // its shadow is rendered.
        shadowowner->shadowredraw = false;
        drawing->projectedshadowowners.push_back(Ref<Entity>(shadowowner));
    }
    Entity::Draw(camera, recursive, sorted);
}

void Camera::RenderProjectedShadows()
{
    // Taken out first: a shadow's render is a camera render of its own.
    std::vector<Ref<Entity>> owners;
    // An owner queued while the loop runs lands in the emptied member list and waits for the next
    // call, so the vector being walked never changes.
    owners.swap(projectedshadowowners);
    for (Ref<Entity>& owner : owners) owner->UpdateProjectedShadow();
}

void Camera::SetMultisampleMode(int samples)
{
    if (samples == multisamplemode) return;
    bool known = false;
    for (int count : SampleCounts) known = known || count == samples;
    if (!known)
    {
        multisamplemode = 0;
        return;
    }
    // A known count is capped, not refused: 16 on a driver that allows 8 stores 8. Without a
    // driver the cap is 1.
    int largest = driver != nullptr ? driver->GetMaxTextureSamples() : 1;
    multisamplemode = samples < largest ? samples : largest;
}

void Camera::ReleaseBuffers()
{
    // gbuffer is a plain pointer holding one counted reference, so it is released by hand; the
    // post-effect buffers are Refs and let go when set to null.
    if (gbuffer != nullptr) gbuffer->Release();
    gbuffer = nullptr;
    owedtarget = OwedTarget();
    for (Ref<Buffer>& buffer : posteffectbuffers) buffer = nullptr;
}

void Camera::SetZoom(float newzoom)
{
    if (newzoom == zoom) return;
    zoom = newzoom;
    // The angle is in degrees, so the scale is in effect 1 / zoom: zoom 2 gives 0.5, a view half
    // as high at distance 1.
    projectionscale = static_cast<float>(Math::Tan(45.0) / static_cast<double>(zoom));
    UpdateFrustum();
}

void Camera::SetFOV(float fov)
{
    // A FOV of 90 gives zoom 1, and 60 gives about 1.73; GetFOV inverts this from the stored zoom.
    SetZoom(1 / Math::Tan(fov / 2));
}

float Camera::GetFOV()
{
    return 2 * Math::ATan(1 / zoom);
}

void Camera::SetRange(float nearrange, float farrange)
{
    range = Vec2(nearrange, farrange);
    UpdateFrustum();
}

void Camera::SetProjectionMode(int mode)
{
    projectionmode = mode;
    UpdateFrustum();
}

void Camera::SetClearColor(const Vec4& color)
{
    clearcolor = Vec4(color.x, color.y, color.z, color.w);
}

void Camera::SetClearColor(float r, float g, float b, float a)
{
    clearcolor = Vec4(r, g, b, a);
}

void Camera::SetReservedObject(Object* object)
{
    reservedobject.Reset(object);
}

void Camera::SetReservedVector(float x, float y, float z, float w)
{
    reservedvector = Vec4(x, y, z, w);
    reservedvectorset = true;
}

void Camera::SetReservedPair(int a, int b)
{
    reservedpair[0] = a;
    reservedpair[1] = b;
}

void Camera::ResetStatistics()
{
    octreenodesvisited = 0;
    polygonsdrawn = 0;
    batchesdrawn = 0;
    instancesdrawn = 0;
    entitiestested = 0;
}

void Camera::WriteSettings(Stream* stream)
{
    // The order of these writes is the record's layout, so a reader must take the fields in the
    // same order. The zoom is stored as a FOV in degrees.
    Entity::Write(stream);
    stream->WriteFloat(GetFOV());
    clearcolor.Write(stream);
    stream->WriteInt(projectionmode);
    stream->WriteInt(polygonmode);
    stream->WriteInt(clearmode);
    range.Write(stream);
    WriteKids(stream);
}

bool Camera::RendersWithWorld()
{
    return !Hidden() && projectionmode != NoProjection && !light && !projectedshadowcamera;
}

void Camera::GetUniforms(Uniforms& uniforms)
{
    uniforms.projectioncameramatrix = projectionviewmatrix;
    uniforms.position = GetViewPosition();
    uniforms.drawmode = polygonmode;
    uniforms.projectionmode = projectionmode;
    // A camera outside a world gets no ambient light.
    uniforms.ambient = world != nullptr ? world->GetAmbientLight() : Vec4(0, 0, 0, 0);
    uniforms.range = GetRange();
    uniforms.zoom = zoom;
    uniforms.matrix = mat;
    uniforms.previousprojectioncameramatrix = previousprojectionviewmatrix;
}

void Camera::UpdateBuffers(int width, int height)
{
    bool needed = lightingmode == DeferredLighting && driver != nullptr && driver->deferredlightinglevel > 0;
    if (gbuffer != nullptr)
    {
        Texture* color = gbuffer->GetColorTexture(0);
        // The null check on color must precede the sample test that reads through it. The
        // comparison uses GetBufferSamples because a multisample mode of 0 still means a target
        // with 1 sample.
        bool fits = !gbuffer->IsBackBuffer() && gbuffer->GetDepthTexture() != nullptr && color != nullptr &&
                    color->GetMultisampleMode() == GetBufferSamples() && gbuffer->GetWidth() == width &&
                    gbuffer->GetHeight() == height;
        if (!needed || !fits) ReleaseBuffers();
    }
    // The debt is worked out afresh on each call, so a size noted by an earlier render cannot
    // outlive a resize or a change of lighting mode.
    owedtarget = OwedTarget();
    // A size the driver refuses owes nothing: the render goes on without a target, as when it is refused.
    if (needed && gbuffer == nullptr && width > 0 && height > 0 && width <= driver->maxtexturesize &&
        height <= driver->maxtexturesize)
        owedtarget = {width, height, GetBufferSamples()};
    // Buffer 0 with any effect, buffer 1 with two or more; each of the target's size.
    for (size_t i = 0; i < 2; ++i)
    {
        // One effect wants only buffer 0, as 1 > 0 holds but 1 > 1 does not; two effects want
        // both.
        bool wanted = needed && posteffects.size() > i;
        Ref<Buffer>& buffer = posteffectbuffers[i];
        if (buffer != nullptr && (!wanted || buffer->GetWidth() != width || buffer->GetHeight() != height))
            buffer = nullptr;
        if (wanted && buffer == nullptr) buffer = Ref<Buffer>::Adopt(Buffer::Create(width, height, 1, 1, 0));
    }
}

void Camera::MakeRenderTarget()
{
    if (gbuffer != nullptr || !OwesRenderTarget()) return;
    gbuffer = Buffer::Create(owedtarget.width, owedtarget.height, 1, 1, owedtarget.samples);
    // Cleared even if Create returned null, so a failed creation is not tried again until
    // UpdateBuffers notes a new debt.
    owedtarget = OwedTarget();
}

Buffer* Camera::GetRenderTarget()
{
    // Set before the target is made and left set, even when nothing is owed and null is returned.
    gbufferread = true;
    MakeRenderTarget();
    return gbuffer;
}

void Camera::SetRenderTarget(Buffer* buffer)
{
    if (buffer != nullptr) gbufferread = true;
    if (buffer == gbuffer) return;
    // The new reference is taken before the release, because buffer may be one of the post-effect
    // buffers, whose last reference ReleaseBuffers could drop. Passing null just releases
    // everything held.
    if (buffer != nullptr) buffer->AddRef();
    ReleaseBuffers();
    gbuffer = buffer;
}
