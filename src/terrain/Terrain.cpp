/*
 * Sets up a world's terrain, keeps its physics shape and boxes in step with its scale, answers
 * picks and takes it all down again. Creation runs in a fixed order: the constructor makes
 * materials, meshes and shaders, the physics shape then supplies the array that holds the heights,
 * and textures and patches follow. The samples pointer borrows from the current shape, so the code
 * that replaces the shape also moves the pointer. A failed texture, shader or surface stays null
 * and is tested before use, so a terrain can exist without parts of its drawing side.
 */
#include "terrain/Terrain.h"

#include "core/Debug.h"
#include "entities/Camera.h"
#include "graphics/GraphicsDriver.h"
#include "math/PickInfo.h"
#include "physics/Collision.h"
#include "physics/PhysicsDriver.h"
#include "physics/Shape.h"
#include "scene/World.h"
#include "terrain/TerrainPatch.h"
#include "terrain/TerrainPatchMeshes.h"

namespace {
// Indexed by material number, so the order must match TerrainMaterial, TexturedMaterial,
// SolidMaterial and WireframeMaterial.
const char* const MaterialShaderPaths[Terrain::MaterialCount] = {
    "Shaders/Terrain/terrain.shader", "Shaders/Terrain/textured.shader", "Shaders/Terrain/solid.shader",
    "Shaders/Terrain/wireframe.shader"};
const char* const ClipmapShaderPath = "Shaders/Terrain/clipmap.shader";
const char* const ClearShaderPath = "Shaders/Terrain/clear.shader";
const char* const UpdateNormalsShaderPath = "Shaders/Terrain/updatenormals.shader";
const char* const StampShaderPath = "Shaders/Terrain/stamp.shader";
// The flat normal texture: every texel points straight up in tangent space.
const int FlatNormalSize = 64;
const unsigned char FlatNormalTexel[4] = {127, 127, 255, 255};
const int QuadCorners = 4;

// Subtracting 1 flips the lowest set bit and the zeros below it, so the AND is 0 only when a
// single bit was set: 64 & 63 is 0, but 96 & 95 is 64. The first test keeps out 0, which would
// pass the second.
bool PowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Remembers the driver's render target and makes it current again at the end of the scope.
class RenderTargetKeeper
{
public:
    RenderTargetKeeper() : driver(GraphicsDriver::GetCurrent()), previous(driver->currentbuffer) {}
    ~RenderTargetKeeper()
    {
        if (driver->currentbuffer != previous) Buffer::SetCurrent(previous);
    }
    // A copy would put the target back a second time, at the end of its own scope.
    RenderTargetKeeper(const RenderTargetKeeper&) = delete;
    RenderTargetKeeper& operator=(const RenderTargetKeeper&) = delete;

private:
    GraphicsDriver* driver;
    Buffer* previous;
};
}

