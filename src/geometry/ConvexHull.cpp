/*
 * Builds convex solids from vertices and flat faces, tests them against points, segments, boxes
 * and other hulls, and fills the surfaces they are drawn with. A point counts as inside when no
 * face plane has it in front, so the tests rely on planes that face outward and match the current
 * vertices. Faces and edges name vertices by their index in the hull's one list. The shape
 * builders add vertices, then faces, and end in Finish; code that moves vertices afterwards has to
 * refresh planes, box and surfaces itself, for which Rebuild does all three.
 */
#include "geometry/ConvexHull.h"

#include <initializer_list>

#include "core/Debug.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Material.h"
#include "graphics/Surface.h"
#include "math/Math.h"
#include "math/PickInfo.h"

namespace {
// A point this far in front of a face plane still counts as on it, for
// segment crossings and picks.
const float PlaneSlack = 1e-4f;
// The smallest round shapes.
const int MinSides = 3;
// With 3 segments, Sphere would get m = 1 and no ring at all, and its index e would be 1 - 3 = -2.
// Four give m = 2: two poles and one ring.
const int MinSegments = 4;

// The corners must follow the outline of the face, but may run either way round. Box's {0, 3, 7,
// 4} and {1, 2, 6, 5} turn the same way although they lie on opposite sides; Finish does the
// turning outward.
void AddFaceOf(ConvexHull* hull, std::initializer_list<int> corners, int smoothgroup = 0)
{
    Face* face = hull->AddFace();
    for (int i : corners) face->AddIndice(i);
    face->SetSmoothGroup(smoothgroup);
}

// Planes and box, outward windings, then the edges again (windings may have turned).
ConvexHull* Finish(ConvexHull* hull)
{
    hull->Build();
    hull->FixWinding();
    hull->BuildEdges();
    return hull;
}

// The angle of step i of n around a circle (or half of one), as a float in degrees.
float StepAngle(int i, int n, float whole)
{
    // Both counts become floats before the division: step 1 of 8 around 360 gives 45, where
    // integer division would give 0.
    return static_cast<float>(i) / static_cast<float>(n) * whole;
}
}

ConvexHull* ConvexHull::Create()
{
    return new ConvexHull;
}

// The box is centred on the origin. Vertices 0 to 3 are the bottom ring, and vertex i + 4 lies
// straight above vertex i.
ConvexHull* ConvexHull::Box(float width, float height, float depth)
{
    ConvexHull* hull = Create();
    float w = width / 2;
    float h = height / 2;
    float d = depth / 2;
    hull->AddVertex(-w, -h, -d);
    hull->AddVertex(w, -h, -d);
    hull->AddVertex(w, -h, d);
    hull->AddVertex(-w, -h, d);
    hull->AddVertex(-w, h, -d);
    hull->AddVertex(w, h, -d);
    hull->AddVertex(w, h, d);
    hull->AddVertex(-w, h, d);
    AddFaceOf(hull, {3, 2, 1, 0});
    AddFaceOf(hull, {4, 5, 6, 7});
    AddFaceOf(hull, {0, 3, 7, 4});
    AddFaceOf(hull, {1, 2, 6, 5});
    AddFaceOf(hull, {0, 1, 5, 4});
    AddFaceOf(hull, {6, 7, 3, 2});
    return Finish(hull);
}

ConvexHull* ConvexHull::Cone(float width, float height, float depth, int sides)
{
    if (sides < MinSides) return nullptr;
    ConvexHull* hull = Create();
    int n = sides;
    for (int i = 0; i < n; ++i)
    {
        float a = StepAngle(i, n, 360);
        hull->AddVertex(Math::Cos(a) * width / 2, -height / 2, Math::Sin(a) * depth / 2);
    }
    hull->AddVertex(0, height / 2, 0);
    Face* base = hull->AddFace();
    for (int i = 0; i < n; ++i) base->AddIndice(i);
    // The tip was added after the ring, so its index is n. The remainder closes the ring: with 4
    // sides the last face is {3, 0, 4}.
    for (int i = 0; i < n; ++i) AddFaceOf(hull, {i, (i + 1) % n, n}, 1);
    return Finish(hull);
}

