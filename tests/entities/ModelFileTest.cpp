// The model file reader: nodes with their matrices and colours, surfaces and
// their arrays, properties, materials found by the four rules, animation
// keys and the frame counts of ancestors (and animations loaded into a
// hierarchy of one's own), the cache and instances, object
// stream files (".ser"), and damaged or hostile files, each refused with its
// error lines and no model.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BankStream.h"
#include "entities/Model.h"
#include "files/FileSystem.h"
#include "fixtures/MaterialWriter.h"
#include "fixtures/ModelFileWriter.h"
#include "graphics/Material.h"
#include "math/PickInfo.h"
#include "math/Quat.h"
#include "physics/Shape.h"
#include "scene/SceneFixture.h"

using namespace ModelFile;

namespace {
// A rotation of 90 degrees about y, moved to (x, y, z).
Matrix TurnedAt(float x, float y, float z)
{
    // The rows are the turned axes and the last row is the position, so x maps to (0, 0, -1) and z
    // to (1, 0, 0). The fourth column stays (0, 0, 0, 1), which the reader takes as white unless a
    // node is given a colour of its own.
    return {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, x, y, z, 1};
}

// The buffer is of plain char, which may be signed. Copying it to unsigned char lets bytes such as
// 0xff and 0x80 compare by their stored value.
std::vector<unsigned char> ColorBytes(Surface* surface)
{
    const char* bytes = surface->colors->data->GetBuffer();
    return std::vector<unsigned char>(bytes, bytes + surface->colors->data->GetSize());
}
}

// The fixture gives each test a temporary folder as its working folder, so files are written and
// loaded by relative name, while the printed lines name them by their real path. Tests that check
// several loads in one run of output use their own PrintCapture instead of Load.
class ModelFileTest : public SceneTest
{
protected:
    // The folder must exist before its path can be made the working folder, which holds because
    // folder is declared ahead of working. Destruction runs the other way round, so working goes
    // first.
    ModelFileTest() : working(folder.Path()) {}

    // Writes the file and loads it; the printed lines are kept.
    Model* Load(const std::string& name, const std::string& bytes, int flags = 0)
    {
        // The file is written before the capture starts, so the kept lines come from the load
        // alone.
        folder.Write(name, bytes);
        PrintCapture capture;
        Model* model = Model::Load(name, flags);
        // Each call replaces the lines of the one before, so a test must check them before it
        // loads again. The lines of a refused load are kept as well, and the model is then null.
        lines = capture.Lines();
        return model;
    }
    // Messages name files by the path this returns, so expected lines are built with it and not
    // with the name given to Load.
    std::string Real(const std::string& name) { return FileSystem::RealPath(name); }
    // The lines of a file refused as damaged.
    std::vector<std::string> DamagedLines(const std::string& name, const std::string& what)
    {
        // The order matters, since the tests compare the whole vector: the announcement, the
        // reason, then the failure. The reason is passed without its full stop, which is added
        // here.
        return {"Loading model \"" + Real(name) + "\"", "Error: Damaged model file \"" + Real(name) + "\": " + what + ".",
                "Error: Failed to load model \"" + Real(name) + "\"."};
    }

    // Keep this ahead of working, whose construction reads the folder's path.
    TempDir folder;
    ScopedWorkingFolder working;
    // Holds the output of the latest Load only.
    std::vector<std::string> lines;
};

// One file covers a root with the default colour, a coloured child and a bone, so that the colour
// handling, the flags of root and limb, and the bone's data are checked on the same tree.
TEST_F(ModelFileTest, NodesTakeTheirMatricesAndTheColoursOfTheFourthColumn)
{
    // The four numbers after the child list are the node's colour, stored in the fourth column of
    // its matrix. The root is written without them and must come out white.
    TestChunk file = Root({ModelNode(At(1, 2, 3),
                                 {ModelNode(TurnedAt(0, 5, 0), {}, 0.25f, 0.5f, 0.75f, 0.5f),
                                  BoneNode(At(0, 0, 4), 3), Properties({{"name", "root"}})})});
    Model* model = Load("nodes.mdl", File(file));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ((std::vector<std::string>{"Loading model \"" + Real("nodes.mdl") + "\""}), lines);
    // A fourth column of (0, 0, 0, 1) is white and leaves the matrix as it stands.
    EXPECT_TRUE(model->GetColor() == Vec4(1, 1, 1, 1));
    ExpectVec3Near(Vec3(1, 2, 3), model->GetPosition(true));
    ExpectMat4Near(Mat4(At(1, 2, 3).data()), model->loadmat);
    EXPECT_EQ("root", model->GetKeyValue("name"));
    // The top node is marked as the root of the model and not as a limb; the child below is
    // checked for the limb mark.
    EXPECT_TRUE(model->modelroot);
    EXPECT_FALSE(model->limb);
    ASSERT_EQ(2, model->CountChildren());

    Entity* turned = nullptr;
    Bone* bone = nullptr;
    // The children are told apart by type, so the test does not depend on the order in which the
    // reader lists them.
    for (int i = 0; i < 2; ++i)
    {
        if (auto* b = dynamic_cast<Bone*>(model->GetChild(i))) bone = b;
        else turned = model->GetChild(i);
    }
    ASSERT_NE(nullptr, turned);
    ASSERT_NE(nullptr, bone);
    ExpectVec4Near(Vec4(0.25f, 0.5f, 0.75f, 0.5f), turned->GetColor());
    EXPECT_TRUE(turned->limb);
    // The colour is taken out of the matrix: the node's matrix has the plain fourth column.
    ExpectMat4Near(Mat4(TurnedAt(0, 5, 0).data()), turned->loadmat);
    // The stored matrix is relative to the parent: (1, 2, 3) of the root plus (0, 5, 0) of the
    // node gives (1, 7, 3) in the world.
    ExpectVec3Near(Vec3(1, 7, 3), turned->GetPosition(true));
    ExpectVec3Near(Vec3(0, 90, 0), turned->GetRotation(), 1e-3f);
    EXPECT_EQ(3, bone->boneindex);
    // The instance's bones enter its bone table.
    ASSERT_GE(model->bones.size(), 4u);
    EXPECT_EQ(bone, model->bones[3]);
    // The inverse bind matrix takes points of the root's space into the bone's.
    ExpectVec3Near(Vec3(0, 0, -4), bone->inversebindmatrix * Vec3(0, 0, 0));
    model->Release();
}