Terrain* Terrain::Create(int size, bool editable)
{
    World* world = World::GetCurrent();
    // Both refusals come before anything is allocated or registered, so returning null leaves
    // nothing to undo.
    if (world == nullptr || world->terrain != nullptr) return nullptr;
    if (size < SmallestSize || size > LargestSize || !PowerOfTwo(size)) return nullptr;
    RenderTargetKeeper target;

    Terrain* terrain = new Terrain(size);
    world->terrain = terrain;
    // samples is still null here; this call makes the first shape and points samples at its array.
    // It must come before CreatePatches, whose boxes are made from the heights.
    terrain->UpdateShape();

    int format = editable ? Texture::EditableHeightmap : Texture::Intensity16;
    terrain->heightmap = Ref<Texture>::Adopt(Texture::Create(size, size, format, 0, 1, 0));
    if (terrain->heightmap != nullptr)
    {
        terrain->heightmap->SetClampMode(true, true, false);
        terrain->heightmap->SetFilter(Texture::Smooth);
    }
    // Only an editable terrain gets the editor's views of its heights.
    int shadedmaterials = editable ? MaterialCount : 1;
    // A terrain that is not editable stops after index 0. Its other three materials still exist
    // and receive the heightmap below, but no shader is loaded for them.
    for (int index = 0; index < shadedmaterials; ++index)
    {
        if (terrain->materials[index] == nullptr) continue;
        Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load(MaterialShaderPaths[index]));
        if (shader != nullptr) terrain->materials[index]->SetShader(shader, 0);
    }
    terrain->normalmapbuffer = Ref<Buffer>::Adopt(Buffer::Create(size, size, 1, 0, 0));
    if (terrain->normalmapbuffer != nullptr && terrain->normalmapbuffer->GetColorTexture(0) != nullptr)
        terrain->normalmapbuffer->GetColorTexture(0)->SetFilter(Texture::Smooth);
    for (const Ref<Material>& material : terrain->materials)
        if (material != nullptr) material->SetTexture(terrain->heightmap, 0);
    if (terrain->materials[SolidMaterial] != nullptr && terrain->normalmapbuffer != nullptr)
        terrain->materials[SolidMaterial]->SetTexture(terrain->normalmapbuffer->GetColorTexture(0), 1);

    terrain->CreatePatches();
    terrain->SetPosition(0, 0, 0);
    // The boxes are made; what waits is the first update after the heights arrive.
    for (const std::unique_ptr<TerrainPatch>& patch : terrain->patches) patch->boundsdirty = true;
    return terrain;
}

Terrain::Terrain(int size) : size(size)
{
    SetClass(TerrainClass);
    SetPickMode(PolygonPick);
    SetCollisionType(Collision::Scene);
    CreateDrawingResources();
    for (Ref<Material>& material : materials)
    {
        material = Ref<Material>::Adopt(Material::Create());
        // A camera's editor render modes never swap their own shader in for the terrain's.
        if (material != nullptr) material->alwaysuseshader = true;
    }
    // Plain pointers for the mesh builder; lodsurfaces keeps the references. The patches share
    // these five surfaces, so a change to one shows in every patch drawn at that level.
    Surface* surfaces[LodCount];
    for (int level = 0; level < LodCount; ++level)
    {
        lodsurfaces[level] = Ref<Surface>::Adopt(Surface::Create());
        surfaces[level] = lodsurfaces[level];
        if (surfaces[level] != nullptr) surfaces[level]->SetMaterial(materials[TerrainMaterial]);
    }
    // Without a graphics driver there are no surfaces to fill.
    if (lodsurfaces[0] != nullptr) BuildTerrainPatchMeshes(surfaces);
}

void Terrain::CreateDrawingResources()
{
    quad = Ref<Surface>::Adopt(Surface::Create());
    if (quad != nullptr)
    {
        // All four vertices start at the origin because the corners are rewritten for each layer
        // painted. Only the triangles are fixed here, sharing the diagonal from corner 0 to corner
        // 2.
        for (int corner = 0; corner < QuadCorners; ++corner) quad->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1);
        quad->AddTriangle(0, 1, 2);
        quad->AddTriangle(0, 2, 3);
    }

    flatnormaltexture = Ref<Texture>::Adopt(Texture::Create(FlatNormalSize, FlatNormalSize, Texture::RGBA, 0, 1, 0));
    if (flatnormaltexture != nullptr)
    {
        std::vector<unsigned char> texels(static_cast<size_t>(FlatNormalSize) * FlatNormalSize * 4);
        // i % 4 walks the four channels, so each group of four bytes repeats the same texel over
        // 64 * 64 * 4 = 16384 bytes.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = FlatNormalTexel[i % 4];
        flatnormaltexture->SetPixels(reinterpret_cast<const char*>(texels.data()), 0, 0, 0);
        flatnormaltexture->GenerateMipmaps();
    }

    stampshader = Ref<Shader>::Adopt(Shader::Load(StampShaderPath));
    updatenormalsshader = Ref<Shader>::Adopt(Shader::Load(UpdateNormalsShaderPath));
    clearshader = Ref<Shader>::Adopt(Shader::Load(ClearShaderPath));
    clipmapshader = Ref<Shader>::Adopt(Shader::Load(ClipmapShaderPath));
    ComputeClipmapRanges();

    // The 2-D drawing shaders place corner k of a quad at the vertex whose x is k.
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    indexedquad = Ref<Surface>::Adopt(driver != nullptr ? driver->CreateSurface() : nullptr);
    if (indexedquad != nullptr)
    {
        indexedquad->AddVertex(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1);
        indexedquad->AddVertex(1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1);
        indexedquad->AddVertex(2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1);
        indexedquad->AddVertex(3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1);
        indexedquad->AddTriangle(0, 1, 2);
        indexedquad->AddTriangle(2, 3, 0);
    }
}