ConvexHull* ConvexHull::Cylinder(float width, float height, float depth, int sides)
{
    if (sides < MinSides) return nullptr;
    ConvexHull* hull = Create();
    int n = sides;
    // The bottom ring takes vertices 0 to n - 1 and the top ring n to 2n - 1, so n + i lies above
    // i. The faces below count on this order.
    for (float y : {-height / 2, height / 2})
        for (int i = 0; i < n; ++i)
        {
            float a = StepAngle(i, n, 360);
            hull->AddVertex(Math::Cos(a) * width / 2, y, Math::Sin(a) * depth / 2);
        }
    Face* bottom = hull->AddFace();
    for (int i = 0; i < n; ++i) bottom->AddIndice(i);
    Face* top = hull->AddFace();
    for (int i = 0; i < n; ++i) top->AddIndice(n + i);
    for (int i = 0; i < n; ++i)
    {
        int next = (i + 1) % n;
        // With 6 sides, i = 5 has next = 0 and gives {5, 0, 6, 11}, the quad that closes the wall.
        AddFaceOf(hull, {i, next, n + next, n + i}, 1);
    }
    return Finish(hull);
}

// Vertex 0 is the top pole, then come m - 1 rings of n vertices, then the bottom pole. With 8
// segments m is 4, the rings start at 1, 9 and 17, e is 17 and the bottom pole is e + n = 25. An
// odd count rounds m down.
ConvexHull* ConvexHull::Sphere(float width, float height, float depth, int segments)
{
    if (segments < MinSegments) return nullptr;
    ConvexHull* hull = Create();
    int n = segments;
    int m = n / 2;
    hull->AddVertex(0, height / 2, 0);
    // Steps 0 and m are left out, as each pole is a single vertex and not a ring.
    for (int k = 1; k < m; ++k)
    {
        float t = StepAngle(k, m, 180);
        for (int j = 0; j < n; ++j)
        {
            float a = StepAngle(j, n, 360);
            hull->AddVertex(Math::Sin(t) * Math::Cos(a) * width / 2, Math::Cos(t) * height / 2,
                            Math::Sin(t) * Math::Sin(a) * depth / 2);
        }
    }
    int e = 1 + (m - 2) * n;  // the first vertex of the last ring
    hull->AddVertex(0, -height / 2, 0);
    for (int i = 1; i <= n; ++i) AddFaceOf(hull, {0, i, i == n ? 1 : i + 1}, 1);
    for (int i = e; i < e + n; ++i) AddFaceOf(hull, {e + n, i, i == e + n - 1 ? e : i + 1}, 1);
    // Quads join each ring k to the next, m - 2 bands in all; with m = 2 there is one ring and the
    // loop does not run. The last quad of a band wraps to the ring's start: for n = 8, k = 0, j =
    // 7 it is {8, 1, 9, 16}.
    for (int k = 0; k <= m - 3; ++k)
        for (int j = 0; j < n; ++j)
        {
            if (j == n - 1)
                AddFaceOf(hull, {k * n + n, k * n + 1, (k + 1) * n + 1, (k + 1) * n + n}, 1);
            else
                AddFaceOf(hull, {k * n + j + 1, k * n + j + 2, (k + 1) * n + j + 2, (k + 1) * n + j + 1}, 1);
        }
    return Finish(hull);
}

// A box without its two upper corners at +w: the slope {1, 2, 5, 4} falls from the top edge at -w
// to the bottom edge at +w.
ConvexHull* ConvexHull::Wedge(float width, float height, float depth)
{
    ConvexHull* hull = Create();
    float w = width / 2;
    float h = height / 2;
    float d = depth / 2;
    hull->AddVertex(-w, -h, -d);
    hull->AddVertex(w, -h, -d);
    hull->AddVertex(w, -h, d);
    hull->AddVertex(-w, -h, d);
    hull->AddVertex(-w, h, -d);
    hull->AddVertex(-w, h, d);
    AddFaceOf(hull, {3, 2, 1, 0});
    AddFaceOf(hull, {0, 3, 5, 4});
    AddFaceOf(hull, {1, 2, 5, 4});
    AddFaceOf(hull, {0, 1, 4});
    AddFaceOf(hull, {3, 5, 2});
    return Finish(hull);
}

ConvexHull::~ConvexHull()
{
    wiresurface = nullptr;
    solidsurface = nullptr;
    ClearSurfaces();
    // Faces are reference counted and may outlive the hull, so their pointer back to it is cleared
    // before the list lets go of them.
    for (Ref<Face>& face : faces) face->hull = nullptr;
    faces.clear();
    edges.clear();
}

// Callers pass a point computed on the plane of skip, so that face needs no test; the others
// decide whether the point lies within its outline.
bool ConvexHull::InsideAllBut(const Vec3& point, const Face* skip)
{
    for (const Ref<Face>& face : faces)
        if (face.Get() != skip && face->plane.DistanceToPoint(point) > PlaneSlack) return false;
    return true;
}

