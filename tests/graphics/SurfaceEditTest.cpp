// Surfaces: lazy attribute arrays, the stored forms of colours and bones,
// indices and their widening, counting, the box, copies and uploads.
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/MeshTestSupport.h"
#include "graphics/Vertex.h"
#include "math/PickInfo.h"
#include "support/ScopedCurrent.h"
#include "support/TestPhysicsDriver.h"

namespace {
// The four stored bytes of vertex v's colour.
std::vector<int> ColorBytes(Surface* surface, int v)
{
    // Colours take four bytes per vertex, so vertex v starts at byte v * 4. The bytes are read
    // raw, without the conversion done by GetVertexColor.
    std::vector<int> bytes;
    for (int k = 0; k < 4; ++k) bytes.push_back(surface->colors->data->PeekByte(v * 4 + k));
    return bytes;
}

// The attribute ids of the vertex arrays the surface holds.
std::vector<int> ArraysOf(Surface* surface)
{
    std::vector<int> present;
    // The ids are tried in rising order, so the expected lists in the tests have to be written in
    // rising order as well.
    for (int attribute : {0, 1, 2, 3, 5, 6, 7, 8, 9})
        if (surface->GetArray(attribute) != nullptr) present.push_back(attribute);
    return present;
}
}

TEST_F(MeshTest, AFreshSurfaceIsEmptyAndCounted)
{
    // Other surfaces may be alive in this process, so the test compares with the count taken here
    // and not with 0.
    int before = Surface::CountLive();
    Surface* surface = NewSurface();
    EXPECT_EQ(before + 1, Surface::CountLive());
    EXPECT_EQ(int(Object::SurfaceClass), surface->GetClass());
    EXPECT_EQ("Surface", surface->GetClassName());
    EXPECT_EQ(graphics.driver, surface->driver);
    EXPECT_EQ(0, surface->CountVertices());
    EXPECT_EQ(0, surface->CountIndices());
    EXPECT_EQ(0, surface->CountTriangles());
    EXPECT_EQ(2, surface->bytesperindex);
    EXPECT_EQ(3, surface->CountPrimitiveVertices());
    EXPECT_TRUE(ArraysOf(surface).empty());
    // made holds the surfaces handed out by NewSurface. Clearing it releases them, as the count
    // below shows, so the raw pointer must not be used after this line.
    made.clear();
    EXPECT_EQ(before, Surface::CountLive());
    EXPECT_EQ(0, graphics.driver->livearrays);
}

