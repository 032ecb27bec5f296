// The debug-drawing sink: what each kind of block the library draws becomes,
// and the material every surface wears.
#include <filesystem>
#include <functional>
#include <memory>

#include "navigation/NavFixture.h"
#include "navigation/NavMeshDebugger.h"
#include "support/CpuGraphicsDriver.h"
#include "support/MathExpectations.h"
#include "support/ScopedCurrent.h"

namespace {
// Copies the index buffer through GetIndice into a vector, so that one EXPECT_EQ compares both the
// length and the order, and a failure prints the whole list.
std::vector<int> Indices(Surface* surface)
{
    std::vector<int> indices;
    for (int i = 0; i < surface->CountIndices(); ++i) indices.push_back(surface->GetIndice(i));
    return indices;
}

// Draws one block of the primitive with count vertices at (n, n * 2, -n), each in a colour of its own.
void DrawBlock(NavMeshDebugger& debugger, duDebugDrawPrimitives primitive, int count)
{
    debugger.begin(primitive, 2.0f);
    // The colours differ from vertex to vertex and none is white, so a colour that was kept would
    // show in the tests' checks for white.
    for (int n = 0; n < count; ++n)
        debugger.vertex(static_cast<float>(n), static_cast<float>(2 * n), static_cast<float>(-n), 0xff0000ffu + n);
    debugger.end();
}
}

TEST(NavMeshDebuggerTest, EachBlockBecomesOneSurfaceOfWhiteVerticesOrNone)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    struct Case
    {
        const char* name;
        duDebugDrawPrimitives primitive;
        int vertices;
        // When false, the loop stops after the surface count, so primitivetype and indices are
        // mere fillers in those rows.
        bool kept;
        int primitivetype;
        std::vector<int> indices;
    };
    // Indices cover whole primitives for triangles: 7 / 3 gives 2, hence indices 0 to 5, while
    // vertex 6 stays in the surface without an index. A quad is split along the diagonal from 0 to
    // 2. Lines index every vertex, even an odd last one.
    const Case cases[] = {
        {"points are never kept", DU_DRAW_POINTS, 4, false, 0, {}},
        {"a block without vertices", DU_DRAW_TRIS, 0, false, 0, {}},
        {"7 triangle vertices: 2 triangles", DU_DRAW_TRIS, 7, true, Surface::Triangles, {0, 1, 2, 3, 4, 5}},
        {"a quad: two triangles", DU_DRAW_QUADS, 4, true, Surface::Triangles, {0, 1, 2, 2, 3, 0}},
        {"3 line vertices: the odd one without a partner", DU_DRAW_LINES, 3, true, Surface::Lines, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new debugger for each case, so that the count of surfaces below is this block's alone.
        NavMeshDebugger debugger;
        DrawBlock(debugger, c.primitive, c.vertices);
        // An assertion rather than an expectation, because the next lines read element 0.
        ASSERT_EQ(c.kept ? 1u : 0u, debugger.GetSurfaces().size());
        if (!c.kept) continue;
        Surface* surface = debugger.GetSurfaces()[0];
        EXPECT_EQ(c.primitivetype, surface->primitivetype);
        EXPECT_EQ(c.vertices, surface->CountVertices());
        EXPECT_EQ(c.indices, Indices(surface));
        // There is no colour array at all, yet GetVertexColor must still answer white for each
        // vertex.
        EXPECT_EQ(nullptr, surface->colors) << "the library's colours are not kept";
        for (int v = 0; v < c.vertices; ++v) ExpectVec4Near(Vec4(1, 1, 1, 1), surface->GetVertexColor(v));
        // DrawBlock's last vertex has n = count - 1, which sets the far corner. With 7 vertices
        // the box runs from (0, 0, -6) to (6, 12, 0) and its size is (6, 12, 6), so the vertex
        // without an index counts too.
        ExpectVec3Near(Vec3(0, 0, -(c.vertices - 1)), surface->aabb.min);
        ExpectVec3Near(Vec3(c.vertices - 1, 2 * (c.vertices - 1), 0), surface->aabb.max);
        ExpectVec3Near(Vec3(c.vertices - 1, 2 * (c.vertices - 1), c.vertices - 1), surface->aabb.size);
    }
}

