#pragma once
#include <vector>

#include "core/Ref.h"
#include "math/Mat4.h"
#include "math/Plane.h"
#include "math/Vec2.h"

class ConvexHull;
class Material;
class Surface;
class Texture;

// One convex polygon of a convex hull: the hull vertex indices of its corners
// in winding order, the plane through them, and what a brush needs to draw
// it: its own triangle-fan surface, two lightmaps with per-vertex lightmap
// coordinates, and a world-aligned planar texture mapping (shift, scale,
// rotation). Made and owned by its hull (ConvexHull::AddFace).
//
// Indices that do not exist (hull vertices the hull lacks, positions past the
// face's corners, slots other than 0 and 1) are refused: nothing changes, and
// getters answer -1, null or zero values.
class Face : public Object
{
public:
    Face();
    // Releases the surface and the lightmaps.
    ~Face() override;

    // Slot 0 or 1.
    virtual Texture* GetLightmap(int slot);
    // Slot 0 or 1; null allowed. The face's surface gets it in the same texture slot.
    virtual void SetLightmap(Texture* texture, int slot);
    // Of corner k, from the face's surface ((0, 0) without one).
    virtual Vec2 GetVertexTexCoords(int k, int set = 0);
    // Of corner k on the face's surface and the hull's solid surface.
    virtual void SetVertexTexCoords(int k, float u, float v, int set = 0);
    // Counts in the hull's selected faces when it changes.
    virtual void SetSelected(bool selected);
    virtual bool GetSelected() { return selected; }
    // True when hidden.
    virtual bool Hidden() { return !visible; }
    virtual void Hide() { visible = false; }
    virtual void Show() { visible = true; }
    // Of corner k on the face's surface and the hull's solid surface.
    virtual void SetVertexNormal(int k, float x, float y, float z);
    virtual void SetSmoothGroup(int group) { smoothgroup = group; }
    virtual int GetSmoothGroup() { return smoothgroup; }
    // A new face of the same hull with the same corners, plane and mapping and
    // a copy of the surface; not selected, without lightmaps.
    virtual Face* Copy();
    // Holds material (null allowed), gives it to the face's surface and drops
    // the hull's material surfaces; nothing when it is the material held.
    virtual void SetMaterial(Material* material);
    // The material, no reference added.
    virtual Material* GetMaterial() { return material; }
    // Inverts the face when a hull vertex that is not a corner lies in front of it.
    virtual void FixWinding();
    // World-aligned planar texture coordinates, tangents and binormals of the
    // face's surface; matrix is the owner's global matrix.
    virtual void UpdateTexCoords(const Mat4& matrix);
    // Reverses the winding and the plane.
    virtual void Invert();
    // The face's own surface, a triangle fan over the corners (needs the hull's driver).
    virtual void BuildSurface(const Mat4& matrix);
    // The plane through the first three corners; (0, 0, 0, 0) with fewer.
    // The surface's normals become the plane's.
    virtual void UpdatePlane();
    // That plane, for a caller that makes the surface anew.
    Plane CornerPlane() const;
    // The corner of hull vertex i, or -1.
    virtual int FindIndice(int i);
    virtual int CountIndices() { return static_cast<int>(indices.size()); }
    // Appends hull vertex i as a corner; returns the corner count, -1 when the hull lacks the vertex.
    virtual int AddIndice(int i);
    // The hull vertex of corner k, or -1.
    virtual int GetIndice(int k);
    virtual void SetTextureShift(float x, float y);
    virtual void SetTextureRotation(float x, float y);
    virtual void SetTextureScale(float x, float y);
    virtual Vec2 GetTextureShift() { return Vec2(shift.x, shift.y); }
    virtual Vec2 GetTextureRotation() { return Vec2(rotation.x, rotation.y); }
    virtual Vec2 GetTextureScale() { return Vec2(scale.x, scale.y); }
    // Index 0 (u) or 1 (v); UpdateTexCoords overwrites both.
    virtual void SetTextureMappingPlane(const Plane& plane, int index);
    virtual Plane GetTextureMappingPlane(int index);

    ConvexHull* hull = nullptr;  // the owner; not counted
    Plane plane;
    std::vector<int> indices;          // hull vertex of each corner, in winding order
    std::vector<Vec2> lightmapcoords;  // texture coordinate set 1 of each corner, when given
    Ref<Surface> surface;              // null until BuildSurface
    std::vector<int> lookup;           // per hull vertex: its corner, or -1
    Plane mappingplanes[2];            // u and v, in global space
    Vec2 shift;
    Vec2 scale{1, 1};      // world units per texture repeat
    Vec2 rotation;         // degrees
    int smoothgroup = 0;
    int solidsurfaceoffset = -1;  // first vertex of the face in the hull's solid surface
    int materialsurfaceindex = -1;   // the hull's material surface holding the face, or -1
    int materialsurfaceoffset = -1;  // first vertex of the face in that surface
    bool visible = true;
    bool selected = false;
    Ref<Texture> lightmaps[2];
    Ref<Material> material;

    // The hull's material surface holding the face, or null.
    Surface* GetMaterialSurface();
};