TEST_F(MeshTest, AnArrayIsMadeOnlyForAValueOtherThanTheDefaultAndFilledForEarlierVertices)
{
    struct Case
    {
        const char* name;
        float values[14];  // x y z, nx ny nz, u0 v0, u1 v1, r g b a of the fourth vertex
        std::vector<int> arrays;
    };
    // Each row but the last changes one attribute of the fourth vertex, and only that attribute's
    // array may appear next to the positions. White is the default colour, so "position only"
    // passes four ones and gets no colour array.
    const Case cases[] = {
        {"position only", {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {0}},
        {"normal", {1, 2, 3, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 1}},
        {"coordinates 0", {1, 2, 3, 0, 0, 0, 0.5f, 0, 0, 0, 1, 1, 1, 1}, {0, 2}},
        {"coordinates 1", {1, 2, 3, 0, 0, 0, 0, 0, 0, 0.5f, 1, 1, 1, 1}, {0, 3}},
        {"colour", {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0.5f}, {0, 5}},
        {"everything", {1, 2, 3, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0}, {0, 1, 2, 3, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Surface* surface = NewSurface();
        // Three vertices without further attributes come first, so an array made for the fourth
        // has to be filled for the ones before it.
        for (int v = 0; v < 3; ++v) surface->AddVertex(float(v), 0, 0);
        const float* f = c.values;
        EXPECT_EQ(3, surface->AddVertex(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11],
                                        f[12], f[13]));
        EXPECT_EQ(c.arrays, ArraysOf(surface));
        for (int attribute : c.arrays) EXPECT_EQ(4, surface->GetArray(attribute)->CountVertices());
        // The earlier vertices read the defaults, white included.
        for (int v = 0; v < 3; ++v)
        {
            ExpectVec3Near(Vec3(0, 0, 0), surface->GetVertexNormal(v));
            EXPECT_EQ(0, surface->GetVertexTexCoords(v, 0).x);
            EXPECT_EQ(0, surface->GetVertexTexCoords(v, 1).y);
            ExpectVec4Near(Vec4(1, 1, 1, 1), surface->GetVertexColor(v));
        }
        ExpectVec3Near(Vec3(f[3], f[4], f[5]), surface->GetVertexNormal(3));
        EXPECT_EQ(f[6], surface->GetVertexTexCoords(3, 0).x);
        EXPECT_EQ(f[9], surface->GetVertexTexCoords(3, 1).y);
        // Colours are stored as bytes, so one step of 1/255 is allowed: 0.5 comes back as 128 /
        // 255, about 0.502.
        ExpectVec4Near(Vec4(f[10], f[11], f[12], f[13]), surface->GetVertexColor(3), 1.0f / 255);
    }
}

TEST_F(MeshTest, SettersMakeArraysOnlyForNonDefaultValues)
{
    Surface* surface = NewSurface();
    surface->AddVertex(0, 0, 0);
    surface->AddVertex(1, 0, 0);
    // All of these write the value that would be read anyway: zero for most, white for the colour.
    // None of them may make an array, so the positions stay alone.
    surface->SetVertexNormal(0, 0, 0, 0);
    surface->SetVertexTexCoords(0, 0, 0, 1);
    surface->SetVertexColor(0, 1, 1, 1, 1);
    surface->SetVertexTangent(0, 0, 0, 0);
    surface->SetVertexBinormal(0, 0, 0, 0);
    surface->SetVertexBoneWeight(0, 0, 0);
    surface->SetVertexBoneIndice(0, 1, 0);
    EXPECT_EQ(std::vector<int>{0}, ArraysOf(surface));

    surface->SetVertexTexCoords(1, Vec2(0.25f, 0.5f), 1);
    surface->SetVertexColor(1, Vec4(0, 1, 0, 1));
    surface->SetVertexTangent(1, 1, 0, 0);
    EXPECT_EQ((std::vector<int>{0, 3, 5, 7}), ArraysOf(surface));
    EXPECT_EQ(0.25f, surface->GetVertexTexCoords(1, 1).x);
    EXPECT_EQ(0, surface->GetVertexTexCoords(1, 0).x);
    // Making the colour array for vertex 1 must not change vertex 0, which goes on reading white
    // instead of zeroed bytes.
    ExpectVec4Near(Vec4(1, 1, 1, 1), surface->GetVertexColor(0));
    ExpectVec3Near(Vec3(1, 0, 0), surface->GetVertexTangent(1));

    // Only sets 0 and 1 exist.
    surface->SetVertexTexCoords(1, 7, 7, 2);
    surface->SetVertexTexCoords(1, 7, 7, -1);
    EXPECT_EQ(0, surface->GetVertexTexCoords(1, 2).x);
    EXPECT_EQ((std::vector<int>{0, 3, 5, 7}), ArraysOf(surface));
}

// Writing in place leaves the arrays, flags and pick shape as the one-vertex
// setters do: arrays made at the first write start zeroed (colours white),
// and the colour bytes are SetVertexColor's.
TEST_F(MeshTest, InPlaceWritersLeaveTheSurfaceAsVertexByVertexSetters)
{
    // Picking builds a physics shape, so a physics driver has to be current for this test. The
    // shapes must be released before it goes, hence the clearing at the end.
    ScopedCurrent<TestPhysicsDriver> physics;
    const float corners[4][3] = {{1, 2, 3}, {-1, 0.5f, 2}, {0, 0, -7}, {4, 4, 4}};
    struct Case
    {
        const char* what;
        float uv[8];
        int set;
        float color[4];  // of vertices 2 and 3
    };
    // In the first row the first two vertices have zero coordinates, so the setter makes the array
    // only when it reaches vertex 2, while WriteTexCoords makes it at once. Both have to end with
    // the same bytes.
    const Case cases[] = {
        {"set 1, made after zeros, colours out of range", {0, 0, 0, 0, 1, 0.5f, 0, 1}, 1, {0.2f, 2, -1, 0.5f}},
        {"set 0", {1, 0, 1, 1, 0, 1, 0, 0}, 0, {0, 0.5f, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Surface* single = NewQuad();
        Surface* run = NewQuad();
        // Update brings both surfaces to a clean state first, so the stale flags found later come
        // from the writes under test.
        single->Update();
        run->Update();
        PickInfo pick;
        // The pick makes run build its pick shape. Without it, the check below for a null pick
        // shape would pass even if the writers never dropped one.
        ASSERT_TRUE(run->Pick(Vec3(0.25f, 1, 0.75f), Vec3(0.25f, -1, 0.75f), pick));
        for (int v = 0; v < 4; ++v)
        {
            single->SetVertexPosition(v, corners[v][0], corners[v][1], corners[v][2]);
            single->SetVertexTexCoords(v, c.uv[2 * v], c.uv[2 * v + 1], c.set);
        }
        for (int v = 2; v < 4; ++v) single->SetVertexColor(v, c.color[0], c.color[1], c.color[2], c.color[3]);
        // Overwrites the whole array through the returned pointer, so the source must match the
        // quad's four vertices: 4 * 3 floats for positions and 4 * 2 for coordinates.
        std::memcpy(run->WritePositions(), corners, sizeof(corners));
        std::memcpy(run->WriteTexCoords(c.set), c.uv, sizeof(c.uv));
        unsigned char* colors = run->WriteColors();
        // Vertices 2 and 3 start at bytes 8 and 12. The first two are left alone and keep the
        // white that the new array starts with.
        for (int v = 2; v < 4; ++v)
            Surface::EncodeColor(c.color[0], c.color[1], c.color[2], c.color[3], colors + 4 * v);

        EXPECT_EQ(ArraysOf(single), ArraysOf(run));
        for (int attribute : ArraysOf(single))
        {
            Bank* a = single->GetArray(attribute)->data.get();
            Bank* b = run->GetArray(attribute)->data.get();
            ASSERT_EQ(a->GetSize(), b->GetSize()) << attribute;
            EXPECT_EQ(0, std::memcmp(a->GetBuffer(), b->GetBuffer(), static_cast<size_t>(a->GetSize()))) << attribute;
            EXPECT_TRUE(run->GetArray(attribute)->modified) << attribute;
        }
        EXPECT_EQ(nullptr, run->pickshape);
        // The caller writes after the call has returned, so the surface cannot compare old and new
        // values and has to mark everything derived from the positions as out of date.
        EXPECT_TRUE(run->aabbstale && run->aabboutgrown && run->tangentsstale);
        run->Update();
        // The extremes come from different corners: x and z from the second and third, y from the
        // third, and the largest value on each axis from the fourth.
        ExpectVec3Near(Vec3(-1, 0, -7), run->GetAABB().min);
        ExpectVec3Near(Vec3(4, 4, 4), run->GetAABB().max);
    }
    // There is no set 2, and positions are never made by writing in place.
    Surface* quad = NewQuad();
    EXPECT_EQ(nullptr, quad->WriteTexCoords(2));
    EXPECT_EQ(std::vector<int>{0}, ArraysOf(quad));
    // A surface without vertices has no position array to point into, so this is an error, while
    // an unknown coordinate set just gives null.
    EXPECT_ENGINE_ERROR(NewSurface()->WritePositions(), "Illegal bank offset.");
    // The shapes go before their physics driver.
    made.clear();
}

TEST_F(MeshTest, ColoursAreStoredInvertedWithTheRoundingOfEachSetter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        bool added;  // AddVertex (rounded, clamped) or SetVertexColor (truncated, low byte)
        float color[4];
        std::vector<int> bytes;
    };
    // Red, green and blue are stored inverted, alpha is not. For 0.5, AddVertex rounds 127.5 to
    // 128 and stores 255 - 128 = 127, with alpha 128; SetVertexColor cuts 127.5 down to 127 in all
    // four. For red 2, AddVertex clamps and stores 0, while SetVertexColor gets (1 - 2) * 255 =
    // -255, whose low byte is 1.
    const Case cases[] = {
        {true, {1, 0, 0, 1}, {0, 255, 255, 255}},
        {false, {1, 0, 0, 1}, {0, 255, 255, 255}},
        {true, {0.5f, 0.5f, 0.5f, 0.5f}, {127, 127, 127, 128}},
        {false, {0.5f, 0.5f, 0.5f, 0.5f}, {127, 127, 127, 127}},
        {true, {2, -1, 0.2f, 3}, {0, 255, 204, 255}},
        {false, {2, -1, 0.2f, 3}, {1, 254, 204, 253}},
        {false, {nan, 1e30f, -1e30f, nan}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.added ? "AddVertex " : "SetVertexColor ") << c.color[0] << " "
                                        << c.color[1] << " " << c.color[2] << " " << c.color[3]);
        Surface* surface = NewSurface();
        if (c.added)
            surface->AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.color[0], c.color[1], c.color[2], c.color[3]);
        else
        {
            surface->AddVertex(0, 0, 0);
            surface->SetVertexColor(0, c.color[0], c.color[1], c.color[2], c.color[3]);
        }
        ASSERT_NE(nullptr, surface->colors);
        EXPECT_EQ(c.bytes, ColorBytes(surface, 0));
        Vec4 read = surface->GetVertexColor(0);
        // Reading undoes the inversion for the colour channels and leaves alpha as stored, so both
        // kinds of channel are checked.
        EXPECT_FLOAT_EQ(1 - c.bytes[0] / 255.0f, read.x);
        EXPECT_FLOAT_EQ(c.bytes[3] / 255.0f, read.w);
    }
}

TEST_F(MeshTest, BoneSlotsKeepBytes)
{
    Surface* surface = NewSurface();
    surface->AddVertex(0, 0, 0);
    surface->AddVertex(1, 0, 0);
    struct Case
    {
        int slot;
        float weight;
        int bone;
        int weightbyte;
        int bonebyte;
    };
    // Weights are clamped to 0..1 and rounded: 0.5 * 255 = 127.5 is stored as 128, 2 as 255 and -1
    // as 0. Bone numbers are clamped to a byte, so 300 becomes 255 and -5 becomes 0.
    const Case cases[] = {{0, 0.5f, 3, 128, 3}, {1, 2, 300, 255, 255}, {2, -1, -5, 0, 0}, {3, 1, 255, 255, 255}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slot);
        surface->SetVertexBoneWeight(1, c.slot, c.weight);
        surface->SetVertexBoneIndice(1, c.slot, c.bone);
        // The test writes to vertex 1, whose four slots start at byte 4. Vertex 0 is checked as
        // well, to show that its slots stay zero.
        EXPECT_EQ(c.weightbyte, surface->boneweights->data->PeekByte(4 + c.slot));
        EXPECT_FLOAT_EQ(c.weightbyte / 255.0f, surface->GetVertexBoneWeight(1, c.slot));
        EXPECT_EQ(c.bonebyte, surface->GetVertexBoneIndice(1, c.slot));
        EXPECT_EQ(0, surface->GetVertexBoneIndice(0, c.slot));
    }
    // Vertices 0 and 1 exist, so 2 is the first number out of range.
    EXPECT_ENGINE_ERROR(surface->SetVertexBoneWeight(2, 0, 1), "Assert failed.");
    EXPECT_ENGINE_ERROR(surface->SetVertexBoneIndice(2, 0, 1), "Assert failed.");
    // AddVertex grows the bone arrays with zero bytes.
    surface->AddVertex(2, 0, 0);
    EXPECT_EQ(0, surface->GetVertexBoneIndice(2, 0));
    // Three vertices with four one-byte slots each make 12 bytes.
    EXPECT_EQ(12, surface->boneweights->data->GetSize());
}