TEST(NavMeshDebuggerTest, OnlyTheFormsWithoutTextureCoordinatesGrowTheBox)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    NavMeshDebugger debugger;
    const float uv[2] = {0.5f, 0.5f};
    const float far[3] = {100, 100, 100};
    const float near[3] = {1, 2, 3};
    // The four calls cover the pointer and the float form, each with and without texture
    // coordinates. The far points go through the textured forms, so the box would reach 100 or -50
    // if either of them grew it.
    debugger.begin(DU_DRAW_LINES, 1);
    debugger.vertex(near, 0);
    debugger.vertex(far, 0, uv);
    debugger.vertex(-1, -2, -3, 0);
    debugger.vertex(-50, -50, -50, 0, 0.25f, 0.75f);
    debugger.end();
    Surface* surface = debugger.GetSurfaces().at(0);
    EXPECT_EQ(4, surface->CountVertices());
    // The vertex itself is stored where it was given, although it lies outside the box.
    ExpectVec3Near(Vec3(100, 100, 100), surface->GetVertexPosition(1));
    ExpectVec3Near(Vec3(-1, -2, -3), surface->aabb.min);
    ExpectVec3Near(Vec3(1, 2, 3), surface->aabb.max);
    EXPECT_EQ(nullptr, surface->texcoords[0]);
}

TEST(NavMeshDebuggerTest, ClearingLetsGoOfTheSurfacesAndTheColourIsTranslucent)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    NavMeshDebugger debugger;
    DrawBlock(debugger, DU_DRAW_TRIS, 3);
    DrawBlock(debugger, DU_DRAW_LINES, 2);
    ASSERT_EQ(2u, debugger.GetSurfaces().size());
    // This second reference keeps the surface alive past Clear, so that its count can still be
    // read: 2 with the debugger's own, 1 once that is gone.
    Ref<Surface> held(debugger.GetSurfaces()[1].Get());
    EXPECT_EQ(2, held->GetRefCount());
    debugger.Clear();
    EXPECT_TRUE(debugger.GetSurfaces().empty());
    EXPECT_EQ(1, held->GetRefCount());

    const Vec4& colour = debugger.GetColor();
    EXPECT_FLOAT_EQ(0.5f, colour.w);
    for (float component : {colour.x, colour.y, colour.z})
    {
        EXPECT_GE(component, 0);
        EXPECT_LE(component, 1);
    }
}

TEST(NavMeshDebuggerTest, EverySurfaceWearsTheNavigationMaterialLoadedOnce)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    NavAssetFolder assets;
    // Capturing starts before either debugger exists, so the load is seen whether construction or
    // drawing sets it off.
    PrintCapture output;
    NavMeshDebugger first;
    auto second = std::make_unique<NavMeshDebugger>();
    DrawBlock(first, DU_DRAW_TRIS, 3);
    DrawBlock(first, DU_DRAW_LINES, 2);
    DrawBlock(*second, DU_DRAW_QUADS, 4);

    Material* material = first.LoadMaterial();
    ASSERT_NE(nullptr, material);
    const std::string path = material->GetPath();
    // 29 is the length of the expected ending and must change with it; the part before it depends
    // on the temporary folder.
    EXPECT_EQ("/Materials/Common/NavMesh.mat", path.substr(path.size() - 29)) << path;
    // Both debuggers hold the driver's one copy; the file was read once.
    EXPECT_EQ(material, second->LoadMaterial());
    for (const NavMeshDebugger* debugger : {&first, second.get()})
        for (const Ref<Surface>& surface : debugger->GetSurfaces()) EXPECT_EQ(material, surface->GetMaterial());
    EXPECT_EQ(std::vector<std::string>{"Loading material \"" + path + "...\""}, output.Lines());

    // A debugger's reference goes with it; a surface someone still holds keeps its own.
    Ref<Surface> kept(second->GetSurfaces().at(0).Get());
    // Read while kept already holds the surface: the surface then outlives its debugger along with
    // its material reference, and the count falls by exactly one, the debugger's own.
    int references = material->GetRefCount();
    second.reset();
    EXPECT_EQ(references - 1, material->GetRefCount());
    EXPECT_EQ(material, kept->GetMaterial());
}

TEST(NavMeshDebuggerTest, AMissingMaterialFailsOncePerDebuggerAndTheSurfacesGoWithout)
{
    ScopedCurrent<CpuGraphicsDriver> graphics;
    NavAssetFolder nomaterials(false);
    PrintCapture output;
    NavMeshDebugger debugger;
    DrawBlock(debugger, DU_DRAW_TRIS, 3);
    DrawBlock(debugger, DU_DRAW_LINES, 2);
    ASSERT_EQ(2u, debugger.GetSurfaces().size());
    for (const Ref<Surface>& surface : debugger.GetSurfaces()) EXPECT_EQ(nullptr, surface->GetMaterial());
    // Asking again after two blocks gives null once more, and the output below still holds a
    // single attempt: the failure is remembered.
    EXPECT_EQ(nullptr, debugger.LoadMaterial());
    // Only the folder goes through canonical, which resolves symbolic links but throws for a path
    // that does not exist, as the material's does not here.
    const std::string path = std::filesystem::canonical(nomaterials.folder.Path()).string() + "/Materials/Common/NavMesh.mat";
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<std::string>{"Loading material \"" + path + "...\"",
                                        "Error: Failed to load material \"" + path + "\"."}),
              output.Lines());
}