// One surface carries each kind of array used here, with three vertices, and a second holds
// nothing but an empty index array. The checks read the values back through the surface's own
// getters.
TEST_F(ModelFileTest, SurfacesTakeTheirArraysAsTheyStand)
{
    // The explicit lengths are needed because the bytes include zeros, at which a string made from
    // the literal alone would end.
    std::string colors = std::string("\xff\x00\x80\xff", 4) + std::string("\x00\xff\x00\x80", 4) +
                         std::string("\x00\x00\x00\xff", 4);
    // Four bone indices per vertex: vertex 0 has 1, 2, 0, 0 and vertex 1 has 3, 0, 0, 0. The check
    // below reads slot 1 of vertex 0 and expects 2.
    std::string bones = std::string("\x01\x02\x00\x00", 4) + std::string("\x03\x00\x00\x00", 4) +
                        std::string("\x00\x00\x00\x00", 4);
    TestChunk surface = SurfaceChunk({
        FloatArray(Positions, 3, {0, 0, 0, 2, 0, 0, 0, 3, 0}),
        FloatArray(TexCoords, 2, {0, 0, 1, 0, 0, 1}),
        FloatArray(TexCoords, 2, {0.5f, 0.5f, 1, 1, 0, 0}),
        VertexArrayChunk(Colors, 3, Byte, 4, colors),
        VertexArrayChunk(BoneIndices, 3, Byte, 4, bones),
        VertexArrayChunk(BoneWeights, 3, Byte, 4, std::string(12, '\x40')),
        // A kind no surface keeps is passed over.
        VertexArrayChunk(42, 3, Float, 3, Floats({9, 9, 9, 9, 9, 9, 9, 9, 9})),
        Indices(Byte, {0, 1, 2}),
    });
    // The second surface has no vertices and no indices. It must still be counted, and its index
    // array of type Int shows which width is kept.
    Model* model = Load("arrays.mdl", File(Root({ModelNode(At(0, 0, 0), {surface, SurfaceChunk({Indices(Int, {})})})})));
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(2, model->CountSurfaces());
    Surface* s = model->GetSurface(0);
    EXPECT_EQ(3, s->CountVertices());
    // The third position, (0, 3, 0), shows that the arrays are split at three floats to a vertex.
    ExpectVec3Near(Vec3(0, 3, 0), s->GetVertexPosition(2));
    ExpectVec3Near(Vec3(2, 3, 0), s->GetAABB().max);  // the box follows the positions
    ExpectVec3Near(Vec3(1, 0, 0), Vec3(s->GetVertexTexCoords(1, 0).x, s->GetVertexTexCoords(1, 0).y, 0));
    // The second array is set 1.
    ExpectVec3Near(Vec3(0.5f, 0.5f, 0), Vec3(s->GetVertexTexCoords(0, 1).x, s->GetVertexTexCoords(0, 1).y, 0));
    EXPECT_EQ((std::vector<unsigned char>(colors.begin(), colors.end())), ColorBytes(s)) << "colours stand as stored";
    // The getter turns red, green and blue around but not alpha: the stored bytes ff 00 80 ff read
    // as 1 - 255/255 = 0, 1 - 0/255 = 1, 1 - 128/255 = 0.498 and 255/255 = 1. The raw bytes are
    // compared above, so a change made at loading would not be hidden by the getter.
    ExpectVec4Near(Vec4(0, 1, 0.498f, 1), s->GetVertexColor(0), 0.002f);
    EXPECT_EQ(2, s->GetVertexBoneIndice(0, 1));
    // Weights are bytes scaled by 255, so 0x40 reads as 64/255, about 0.251.
    EXPECT_NEAR(0x40 / 255.0f, s->GetVertexBoneWeight(2, 3), 1e-6f);
    // Indices of one byte are widened to two.
    EXPECT_EQ(2, s->bytesperindex);
    EXPECT_EQ(1, s->CountTriangles());
    EXPECT_EQ(2, s->GetIndice(2));
    // Indices of four bytes keep their width, even when there are none of them.
    EXPECT_EQ(4, model->GetSurface(1)->bytesperindex);
    // The model's box is the union of its surfaces'.
    ExpectVec3Near(Vec3(2, 3, 0), model->GetAABB(Entity::LocalAABB).max);
    model->Release();

    // A third texture coordinate array replaces set 1.
    Model* third = Load("third.mdl", File(Root({ModelNode(At(0, 0, 0), {SurfaceChunk({
                                                      FloatArray(Positions, 3, {0, 0, 0}),
                                                      FloatArray(TexCoords, 2, {1, 1}),
                                                      FloatArray(TexCoords, 2, {2, 2}),
                                                      FloatArray(TexCoords, 2, {3, 3}),
                                                  })})})));
    ASSERT_NE(nullptr, third);
    // Set 0 still holds the first array, so the third one has displaced only the second.
    ExpectVec3Near(Vec3(1, 1, 0), Vec3(third->GetSurface(0)->GetVertexTexCoords(0, 0).x, third->GetSurface(0)->GetVertexTexCoords(0, 0).y, 0));
    ExpectVec3Near(Vec3(3, 3, 0), Vec3(third->GetSurface(0)->GetVertexTexCoords(0, 1).x, third->GetSurface(0)->GetVertexTexCoords(0, 1).y, 0));
    third->Release();
}