Terrain::~Terrain()
{
    ClearClipmapShaders();
    for (int group = 0; group < AlphaMapCount; ++group) ReleaseAlphaMap(group);
    if (world != nullptr)
    {
        // The pointer is cleared only if it still names this terrain, so another one recorded
        // there is left alone.
        if (world->terrain == this) world->terrain = nullptr;
        // The caches show this terrain's layers: the cameras make new ones for the next terrain.
        for (SceneCamera* view = world->cameras.Front(); view != nullptr; view = CameraList::Next(view))
            if (auto* camera = dynamic_cast<Camera*>(view->GetEntity())) camera->terraincache.reset();
    }
    // Done by hand, not left to the member destructors, so the patches go while the terrain's
    // other members still exist.
    patches.clear();
}

void Terrain::CreatePatches()
{
    // Divides without remainder, since Create admits only powers of two from 64 up: 1024 samples
    // give 16 patches per side and 256 in all.
    patchcount = size / PatchSize;
    patches.resize(static_cast<size_t>(patchcount) * patchcount);
    for (int gridx = 0; gridx < patchcount; ++gridx)
        for (int gridz = 0; gridz < patchcount; ++gridz)
        {
            TerrainPatch* patch = new TerrainPatch(this, gridx, gridz);
            patches[static_cast<size_t>(gridx) * patchcount + gridz].reset(patch);
            patch->InvalidateRecursiveAABB();
            patch->UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
            patch->UpdateOctree(true);
        }
}

TerrainPatch* Terrain::GetPatch(int gridx, int gridz)
{
    // Each coordinate is tested by itself because a bad pair can still give a valid index: with 16
    // per side, (1, -1) would give 15, which is patch (0, 15).
    if (gridx < 0 || gridz < 0 || gridx >= patchcount || gridz >= patchcount) return nullptr;
    return patches[static_cast<size_t>(gridx) * patchcount + gridz].get();
}

Surface* Terrain::GetLodSurface(int level)
{
    return level >= 0 && level < LodCount ? lodsurfaces[level].Get() : nullptr;
}

Material* Terrain::GetMaterial(int index)
{
    return index >= 0 && index < MaterialCount ? materials[index].Get() : nullptr;
}

Entity* Terrain::Copy(bool)
{
    return nullptr;
}

Entity* Terrain::Instance(bool)
{
    return nullptr;
}

// The exact comparison spares an unchanged scale the cost of a new shape. Entity::SetScale has to
// run before UpdateShape, which reads the new scale from the member.
void Terrain::SetScale(float x, float y, float z)
{
    if (x == scale.x && y == scale.y && z == scale.z) return;
    Entity::SetScale(x, y, z);
    InvalidateClipmaps();
    UpdateShape();
}

void Terrain::UpdateAABB(int mask)
{
    if (world != nullptr && (mask & LocalAABB)) localaabb = world->bounds;
    if (world != nullptr && (mask & GlobalAABB))
    {
        aabb = world->bounds;
        UpdateAllPatchBoxes();
    }
    // The local and global bits are removed even when there is no world; those boxes then keep
    // their old values. Whatever else was asked for goes to the entity: local plus recursive
    // arrives there as recursive alone.
    int rest = mask & ~(LocalAABB | GlobalAABB);
    if (rest != 0) Entity::UpdateAABB(rest);
}