TEST_F(MeshTest, IndicesWidenPastTwoBytesForGoodAndKeepTheirValues)
{
    Surface* surface = NewSurface();
    // AddIndice refuses numbers without a vertex, so 65537 vertices are needed to make 65536
    // valid, the first index that does not fit in two bytes.
    for (int v = 0; v < 65537; ++v) surface->AddVertex(float(v), 0, 0);
    EXPECT_EQ(0, surface->AddIndice(7));
    EXPECT_EQ(1, surface->AddIndice(65535));
    EXPECT_EQ(2, surface->bytesperindex);
    EXPECT_EQ(4, surface->indices->data->GetSize());

    EXPECT_EQ(2, surface->AddIndice(65536));
    EXPECT_EQ(4, surface->bytesperindex);
    // Widening rewrites the earlier entries too: two indices of 2 bytes became three of 4. The
    // values read below would be wrong if the old bytes had been kept as they were.
    EXPECT_EQ(12, surface->indices->data->GetSize());
    EXPECT_EQ(7, surface->GetIndice(0));
    EXPECT_EQ(65535, surface->GetIndice(1));
    EXPECT_EQ(65536, surface->GetIndice(2));

    // Never narrowed back.
    surface->AddIndice(1);
    EXPECT_EQ(4, surface->bytesperindex);
    EXPECT_EQ(1, surface->GetIndice(3));
    // The 2-byte list was deleted when the 4-byte one took over.
    EXPECT_EQ(2, graphics.driver->livearrays);
}

