// Shapes of surfaces on Bullet: what each factory makes (hulls, meshes,
// decompositions, heightfields), parts rebuilt at a body's scale by their own
// kind, triangles extracted from a mesh, and surfaces added to a mesh.
#include <functional>

#include "entities/Model.h"
#include "math/PickInfo.h"
#include "physics/BulletFixture.h"
#include "physics/ShapeSurfaces.h"
#include "physics/bullet/BulletDecomposition.h"
#include "physics/bullet/BulletHeightfield.h"
#include "physics/bullet/BulletTriangleMesh.h"
#include "support/CpuGraphicsDriver.h"

namespace {
// Takes over the reference a factory hands its caller, adding none, so the count stays at one for
// a shape held only here. The cast is unchecked: it holds because these tests make their shapes
// through the Bullet driver.
Ref<BulletShape> Own(Shape* shape)
{
    return Ref<BulletShape>::Adopt(static_cast<BulletShape*>(shape));
}

// The library's bounds of one collision (margins included), in its owner's space.
AABB LibraryBounds(BulletCollision& collision)
{
    // getAabb fills both corners within the same statement that builds the shape, so nothing of
    // the built shape is needed once they are read.
    btVector3 low;
    btVector3 high;
    collision.Build(btVector3(0, 0, 0))->getAabb(btTransform::getIdentity(), low, high);
    return AABB(ToVec3(low), ToVec3(high));
}

// A unit square at y = 0, split along the diagonal from corner 0 to corner 2. Both triangles wind
// so that their right-hand normals point up: for 0, 2, 1 the edges (1, 0, 1) and (1, 0, 0) cross
// to (0, 1, 0).
Ref<Surface> Quad()
{
    return MakeSurface({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 1), Vec3(0, 0, 1)}, {{0, 2, 1}, {0, 3, 2}});
}

// Vertices without any triangles. That is enough for a hull, which needs only points, while a
// decomposition finds nothing to work on; the tests rely on both.
Ref<Surface> Cube()
{
    return MakeSurface(CubeCorners(), {});
}
}

// The members are built in this order and destroyed in reverse, so the physics driver goes while
// the graphics driver is still there. Shapes and surfaces held in a test's locals are released
// before either.
class ShapeFactoryTest : public testing::Test
{
protected:
    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
};