void Terrain::UpdateAllPatchBoxes()
{
    for (const std::unique_ptr<TerrainPatch>& patch : patches)
    {
        // The box comes first, because the patch's place in the octree depends on it.
        patch->UpdateAABB(LocalAABB | GlobalAABB | RecursiveAABB);
        patch->UpdateOctree(false);
    }
}

Mat4 Terrain::GetPhysicsShapeMatrix()
{
    Vec3 position = GetPosition(true);
    // Half the width in world units: 1024 samples at spacing 2 give 1024, so the corner sample
    // lies 1024 below the position on x and z, and sample 512 lies at the position itself.
    float half = size * scale.x * 0.5f;
    Mat4 matrix;
    matrix.t = Vec4(position.x - half, position.y, position.z - half, 1);
    return matrix;
}

void Terrain::DropShapeMeshes()
{
    if (shape != nullptr && shape->kind == Shape::HeightfieldShape) shape->FinishParts();
}

// Builds a new shape from the current samples and swaps it in. If the driver is absent or makes no
// shape, the old shape and samples pointer stay as they were.
void Terrain::UpdateShape()
{
    if (physicsdriver == nullptr) return;
    Shape* made = physicsdriver->CreateHeightfieldShape(size, samples, scale.x, scale.y);
    if (made == nullptr) return;
    unsigned short* elevations = made->GetElevations();
    // A driver without heightfields keeps the samples where they are.
    if (elevations != nullptr) samples = elevations;
    // The order matters: the new shape has been filled from the old array and samples already
    // points into it, so the old shape can now be let go. The call names Entity because the
    // terrain's own SetShape refuses any replacement. The Release after it gives up the reference
    // from creation and leaves the entity's.
    Entity::SetShape(made, Mat4());
    made->Release();
}

void Terrain::SetShape(Shape* newshape, const Mat4&)
{
    // Another shape would free the heights under the patches, the picks and the height queries.
    if (newshape != shape) Debug::Warning("A terrain keeps its heightfield shape.");
}

bool Terrain::Pick(const Vec3& p0, const Vec3& p1, PickInfo& pickinfo, float radius, bool closest, bool recursive,
                   int collisiontype)
{
    // Decides whether the segment meets the heightfield itself. A collision type of -1 does so
    // only when shadowmode is 1; in the remaining cases the entity pick handles everything.
    bool ownshape = pickmode == PolygonPick && (collisiontype != -1 || shadowmode == 1) && shape != nullptr;
    if (!ownshape) return Entity::Pick(p0, p1, pickinfo, radius, closest, recursive, collisiontype);

    // The heightfield shape is centred on its grid in the terrain's space; the terrain is never turned.
    Vec3 origin = GetPosition(true);
    // Moving both ends by the origin is enough, since the terrain is not turned and the shape was
    // built at its scale. With the origin at x = 100, an end at x = 130 becomes 30, and adding the
    // origin to the hit undoes the shift.
    bool hit = shape->Pick(p0 - origin, p1 - origin, pickinfo, Vec3(0, 0, 0), closest);
    if (hit)
    {
        pickinfo.position = pickinfo.position + origin;
        pickinfo.entity = this;
        pickinfo.surface = nullptr;
        // When any hit will do, the children need not be tried.
        if (!closest) return true;
        // The second pick ends at the ground hit, so it covers only the stretch in front of it. If
        // it finds nothing, hit is still true and the last line reports the ground.
        Vec3 end = pickinfo.position;
        if (Entity::Pick(p0, end, pickinfo, radius, closest, recursive, 0)) return true;
    }
    else if (Entity::Pick(p0, p1, pickinfo, radius, closest, recursive, collisiontype))
        return true;
    return hit;
}

