// What Brush::Build and BuildNormals give, bit for bit, against the plain way
// of getting it: the build as its steps one after the other (each face
// surface made, then the hull's surfaces mapped and the texture coordinates
// mapped again after the normals), and smoothing that compares every vertex
// of every gathered brush with every face corner. Irregular fixtures: turned,
// scaled and nested brushes, corners that nearly meet, a vertex that is no
// number, lightmap coordinates, hidden faces and turned mappings.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "entities/Brush.h"
#include "graphics/Material.h"
#include "scene/SceneFixture.h"
#include "support/TestConvexHullShape.h"

namespace {
// As BuildNormals: the query box's margin and the distance of a shared corner.
const float QueryMargin = 0.1f;
const float SharedVertexDistance = 0.01f;

// The faces of hull that share a group with groups and have hull vertex h
// add their normals to sum when within the threshold of normal.
void AddNeighbourNormals(ConvexHull* hull, const Face* skip, int groups, int h, const Vec3& normal, double threshold,
                         Vec3& sum)
{
    for (const Ref<Face>& g : hull->faces)
    {
        if (g.Get() == skip || (g->smoothgroup & groups) == 0 || g->FindIndice(h) < 0) continue;
        Vec3 n = g->plane.GetNormal();
        double dot = static_cast<double>(n.x) * normal.x + static_cast<double>(n.y) * normal.y +
                     static_cast<double>(n.z) * normal.z;
        if (dot >= threshold) sum += n;
    }
}

// Each face's corner normals as BuildNormals makes them, every vertex of every
// gathered brush compared with every corner.
std::vector<std::vector<Vec3>> AllPairsNormals(Brush* brush)
{
    double threshold = static_cast<double>(brush->smoothingangle) / 180.0 * 2.0 - 1.0;
    std::vector<std::vector<Vec3>> normals;
    std::vector<Brush*> gathered;
    std::vector<std::vector<Vec3>> neighbourvertices;
    bool queried = false;
    for (Ref<Face>& f : brush->hull->faces)
    {
        normals.emplace_back();
        Vec3 nf = f->plane.GetNormal();
        if (f->surface == nullptr) continue;
        int count = f->surface->CountVertices();
        if (f->smoothgroup == 0)
        {
            normals.back().assign(count, nf);
            continue;
        }
        if (!queried)
        {
            queried = true;
            Brush::querybox.min = brush->aabb.min - Vec3(QueryMargin);
            Brush::querybox.max = brush->aabb.max + Vec3(QueryMargin);
            Brush::querybox.Update();
            Brush::gathered.clear();
            brush->world->ForEachEntityInAABBDo(Brush::querybox, Brush::GatherBrushes, nullptr);
            gathered = Brush::gathered;
            Brush::gathered.clear();
            for (Brush* other : gathered)
            {
                std::vector<Vec3> points;
                if (other != brush)
                    for (const Vec3& v : other->hull->vertices)
                        points.push_back(Transform::Point(v, other->mat, brush->mat));
                neighbourvertices.push_back(points);
            }
        }
        for (int j = 0; j < count; ++j)
        {
            Vec3 p = f->surface->GetVertexPosition(j);
            Vec3 sum = nf;
            AddNeighbourNormals(brush->hull, f.Get(), f->smoothgroup, f->GetIndice(j), nf, threshold, sum);
            for (size_t n = 0; n < gathered.size(); ++n)
            {
                if (gathered[n] == brush) continue;
                for (size_t k = 0; k < neighbourvertices[n].size(); ++k)
                    if ((neighbourvertices[n][k] - p).Length() <= SharedVertexDistance)
                        AddNeighbourNormals(gathered[n]->hull, nullptr, f->smoothgroup, static_cast<int>(k), nf,
                                            threshold, sum);
            }
            normals.back().push_back(sum.Normalize());
        }
    }
    return normals;
}

// Build, step after step.
void BuildStepByStep(Brush* brush)
{
    ConvexHull* hull = brush->hull;
    hull->Build();
    hull->FixWinding();
    hull->ClearSurfaces();
    for (Ref<Face>& face : hull->faces) face->BuildSurface(brush->mat);
    hull->BuildSurfaces(brush->mat);
    brush->UpdateAABB(Entity::LocalAABB);
    brush->UpdateAABB(Entity::GlobalAABB | Entity::RecursiveAABB);
    brush->BuildNormals();
    brush->BuildTexCoords();
    brush->BuildShape();
    brush->UpdateOctree(false);
}

void ExpectSameBits(const Vec3& expected, const Vec3& actual, const std::string& what)
{
    const float a[3] = {expected.x, expected.y, expected.z};
    const float b[3] = {actual.x, actual.y, actual.z};
    EXPECT_EQ(0, std::memcmp(a, b, sizeof(a))) << what << ": " << expected.ToString() << " " << actual.ToString();
}

void ExpectSamePlane(const Plane& expected, const Plane& actual, const std::string& what)
{
    const float a[4] = {expected.a, expected.b, expected.c, expected.d};
    const float b[4] = {actual.a, actual.b, actual.c, actual.d};
    EXPECT_EQ(0, std::memcmp(a, b, sizeof(a))) << what;
}

// Every vertex array (bytes and flags), index, box and flag of two surfaces alike.
void ExpectSameSurface(Surface* expected, Surface* actual, const std::string& what)
{
    ASSERT_EQ(expected == nullptr, actual == nullptr) << what;
    if (expected == nullptr) return;
    for (int attribute : {VertexArray::Position, VertexArray::Normal, VertexArray::TexCoords0, VertexArray::TexCoords1,
                          VertexArray::Color, VertexArray::Binormal, VertexArray::Tangent, VertexArray::BoneWeights,
                          VertexArray::BoneIndices})
    {
        std::string array = what + ", attribute " + std::to_string(attribute);
        VertexArray* x = expected->GetArray(attribute);
        VertexArray* y = actual->GetArray(attribute);
        ASSERT_EQ(x == nullptr, y == nullptr) << array;
        if (x == nullptr) continue;
        ASSERT_EQ(x->data->GetSize(), y->data->GetSize()) << array;
        if (x->data->GetSize() > 0)
        {
            EXPECT_EQ(0, std::memcmp(x->data->GetBuffer(), y->data->GetBuffer(), x->data->GetSize())) << array;
        }
        EXPECT_EQ(x->modified, y->modified) << array;
        EXPECT_EQ(x->dynamic, y->dynamic) << array;
    }
    ASSERT_EQ(expected->CountIndices(), actual->CountIndices()) << what;
    for (int i = 0; i < expected->CountIndices(); ++i) EXPECT_EQ(expected->GetIndice(i), actual->GetIndice(i)) << what;
    EXPECT_EQ(expected->bytesperindex, actual->bytesperindex) << what;
    EXPECT_EQ(expected->primitivetype, actual->primitivetype) << what;
    EXPECT_EQ(expected->aabbstale, actual->aabbstale) << what;
    EXPECT_EQ(expected->aabboutgrown, actual->aabboutgrown) << what;
    EXPECT_EQ(expected->tangentsstale, actual->tangentsstale) << what;
    EXPECT_EQ(expected->GetMaterial(), actual->GetMaterial()) << what;
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(expected->textures[slot].Get(), actual->textures[slot].Get()) << what;
    EXPECT_EQ(expected->pickshape == nullptr, actual->pickshape == nullptr) << what;
}

// The hulls, surfaces, boxes and shapes of two brushes alike.
void ExpectSameBrush(Brush* expected, Brush* actual)
{
    ConvexHull* a = expected->hull;
    ConvexHull* b = actual->hull;
    ASSERT_EQ(a->CountFaces(), b->CountFaces());
    for (int f = 0; f < a->CountFaces(); ++f)
    {
        std::string face = "face " + std::to_string(f);
        Face* x = a->GetFace(f);
        Face* y = b->GetFace(f);
        ExpectSamePlane(x->plane, y->plane, face);
        EXPECT_EQ(x->indices, y->indices) << face;
        for (int n = 0; n < 2; ++n) ExpectSamePlane(x->mappingplanes[n], y->mappingplanes[n], face + " mapping");
        EXPECT_EQ(x->solidsurfaceoffset, y->solidsurfaceoffset) << face;
        EXPECT_EQ(x->materialsurfaceindex, y->materialsurfaceindex) << face;
        EXPECT_EQ(x->materialsurfaceoffset, y->materialsurfaceoffset) << face;
        ExpectSameSurface(x->surface, y->surface, face);
    }
    ExpectSameSurface(a->wiresurface, b->wiresurface, "wire surface");
    ExpectSameSurface(a->solidsurface, b->solidsurface, "solid surface");
    EXPECT_EQ(a->materialsurfaces.size(), b->materialsurfaces.size());
    ExpectSameBits(a->aabb.min, b->aabb.min, "hull box");
    ExpectSameBits(a->aabb.max, b->aabb.max, "hull box");
    ExpectSameBits(expected->GetAABB(Entity::LocalAABB).min, actual->GetAABB(Entity::LocalAABB).min, "local box");
    ExpectSameBits(expected->GetAABB(Entity::LocalAABB).max, actual->GetAABB(Entity::LocalAABB).max, "local box");
    ExpectSameBits(expected->GetAABB().min, actual->GetAABB().min, "global box");
    ExpectSameBits(expected->GetAABB().max, actual->GetAABB().max, "global box");
    auto* x = dynamic_cast<TestConvexHullShape*>(expected->GetShape());
    auto* y = dynamic_cast<TestConvexHullShape*>(actual->GetShape());
    ASSERT_EQ(x == nullptr, y == nullptr);
    if (x == nullptr) return;
    ASSERT_EQ(x->points.size(), y->points.size());
    for (size_t p = 0; p < x->points.size(); ++p) ExpectSameBits(x->points[p], y->points[p], "shape point");
}

// A tetrahedron of raw vertices, its last face wound the wrong way round, with
// lightmap coordinates, a turned and shifted mapping, a hidden face and a
// face of another material.
Brush* MakeTetrahedron(Material* stone)
{
    Brush* brush = Brush::Create();
    brush->AddVertex(0, 0, 0);
    brush->AddVertex(1.5f, 0, 0.1f);
    brush->AddVertex(0.2f, 0, 1.3f);
    brush->AddVertex(0.3f, 1.1f, 0.2f);
    for (const std::vector<int>& corners : std::vector<std::vector<int>>{{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 2, 3}})
    {
        Face* face = brush->AddFace();
        for (int v : corners) face->AddIndice(v);
        face->SetSmoothGroup(1);
    }
    brush->GetFace(0)->lightmapcoords = {Vec2(0.25f, 0.5f), Vec2(0, 0), Vec2(0.75f, 1)};
    brush->GetFace(1)->SetTextureRotation(30, 15);
    brush->GetFace(1)->SetTextureShift(0.25f, -0.5f);
    brush->GetFace(1)->SetTextureScale(2, 0.5f);
    brush->GetFace(2)->Hide();
    brush->GetFace(3)->SetMaterial(stone);
    brush->GetFace(3)->SetSmoothGroup(3);
    brush->SetPosition(0.5f, 1.25f, -0.75f);
    brush->SetRotation(10, 20, 30);
    return brush;
}
}