// Loading makes no pick shape; the first pick makes it, and every pick hits
// what a shape made at once from the loaded arrays hits.
TEST_F(ModelFileTest, PicksMakeTheSurfacesPickShapeAndHitAsOneMadeAtLoading)
{
    // A floor quad at y 0 and a wall triangle standing at z 2.
    TestChunk surface = SurfaceChunk({
        FloatArray(Positions, 3, {-2, 0, -2, 2, 0, -2, 2, 0, 2, -2, 0, 2, -2, 0, 2, 2, 0, 2, 0, 3, 2}),
        Indices(Short, {0, 3, 2, 2, 1, 0, 4, 5, 6}),
    });
    // Vertices 0 to 3 are the floor, drawn by the first two triangles, and vertices 4 to 6 are the
    // wall, drawn by the third.
    Model* model = Load("picked.mdl", File(Root({ModelNode(At(0, 0, 0), {surface})})));
    ASSERT_NE(nullptr, model);
    Surface* s = model->GetSurface(0);
    // This has to be checked before the first pick on the model, since that pick creates the
    // shape.
    EXPECT_EQ(nullptr, s->pickshape);
    // This shape is the reference the model's picks are measured against. It is built straight
    // from the same surface, so a difference in the results can come only from the path through
    // Model::Pick.
    Ref<Shape> eager = Ref<Shape>::Adopt(Shape::PolyMesh(s));
    ASSERT_NE(nullptr, eager);

    struct Case
    {
        Vec3 p0, p1;
        float radius;
        bool closest;
    };
    // The fourth ray falls at x 2.2, which is 0.2 past the floor's edge at x 2 and so within its
    // radius of 0.5. The third asks for any hit instead of the closest.
    const Case cases[] = {
        {Vec3(1, 5, 1), Vec3(1, -5, 1), 0, true},          // down onto the floor
        {Vec3(0, 1, -5), Vec3(0, 1, 5), 0, true},          // along z into the wall
        {Vec3(0, 0.5f, 5), Vec3(0, 0.5f, -5), 0, false},   // the wall's back face
        {Vec3(2.2f, 5, 0), Vec3(2.2f, -5, 0), 0.5f, true}, // past the edge, reached by the radius
        {Vec3(9, 5, 9), Vec3(9, -5, 9), 0, true},          // a miss
    };
    for (const Case& test : cases)
    {
        PickInfo expected, lazy;
        // The shape takes the radius as a vector and the model takes it as one number, so the same
        // value is given for all three axes.
        bool hit = eager->Pick(test.p0, test.p1, expected, Vec3(test.radius, test.radius, test.radius), test.closest);
        // What is required is agreement between the two picks; the test does not state on its own
        // which rays hit.
        EXPECT_EQ(hit, model->Pick(test.p0, test.p1, lazy, test.radius, test.closest)) << test.p0.x;
        // After a miss there is no position, normal or triangle to compare.
        if (!hit) continue;
        ExpectVec3Near(expected.position, lazy.position);
        ExpectVec3Near(expected.normal, lazy.normal);
        EXPECT_EQ(expected.triangle, lazy.triangle);
        EXPECT_EQ(s, lazy.surface.Get());
    }
    EXPECT_NE(nullptr, s->pickshape);
    // The reference shape is let go before the model, so it does not outlive the surface it was
    // built from.
    eager = nullptr;
    model->Release();
}

// Property chunks do different things by their parent: under a node they set keys, under a surface
// the key "material" names its material.
TEST_F(ModelFileTest, PropertiesSetKeysOfNodesAndTheMaterialOfSurfaces)
{
    // The material file really exists, so the surface with the key "Material" stays without one
    // because of the key's case and not because of a missing file.
    folder.Write("lacquer.mat", WriteMaterial({{"diffuse", "1,0,0,1"}}));
    // Each Properties call on the nodes gets a different line ending. The values expected below
    // contain none of them, so "crate" and "hand" must come out bare.
    TestChunk file = Root({ModelNode(
        At(0, 0, 0),
        {Properties({{"name", "crate"}, {"colour", "red"}}, "\n"), Properties({{"colour", ""}, {"", "ignored"}}, "\r\n"),
         BoneNode(At(0, 0, 0), 0, {Properties({{"name", "hand"}}, "\r")}),
         SurfaceChunk({FloatArray(Positions, 3, {0, 0, 0}), Properties({{"Material", "lacquer.mat"}})}),
         SurfaceChunk({FloatArray(Positions, 3, {0, 0, 0}), Properties({{"material", ""}})}),
         SurfaceChunk({FloatArray(Positions, 3, {0, 0, 0}), Properties({{"material", "lacquer.mat"}})})})});
    Model* model = Load("keys.mdl", File(file));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ("crate", model->GetKeyValue("name"));
    // The first chunk sets name and colour, and the second then empties colour and offers an empty
    // key. Chunks are therefore applied in file order, and name alone remains.
    EXPECT_EQ(1, model->CountKeys()) << "an empty value erases its key, an empty key is nothing";
    EXPECT_EQ("hand", model->GetChild(0)->GetKeyValue("name"));
    EXPECT_EQ(nullptr, model->GetSurface(0)->GetMaterial()) << "the key's case matters";
    // An empty material value leaves the surface without a material, and the model still loads.
    EXPECT_EQ(nullptr, model->GetSurface(1)->GetMaterial());
    ASSERT_NE(nullptr, model->GetSurface(2)->GetMaterial());
    ExpectVec4Near(Vec4(1, 0, 0, 1), model->GetSurface(2)->GetMaterial()->GetColor());
    model->Release();
}