TEST_F(MeshTest, IndexEditsFollowTheirRules)
{
    Surface* surface = NewSurface();
    for (int v = 0; v < 3; ++v) surface->AddVertex(float(v), 0, 0);
    // The surface has vertices 0 to 2, so -1 and 3 are the nearest numbers outside on either side.
    EXPECT_ENGINE_ERROR(surface->AddIndice(-1), "Invalid vertex indice.");
    EXPECT_ENGINE_ERROR(surface->AddIndice(3), "Invalid vertex indice.");
    {
        PrintCapture printed;
        // Without an index list, SetIndice prints its message and makes no list, and reading an
        // index gives 0.
        surface->SetIndice(0, 1);
        EXPECT_EQ(std::vector<std::string>{"Error: Indice array does not exist."}, printed.Lines());
    }
    EXPECT_EQ(0, surface->GetIndice(0));

    EXPECT_EQ(0, surface->AddTriangle(0, 1, 2));
    EXPECT_EQ(1, surface->AddTriangle(2, 1, 0));
    // Corner 0 of triangle 1 is index 1 * 3 + 0 = 3, the first one added by the second call.
    EXPECT_EQ(2, surface->GetTriangleVertex(1, 0));
    // A 2-byte list keeps the low 16 bits of what SetIndice stores.
    surface->SetIndice(0, 70000);
    EXPECT_EQ(4464, surface->GetIndice(0));
    // The arguments are triangle, corner and vertex, so this writes index 1 * 3 + 2 = 5.
    surface->SetTriangleVertex(1, 2, 1);
    EXPECT_EQ(1, surface->GetIndice(5));
}