class BrushBuildTest : public SceneTest
{
};

TEST_F(BrushBuildTest, BuildGivesWhatItsStepsGaveOneAfterTheOther)
{
    Ref<Material> stone = Ref<Material>::Adopt(Material::Create());
    // The same scene in two worlds: one built step by step, the other by Build.
    struct Scene
    {
        World* world;
        std::vector<Brush*> built;
    };
    auto make = [&stone](World* world) {
        World::SetCurrent(world);
        Scene scene{world, {}};
        scene.built.push_back(MakeTetrahedron(stone));
        Brush* cylinder = Brush::Cylinder(2, 1, 2, 7);
        cylinder->SetPosition(1, 0.5f, 0.25f);
        cylinder->TranslateVertices(0.1f, 0, -0.2f);
        cylinder->SetVertex(3, 1.2f, -0.5f, 0.3f);
        scene.built.push_back(cylinder);
        // A neighbour whose corners meet the cylinder's: smoothing reaches across.
        Brush* box = Brush::Box(1, 1, 1);
        box->SetPosition(1.6f, 1.5f, 0.25f);
        for (int f = 0; f < box->CountFaces(); ++f) box->GetFace(f)->SetSmoothGroup(1);
        world->UpdateOctree();
        return scene;
    };
    World* second = World::Create();
    Scene steps = make(world);
    Scene built = make(second);
    for (size_t n = 0; n < steps.built.size(); ++n)
    {
        SCOPED_TRACE("brush " + std::to_string(n));
        World::SetCurrent(world);
        BuildStepByStep(steps.built[n]);
        World::SetCurrent(second);
        built.built[n]->Build();
        ExpectSameBrush(steps.built[n], built.built[n]);
    }
    second->Release();
    World::SetCurrent(world);
}

