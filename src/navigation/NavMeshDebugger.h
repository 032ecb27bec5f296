#pragma once
#include <vector>

#include <DebugDraw.h>

#include "core/Ref.h"
#include "graphics/Material.h"
#include "graphics/Surface.h"
#include "math/Vec4.h"

// The sink the library's debug drawing draws into: every block it draws
// (begin, vertices, end) becomes one engine surface, kept until Clear. Points
// are not kept, nor blocks without vertices; quads become two triangles each,
// lines pairs of vertices. The colours the library passes are dropped (every
// vertex is white): the drawing colours a surface as a whole. Every surface
// gets the material "Materials/Common/NavMesh.mat". Without a graphics driver
// no surface is made and nothing is kept.
class NavMeshDebugger : public duDebugDraw
{
public:
    // Red, green and blue drawn from Math::Random, alpha 0.5.
    NavMeshDebugger();
    ~NavMeshDebugger() override;
    NavMeshDebugger(const NavMeshDebugger&) = delete;
    NavMeshDebugger& operator=(const NavMeshDebugger&) = delete;

    void depthMask(bool) override {}
    void texture(bool) override {}
    // Opens a block of the primitive (DU_DRAW_POINTS to DU_DRAW_QUADS); the size is not used.
    void begin(duDebugDrawPrimitives primitive, float size) override;
    // The forms with texture coordinates leave the surface's box alone; the
    // others grow it to hold the vertex.
    void vertex(float x, float y, float z, unsigned int colour, float u, float v) override;
    void vertex(const float* position, unsigned int colour, const float* uv) override;
    void vertex(float x, float y, float z, unsigned int colour) override;
    void vertex(const float* position, unsigned int colour) override;
    // Keeps the block's surface (with its indices) or drops it.
    void end() override;
    // Releases every kept surface.
    void Clear();
    // Keeps a surface made elsewhere (a tile record's), taking over the caller's reference.
    void Keep(Surface* surface);
    // The material of the surfaces, loaded when first asked for and kept until
    // destruction; null when it cannot be had (a failed load is not tried
    // again by this debugger: a game without the file sees one failure per
    // tile, not one per block). Not counted.
    Material* LoadMaterial();

    const std::vector<Ref<Surface>>& GetSurfaces() const { return surfaces; }
    const Vec4& GetColor() const { return colour; }
    void SetColor(const Vec4& value) { colour = value; }

private:
    // Adds a vertex to the open block's surface; grow: widen the surface's box to hold it.
    void AddVertex(float x, float y, float z, bool grow);

    std::vector<Ref<Surface>> surfaces;  // the kept surfaces, in the order they were finished
    int primitive = DU_DRAW_POINTS;      // of the open block
    Ref<Surface> current;                // the open block's surface, until end; may be null
    Vec4 colour;
    Ref<Material> material;
    bool materialloaded = false;  // LoadMaterial has tried
};