// Each case puts one material file in place and loads a model whose surface names it in some other
// way. The material's own path then tells which file was found.
TEST_F(ModelFileTest, MaterialsAreFoundByFourRules)
{
    struct Case
    {
        const char* value;      // the surface's "material"
        const char* materials;  // the material file that exists, from the working folder
    };
    // The model lives in "art/"; the working folder is the test's folder.
    const Case cases[] = {
        {"shared/wood.mat", "shared/wood.mat"},           // the value's own path
        {"shared/stone.tga", "shared/stone.mat"},          // with the extension ".mat"
        {"sub/metal.tga", "art/sub/metal.mat"},            // beside the model, keeping its folder
        {"far/away/glass.dds", "art/glass.mat"},           // its name alone beside the model
        {"C:\\Art\\Textures\\oak.tga", "art/oak.mat"},     // another system's path: its name beside the model
        {"textures/brick_diffuse.tga", "art/textures/brick.mat"},  // the material of the texture
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.value);
        // The files of earlier cases stay in the folder, so each case needs a material name that
        // no other case could match.
        folder.Write(test.materials, WriteMaterial({{"diffuse", "0,0,1,1"}}));
        // The slashes are replaced so that each model lies directly in "art/": "shared/wood.mat"
        // gives "art/shared_wood.mat.mdl". The rules that look beside the model depend on that.
        std::string name = std::string("art/") + String::Replace(test.materials, "/", "_") + ".mdl";
        Model* model = Load(name, File(Root({TriangleModel(test.value)})));
        ASSERT_NE(nullptr, model);
        Material* material = model->GetSurface(0)->GetMaterial();
        ASSERT_NE(nullptr, material);
        // Both paths are lowered because the letter case of the material's path is not part of
        // what is tested.
        EXPECT_EQ(String::Lower(Real(test.materials)), String::Lower(material->GetPath()));
        model->Release();
    }
    // A material that cannot be found does not fail the model; the surface is left without one.
    Model* none = Load("art/none.mdl", File(Root({TriangleModel("missing.tga")})));
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(nullptr, none->GetSurface(0)->GetMaterial()) << "a material found by no rule is none";
    none->Release();
}

// The tree is root, arm and hand, with no keys, three keys and five keys. This shows both how keys
// are stored and how a longer animation below raises the frame count of the nodes above it.
TEST_F(ModelFileTest, AnimationKeysAndTheFrameCountsOfAncestors)
{
    // The middle key is turned as well as moved, so an error in the order of position and rotation
    // would show.
    std::vector<Matrix> three = {At(0, 0, 0), TurnedAt(1, 2, 3), At(4, 5, 6)};
    std::vector<Matrix> five(5, At(7, 8, 9));
    TestChunk file = Root({ModelNode(At(0, 0, 0), {ModelNode(At(0, 1, 0), {Animation(three), BoneNode(At(0, 1, 0), 0, {Animation(five)})})})});
    Model* model = Load("walk.mdl", File(file));
    ASSERT_NE(nullptr, model);
    Entity* arm = model->GetChild(0);
    Entity* hand = arm->GetChild(0);
    ASSERT_EQ(1u, arm->sequences.size());
    // A key is seven floats, three of position and four of rotation, so three keys make 21.
    ASSERT_EQ(3u * 7, arm->sequences[0].size());
    // A key keeps its position and rotation.
    Quat turned = Mat4(TurnedAt(1, 2, 3).data()).GetQuaternion();
    // Key 1 takes floats 7 to 13; the end of the range, 14, is where key 2 starts.
    std::vector<float> key(arm->sequences[0].begin() + 7, arm->sequences[0].begin() + 14);
    EXPECT_EQ((std::vector<float>{1, 2, 3, turned.x, turned.y, turned.z, turned.w}), key);
    // The arm has three keys of its own, but the hand below it has five, so its length is 5. Its
    // key array keeps its own 21 floats and is not stretched.
    EXPECT_EQ(std::vector<int>{5}, arm->sequencelengths) << "the longest below";
    EXPECT_EQ(std::vector<int>{5}, hand->sequencelengths);
    EXPECT_EQ(5u * 7, hand->sequences[0].size());
    EXPECT_EQ(std::vector<int>{5}, model->sequencelengths);
    ASSERT_EQ(1u, model->sequences.size());
    // The empty entry keeps the index of a sequence the same in each node: sequence 0 of the model
    // is sequence 0 of the arm and the hand.
    EXPECT_TRUE(model->sequences[0].empty()) << "an ancestor without keys of its own gets an empty sequence";
    EXPECT_TRUE(model->GetOcclusionCullingMode()) << "an animation of more than one key";
    model->Release();
}