bool ConvexHull::Pick(const Vec3& p0, const Vec3& p1, PickInfo& pick, float, bool, bool shadowfacesonly)
{
    for (const Ref<Face>& face : faces)
    {
        // Only a material with its shadow mode off takes a face out of a shadow pick; a face
        // without a material still counts.
        if (shadowfacesonly && face->material != nullptr && !face->material->GetShadowMode()) continue;
        Vec3 hit;
        if (!face->plane.IntersectsLine(p0, p1, hit, false)) continue;
        // A plane has no borders, so crossing it is not yet a hit. On a box 2 wide and 2 high, a
        // crossing of the plane x = 1 at height 5 is 4 in front of the top plane and is dropped.
        if (!InsideAllBut(hit, face.Get())) continue;
        pick.face = face.Get();
        pick.position = Vec3(hit.x, hit.y, hit.z);
        pick.normal = face->plane.GetNormal();
        return true;
    }
    return false;
}

// The index and offset in each face point into materialsurfaces, so both are reset whenever that
// list is emptied. Otherwise SetVertex could write through stale positions.
void ConvexHull::ClearSurfaces()
{
    materialsurfaces.clear();
    for (Ref<Face>& face : faces)
    {
        face->materialsurfaceindex = -1;
        face->materialsurfaceoffset = -1;
    }
}

int ConvexHull::FindSurface(Material* material)
{
    for (size_t k = 0; k < materialsurfaces.size(); ++k)
        if (materialsurfaces[k]->GetMaterial() == material) return static_cast<int>(k);
    return -1;
}

// Gathers the visible faces into one surface per material. Faces that are hidden or have no
// surface yet are passed over and keep index -1, as do all of them when there is no driver.
void ConvexHull::BuildMaterialSurfaces()
{
    ClearSurfaces();
    for (Ref<Face>& face : faces)
    {
        if (!face->visible || face->surface == nullptr || driver == nullptr) continue;
        int k = FindSurface(face->material);
        if (k < 0)
        {
            Ref<Surface> surface = Ref<Surface>::Adopt(driver->CreateSurface());
            if (surface == nullptr) continue;
            surface->SetMaterial(face->material);
            materialsurfaces.push_back(surface);
            k = static_cast<int>(materialsurfaces.size()) - 1;
        }
        Surface* surface = materialsurfaces[k];
        face->materialsurfaceindex = k;
        // Read before Add appends the face, since the current count is where its first vertex will
        // land. Three four-cornered faces of one material get offsets 0, 4 and 8.
        face->materialsurfaceoffset = surface->CountVertices();
        face->surface->Add(surface, Mat4());
    }
}

ConvexHull* ConvexHull::Copy()
{
    ConvexHull* copy = Create();
    copy->driver = driver;
    copy->aabb.min = Vec3(aabb.min.x, aabb.min.y, aabb.min.z);
    copy->aabb.max = Vec3(aabb.max.x, aabb.max.y, aabb.max.z);
    copy->aabb.Update();
    for (const Vec3& v : vertices) copy->vertices.emplace_back(v.x, v.y, v.z);
    for (const Ref<Face>& face : faces)
    {
        Ref<Face> facecopy = Ref<Face>::Adopt(face->Copy());
        // The copied face must name the new hull, or it would keep pointing at the one it came
        // from.
        facecopy->hull = copy;
        copy->faces.push_back(facecopy);
    }
    // Edges name the copies of their faces, found by position in the face list.
    auto copied = [this, copy](const Face* face) -> Face* {
        for (size_t n = 0; n < faces.size(); ++n)
            if (faces[n].Get() == face) return copy->faces[n].Get();
        // A null face matches nothing in the list, so an edge with a face on one side only stays
        // that way in the copy.
        return nullptr;
    };
    for (const std::unique_ptr<Edge>& edge : edges)
    {
        std::unique_ptr<Edge> edgecopy(edge->Copy());
        edgecopy->face0 = copied(edge->face0);
        edgecopy->face1 = copied(edge->face1);
        copy->edges.push_back(std::move(edgecopy));
    }
    if (wiresurface != nullptr) copy->wiresurface = Ref<Surface>::Adopt(wiresurface->Copy());
    if (solidsurface != nullptr) copy->solidsurface = Ref<Surface>::Adopt(solidsurface->Copy());
    return copy;
}

