#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Thread.h"
#include "math/AABB.h"
#include "navigation/NavGeom.h"
#include "navigation/RecastLibrary.h"

class NavMesh;
class NavMeshDebugger;
class Stream;
struct dtNavMeshCreateParams;

// One square of a navigation mesh's grid. A build turns the geometry that
// the mesh gathered for the tile into the library's tile data: Prepare and
// the gathering on the main thread, Build on a worker thread of its own, then
// AddToNavMesh on the main thread, which swaps the data into the mesh's
// Detour mesh and draws the tile's debug surfaces.
//
// While a build runs on its worker the main thread touches nothing of the
// tile but its thread and the finished flag; the worker touches nothing
// outside the tile but the owner's agent values, which never change.
class NavTile : public Object
{
public:
    // The area id Recast gives walkable ground, and the polygon flags it earns.
    static constexpr unsigned char WalkableArea = 63;
    static constexpr unsigned short WalkableFlags = 1;

    // A tile of no mesh, empty; the mesh sets its owner, position and box.
    NavTile();
    // Waits for a build still running, then Reset. The tile's data stays in the Detour mesh.
    ~NavTile() override;
    NavTile(const NavTile&) = delete;
    NavTile& operator=(const NavTile&) = delete;

    std::string GetClassName() const override { return "NavTile"; }
    // The tile record: the debug surfaces (count; per surface the primitive
    // type, the byte count and bytes of the positions, those of the indices),
    // then the size and bytes of the tile's data in the Detour mesh (size 0 and
    // no bytes when it is not there). Surfaces whose indices need 4 bytes are left out.
    void Write(Stream* stream) override;
    // ReadRecord.
    void Read(Stream* stream) override;
    // Replaces the tile's debug surfaces and Detour data with a record's. The
    // bytes come from outside (scene files): a damaged record (counts the
    // stream does not hold, positions that are not whole vertices, indices
    // that are not whole or outside the vertices, tile data that is not a
    // sound Detour tile of this position) prints an error line, leaves the
    // tile empty and out of the Detour mesh, and gives false.
    bool ReadRecord(Stream* stream);
    // Empties the tile: a build under way is dropped, its debug surfaces
    // cleared and its data taken out of the Detour mesh (a scene file's absent tile).
    void Clear();

    // Queues the tile (once) in the owner's rebuild list.
    virtual void Invalidate();
    // Main thread, after a build: calls the system hooks of id 5, empties the
    // geometry, takes the tile's old data out of the Detour mesh and, when the
    // build made data, draws the debug surfaces, frees the build's Recast
    // objects and adds the data to the Detour mesh (true). A refusal of
    // data the engine built is an engine error.
    virtual bool AddToNavMesh();
    // Frees the build's objects, its data and the geometry, and clears the
    // debug surfaces; the tile's data in the Detour mesh stays.
    virtual void Reset();
    // A new tile of the same owner, position, box and debug colour, empty.
    virtual NavTile* Copy();
    // Bytes of the tile's data in the Detour mesh; 0 when it is not there.
    virtual int GetDataSize();
    // Reset, the owner's build settings with this tile's bounds (widened by
    // the border), the heightfield and the empty Recast objects; false when
    // the heightfield cannot be made.
    virtual bool Prepare();
    // After Prepare: the longest contour edge in cells and the largest
    // simplification error of this build.
    void SetContourSettings(int maxedgelength, float maxedgeerror);
    // Worker: rasterizes the record's triangles that reach the tile, within
    // twice the agent radius on x and z, each walkable when less steep than
    // the owner's maximum slope.
    virtual void Rasterize(const NavGeom& geom);
    // Worker: the library's pipeline over the geometry into the tile's data.
    // False at the first step that fails (no data); true with data, or when
    // only the final packing of the data was refused (no data either).
    virtual bool Build();
    // Worker: frees the data of a build that did not finish.
    void DropData();

    // The area of a triangle for Recast: WalkableArea when its slope (the
    // angle of its normal, (c - b) x (a - b), from straight up) is below
    // maxslope degrees, else none (0).
    static unsigned char TriangleArea(const float* a, const float* b, const float* c, float maxslope);

    const NavMeshDebugger* GetDebugger() const { return debugger.get(); }
    NavMeshDebugger* GetDebugger() { return debugger.get(); }
    // The index of the tile in its owner's grid (tile x times tiles per side plus tile y).
    int GetIndex() const;
    // Whether a build's Recast objects are still held (a build not yet added).
    bool HoldsBuild() const { return solid != nullptr; }
    // The contour settings of the build in preparation.
    int GetMaxEdgeLength() const;
    float GetMaxEdgeError() const;

    int tilex = 0;  // column, along the world's x axis
    int tiley = 0;  // row, along the world's z axis
    AABB box;       // x and z from the grid, y the mesh's whole height
    NavMesh* owner = nullptr;
    int dirty = 0;        // 1 while queued for a rebuild
    bool queued = false;  // in the owner's rebuild list
    std::vector<NavGeom> geometry;  // the input of the next build
    Ref<Thread> thread;             // the worker of the build under way; set and cleared by the owner
    std::atomic<bool> finished{false};  // set by the worker when its build is over
    unsigned int tileref = 0;           // the tile's data in the Detour mesh; 0 when not there

private:
    void FillCreateParams(dtNavMeshCreateParams& params) const;
    // Frees the five Recast objects of a build.
    void FreeBuild();
    // Takes the tile out of the Detour mesh.
    void RemoveFromNavMesh();
    // ReadRecord's failure: the line, an empty tile.
    bool RefuseRecord();

    std::unique_ptr<NavMeshDebugger> debugger;
    RecastPtr<rcContext> context;  // logging and timers off; this tile's builds only
    RecastPtr<rcConfig> config;    // the owner's, with this tile's bounds
    RecastPtr<rcHeightfield> solid;
    RecastPtr<rcCompactHeightfield> compact;
    RecastPtr<rcContourSet> contours;
    RecastPtr<rcPolyMesh> polymesh;
    RecastPtr<rcPolyMeshDetail> detail;
    RecastPtr<unsigned char> navdata;  // the built or read data until Detour takes it
    int datasize = 0;
};