// LoadAnimation reads a model file, adds its keys as a new sequence to an existing hierarchy and
// drops the loaded model. Limbs are matched by their place among the children, as the pivots here
// have no names.
TEST_F(ModelFileTest, AnimationsLoadIntoAHierarchyFromTheFileItself)
{
    std::vector<Matrix> three = {At(0, 0, 0), At(1, 0, 0), At(2, 0, 0)};
    std::vector<Matrix> five(5, TurnedAt(0, 3, 0));
    folder.Write("walk.mdl", File(Root({ModelNode(At(0, 0, 0), {ModelNode(At(0, 1, 0), {Animation(three)}),
                                                                 ModelNode(At(0, 2, 0), {Animation(five)})})})));
    // This model stays alive through the test. It gives the keys to compare with, and it keeps the
    // file in the cache, so that the lines below can show that the cache was passed over.
    Model* model = Model::Load("walk.mdl");
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(2, model->CountChildren());

    // A skeleton of its own with the file's two limbs and a third the file does not have.
    Pivot* root = Pivot::Create();
    Pivot* extra = Pivot::Create(root);
    Pivot::Create(root);
    Pivot::Create(root);
    // Counted after the hierarchy is built, so that any entity left over from the loads below
    // changes the number.
    int entities = world->CountEntities();
    // The return value is the index of the added sequence: the first load gives 0, and loading the
    // same file again adds sequence 1 beside it.
    for (int expected : {0, 1})
    {
        PrintCapture capture;
        EXPECT_EQ(expected, root->LoadAnimation("walk.mdl"));
        EXPECT_EQ((std::vector<std::string>{"Loading model \"" + Real("walk.mdl") + "\"",
                                            "Deleting model \"" + Real("walk.mdl") + "\""}),
                  capture.Lines())
            << "read past the cache, which holds the file already, and deleted";
        EXPECT_EQ(entities, world->CountEntities()) << "the loaded model is gone";
    }
    // The root has no keys of its own. Each of its two lengths is the longest found below, 5
    // rather than 3.
    EXPECT_EQ(std::vector<int>({5, 5}), root->sequencelengths);
    for (int i = 0; i < 2; ++i)
    {
        Entity* limb = root->GetChild(i);
        ASSERT_EQ(2, limb->CountAnimations());
        // The limb's keys equal those of the child at the same place in the file's model, in both
        // of the loaded sequences.
        EXPECT_EQ(model->GetChild(i)->sequences[0], limb->sequences[0]);
        EXPECT_EQ(model->GetChild(i)->sequences[0], limb->sequences[1]);
    }
    EXPECT_EQ(0, extra->CountAnimations()) << "no third limb in the file";
    // Played, the limbs take the file's keys.
    root->SetAnimationFrame(1, 1, 1);
    // The order of the file's two limbs is not assumed. The limb with five keys is looked up, and
    // those keys are all alike, so the exact frame does not matter to the check.
    int fivekeys = model->GetChild(0)->GetAnimationLength(0, false) == 5 ? 0 : 1;
    ExpectMat4Near(Mat4(TurnedAt(0, 3, 0).data()), root->GetChild(fivekeys)->GetMatrix(false), SceneTolerance);

    PrintCapture capture;
    // A failed load returns -1 and adds nothing, so the two sequences from before are still there.
    EXPECT_EQ(-1, root->LoadAnimation("missing.mdl"));
    EXPECT_EQ(2, root->CountAnimations());
    EXPECT_EQ("Error: Failed to load model \"" + Real("missing.mdl") + "\".", capture.Lines().back());
    root->Release();
    model->Release();
}

// Occlusion culling is switched on by size. The cases stand on both sides of each limit: more than
// 8000 indices, or more than one animation key.
TEST_F(ModelFileTest, LargeMeshesAndAnimationsCullByOcclusion)
{
    // The indices are all 0 and refer to the single vertex, so the file is valid at any length and
    // the count alone decides.
    auto mesh = [](int indices) {
        return Root({ModelNode(At(0, 0, 0), {SurfaceChunk({FloatArray(Positions, 3, {0, 0, 0}), Indices(Short, std::vector<int>(indices, 0))})})});
    };
    struct Case
    {
        const char* what;
        TestChunk file;
        bool culls;
    };
    const Case cases[] = {
        {"8000 indices", mesh(8000), false},
        {"8001 indices", mesh(8001), true},
        {"one key", Root({ModelNode(At(0, 0, 0), {Animation({At(0, 0, 0)})})}), false},
        {"two keys", Root({ModelNode(At(0, 0, 0), {Animation({At(0, 0, 0), At(1, 0, 0)})})}), true},
    };
    int n = 0;
    for (const Case& test : cases)
    {
        // Each case has a file name of its own, so none can be answered with a model read for an
        // earlier one.
        Model* model = Load("cull" + std::to_string(n++) + ".mdl", File(test.file));
        ASSERT_NE(nullptr, model) << test.what;
        EXPECT_EQ(test.culls, model->GetOcclusionCullingMode()) << test.what;
        model->Release();
    }
}

// Models loaded from one file share its surfaces and a factory holding the master tree. The test
// follows that sharing by the driver's model count and by the printed lines, from the first load
// until the file has gone.
TEST_F(ModelFileTest, InstancesShareTheFileWhileTheyLive)
{
    folder.Write("crate.mdl", File(Root({TriangleModel()})));
    // The count before any load is the base, so the test checks differences and does not assume it
    // starts at zero.
    int models = graphics.driver->CountModels();
    // This capture covers the whole test, so the "Loading model" lines add up from here to the
    // end.
    PrintCapture capture;
    Model* first = Model::Load("crate.mdl");
    // The name differs in letter case alone and must find the same cached file.
    Model* second = Model::Load("CRATE.mdl");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetSurface(0), second->GetSurface(0)) << "shared surfaces";
    EXPECT_EQ(first->factory.Get(), second->factory.Get());
    // Two instances add one model to the driver, not two.
    EXPECT_EQ(models + 1, graphics.driver->CountModels());
    EXPECT_EQ(1, std::count(capture.Lines().begin(), capture.Lines().end(),
                            "Loading model \"" + Real("crate.mdl") + "\"")) << "read once";
    EXPECT_EQ(world, first->world) << "instances join the current world";
    EXPECT_EQ(nullptr, first->factory->root->world) << "the master tree joins none";

    // Unmanaged reads again and shares nothing.
    Model* apart = Model::Load("crate.mdl", Asset::Unmanaged);
    ASSERT_NE(nullptr, apart);
    EXPECT_NE(first->GetSurface(0), apart->GetSurface(0));
    apart->Release();

    // A copy keeps no file; the file goes with its last instance.
    Model* copy = first->Copy();
    EXPECT_EQ(nullptr, copy->factory.Get());
    EXPECT_NE(first->GetSurface(0), copy->GetSurface(0));
    // Made from an instance and not by a load. It must hold the factory itself, or releasing first
    // and second below would take the shared surfaces from under it.
    Model* instance = first->Instance();
    EXPECT_EQ(first->factory.Get(), instance->factory.Get());
    EXPECT_EQ(first->GetSurface(0), instance->GetSurface(0));
    first->Release();
    second->Release();
    EXPECT_EQ(models + 1, graphics.driver->CountModels()) << "an instance of an instance holds it too";
    instance->Release();
    // The count is back at its base although the copy is still alive, so the copy is not counted
    // as a user of the file.
    EXPECT_EQ(models, graphics.driver->CountModels());
    EXPECT_EQ("Deleting model \"" + Real("crate.mdl") + "\"", capture.Lines().back());
    EXPECT_EQ(3, copy->GetSurface(0)->CountVertices()) << "the copy lives on";
    copy->Release();

    Model* again = Model::Load("crate.mdl");
    // The three reads are the first load, the unmanaged one and this one. The second load and the
    // instance added none.
    EXPECT_EQ(3, std::count(capture.Lines().begin(), capture.Lines().end(),
                            "Loading model \"" + Real("crate.mdl") + "\"")) << "read again once gone";
    again->Release();
}