TEST_F(MeshTest, CountsFollowThePrimitiveType)
{
    struct Case
    {
        int type;
        int corners;
        int primitives;
        int triangles;
    };
    // The surface has 12 indices, a number that divides evenly by 3, 2, 1 and 4. The unknown type
    // 5 has no corners and must give 0 primitives, not a division by zero. Triangles are counted
    // for the triangle type alone, so quads give 0.
    const Case cases[] = {{Surface::Triangles, 3, 4, 4}, {Surface::Lines, 2, 6, 0}, {Surface::Points, 1, 12, 0},
                          {Surface::Quads, 4, 3, 0}, {5, 0, 0, 0}};
    Surface* surface = NewSurface();
    surface->AddVertex(0, 0, 0);
    for (int i = 0; i < 12; ++i) surface->AddIndice(0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        surface->primitivetype = c.type;
        EXPECT_EQ(c.corners, surface->CountPrimitiveVertices());
        EXPECT_EQ(c.primitives, surface->CountPrimitives());
        EXPECT_EQ(c.triangles, surface->CountTriangles());
    }
}

TEST_F(MeshTest, VertexAccessOutsideTheArraysIsAnError)
{
    Surface* surface = NewSurface();
    EXPECT_ENGINE_ERROR(surface->GetVertexPosition(0), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(surface->SetVertexPosition(0, 1, 2, 3), "Illegal bank offset.");
    // The normal (0, 1, 0) makes the normals array. It has to exist for the -1 below to be an
    // error, since a missing array just reads its default.
    surface->AddVertex(0, 0, 0, 0, 1, 0);
    EXPECT_ENGINE_ERROR(surface->GetVertexPosition(1), "Illegal bank offset.");
    EXPECT_ENGINE_ERROR(surface->GetVertexNormal(-1), "Illegal bank offset.");
    // Without the array, any vertex reads the default.
    ExpectVec4Near(Vec4(1, 1, 1, 1), surface->GetVertexColor(5));
}

TEST_F(MeshTest, TheBoxFollowsThePositions)
{
    Surface* surface = NewSurface();
    surface->AddVertex(1, 2, 3);
    EXPECT_TRUE(surface->aabboutgrown);
    EXPECT_TRUE(surface->aabbstale);
    surface->UpdateAABB();
    EXPECT_FALSE(surface->aabboutgrown);
    EXPECT_FALSE(surface->aabbstale);
    // Same position as the first vertex, so the box already covers it and need not grow.
    surface->AddVertex(1, 2, 3);
    EXPECT_FALSE(surface->aabboutgrown);  // inside the box
    surface->AddVertex(-1, 5, 0);
    EXPECT_TRUE(surface->aabboutgrown);
    surface->Update();
    AABB box = surface->GetAABB();
    // The box spans all three vertices, (1, 2, 3) twice and (-1, 5, 0), and its centre is the
    // midpoint of the two corners.
    ExpectVec3Near(Vec3(-1, 2, 0), box.min);
    ExpectVec3Near(Vec3(1, 5, 3), box.max);
    ExpectVec3Near(Vec3(0, 3.5f, 1.5f), box.center);
    surface->SetVertexPosition(0, 10, 10, 10);
    EXPECT_TRUE(surface->aabboutgrown);
    // Moving a vertex also makes the tangents out of date, since they depend on the positions.
    EXPECT_TRUE(surface->tangentsstale);
}

TEST_F(MeshTest, CopyToReplacesWhatTheTargetHeldAndSkipsBones)
{
    Surface* source = NewQuad();
    source->SetVertexNormal(0, 0, 1, 0);
    source->SetVertexColor(1, 1, 0, 0, 1);
    source->SetVertexBoneWeight(0, 0, 1);
    source->primitivetype = Surface::Lines;
    // CopyTo hands over the box as well. It is brought up to date here so that the target's box
    // can be checked without updating the target.
    source->UpdateAABB();
    Surface* target = NewSurface();
    // The target gets more vertices and more arrays than the source has, so anything CopyTo failed
    // to remove would show in the counts or the array list.
    for (int v = 0; v < 9; ++v) target->AddVertex(5, 5, 5, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0);
    target->AddTriangle(0, 1, 2);
    target->SetVertexBoneIndice(0, 0, 3);
    int before = graphics.driver->livearrays;

    source->CopyTo(target);
    EXPECT_EQ(4, target->CountVertices());
    EXPECT_EQ(6, target->CountIndices());
    EXPECT_EQ(Surface::Lines, target->primitivetype);
    // The source also has bone weights, which are left out, and the target's own coordinates and
    // bone indices are gone. What remains is positions, normals and colours.
    EXPECT_EQ((std::vector<int>{0, 1, 5}), ArraysOf(target));
    ExpectVec3Near(Vec3(1, 0, 1), target->GetAABB().max);
    ExpectVec4Near(Vec4(1, 0, 0, 1), target->GetVertexColor(1));
    // The target's six vertex arrays and its index list are gone; four copies came.
    EXPECT_EQ(before - 7 + 4, graphics.driver->livearrays);

    Ref<Surface> copy = Ref<Surface>::Adopt(source->Copy());
    EXPECT_EQ(4, copy->CountVertices());
    EXPECT_EQ(source->GetIndice(5), copy->GetIndice(5));
    // The copy has a bank of its own, so editing one surface does not change the other.
    EXPECT_NE(source->positions->data.get(), copy->positions->data.get());
}

TEST_F(MeshTest, ClearDropsTheArraysAndKeepsTheRest)
{
    Surface* surface = NewQuad();
    surface->UpdateAABB();
    surface->Clear();
    EXPECT_EQ(0, surface->CountVertices());
    EXPECT_EQ(0, surface->CountIndices());
    EXPECT_EQ(nullptr, surface->indices);
    // Clear leaves the box alone: it still has the quad's corner although no vertices are left.
    ExpectVec3Near(Vec3(1, 0, 1), surface->GetAABB().max);
    made.clear();
    EXPECT_EQ(0, graphics.driver->livearrays);
}

TEST_F(MeshTest, UploadsAndBindingSkipBonesBelowOpenGL4)
{
    Surface* surface = NewQuad();
    surface->SetVertexBoneWeight(0, 0, 1);
    surface->SetVertexBoneIndice(0, 0, 1);
    for (int level : {210, 400})
    {
        SCOPED_TRACE(level);
        // The surface stays the same in both rounds and only the level changes, so the difference
        // in the counts comes from the bone arrays.
        graphics.driver->apilevel = level;
        graphics.driver->uploads = 0;
        graphics.driver->enables = 0;
        surface->UploadArrays();
        // Positions and indices, and both bone arrays from OpenGL 4 on.
        EXPECT_EQ(level >= 400 ? 4 : 2, graphics.driver->uploads);
        surface->Enable();
        EXPECT_EQ(level >= 400 ? 4 : 2, graphics.driver->enables);
        EXPECT_EQ(level >= 400 ? 4 : 2, graphics.driver->uploads);  // nothing changed since
        surface->SetVertexPosition(0, 0, 0, 0);
        surface->Enable();
        EXPECT_EQ(level >= 400 ? 5 : 3, graphics.driver->uploads);  // the one array that changed
        surface->Disable();
    }
}

TEST(VertexOrdering, ComparesAttributesAscendingAndBonesDescending)
{
    // x is 0 and the normal, coordinates and colour are fixed, so the order can depend only on the
    // four values passed in.
    auto vertex = [](float y, float z, int bone0, float tangent) {
        Vertex v(Vec3(0, y, z), Vec3(0, 1, 0), Vec2(0, 0), Vec2(0, 0), Vec4(1, 1, 1, 1));
        v.boneindices[0] = bone0;
        v.tangent[0] = tangent;
        v.binormal[1] = tangent;
        return v;
    };
    struct Case
    {
        const char* name;
        Vertex a;
        Vertex b;
        bool less;
        bool greater;
    };
    // In the last row, y is compared before z: 1 against 0 makes a the greater one although its z
    // is smaller. In the first row neither vertex is less than the other, so an ordered container
    // takes them for the same vertex.
    const Case cases[] = {
        {"tangents and binormals take no part", vertex(0, 0, 0, 1), vertex(0, 0, 0, 2), false, false},
        {"a higher bone index orders first", vertex(0, 0, 3, 0), vertex(0, 0, 1, 0), true, false},
        {"y decides when x is equal", vertex(1, 0, 0, 0), vertex(0, 5, 0, 0), false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both directions are tested, because a < b being false does not tell equal vertices from
        // a greater one.
        EXPECT_EQ(c.less, c.a < c.b);
        EXPECT_EQ(c.greater, c.b < c.a);
    }
}
