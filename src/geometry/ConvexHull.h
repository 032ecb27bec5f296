#pragma once
#include <memory>
#include <vector>

#include "core/Ref.h"
#include "geometry/Edge.h"
#include "geometry/Face.h"
#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

class GraphicsDriver;
class Material;
class PickInfo;
class Surface;

// A convex polyhedron: vertices, polygon faces that index them, and the edges
// between the faces. The solid of every brush and the view volume of every
// camera. Both rely on the face planes pointing outward (Build, then
// FixWinding) and on the tests being conservative: a test answers false only
// when the point, sphere, segment, box or hull lies wholly outside.
// A hull lives in its owner's space; it has no script API.
class ConvexHull : public Object
{
public:
    // A new empty hull (one reference for the caller).
    static ConvexHull* Create();
    // Shapes centred on the origin, width along x, height along y, depth along
    // z, with faces, planes, windings and edges built and no graphics driver.
    static ConvexHull* Box(float width, float height, float depth);
    // Null with fewer than 3 sides.
    static ConvexHull* Cone(float width, float height, float depth, int sides);
    static ConvexHull* Cylinder(float width, float height, float depth, int sides);
    // Null with fewer than 4 segments.
    static ConvexHull* Sphere(float width, float height, float depth, int segments);
    // A box with its +x top edge cut down to the bottom.
    static ConvexHull* Wedge(float width, float height, float depth);

    // Releases the surfaces; the faces leave the hull.
    ~ConvexHull() override;

    // The face that the segment p0-p1 enters through (a segment starting
    // inside picks nothing): fills face, position and normal of pick.
    // Radius and closest are not used; shadowfacesonly skips faces whose
    // material casts no shadow.
    virtual bool Pick(const Vec3& p0, const Vec3& p1, PickInfo& pick, float radius = 0, bool closest = false,
                      bool shadowfacesonly = false);
    // Releases the material surfaces; no face belongs to one any more.
    virtual void ClearSurfaces();
    // One surface per material of the visible faces (null counts as a
    // material), each face's surface appended to its material's; the faces
    // need their surfaces (BuildSurfaces).
    virtual void BuildMaterialSurfaces();
    // The index of the material surface of material, or -1.
    virtual int FindSurface(Material* material);
    // A new hull with the same driver, box, vertices, copies of the faces and
    // edges (naming the copies' faces) and copies of the wire and solid surfaces.
    virtual ConvexHull* Copy();
    // Moves the vertices and the box; planes and surfaces wait for Build.
    virtual void Translate(float x, float y, float z);
    // Does nothing.
    virtual void Rotate(float, float, float) {}
    // About the box's centre, surfaces included; then the box.
    virtual void Scale(float x, float y, float z);
    // An index below 0 or not below CountFaces is the fatal error "Face index out of range.".
    virtual Face* GetFace(int i);
    virtual int CountVertices() { return static_cast<int>(vertices.size()); }
    // Returns the new vertex's index.
    virtual int AddVertex(float x, float y, float z);
    // A new empty face owned by the hull.
    virtual Face* AddFace();
    // The first edge between a and b, either way round, or null.
    virtual Edge* FindEdge(int a, int b);
    virtual void UpdateAABB();
    // Every face's plane.
    virtual void UpdateFaces();
    // Edges when there are none, then the planes and the box.
    virtual void Build();
    virtual int CountFaces() { return static_cast<int>(faces.size()); }
    // Moves vertex i, and with update the surfaces' copies of it; planes,
    // normals, texture coordinates and the box wait for Build and UpdateTexCoords.
    virtual void SetVertex(int i, float x, float y, float z, bool update);
    // False as soon as the point lies farther than radius in front of a face.
    virtual bool IntersectsPoint(float x, float y, float z, float radius);
    virtual bool IntersectsPoint(const Vec3& point, float radius);
    virtual bool IntersectsPoint(const Vec3& point);
    virtual bool IntersectsSegment(const Vec3& p0, const Vec3& p1);
    // Cheapest tests first: box overlap, bounding sphere, centre, corners,
    // hull vertices, box edges, hull edges.
    virtual bool IntersectsAABB(const AABB& box);
    // All eight corners inside.
    virtual bool ContainsAABB(const AABB& box);
    virtual bool IntersectsHull(ConvexHull* other);
    // Moves vertex i only; an index the hull lacks is refused.
    virtual void SetVertex(int i, const Vec3& position);
    virtual void SetVertex(int i, float x, float y, float z);
    // (0, 0, 0) for an index the hull lacks.
    virtual Vec3 GetVertex(int i);
    // The faces' surfaces, the wire surface of the edges and the solid surface
    // of the visible faces (needs the driver); matrix is the owner's global matrix.
    virtual void BuildSurfaces(const Mat4& matrix);
    // Build, FixWinding and ClearSurfaces, then every face's surface made
    // anew (editing may have moved corners past the old ones or turned a face
    // round) and the wire and solid surfaces, as BuildSurfaces makes them;
    // matrix is the owner's global matrix.
    virtual void Rebuild(const Mat4& matrix);
    virtual void UpdateTexCoords(const Mat4& matrix);
    // Every face outward.
    virtual void FixWinding();
    // The edges again from the faces.
    virtual void BuildEdges();

    GraphicsDriver* driver = nullptr;  // makes the surfaces; set by the owner; not counted
    AABB aabb;
    std::vector<Ref<Face>> faces;
    std::vector<std::unique_ptr<Edge>> edges;
    std::vector<Vec3> vertices;
    Ref<Surface> wiresurface;   // lines: a vertex per hull vertex, two indices per drawn edge
    Ref<Surface> solidsurface;  // the visible faces' surfaces appended
    std::vector<Ref<Surface>> materialsurfaces;  // one per material of the visible faces
    int selectedcount = 0;

private:
    // The wire surface of the edges and the solid surface of the visible faces, from the faces' surfaces.
    void BuildWireAndSolidSurfaces();
    // Whether the point lies no more than 1e-4 in front of every face but skip.
    bool InsideAllBut(const Vec3& point, const Face* skip);
};