// Moves the vertices and the box only. The box keeps its size, so shifting its centre along is
// enough; planes and surfaces follow with Rebuild.
void ConvexHull::Translate(float x, float y, float z)
{
    Vec3 move(x, y, z);
    for (Vec3& v : vertices) v += move;
    aabb.min += move;
    aabb.max += move;
    aabb.center += move;
}

// Scales about the centre of the box, not the origin: an x range of 0 to 4 scaled by 2 becomes -2
// to 6. The surfaces follow through SetVertex, but the face planes are not recomputed here.
void ConvexHull::Scale(float x, float y, float z)
{
    Vec3 center(aabb.center.x, aabb.center.y, aabb.center.z);
    for (int i = 0; i < CountVertices(); ++i)
    {
        Vec3 v = (vertices[i] - center) * Vec3(x, y, z) + center;
        SetVertex(i, v.x, v.y, v.z, true);
    }
    UpdateAABB();
}

Face* ConvexHull::GetFace(int i)
{
    if (i < 0 || i >= CountFaces()) Debug::Error("Face index out of range.");
    return faces[i].Get();
}

int ConvexHull::AddVertex(float x, float y, float z)
{
    vertices.emplace_back(x, y, z);
    // Each face's lookup has one slot per hull vertex, so it grows with the list; AddFace sizes a
    // new face's table the same way.
    for (Ref<Face>& face : faces) face->lookup.push_back(-1);
    return CountVertices() - 1;
}

Face* ConvexHull::AddFace()
{
    Ref<Face> face = Ref<Face>::Adopt(new Face);
    face->hull = this;
    face->lookup.assign(vertices.size(), -1);
    faces.push_back(face);
    // The hull's list holds the reference; the caller gets a borrowed pointer.
    return face.Get();
}

// Matches both directions, because two neighbouring faces with outward windings run along their
// shared edge in opposite ways.
Edge* ConvexHull::FindEdge(int a, int b)
{
    for (const std::unique_ptr<Edge>& edge : edges)
        if ((edge->vertex0 == a && edge->vertex1 == b) || (edge->vertex0 == b && edge->vertex1 == a))
            return edge.get();
    return nullptr;
}

void ConvexHull::UpdateAABB()
{
    // With no vertices there is nothing to measure, and min and max keep their earlier values.
    if (!vertices.empty())
    {
        Vec3 low = vertices[0];
        Vec3 high = vertices[0];
        for (const Vec3& v : vertices)
        {
            low = Math::Min(low, v);
            high = Math::Max(high, v);
        }
        aabb.min = Vec3(low.x, low.y, low.z);
        aabb.max = Vec3(high.x, high.y, high.z);
    }
    aabb.Update();
}

void ConvexHull::UpdateFaces()
{
    for (Ref<Face>& face : faces) face->UpdatePlane();
}

void ConvexHull::Build()
{
    // Existing edges are kept as they are, so after a change to the faces call BuildEdges itself.
    if (edges.empty()) BuildEdges();
    UpdateFaces();
    UpdateAABB();
}

void ConvexHull::SetVertex(int i, float x, float y, float z, bool update)
{
    if (i < 0 || i >= CountVertices()) return;
    vertices[i] = Vec3(x, y, z);
    // The wire surface holds the hull's vertices in the same order, so i serves for both. It is
    // moved even when update is false.
    if (wiresurface != nullptr) wiresurface->SetVertexPosition(i, x, y, z);
    if (!update) return;
    for (Ref<Face>& face : faces)
    {
        // The other surfaces store vertices per face, so the corner's place f in the face is added
        // to where the face starts: corner 2 of a face at offset 8 is vertex 10. Planes and box
        // are left to the caller.
        int f = face->FindIndice(i);
        if (f < 0) continue;
        if (face->visible && solidsurface != nullptr && face->solidsurfaceoffset >= 0)
            solidsurface->SetVertexPosition(f + face->solidsurfaceoffset, x, y, z);
        if (face->surface != nullptr) face->surface->SetVertexPosition(f, x, y, z);
        if (Surface* materialsurface = face->GetMaterialSurface())
            materialsurface->SetVertexPosition(f + face->materialsurfaceoffset, x, y, z);
    }
}

// Tests a sphere against each plane in turn, so near edges it can answer true without contact. For
// a cube reaching from -1 to 1, a sphere of radius 1 at (1.9, 1.9, 0) is 0.9 from both planes and
// passes, though the edge is about 1.27 away.
bool ConvexHull::IntersectsPoint(float x, float y, float z, float radius)
{
    for (const Ref<Face>& face : faces)
        if (radius < face->plane.DistanceToPoint(x, y, z)) return false;
    return true;
}

