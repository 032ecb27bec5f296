#pragma once
#include "core/Ref.h"
#include "graphics/Surface.h"
#include "math/Vec3.h"
#include "scene/Entity.h"

class Terrain;

// A square of 64 x 64 sample steps of a terrain: a root entity of the world,
// placed in the octree by its own box, that draws one of the terrain's five
// shared detail meshes. Its terrain holds it; it keeps a plain pointer back.
// Its class name is the root class's ("Object"): scripts have always seen it so.
class TerrainPatch : public Entity
{
public:
    // Perspective cameras pick the detail level by distance in these units of the terrain's x scale.
    static constexpr double DetailDistance = 128.0 * 5.0;

    TerrainPatch(Terrain* terrain, int gridx, int gridz);
    ~TerrainPatch() override;

    std::string GetClassName() const override { return "Object"; }
    // Never copied or instanced: null.
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // Local: the box over the 65 x 65 samples the patch mesh spans, in terrain
    // space; global: that box carried into world space by the terrain's matrix.
    void UpdateAABB(int mask) override;

    // The detail level (0 finest to 4) a camera draws the patch with: by the
    // distance from the camera to the patch's global box centre for a
    // perspective camera (projection mode 1), by the zoom otherwise.
    int GetDetailLevel(const Vec3& cameraposition, int projectionmode, float zoom);
    // Which of the terrain's four materials (Terrain::TerrainMaterial ...
    // WireframeMaterial) a camera's render mode draws with: normal 3, textured
    // 2, solid 1 and wireframe 0 in that order; -1 for any other mode (the mesh
    // keeps its material).
    static int GetMaterialIndex(int rendermode);
    // One instance of the shared mesh of the camera's detail level, in the
    // patch's third colour, into the camera's batches. The patch's matrix
    // takes only the terrain's scale (the terrain is never turned or moved);
    // the mesh takes the material of the camera's render mode. No hooks run.
    void Draw(SceneCamera* camera, bool recursive, bool sorted) override;
    // A projected shadow falls on the patch's samples under the receiver's box:
    // a grid of them at the terrain's heights, two triangles per cell.
    void AddShadowReceiverGeometry(ShadowReceiver& receiver) override;

    // Every vertex of the five shared meshes takes the height of the sample under it
    // (normalised): the last patch to run it sets the heights for all.
    void UpdateVertexHeights();

    Terrain* GetTerrain() const { return terrain; }

    const int gridx;    // column, along x
    const int gridz;    // row, along z
    Vec3 corner;        // terrain-space corner of the patch: ((gridx / n - 0.5) size, 0, (gridz / n - 0.5) size)
    bool boundsdirty = true;  // the local box lags behind the heights

private:
    Terrain* terrain;  // the owner; not counted
    Ref<Surface> lodsurfaces[5];
};