// The test writes a model with Object's own Write and reads it back by its file extension. It then
// damages the same bytes in several ways.
TEST_F(ModelFileTest, ObjectStreamFilesHoldAModel)
{
    Model* original = Model::Box(2);
    Pivot* child = Pivot::Create(original);
    child->SetPosition(0, 3, 0, true);
    BankStream stream(nullptr, true);
    // Two integers and the class of the root object stand ahead of the record. That makes 12
    // bytes, which the cases below split again at 8 and at 12.
    stream.WriteInt(0);
    stream.WriteInt(0);
    stream.WriteInt(Object::ModelClass);
    original->Write(&stream);
    std::string bytes(stream.GetBank()->GetBuffer(), static_cast<size_t>(stream.GetBank()->GetSize()));
    // Released before loading, so that the check at the end for an empty world counts nothing but
    // what the loads leave behind.
    original->Release();

    // The capital letters show that the extension is recognised in any case.
    Model* model = Load("box.SER", bytes);
    ASSERT_NE(nullptr, model);
    ASSERT_EQ(1, model->CountSurfaces());
    // A box has four vertices on each of its six faces, as its corners are not shared between
    // faces.
    EXPECT_EQ(24, model->GetSurface(0)->CountVertices());
    ASSERT_EQ(1, model->CountChildren());
    ExpectVec3Near(Vec3(0, 3, 0), model->GetChild(0)->GetPosition(true));
    model->Release();

    // Broken streams are refused without stopping the program.
    std::string header = bytes.substr(0, 8);
    std::string record = bytes.substr(12);
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // Several cases keep the first 88 bytes of the record and then put their own integer where the
    // count of surfaces follows. One claims a million surfaces with no data behind the claim,
    // another claims one and gives a record that is refused. The last drops the final three bytes
    // of an otherwise good file.
    const Case cases[] = {
        {"short", "\1\2\3", "it holds no object stream"},
        {"empty", header, "its object stream is damaged"},
        {"unknown class", header + LittleEndian32(16) + record, "its object stream is damaged"},
        {"a root that is not a model", header + LittleEndian32(Object::PivotClass) + record.substr(0, 88) +
                                           LittleEndian32(0),
         "its object stream holds no model"},
        {"lying surface count", header + LittleEndian32(Object::ModelClass) + record.substr(0, 88) +
                                    LittleEndian32(1000000),
         "its object stream is damaged"},
        {"a surface record refused", header + LittleEndian32(Object::ModelClass) + record.substr(0, 88) +
                                         LittleEndian32(1) + LittleEndian32(-1) + LittleEndian32(0),
         "its object stream is damaged"},
        {"cut", bytes.substr(0, bytes.size() - 3), "its object stream is damaged"},
    };
    int n = 0;
    for (const Case& test : cases)
    {
        std::string name = "broken" + std::to_string(n++) + ".ser";
        EXPECT_EQ(nullptr, Load(name, test.bytes)) << test.what;
        EXPECT_EQ(DamagedLines(name, test.error), lines) << test.what;
    }
    // Several of these streams fail after the root object has been begun, so this shows that a
    // partly read object is removed again.
    EXPECT_EQ(0, world->CountEntities()) << "nothing is left of them";
}

// Each shorter length of a valid file is tried, from no bytes to one byte less than the whole. A
// cut can thus fall inside any header, count or array.
TEST_F(ModelFileTest, EveryTruncationOfASmallModelIsRefused)
{
    std::string whole = File(Root({TriangleModel()}));
    for (size_t size = 0; size < whole.size(); ++size)
    {
        std::string name = "cut" + std::to_string(size) + ".mdl";
        Model* model = Load(name, whole.substr(0, size));
        EXPECT_EQ(nullptr, model) << size << " bytes";
        ASSERT_EQ(3u, lines.size()) << size << " bytes";
        std::string damaged = "Error: Damaged model file \"" + Real(name) + "\": ";
        // Only the start of the line is compared, because the reason given depends on where the
        // cut falls.
        EXPECT_EQ(damaged, lines[1].substr(0, damaged.size()));
        EXPECT_EQ("Error: Failed to load model \"" + Real(name) + "\".", lines[2]);
    }
    EXPECT_EQ(0, world->CountEntities());
    // A refused file must leave nothing behind in the driver either, even if its surfaces had been
    // started.
    EXPECT_EQ(0, graphics.driver->CountModels());
}