bool ConvexHull::IntersectsPoint(const Vec3& point, float radius)
{
    return IntersectsPoint(point.x, point.y, point.z, radius);
}

bool ConvexHull::IntersectsPoint(const Vec3& point)
{
    return IntersectsPoint(point.x, point.y, point.z, 0);
}

bool ConvexHull::IntersectsSegment(const Vec3& p0, const Vec3& p1)
{
    if (!aabb.IntersectsLine(p0, p1, 0)) return false;
    // A segment lying wholly inside crosses no face, so the plane loop below would miss it.
    if (IntersectsPoint(p0) || IntersectsPoint(p1)) return true;
    for (const Ref<Face>& face : faces)
    {
        Vec3 hit;
        if (face->plane.IntersectsLine(p0, p1, hit, false) && InsideAllBut(hit, face.Get())) return true;
    }
    return false;
}

bool ConvexHull::IntersectsAABB(const AABB& box)
{
    if (!aabb.IntersectsAABB(box, 0)) return false;
    // A centre further than box.radius in front of any one face rules the box out before the
    // costlier tests.
    if (!IntersectsPoint(box.center, box.radius)) return false;
    if (IntersectsPoint(box.center)) return true;
    const Vec3& lo = box.min;
    const Vec3& hi = box.max;
    const Vec3 corners[8] = {Vec3(lo.x, lo.y, lo.z), Vec3(hi.x, lo.y, lo.z), Vec3(lo.x, hi.y, lo.z),
                             Vec3(hi.x, hi.y, lo.z), Vec3(lo.x, lo.y, hi.z), Vec3(hi.x, lo.y, hi.z),
                             Vec3(lo.x, hi.y, hi.z), Vec3(hi.x, hi.y, hi.z)};
    // Corners inside the other shape settle the common cases. Two bars crossing like a plus sign
    // have none, which is why the edges are tested afterwards.
    for (const Vec3& corner : corners)
        if (IntersectsPoint(corner)) return true;
    for (const Vec3& v : vertices)
        if (box.IntersectsPoint(v, 0)) return true;
    // The four edges of the bottom face, of the top face, then the four upright ones.
    for (float y : {lo.y, hi.y})
    {
        const Vec3 ring[4] = {Vec3(lo.x, y, lo.z), Vec3(hi.x, y, lo.z), Vec3(hi.x, y, hi.z), Vec3(lo.x, y, hi.z)};
        for (int n = 0; n < 4; ++n)
            if (IntersectsSegment(ring[n], ring[(n + 1) % 4])) return true;
    }
    for (float x : {lo.x, hi.x})
        for (float z : {lo.z, hi.z})
            if (IntersectsSegment(Vec3(x, lo.y, z), Vec3(x, hi.y, z))) return true;
    // The reverse of the loops above: a thin hull can pass through the middle of the box's sides
    // without touching any box edge.
    for (const std::unique_ptr<Edge>& edge : edges)
    {
        if (edge->vertex0 >= CountVertices() || edge->vertex1 >= CountVertices()) continue;
        if (box.IntersectsLine(vertices[edge->vertex0], vertices[edge->vertex1], 0)) return true;
    }
    return false;
}

// The hull is convex, so when all eight corners are inside, everything between them is too.
bool ConvexHull::ContainsAABB(const AABB& box)
{
    for (float x : {box.min.x, box.max.x})
        for (float y : {box.min.y, box.max.y})
            for (float z : {box.min.z, box.max.z})
                if (!IntersectsPoint(x, y, z, 0)) return false;
    return true;
}

bool ConvexHull::IntersectsHull(ConvexHull* other)
{
    if (other == nullptr || !aabb.IntersectsAABB(other->aabb, 0)) return false;
    // Vertices are tried both ways, since a small hull inside a large one has its own vertices
    // inside but contains none of the other's.
    for (const Vec3& v : vertices)
        if (other->IntersectsPoint(v)) return true;
    for (const Vec3& v : other->vertices)
        if (IntersectsPoint(v)) return true;
    for (const std::unique_ptr<Edge>& edge : edges)
        if (other->IntersectsSegment(vertices[edge->vertex0], vertices[edge->vertex1])) return true;
    for (const std::unique_ptr<Edge>& edge : other->edges)
        if (IntersectsSegment(other->vertices[edge->vertex0], other->vertices[edge->vertex1])) return true;
    return false;
}