TEST_F(ShapeFactoryTest, EachFactoryGivesItsKindOfParts)
{
    struct Case
    {
        const char* name;
        // A function rather than a finished shape, so that each shape is made inside the loop,
        // under the trace that names its case.
        std::function<Ref<BulletShape>()> make;
        int kind;
        int parts;
        bool collides;  // part 0 has a library collision
        Vec3 min;
        Vec3 max;
    };
    // Four by four samples, all zero. The heightfield case captures this array by reference, so it
    // has to be declared before the table and outlive the loop that calls the functions.
    unsigned short flat[16] = {};
    const Case cases[] = {
        {"hull of a cube's corners", [] { return Own(Shape::ConvexHull(Cube())); }, Shape::ConvexHullShape, 1, true,
         Vec3(0, 0, 0), Vec3(1, 1, 1)},
        {"hull of three vertices", [] { return Own(Shape::ConvexHull(MakeSurface({Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {{0, 1, 2}}))); },
         Shape::ConvexHullShape, 1, false, Vec3(), Vec3()},
        {"hull of points closer than the weld", [] {
             // The farthest two of these points are 0.004 times the root of 2 apart, about 0.0057,
             // so every pair is within the weld distance and no solid is left.
             return Own(Shape::ConvexHull(MakeSurface({Vec3(), Vec3(0.004f, 0, 0), Vec3(0, 0.004f, 0), Vec3(0, 0, 0.004f)}, {})));
         },
         Shape::ConvexHullShape, 1, false, Vec3(), Vec3()},
        {"hull of a line surface's vertices", [] { return Own(Shape::ConvexHull(MakeSurface(CubeCorners(), {}, Surface::Lines))); },
         Shape::ConvexHullShape, 1, true, Vec3(0, 0, 0), Vec3(1, 1, 1)},
        {"mesh of two triangles", [] { return Own(Shape::PolyMesh(Quad())); }, Shape::PolyMeshShape, 1, true,
         Vec3(0, 0, 0), Vec3(1, 0, 1)},
        {"mesh of a line surface", [] { return Own(Shape::PolyMesh(MakeSurface(CubeCorners(), {}, Surface::Lines))); },
         Shape::PolyMeshShape, 1, false, Vec3(), Vec3()},
        {"decomposition of a closed mesh", [] { return Own(Shape::ConvexDecomposition(LPrism())); },
         Shape::ConvexDecompositionShape, 1, true, Vec3(0, 0, 0), Vec3(2, 1, 2)},
        {"decomposition of no triangles", [] { return Own(Shape::ConvexDecomposition(Cube())); },
         Shape::ConvexDecompositionShape, 1, false, Vec3(), Vec3()},
        // Its bounds are not computed: the terrain that makes it keeps its own.
        {"heightfield", [&] { return Own(PhysicsDriver::GetCurrent()->CreateHeightfieldShape(4, flat, 1, 1)); },
         Shape::HeightfieldShape, 1, true, Vec3(), Vec3()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<BulletShape> shape = c.make();
        // This check and the one on the part count stop the test early, since the lines after them
        // dereference the shape and its part 0.
        ASSERT_NE(nullptr, shape);
        EXPECT_EQ(physics.driver, shape->driver);
        EXPECT_EQ(c.kind, shape->kind);
        ASSERT_EQ(c.parts, shape->CountParts());
        EXPECT_EQ(c.kind, shape->GetPart(0)->Kind());
        // A part that came to nothing still counts as a part and still gives a collision object;
        // it is the object that is empty. That is why the failed hulls and meshes above expect one
        // part and no collision.
        EXPECT_EQ(c.collides, !shape->GetScaledCollision(Vec3(1, 1, 1), 0)->Empty());
        ExpectVec3Near(c.min, shape->aabb.min, 1e-4f);
        ExpectVec3Near(c.max, shape->aabb.max, 1e-4f);
    }
    // The three factories share one signature, so they fit one list of function pointers. A null
    // surface gives no shape at all, unlike a surface with unusable points, which gives a shape
    // with an empty part.
    for (auto make : {Shape::ConvexHull, Shape::PolyMesh, Shape::ConvexDecomposition}) EXPECT_EQ(nullptr, make(nullptr));
}

TEST_F(ShapeFactoryTest, HullsAndMeshesAddToAGivenShapeWhichTakesTheLastKind)
{
    // Null as the second argument asks for a new shape, whose reference is the caller's to adopt.
    // The calls below pass this shape instead and get the same pointer back without a further
    // reference, so their results must not be adopted; the count of 1 checked below depends on it.
    Ref<BulletShape> shape = Own(physics.driver->CreateConvexHullShape(Cube(), nullptr));
    Ref<Surface> moved = MakeSurface({Vec3(2, 0, 0), Vec3(3, 0, 0), Vec3(2, 1, 0), Vec3(2, 0, 1)}, {});
    EXPECT_EQ(shape.Get(), physics.driver->CreateConvexHullShape(moved, shape));
    EXPECT_EQ(shape.Get(), physics.driver->CreatePolyMeshShape(Quad(), shape));
    EXPECT_EQ(Shape::PolyMeshShape, shape->kind);
    EXPECT_EQ(shape.Get(), physics.driver->CreateConvexHullShape(Cube(), shape));
    EXPECT_EQ(Shape::ConvexHullShape, shape->kind);
    ASSERT_EQ(4, shape->CountParts());
    EXPECT_EQ(1, shape->GetRefCount());
    // Only the quad's two triangles count; the three hulls add no polygons.
    EXPECT_EQ(2, shape->polygoncount);
    const int kinds[] = {Shape::ConvexHullShape, Shape::ConvexHullShape, Shape::PolyMeshShape, Shape::ConvexHullShape};
    for (int part = 0; part < 4; ++part) EXPECT_EQ(kinds[part], shape->GetPart(part)->Kind()) << part;
    // The bounds take every part.
    ExpectVec3Near(Vec3(0, 0, 0), shape->aabb.min);
    // The 3 along x comes from the moved tetrahedron alone, so bounds taken from just the first or
    // the last part would stop at 1.
    ExpectVec3Near(Vec3(3, 1, 1), shape->aabb.max);
    // The mesh keeps the surface's whole vertex array and its triangles.
    const auto* mesh = static_cast<const BulletTriangleMesh*>(shape->GetPart(2));
    // The array is flat, three floats to a vertex: 4 vertices give 12. The indices keep the
    // surface's order, and with it the winding.
    EXPECT_EQ(12u, mesh->GetArrays().vertices.size());
    EXPECT_EQ((std::vector<int>{0, 2, 1, 0, 3, 2}), mesh->GetArrays().indices);
}

TEST_F(ShapeFactoryTest, AHeightfieldCopiesTheCallersGridAndReadsItsOwnSamplesLive)
{
    // Three samples a side, 2 apart, with a height range of 8. The two values that are not zero
    // show whether the samples arrive in order.
    unsigned short grid[9] = {7, 9, 0, 0, 0, 0, 0, 0, 0};
    Ref<BulletShape> field = Own(physics.driver->CreateHeightfieldShape(3, grid, 2, 8));
    unsigned short* samples = field->GetElevations();
    ASSERT_NE(nullptr, samples);
    EXPECT_NE(grid, samples);
    EXPECT_EQ(7, grid[0]);
    EXPECT_EQ(9, grid[1]);
    EXPECT_EQ(7, samples[0]);
    EXPECT_EQ(9, samples[1]);
    // The library's bounds reach the whole height range whatever the samples are, from the corner at the origin.
    std::unique_ptr<BulletCollision> collision = field->GetScaledCollision(Vec3(1, 1, 1), 0);
    // Three samples span two gaps of 2, hence 4 along x and z. The top is the full 8 although the
    // highest sample, 9 out of 65535, stands only about 0.001 high, so later edits to the samples
    // cannot leave these bounds.
    AABB bounds = LibraryBounds(*collision);
    ExpectVec3Near(Vec3(0, 0, 0), bounds.min, 1e-4f);
    ExpectVec3Near(Vec3(4, 8, 4), bounds.max, 1e-4f);
    // No grid: flat. Fewer than two samples a side: nothing to collide with, no samples.
    Ref<BulletShape> flat = Own(physics.driver->CreateHeightfieldShape(2, nullptr, 1, 1));
    // Index 3 is the last sample of a two by two grid.
    EXPECT_EQ(0, flat->GetElevations()[3]);
    Ref<BulletShape> none = Own(physics.driver->CreateHeightfieldShape(1, nullptr, 1, 1));
    EXPECT_EQ(nullptr, none->GetElevations());
    EXPECT_TRUE(none->GetScaledCollision(Vec3(1, 1, 1), 0)->Empty());
    EXPECT_EQ(nullptr, Own(Shape::Box())->GetElevations());
}

TEST_F(ShapeFactoryTest, ADecompositionKeepsTheNotchOfAnLOpen)
{
    Ref<BulletShape> shape = Own(Shape::ConvexDecomposition(LPrism()));
    const auto* decomposition = static_cast<const BulletDecomposition*>(shape->GetPart(0));
    // One convex hull cannot follow an L, so at least two are needed. The upper limits hold for
    // the number of hulls and for the points in each.
    ASSERT_GE(decomposition->GetHulls().size(), 2u);
    EXPECT_LE(decomposition->GetHulls().size(), 32u);
    for (const BulletHull& hull : decomposition->GetHulls()) EXPECT_LE(hull.GetPoints().size(), 100u);
    PickInfo pick;
    // Far from where the pieces meet: the library rounds the pieces' edges by its collision margin.
    for (Vec3 arm : {Vec3(1.5f, 0, 0.5f), Vec3(0.5f, 0, 1.5f)})
    {
        // The ray runs from 5 above the arm to 5 below it and must stop at the prism's top, y = 1.
        ASSERT_TRUE(shape->Pick(arm + Vec3(0, 5, 0), arm - Vec3(0, 5, 0), pick, Vec3(), true)) << arm.ToString();
        EXPECT_NEAR(1, pick.position.y, 0.01f);
    }
    EXPECT_FALSE(shape->Pick(Vec3(1.6f, 5, 1.6f), Vec3(1.6f, -5, 1.6f), pick, Vec3(), true));
    // A mesh whose faces have vertices of their own is joined first: the cube stays one hull.
    const float faces[6][4][3] = {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                                  {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}},
                                  {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}};
    std::vector<Vec3> vertices;
    std::vector<std::array<int, 3>> triangles;
    for (const auto& face : faces)
    {
        // Taken before the face's corners are added, so it is the index of the first of them. The
        // third face, for example, starts at 8 and gives the triangles 8, 9, 10 and 8, 10, 11. No
        // two faces share an index, though their corners coincide, which leaves the joining to the
        // decomposition.
        int first = static_cast<int>(vertices.size());
        for (const auto& corner : face) vertices.emplace_back(corner[0], corner[1], corner[2]);
        triangles.push_back({first, first + 1, first + 2});
        triangles.push_back({first, first + 2, first + 3});
    }
    Ref<BulletShape> cube = Own(Shape::ConvexDecomposition(MakeSurface(vertices, triangles)));
    EXPECT_EQ(1u, static_cast<const BulletDecomposition*>(cube->GetPart(0))->GetHulls().size());
}

TEST_F(ShapeFactoryTest, EachPartIsRebuiltAtAScaleByItsOwnKindFromItsOwnData)
{
    // A hull, then two meshes of different triangles: the scale reaches each from its own data.
    Ref<BulletShape> shape = Own(physics.driver->CreateConvexHullShape(Cube(), nullptr));
    // The result can be dropped: it is the shape passed in, and it carries no reference of its
    // own.
    physics.driver->CreatePolyMeshShape(Quad(), shape);
    physics.driver->CreatePolyMeshShape(
        MakeSurface({Vec3(0, 2, 0), Vec3(0, 2, 3), Vec3(3, 2, 0)}, {{0, 1, 2}}), shape);
    // Expected bounds are the part's own points times (2, 1, 0.5). For part 2 the corner (3, 2, 0)
    // goes to (6, 2, 0) and (0, 2, 3) to (0, 2, 1.5). Had it been rebuilt from part 1's triangles,
    // its y would be 0 instead of 2.
    struct Case
    {
        int part;
        Vec3 min;
        Vec3 max;
        float tolerance;  // the hull's collision margin rounds its corners out a little
    };
    const Case cases[] = {{0, Vec3(0, 0, 0), Vec3(2, 1, 0.5f), 0.05f},
                          {1, Vec3(0, 0, 0), Vec3(2, 0, 0.5f), 1e-4f},
                          {2, Vec3(0, 2, 0), Vec3(6, 2, 1.5f), 1e-4f}};
    for (const Case& c : cases)
    {
        std::unique_ptr<BulletCollision> scaled = shape->GetScaledCollision(Vec3(2, 1, 0.5f), c.part);
        ASSERT_EQ(1u, scaled->pieces.size()) << c.part;
        // Among these parts only the hull is convex for the library, so this tells whether a part
        // was rebuilt as its own kind.
        EXPECT_EQ(shape->GetPart(c.part)->Kind() == Shape::ConvexHullShape, scaled->pieces[0].shape->isConvex());
        AABB bounds = LibraryBounds(*scaled);
        ExpectVec3Near(c.min, bounds.min, c.tolerance);
        ExpectVec3Near(c.max, bounds.max, c.tolerance);
    }
    // Near scale 1 every part shares its library shapes; so does a heightfield at any scale.
    std::unique_ptr<BulletCollision> unscaled = shape->GetScaledCollision(Vec3(1, 1, 1), 0);
    // Both axes differ from 1 by 0.005, which is near enough to share; the next line's 0.02 is
    // not. Holding the unscaled collision keeps its library shape alive, so the comparison is with
    // a living object and not with a reused address.
    EXPECT_EQ(unscaled->pieces[0].shape, shape->GetScaledCollision(Vec3(1.005f, 1, 0.995f), 0)->pieces[0].shape);
    EXPECT_NE(unscaled->pieces[0].shape, shape->GetScaledCollision(Vec3(1.02f, 1, 1), 0)->pieces[0].shape);
    Ref<BulletShape> field = Own(physics.driver->CreateHeightfieldShape(4, nullptr, 1, 1));
    EXPECT_EQ(field->GetScaledCollision(Vec3(1, 1, 1), 0)->pieces[0].shape,
              field->GetScaledCollision(Vec3(3, 3, 3), 0)->pieces[0].shape);
    // A decomposition scales every hull.
    Ref<BulletShape> l = Own(Shape::ConvexDecomposition(LPrism()));
    AABB doubled = LibraryBounds(*l->GetScaledCollision(Vec3(2, 2, 2), 0));
    ExpectVec3Near(Vec3(0, 0, 0), doubled.min, 0.05f);
    ExpectVec3Near(Vec3(4, 2, 4), doubled.max, 0.05f);
}

TEST_F(ShapeFactoryTest, ExtractGivesTheWholeVertexArrayAndTheTrianglesTheBoxTouches)
{
    Ref<Surface> two = MakeSurface({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(5, 0, 5), Vec3(6, 0, 5), Vec3(5, 0, 6)},
                                   {{0, 2, 1}, {3, 5, 4}});
    Ref<BulletShape> mesh = Own(Shape::PolyMesh(two));
    // Extract hands its caller a reference to a new surface, so it is adopted. The box encloses
    // the corner (5, 0, 5) of the second triangle and stays well clear of the first.
    Ref<Surface> one = Ref<Surface>::Adopt(mesh->Extract(AABB(4.5f, -1, 4.5f, 5.5f, 1, 5.5f)));
    ASSERT_NE(nullptr, one);
    ASSERT_EQ(6, one->CountVertices());
    ASSERT_EQ(1, one->CountTriangles());
    // Since all six vertices are kept, the triangle needs no renumbering and still reads 3, 5, 4
    // as in the source.
    EXPECT_EQ(3, one->GetTriangleVertex(0, 0));
    EXPECT_EQ(5, one->GetTriangleVertex(0, 1));
    EXPECT_EQ(4, one->GetTriangleVertex(0, 2));
    ExpectVec3Near(Vec3(6, 0, 5), one->GetVertexPosition(4));
    // This box crosses the plane of both triangles but lies between them, and with no triangle
    // touched there is no surface, not an empty one.
    EXPECT_EQ(nullptr, mesh->Extract(AABB(2, -1, 2, 3, 1, 3)));
    Ref<Surface> both = Ref<Surface>::Adopt(mesh->Extract(AABB(-10, -10, -10, 10, 10, 10)));
    EXPECT_EQ(2, both->CountTriangles());
    // The box covers the whole shape, yet a primitive has no triangles to give.
    EXPECT_EQ(nullptr, Own(Shape::Box())->Extract(AABB(-10, -10, -10, 10, 10, 10)));
}

TEST_F(ShapeFactoryTest, SurfacesAddToPartZerosMeshInTheTargetSpace)
{
    Ref<BulletShape> shape = Own(physics.driver->CreateShape());
    Ref<Surface> triangle = MakeSurface({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)}, {{0, 2, 1}});
    Mat4 moved;
    moved.t = Vec4(0, 3, 0, 1);
    // The first matrix places the surface and the second is the target's. With the target at the
    // identity, the triangle lands at y = 3. The shape had no parts before this, so the call also
    // creates part 0 and sets the kind.
    shape->AddSurfaceTriangles(triangle, moved, Mat4());
    ASSERT_EQ(1, shape->CountParts());
    EXPECT_EQ(Shape::PolyMeshShape, shape->kind);
    // Must be taken between the two additions: the checks at the end compare it with a mesh that
    // has grown since.
    std::unique_ptr<BulletCollision> before = shape->GetScaledCollision(Vec3(1, 1, 1), 0);
    shape->AddSurfaceTriangles(triangle, Mat4(), Mat4());
    EXPECT_EQ(1, shape->CountParts());
    EXPECT_EQ(2, shape->polygoncount);
    PickInfo pick;
    // Both triangles lie under (0.2, 0.2), and from y = 5 the upper one is nearer. The second ray
    // starts at y = 1, below the upper one, so it can only meet the triangle at y = 0.
    ASSERT_TRUE(shape->Pick(Vec3(0.2f, 5, 0.2f), Vec3(0.2f, -5, 0.2f), pick, Vec3(), true));
    EXPECT_NEAR(3, pick.position.y, 1e-4f);
    ASSERT_TRUE(shape->Pick(Vec3(0.2f, 1, 0.2f), Vec3(0.2f, -5, 0.2f), pick, Vec3(), true));
    EXPECT_NEAR(0, pick.position.y, 1e-4f);
    // A body's collision made before keeps the mesh it had.
    EXPECT_EQ(1, static_cast<btBvhTriangleMeshShape*>(before->pieces[0].shape.get())
                     ->getMeshInterface()->getNumSubParts());
    AABB old = LibraryBounds(*before);
    // Had the second triangle reached this collision, its lowest point would be 0.
    EXPECT_NEAR(3, old.min.y, 1e-4f);
    // Other kinds of part 0 take nothing.
    Ref<BulletShape> box = Own(Shape::Box());
    box->AddSurfaceTriangles(triangle, Mat4(), Mat4());
    EXPECT_EQ(1, box->CountParts());
    EXPECT_EQ(0, box->polygoncount);
}