// Each case breaks one rule of the format and expects the exact reason, so a file refused for a
// different cause counts as a failure. The last two loads stand just inside the limits, to show
// that valid files are not refused with the others.
TEST_F(ModelFileTest, LyingAndHostileFilesAreRefused)
{
    // The surface starts with three valid positions, so the vertex count is 3 and the chunks under
    // test are the only fault. Indices 0 to 2 are valid, and 3 is the first that is not.
    auto in = [](std::vector<TestChunk> surfacechunks) {
        std::vector<TestChunk> chunks = {FloatArray(Positions, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0})};
        chunks.insert(chunks.end(), surfacechunks.begin(), surfacechunks.end());
        return Root({ModelNode(At(0, 0, 0), {SurfaceChunk(chunks)})});
    };
    // Many indices inside the vertices, with the ones given placed at their positions.
    auto manyindices = [](std::vector<std::pair<int, int>> placed) {
        // The pattern 0, 1, 2, 0, 1, 2 and so on is valid throughout, so a refusal can come only
        // from the indices placed into it.
        std::vector<int> indices(100);
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i % 3);
        for (const auto& [position, index] : placed) indices[static_cast<size_t>(position)] = index;
        return indices;
    };
    // Starts with one node and wraps it depth - 1 times, so the tree has exactly depth levels of
    // nodes.
    auto nested = [](int depth) {
        TestChunk node = ModelNode(At(0, 0, 0));
        for (int i = 1; i < depth; ++i) node = ModelNode(At(0, 0, 0), {node});
        return Root({node});
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        // The reason alone, without the text around it, which DamagedLines adds.
        std::string error;
    };
    // Some values would pass if they were cut to a smaller type. A count of 2^30 with 2^30
    // components of four bytes is 2^62 bytes, which is 0 in 32 bits and would seem to fit an empty
    // chunk. Index 65536 is 0 in 16 bits and would seem to be a valid vertex. With two bad
    // indices, 4 at place 40 and 5 at place 70, the earlier one must be reported.
    const Case cases[] = {
        {"a vertex array counting more than it holds", File(in({VertexArrayChunk(Normals, 1000000, Float, 3, "")})),
         "a vertex array counts more values than its chunk holds"},
        {"a count whose bytes pass 32 bits", File(in({VertexArrayChunk(Normals, 0x40000000, Float, 0x40000000, "")})),
         "a vertex array counts more values than its chunk holds"},
        {"a negative vertex count", File(in({VertexArrayChunk(Normals, -3, Float, 3, "")})),
         "a vertex array has a negative count"},
        {"negative components", File(in({VertexArrayChunk(Normals, 3, Float, -3, "")})),
         "a vertex array has a negative count"},
        {"an index array counting more than it holds",
         File(in({TestChunk{6, LittleEndian32(1000) + LittleEndian32(1) + LittleEndian32(Short), {}}})),
         "an index array counts more indices than its chunk holds"},
        {"a negative index count", File(in({TestChunk{6, LittleEndian32(-1) + LittleEndian32(1) + LittleEndian32(Short), {}}})),
         "an index array has a negative count"},
        {"an index past the vertex count", File(in({Indices(Short, {0, 1, 3})})), "index 3 is not below the vertex count 3"},
        {"a wide index past the vertex count", File(in({Indices(Int, {0, 1, 0x7fffffff})})),
         "index 2147483647 is not below the vertex count 3"},
        {"a negative wide index", File(in({Indices(Int, {0, -1, 1})})), "index -1 is not below the vertex count 3"},
        {"the first of two bad indices among many", File(in({Indices(Short, manyindices({{40, 4}, {70, 5}}))})),
         "index 4 is not below the vertex count 3"},
        {"a bad index in the last few of many", File(in({Indices(Short, manyindices({{98, 3}}))})),
         "index 3 is not below the vertex count 3"},
        {"a bad wide index among many", File(in({Indices(Int, manyindices({{33, 65536}}))})),
         "index 65536 is not below the vertex count 3"},
        {"arrays of unequal length", File(in({FloatArray(Normals, 3, {0, 0, 1, 0, 0, 1})})),
         "a surface's vertex arrays hold different vertex counts"},
        {"part of a vertex", File(in({FloatArray(TexCoords, 1, {0, 0, 0})})),
         "a surface's vertex array holds part of a vertex"},
        {"positions of part of a vertex", File(Root({ModelNode(At(0, 0, 0), {SurfaceChunk({FloatArray(Positions, 2, {0, 0})})})})),
         "a surface's positions are not whole vertices"},
        {"indices without vertices", File(Root({ModelNode(At(0, 0, 0), {SurfaceChunk({Indices(Short, {0, 0, 0})})})})),
         "index 0 is not below the vertex count 0"},
        {"properties counting more than they hold",
         File(Root({ModelNode(At(0, 0, 0), {TestChunk{7, LittleEndian32(1000), {}}})})),
         "a properties chunk counts more pairs than it holds"},
        {"a negative property count", File(Root({ModelNode(At(0, 0, 0), {TestChunk{7, LittleEndian32(-1), {}}})})),
         "a properties chunk has a negative count"},
        {"a property text without its end",
         File(Root({ModelNode(At(0, 0, 0), {TestChunk{7, LittleEndian32(1) + std::string("key\0value", 9), {}}})})),
         "a property text runs past its chunk"},
        {"animation keys counting more than they hold",
         File(Root({ModelNode(At(0, 0, 0), {TestChunk{8, LittleEndian32(2) + Floats(At(0, 0, 0)), {}}})})),
         "an animation counts more keys than its chunk holds"},
        {"a negative key count", File(Root({ModelNode(At(0, 0, 0), {TestChunk{8, LittleEndian32(-2), {}}})})),
         "an animation has a negative key count"},
        {"bone index 256", File(Root({ModelNode(At(0, 0, 0), {BoneNode(At(0, 0, 0), 256)})})), "bone index 256 is outside 0-255"},
        {"bone index -1", File(Root({ModelNode(At(0, 0, 0), {BoneNode(At(0, 0, 0), -1)})})), "bone index -1 is outside 0-255"},
        {"a bone first", File(Root({BoneNode(At(0, 0, 0), 0)})), "its first node is a bone, not a model"},
        {"a node's matrix cut short", File(Root({TestChunk{2, Floats({1, 0, 0}), {}}})), "a node's matrix is cut short"},
        {"no node at all", File(Root({})), "it holds no model"},
        {"nodes nested too deeply", File(nested(257)), "its nodes nest deeper than 256 levels"},
        {"a child count the file cannot hold", ChunkHeader(1, 1000, 4) + LittleEndian32(1),
         "its chunk tree does not fit in the file"},
        {"a negative data size", ChunkHeader(1, 0, -4) + LittleEndian32(1), "its chunk tree does not fit in the file"},
        {"no version", File(TestChunk{1, "", {}}), "a root chunk holds no version"},
    };
    int n = 0;
    for (const Case& test : cases)
    {
        // A name for each case keeps the expected lines apart, as they contain the file's path.
        std::string name = "hostile" + std::to_string(n++) + ".mdl";
        EXPECT_EQ(nullptr, Load(name, test.bytes)) << test.what;
        EXPECT_EQ(DamagedLines(name, test.error), lines) << test.what;
    }
    // Checked once after the loop: any case that left an entity behind would show here.
    EXPECT_EQ(0, world->CountEntities());
    EXPECT_EQ(0, graphics.driver->CountModels());

    // Many indices up to the last vertex load, each kept where it stands.
    Model* many = Load("many.mdl", File(in({Indices(Short, manyindices({{50, 2}}))})));
    ASSERT_NE(nullptr, many);
    Surface* surface = many->GetSurface(0);
    ASSERT_EQ(100, surface->CountIndices());
    for (int i = 0; i < 100; ++i) EXPECT_EQ(i % 3, surface->GetIndice(i)) << i;
    many->Release();

    // A deep tree within the limit loads.
    Model* deep = Load("deep.mdl", File(nested(256)));
    EXPECT_NE(nullptr, deep);
    // EXPECT lets the test go on after a failure, so the pointer may be null here.
    if (deep != nullptr) deep->Release();
}