void ConvexHull::SetVertex(int i, const Vec3& position)
{
    SetVertex(i, position.x, position.y, position.z);
}

// Stores the position and nothing more; the overload with update also moves the wire vertex and,
// when asked, the face surfaces.
void ConvexHull::SetVertex(int i, float x, float y, float z)
{
    if (i < 0 || i >= CountVertices()) return;
    vertices[i] = Vec3(x, y, z);
}

Vec3 ConvexHull::GetVertex(int i)
{
    if (i < 0 || i >= CountVertices()) return Vec3();
    const Vec3& v = vertices[i];
    return Vec3(v.x, v.y, v.z);
}

void ConvexHull::BuildSurfaces(const Mat4& matrix)
{
    for (Ref<Face>& face : faces)
    {
        // Hidden faces get no part of the solid surface. Resetting the offset keeps SetVertex from
        // using the one of an earlier build.
        face->solidsurfaceoffset = -1;
        if (face->surface != nullptr)
            face->UpdateTexCoords(matrix);
        else
            face->BuildSurface(matrix);
    }
    BuildWireAndSolidSurfaces();
}

// Brings everything up to date after vertices were moved. Windings are fixed before the face
// surfaces are built from them, and the combined surfaces come last because they are filled from
// the face surfaces.
void ConvexHull::Rebuild(const Mat4& matrix)
{
    if (edges.empty()) BuildEdges();
    // The planes alone: the face surfaces that would take their normals are made anew below.
    for (Ref<Face>& face : faces) face->plane = face->CornerPlane();
    UpdateAABB();
    FixWinding();
    // The material surfaces were gathered from the old face surfaces, so they are dropped;
    // BuildMaterialSurfaces fills them again.
    ClearSurfaces();
    for (Ref<Face>& face : faces)
    {
        face->solidsurfaceoffset = -1;
        face->BuildSurface(matrix);
    }
    BuildWireAndSolidSurfaces();
}

void ConvexHull::BuildWireAndSolidSurfaces()
{
    Debug::Assert(driver != nullptr);
    if (wiresurface == nullptr) wiresurface = Ref<Surface>::Adopt(driver->CreateSurface());
    if (solidsurface == nullptr) solidsurface = Ref<Surface>::Adopt(driver->CreateSurface());
    wiresurface->primitivetype = Surface::Lines;
    wiresurface->Clear();
    solidsurface->Clear();

    // All vertices go in, even those of hidden faces, so that wire vertex i stays hull vertex i
    // for the edge indices and for SetVertex.
    for (const Vec3& v : vertices) wiresurface->AddVertex(v.x, v.y, v.z);
    for (const std::unique_ptr<Edge>& edge : edges)
    {
        // One visible neighbour is enough for an edge to be drawn.
        bool shown = (edge->face0 != nullptr && edge->face0->visible) || (edge->face1 != nullptr && edge->face1->visible);
        if (!shown) continue;
        wiresurface->AddIndice(edge->vertex0);
        wiresurface->AddIndice(edge->vertex1);
    }
    Mat4 identity;
    for (Ref<Face>& face : faces)
    {
        if (!face->visible) continue;
        // Taken before Add, when the count is still the place of the face's first vertex. A
        // visible face must already have its surface here.
        face->solidsurfaceoffset = solidsurface->CountVertices();
        face->surface->Add(solidsurface, identity);
    }
}

void ConvexHull::UpdateTexCoords(const Mat4& matrix)
{
    for (Ref<Face>& face : faces) face->UpdateTexCoords(matrix);
}

void ConvexHull::FixWinding()
{
    for (Ref<Face>& face : faces) face->FixWinding();
}

// Walks each face's outline and joins equal vertex pairs. A box has 6 faces of 4 pairs, 24 in all,
// and ends with 12 edges: the first face to reach an edge becomes face0, the second face1.
void ConvexHull::BuildEdges()
{
    edges.clear();
    for (Ref<Face>& face : faces)
    {
        int n = face->CountIndices();
        // A single index would pair with itself and make an edge of no length.
        if (n < 2) continue;
        for (int j = 0; j < n; ++j)
        {
            int a = face->indices[j];
            int b = face->indices[(j + 1) % n];
            Edge* edge = FindEdge(a, b);
            if (edge != nullptr)
            {
                edge->face1 = face.Get();
                continue;
            }
            std::unique_ptr<Edge> added(new Edge);
            added->vertex0 = a;
            added->vertex1 = b;
            added->face0 = face.Get();
            edges.push_back(std::move(added));
        }
    }
}