TEST_F(BrushBuildTest, SmoothingMeetsTheSameCornersAsComparingEveryVertexWithEveryCorner)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto group = [](Brush* brush, int groups) {
        for (int f = 0; f < brush->CountFaces(); ++f) brush->GetFace(f)->SetSmoothGroup(groups);
    };
    Brush* centre = Brush::Box(2, 2, 2);
    group(centre, 1);
    // Turned a quarter: its corners meet the centre's +x face within rounding.
    Brush* wedge = Brush::Wedge(2, 2, 2);
    wedge->SetPosition(2, 0, 0);
    wedge->SetRotation(0, 90, 0);
    group(wedge, 3);
    // Its bottom ring meets the centre's top corners at 45 degrees, within rounding.
    Brush* cylinder = Brush::Cylinder(2 * std::sqrt(2.0f), 1, 2 * std::sqrt(2.0f), 8);
    cylinder->SetPosition(0, 1.5f, 0);
    // 0.006 from the centre's -x corners: shared; 0.012 below: not.
    Brush* near = Brush::Box(1, 1, 1);
    near->SetPosition(-1.5f + 0.006f, 0.5f, 0.5f);
    group(near, 1);
    Brush* apart = Brush::Box(1, 1, 1);
    apart->SetPosition(0.5f, -1.5f - 0.012f, 0.5f);
    group(apart, 1);
    // A child brush, reached through its parent, scaled down to meet the centre's +z face.
    Pivot* parent = Pivot::Create();
    parent->SetPosition(0, 0, 2);
    Brush* child = Brush::Box(4, 4, 4, parent);
    child->SetScale(0.5f, 0.5f, 0.5f);
    group(child, 2);
    // A vertex that is no number meets nothing.
    Brush* broken = Brush::Box(2, 2, 2);
    broken->SetPosition(0, 0, -2);
    group(broken, 1);
    broken->SetVertex(0, nan, 0, 0);
    Brush* far = Brush::Box(2, 2, 2);
    far->SetPosition(40, 0, 0);
    group(far, 1);
    world->UpdateOctree();

    for (float angle : {0.0f, 45.0f, 90.0f, 180.0f})
        for (Brush* brush : {centre, wedge, cylinder, near, child})
        {
            SCOPED_TRACE("angle " + std::to_string(angle) + ", brush of " + std::to_string(brush->CountFaces()) +
                         " faces at " + brush->GetAABB().center.ToString());
            brush->smoothingangle = angle;
            std::vector<std::vector<Vec3>> expected = AllPairsNormals(brush);
            brush->BuildNormals();
            for (int f = 0; f < brush->CountFaces(); ++f)
            {
                Surface* surface = brush->GetFace(f)->surface;
                ASSERT_EQ(static_cast<int>(expected[f].size()), surface->CountVertices());
                for (int k = 0; k < surface->CountVertices(); ++k)
                    ExpectSameBits(expected[f][k], surface->GetVertexNormal(k),
                                   "face " + std::to_string(f) + " corner " + std::to_string(k));
            }
        }
    // The fixture smooths across brushes: at 90 degrees the centre's corner at
    // (-1, 1, 1) on its -x face takes the tops and +z faces of the nearly
    // touching box and the cylinder's sides, not only its own top and +z face.
    centre->smoothingangle = 90;
    centre->BuildNormals();
    Face* side = centre->GetFace(2);
    int corner = side->FindIndice(7);
    ASSERT_GE(corner, 0);
    EXPECT_GT((side->surface->GetVertexNormal(corner) - Vec3(-1, 1, 1).Normalize()).Length(), 0.1f);
    for (Entity* entity : std::vector<Entity*>{far, broken, parent, apart, near, cylinder, wedge, centre})
        entity->Release();
}