// Known chunks under the wrong parent do not make a file damaged. They are passed over together
// with what they contain, and the rest is read as usual.
TEST_F(ModelFileTest, ChunksWhereTheFormatNeverPutsThemAreSkipped)
{
    // Misplaced here are arrays directly under a node, a surface under a bone, a node inside a
    // surface, and properties and an animation directly under the root chunk. A second top-level
    // node follows the first.
    TestChunk file = Root({
        ModelNode(At(0, 0, 0),
              {FloatArray(Positions, 3, {0, 0, 0}), Indices(Short, {0, 0, 0}),
               BoneNode(At(0, 0, 0), 1, {SurfaceChunk({FloatArray(Positions, 3, {0, 0, 0})})}),
               SurfaceChunk({ModelNode(At(0, 0, 0)), FloatArray(Positions, 3, {0, 0, 0})})}),
        Properties({{"name", "nobody's"}}),
        Animation({At(0, 0, 0), At(1, 0, 0)}),
        ModelNode(At(5, 0, 0)),
    });
    Model* model = Load("odd.mdl", File(file));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(1, model->CountSurfaces()) << "the surface under the bone is skipped";
    // The one vertex comes from the surface's own positions, read after the misplaced node inside
    // it. Skipping that node must leave the reader at the right place.
    EXPECT_EQ(1, model->GetSurface(0)->CountVertices());
    ASSERT_EQ(1, model->CountChildren()) << "the node inside the surface is skipped";
    EXPECT_EQ(Object::BoneClass, model->GetChild(0)->GetClass());
    // The name stood under the root chunk, beside the node and not in it, so it belongs to no
    // entity.
    EXPECT_EQ("", model->GetKeyValue("name"));
    EXPECT_TRUE(model->sequences.empty());
    EXPECT_FALSE(model->GetOcclusionCullingMode()) << "the skipped animation counted for nothing";
    model->Release();
    EXPECT_EQ(0, world->CountEntities()) << "the second top-level node was never made";
}

// These failures differ from damage: they print no "Damaged model file" line, and some of them do
// not even stop the load.
TEST_F(ModelFileTest, TheLinesOfTheFormatsOwnFailures)
{
    auto failure = [this](const std::string& name) { return "Error: Failed to load model \"" + Real(name) + "\"."; };

    {
        // Model::Load is called directly because the fixture's Load would first write the file
        // that has to be missing.
        PrintCapture capture;
        EXPECT_EQ(nullptr, Model::Load("missing.mdl"));
        EXPECT_EQ((std::vector<std::string>{"Loading model \"" + Real("missing.mdl") + "\"",
                                            "Failed to read file " + Real("missing.mdl"), failure("missing.mdl")}),
                  capture.Lines());
    }

    // A first chunk that is not a root, and a root of another version, fail with no line of their own.
    EXPECT_EQ(nullptr, Load("notroot.mdl", File(TriangleModel())));
    EXPECT_EQ((std::vector<std::string>{"Loading model \"" + Real("notroot.mdl") + "\"", failure("notroot.mdl")}), lines);
    EXPECT_EQ(nullptr, Load("version2.mdl", File(Root({TriangleModel()}, 2))));
    EXPECT_EQ((std::vector<std::string>{"Loading model \"" + Real("version2.mdl") + "\"", failure("version2.mdl")}), lines);

    // A nested root of another version stops the reading; the tree so far stands.
    Model* stopped = Load("stopped.mdl", File(Root({ModelNode(At(0, 0, 0), {SurfaceChunk({FloatArray(Positions, 3, {0, 0, 0})}),
                                                                         Root({}, 2), Properties({{"name", "late"}})})})));
    ASSERT_NE(nullptr, stopped);
    EXPECT_EQ(1, stopped->CountSurfaces());
    EXPECT_EQ("", stopped->GetKeyValue("name"));
    stopped->Release();

    // An unknown chunk is reported and read past.
    Model* unknown = Load("unknown.mdl", File(Root({ModelNode(At(0, 0, 0), {TestChunk{9, "?", {}}, Properties({{"name", "after"}})})})));
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ((std::vector<std::string>{"Loading model \"" + Real("unknown.mdl") + "\"", "Unknown chunk in model file."}),
              lines);
    EXPECT_EQ("after", unknown->GetKeyValue("name"));
    unknown->Release();
}