TEST_F(ShapeFactoryTest, AnEntityTreeGivesTheTrianglesOfItsModelsInTheRootsSpace)
{
    Ref<Pivot> root = Ref<Pivot>::Adopt(Pivot::Create());
    root->SetPosition(0, 5, 0);
    // Only the two positions differ in space: this box is placed relative to the root, so globally
    // it is at (3, 5, 0), while the small one below is placed globally, whatever its parents'
    // positions.
    Model* box = Model::Box(2, root);
    box->SetPosition(3, 0, 0);
    Pivot* between = Pivot::Create(box);
    Model* small = Model::Box(1, between);
    small->SetPosition(0, 10, 0, true);
    Ref<BulletShape> shape = Own(physics.driver->CreateShape());
    shape->AddEntityTriangles(root);
    // Twelve triangles for each box; the pivots add none.
    EXPECT_EQ(24, shape->polygoncount) << "both boxes, through the pivot between them";
    PickInfo pick;
    // The large box's top lies at y 1 of the root's space, 3 along x.
    ASSERT_TRUE(shape->Pick(Vec3(3, 3, 0), Vec3(3, -3, 0), pick, Vec3(), true));
    EXPECT_NEAR(1, pick.position.y, 1e-4f);
    // The small box, placed at global (0, 10, 0), has its top at y 5.5 of the root's space.
    ASSERT_TRUE(shape->Pick(Vec3(0, 8, 0), Vec3(0, 2, 0), pick, Vec3(), true));
    EXPECT_NEAR(5.5f, pick.position.y, 1e-4f);
}
