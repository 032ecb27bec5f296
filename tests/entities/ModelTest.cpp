// Models on the CPU driver: surfaces, the world's model list, copies and
// instances, boxes, polygon picks through the test physics driver,
// collapsing, collision meshes, object-stream records, and the drawing that
// queues instances in the surfaces' batches and the camera's render-order list.
#include <cstring>
#include <string>
#include <vector>

#include "core/BankStream.h"
#include "entities/Camera.h"
#include "entities/Model.h"
#include "graphics/Material.h"
#include "math/PickInfo.h"
#include "physics/Shape.h"
#include "scene/EntitySpace.h"
#include "scene/SceneFixture.h"
#include "support/TestPolyMeshShape.h"

namespace {
// A square of two triangles in the plane z = depth, facing -z, from (-1, -1) to (1, 1).
Surface* AddSquare(Model* model, float depth)
{
    // The returned surface belongs to the model; callers borrow the pointer. Corner order matters
    // to the tests that move vertex 2, the corner at (1, 1).
    Surface* surface = model->AddSurface();
    surface->AddVertex(-1, -1, depth);
    surface->AddVertex(-1, 1, depth);
    surface->AddVertex(1, 1, depth);
    surface->AddVertex(1, -1, depth);
    surface->AddTriangle(0, 1, 2);
    surface->AddTriangle(0, 2, 3);
    // Leaves the surface's own box fresh, so a test that wants a stale one has to edit a vertex
    // afterwards. The model's boxes are not touched here.
    surface->UpdateAABB();
    return surface;
}

Ref<Material> NewMaterial()
{
    // Adopt takes over the reference that Create returns instead of adding another, so the
    // material goes when its last Ref or surface lets go.
    return Ref<Material>::Adopt(Material::Create());
}

// Walks the world's linked list from the front and keeps its order, which lets a test compare both
// membership and sequence. The cast relies on the list holding Model entities and nothing else.
std::vector<Model*> ModelsOf(World* world)
{
    std::vector<Model*> models;
    for (SceneModel* model = world->models.Front(); model != nullptr; model = decltype(world->models)::Next(model))
        models.push_back(static_cast<Model*>(model->GetEntity()));
    return models;
}
}

class ModelTest : public SceneTest
{
};

TEST_F(ModelTest, SurfacesAreKeptInOrderAndFoundByMaterialAndTexture)
{
    Model* model = Model::Create();
    EXPECT_EQ(Object::ModelClass, model->GetClass());
    EXPECT_EQ("Model", model->GetClassName());
    EXPECT_EQ(Entity::PolygonPick, model->GetPickMode());
    EXPECT_EQ(1, model->GetShadowMode());
    EXPECT_EQ(1, model->renderables);
    EXPECT_EQ(0, model->CountSurfaces());
    // Index 0 is already out of range on an empty model, so the error path is tried once without
    // surfaces and again with three, at both ends.
    EXPECT_ENGINE_ERROR(model->GetSurface(0), "Surface index out of range.");

    Ref<Material> stone = NewMaterial();
    Surface* plain = model->AddSurface();
    Surface* textured = model->AddSurface();
    Surface* stony = model->AddSurface();
    textured->SetMaterial(stone);
    stony->SetMaterial(stone);
    (void)stony;
    ASSERT_EQ(3, model->CountSurfaces());
    EXPECT_EQ(textured, model->GetSurface(1));
    EXPECT_ENGINE_ERROR(model->GetSurface(3), "Surface index out of range.");
    EXPECT_ENGINE_ERROR(model->GetSurface(-1), "Surface index out of range.");
    // Null is a real search key: it finds the first surface that has no material, and does not
    // mean that nothing was asked for.
    EXPECT_EQ(plain, model->FindSurface(nullptr));
    EXPECT_EQ(textured, model->FindSurface(stone)) << "the first in the list";
    EXPECT_EQ(nullptr, model->FindSurface(NewMaterial()));

    // SetMaterial gives it to every surface and the entity; recursive, to the children too.
    Model* child = Model::Create(model);
    // A surface added after the model's own were given materials, to show that the recursive call
    // reaches a child's surface that had none.
    child->AddSurface();
    Ref<Material> wood = NewMaterial();
    model->SetMaterial(wood, true);
    for (Model* m : {model, child})
    {
        EXPECT_EQ(wood.Get(), m->GetMaterial());
        for (int n = 0; n < m->CountSurfaces(); ++n) EXPECT_EQ(wood.Get(), m->GetSurface(n)->GetMaterial());
    }
    model->Release();
}

TEST_F(ModelTest, ModelsJoinTheirWorldsListNewestFirst)
{
    Model* first = Model::Create();
    Model* second = Model::Box();
    // A pivot is an entity of the same world but must stay out of the model list, so the
    // comparison below expects two entries and not three.
    Pivot* pivot = Pivot::Create();
    EXPECT_EQ((std::vector<Model*>{second, first}), ModelsOf(world));
    first->Release();
    EXPECT_EQ(std::vector<Model*>{second}, ModelsOf(world));
    // Without a current world a new model joins no list, and it must still release properly. The
    // world is set again before the remaining releases.
    World::SetCurrent(nullptr);
    Model* nowhere = Model::Create();
    EXPECT_EQ(nullptr, nowhere->world);
    nowhere->Release();
    World::SetCurrent(world);
    second->Release();
    pivot->Release();
    EXPECT_TRUE(ModelsOf(world).empty());
}

TEST_F(ModelTest, CopiesOwnTheirSurfacesAndInstancesShareThem)
{
    Model* model = Model::Box();
    model->SetColor(1, 0, 0, 1);
    model->SetKeyValue("name", "crate");
    Model* lid = Model::Box(0.5f, model);
    lid->SetPosition(0, 1, 0);
    // The copy has to come first. Editing the instance writes (9, 9, 9) into the original's vertex
    // 0 for good; a copy made after that would find the value already there, and the check that
    // the original was left alone would fail.
    for (int mode : {1, 0})
    {
        SCOPED_TRACE(mode == 1 ? "copy" : "instance");
        Model* other = mode == 1 ? model->Copy() : model->Instance();
        ASSERT_NE(nullptr, other);
        ASSERT_EQ(1, other->CountSurfaces());
        // Compares surface pointers: the same object for an instance, a different one for a copy.
        // The vertex count below then shows that the copy's geometry came along.
        EXPECT_EQ(mode == 0, other->GetSurface(0) == model->GetSurface(0));
        EXPECT_EQ(24, other->GetSurface(0)->CountVertices());
        EXPECT_TRUE(other->GetColor() == Vec4(1, 0, 0, 1));
        EXPECT_EQ("crate", other->GetKeyValue("name"));
        ASSERT_EQ(1, other->CountChildren()) << "recursive";
        // The child must be made in the same way as its parent: the lid's surface is shared for an
        // instance and duplicated for a copy.
        auto* otherlid = dynamic_cast<Model*>(other->GetChild(0));
        ASSERT_NE(nullptr, otherlid);
        EXPECT_EQ(mode == 0, otherlid->GetSurface(0) == lid->GetSurface(0));
        ExpectVec3Near(Vec3(0, 1, 0), otherlid->GetPosition());
        // Editing a shared surface edits every instance; a copy's stands alone.
        other->GetSurface(0)->SetVertexPosition(0, 9, 9, 9);
        EXPECT_EQ(mode == 0, model->GetSurface(0)->GetVertexPosition(0) == Vec3(9, 9, 9));
        other->Release();
    }
    Model* flat = model->Copy(false);
    EXPECT_EQ(0, flat->CountChildren());
    flat->Release();
    model->Release();
}

TEST_F(ModelTest, TheLocalBoxIsTheUnionOfTheSurfacesBoxes)
{
    Model* model = Model::Create();
    // A sphere pick of radius 2 gives the entity a box from -2 to 2, which is what a model without
    // surfaces falls back on.
    model->SetPickMode(Entity::SpherePick);
    model->SetPickRadius(2);
    model->UpdateAABB(Entity::LocalAABB);
    // Without surfaces: the entity's own.
    ExpectVec3Near(Vec3(2, 2, 2), model->GetAABB(Entity::LocalAABB).max);
    Surface* near = AddSquare(model, 1);
    Surface* far = AddSquare(model, 5);
    // Moves one corner from x = 1 to x = 3 after AddSquare updated the surface's box, which leaves
    // that box out of date.
    far->SetVertexPosition(2, 3, 1, 5);
    model->UpdateAABB(Entity::LocalAABB);
    ExpectVec3Near(Vec3(-1, -1, 1), model->GetAABB(Entity::LocalAABB).min);
    // A stale surface box is recomputed.
    ExpectVec3Near(Vec3(3, 1, 5), model->GetAABB(Entity::LocalAABB).max);
    // Updating the model's local box goes through the stale surface boxes and clears their flags,
    // so callers need not update each surface first.
    EXPECT_FALSE(far->aabbstale);

    // Scales the vertices themselves, so (3, 1, 5) becomes (6, 2, 10). The local box is read right
    // after, without an update call, so the method has to refresh it.
    model->ScaleSurfaces(2, 2, 2);
    ExpectVec3Near(Vec3(6, 2, 10), far->GetVertexPosition(2));
    ExpectVec3Near(Vec3(-2, -2, 2), model->GetAABB(Entity::LocalAABB).min);
    ExpectVec3Near(Vec3(6, 2, 10), model->GetAABB(Entity::LocalAABB).max);
    // The entity's scale stays.
    ExpectVec3Near(Vec3(1, 1, 1), model->GetScale());
    // These edits add up. Vertex 0 of the near square began at (-1, -1, 1), was doubled to (-2,
    // -2, 2), and moves by 1 in x to (-1, -2, 2).
    model->TranslateSurfaces(1, 0, 0);
    ExpectVec3Near(Vec3(-1, -2, 2), near->GetVertexPosition(0));
    // Half a turn about the y axis through the model's origin negates x and z, giving (1, -2, -2).
    // A turn about the surface's own centre would give another result.
    model->RotateSurfaces(0, 180, 0);
    ExpectVec3Near(Vec3(1, -2, -2), near->GetVertexPosition(0));
    model->Release();
}

// However a model is placed, its global box is, bit for bit, the conservative
// conversion of its local box (an off-centre one here) into global space.
TEST_F(ModelTest, TheGlobalBoxIsTheLocalBoxConvertedIntoGlobalSpace)
{
    Model* parent = Model::Create();
    Model* model = Model::Create();
    Surface* square = AddSquare(model, 3);
    // Stretches the box to x from -1 to 4 at z = 3. With its centre off the origin, rotation and
    // scale move the centre too, which a centred box would not show.
    square->SetVertexPosition(2, 4, 1, 3);
    model->UpdateAABB(Entity::LocalAABB | Entity::GlobalAABB);
    struct Placement
    {
        const char* what;
        void (*apply)(Model* model, Model* parent);
    };
    // The placements build on one another: each starts from the state the previous one left, so
    // their order is part of the test. The plain function pointer works because none of the
    // lambdas captures anything.
    const Placement placements[] = {
        {"as made", [](Model*, Model*) {}},
        {"moved", [](Model* m, Model*) { m->SetPosition(-7.25f, 3, 1e6f); }},
        {"turned", [](Model* m, Model*) { m->Turn(0, 1, 0); }},
        {"turned again", [](Model* m, Model*) { m->Turn(0, 1, 0); }},
        {"turned about another axis", [](Model* m, Model*) { m->Turn(13, 0, 7); }},
        {"scaled", [](Model* m, Model*) { m->SetScale(2, 0.5f, 3); }},
        {"mirrored", [](Model* m, Model*) { m->SetScale(-1, 1, 1); }},
        {"at the origin", [](Model* m, Model*) { m->SetPosition(0, 0, 0); }},
        {"under a turned, scaled parent", [](Model* m, Model* p) {
             p->SetRotation(30, 40, 50);
             p->SetScale(1.5f);
             p->SetPosition(5, 6, 7);
             m->SetParent(p, false);
         }},
        {"turned under it", [](Model* m, Model*) { m->Turn(0, 1, 0); }},
        {"with its parent moved", [](Model*, Model* p) { p->Move(1, 2, 3); }},
    };
    for (const Placement& placement : placements)
    {
        placement.apply(model, parent);
        SCOPED_TRACE(placement.what);
        // The expected box is worked out afresh from the local box; the null target stands for
        // global space.
        AABB want = EntitySpace::AABB(model->localaabb, model, nullptr);
        // Reads the member directly. No explicit bounds update runs after a placement, so moving,
        // turning, scaling, reparenting or moving the parent must each leave this box current.
        const AABB& got = model->aabb;
        // The thirteen floats are laid out in plain arrays in matching order, so that any padding
        // inside the box type cannot take part in the byte comparison.
        const float wanted[13] = {want.min.x,  want.min.y,    want.min.z,    want.max.x,  want.max.y,
                                  want.max.z,  want.center.x, want.center.y, want.center.z, want.size.x,
                                  want.size.y, want.size.z,   want.radius};
        const float have[13] = {got.min.x,  got.min.y,    got.min.z,    got.max.x,  got.max.y,
                                got.max.z,  got.center.x, got.center.y, got.center.z, got.size.x,
                                got.size.y, got.size.z,   got.radius};
        // Compares bits and not values, so even a difference between 0 and -0 or in the last place
        // counts. At z = 1e6 neighbouring floats are 0.0625 apart, so a different order of
        // arithmetic can easily show.
        EXPECT_EQ(0, std::memcmp(wanted, have, sizeof wanted));
    }
    model->Release();
    parent->Release();
}

TEST_F(ModelTest, PolygonPicks)
{
    Model* model = Model::Create();
    // The farther square is added first, so a pick that stopped at the first surface it met would
    // report z = 5 and not 2.
    AddSquare(model, 5);
    Surface* nearer = AddSquare(model, 2);
    model->SetPosition(10, 0, 0);
    model->UpdateAABB(Entity::LocalAABB | Entity::GlobalAABB);
    PickInfo info;

    // The closest hit is the nearer surface, whichever comes first; in global space.
    ASSERT_TRUE(model->Pick(Vec3(10, 0, 0), Vec3(10, 0, 10), info, 0, true));
    EXPECT_EQ(model, info.entity);
    EXPECT_EQ(nearer, info.surface);
    ExpectVec3Near(Vec3(10, 0, 2), info.position);
    // The first hit found is reported in global space too.
    PickInfo first;
    // Without the closest flag either square is a valid answer, so x alone is checked: 10 in
    // global space, where the model's own space would give 0.
    ASSERT_TRUE(model->Pick(Vec3(10, 0, 0), Vec3(10, 0, 10), first, 0, false));
    EXPECT_NEAR(10, first.position.x, 1e-4f);
    // The squares span x from 9 to 11 once the model is moved, so a ray along x = 0 misses them.
    // Testing it against the local vertices would wrongly hit.
    EXPECT_FALSE(model->Pick(Vec3(0, 0, 0), Vec3(0, 0, 10), info, 0, true)) << "beside the model";

    // The shadow-caster pick (collision type -1) needs shadow mode 1 exactly and casting materials.
    PickInfo shadow;
    EXPECT_TRUE(model->Pick(Vec3(10, 0, 0), Vec3(10, 0, 10), shadow, 0, true, false, -1));
    // Mode 3 is non-zero and yet is refused, which tells an exact comparison with 1 apart from a
    // plain test for shadows being on.
    model->SetShadowMode(3);
    EXPECT_FALSE(model->Pick(Vec3(10, 0, 0), Vec3(10, 0, 10), shadow, 0, true, false, -1));
    model->SetShadowMode(1);
    Ref<Material> noshadow = NewMaterial();
    noshadow->SetShadowMode(false);
    nearer->SetMaterial(noshadow);
    ASSERT_TRUE(model->Pick(Vec3(10, 0, 0), Vec3(10, 0, 10), shadow, 0, true, false, -1));
    // The surface that casts no shadow is passed over.
    ExpectVec3Near(Vec3(10, 0, 5), shadow.position);

    // A child nearer than the model's own hit reports instead.
    Model* child = Model::Create(model);
    AddSquare(child, 1);
    // The child's boxes are brought up to date before the pick, as was done for its parent,
    // because its square was added after it was created.
    child->UpdateAABB(Entity::LocalAABB | Entity::GlobalAABB);
    PickInfo kid;
    // The sixth argument makes the pick recursive. The model's own nearest hit is at z = 2, so the
    // child's at z = 1 has to replace both the entity and the position.
    ASSERT_TRUE(model->Pick(Vec3(10, 0, 0), Vec3(10, 0, 10), kid, 0, true, true));
    EXPECT_EQ(child, kid.entity);
    ExpectVec3Near(Vec3(10, 0, 1), kid.position);
    model->Release();
}

TEST_F(ModelTest, CollapsingMovesTheGeometryOfTheTreeIntoOneModel)
{
    Ref<Material> metal = NewMaterial();
    Model* model = Model::Create();
    AddSquare(model, 0)->SetMaterial(metal);
    Model* child = Model::Create(model);
    // The offset shows whether vertices are converted on the way: a plain append would leave the
    // child's square on top of the model's own.
    child->SetPosition(0, 10, 0);
    AddSquare(child, 0)->SetMaterial(metal);
    Model* other = Model::Create(child);
    // A grandchild without a material, which tests two things: the collapse goes deeper than one
    // level, and surfaces with no material form a group of their own.
    AddSquare(other, 3);
    int before = world->CountEntities();
    model->Collapse(nullptr);
    EXPECT_EQ(0, model->CountChildren());
    // Both descendants leave the world during the collapse, so the child and other pointers must
    // not be used from here on.
    EXPECT_EQ(before - 2, world->CountEntities());
    ASSERT_EQ(2, model->CountSurfaces()) << "one surface per material";
    Surface* merged = model->FindSurface(metal);
    ASSERT_NE(nullptr, merged);
    // Two metal squares of four vertices each. The model's own come first at 0 to 3, and the
    // child's follow from 4, where (-1, -1, 0) has become (-1, 9, 0).
    EXPECT_EQ(8, merged->CountVertices());
    // The child's vertices in the model's space.
    ExpectVec3Near(Vec3(-1, 9, 0), merged->GetVertexPosition(4));
    ExpectVec3Near(Vec3(1, 11, 3), model->GetAABB(Entity::LocalAABB).max);
    model->Release();
}

TEST_F(ModelTest, APolygonMeshShapeOfEverySurface)
{
    Model* model = Model::Create();
    AddSquare(model, 0);
    AddSquare(model, 4);
    model->BuildPolyMeshShape();
    auto* shape = dynamic_cast<TestPolyMeshShape*>(model->GetShape());
    ASSERT_NE(nullptr, shape);
    // Two squares of two triangles each end up in one shape, so the build takes in both surfaces
    // and not just the first.
    EXPECT_EQ(4, shape->CountTriangles());
    // The builder must give up its own reference after handing the shape over; a count of 2 would
    // keep the shape alive after the model has gone.
    EXPECT_EQ(1, shape->GetRefCount()) << "held by the entity alone";
    model->Release();
}

TEST_F(ModelTest, ObjectStreamRecordsReadBack)
{
    Model* model = Model::Box(2);
    model->SetPosition(1, 2, 3);
    Model::Sphere(4, model);
    BankStream stream(nullptr, true);
    // The class number is written by hand because Write puts out the record's body alone, while
    // the two readers start with the class to know what to create.
    stream.WriteInt(Object::ModelClass);
    model->Write(&stream);
    // The original is released before anything is read, so the objects read back cannot lean on
    // its surfaces or its child.
    model->Release();
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "checked" : "plain");
        stream.Seek(0);
        Object* object = checked ? Object::ReadObjectChecked(&stream) : Object::ReadObject(&stream);
        auto* read = dynamic_cast<Model*>(object);
        ASSERT_NE(nullptr, read);
        // The reader must stop exactly at the end of the record. Stopping short or running over
        // would throw off whatever follows in a longer stream.
        EXPECT_EQ(stream.GetSize(), stream.GetPos());
        ExpectVec3Near(Vec3(1, 2, 3), read->GetPosition());
        ASSERT_EQ(1, read->CountSurfaces());
        EXPECT_EQ(24, read->GetSurface(0)->CountVertices());
        ASSERT_EQ(1, read->CountChildren());
        auto* sphere = dynamic_cast<Model*>(read->GetChild(0));
        ASSERT_NE(nullptr, sphere);
        // For 4 segments there are 8 steps: 16 cap triangles and two bands of 16 each make 48.
        EXPECT_EQ(4 * 4 * 3, sphere->GetSurface(0)->CountTriangles());
        read->Release();
    }
    // The plain read refuses an impossible surface count with an engine error; the checked one with null.
    BankStream lying(nullptr, true);
    // Builds the start of a record by hand: class, matrix, box, surface count. The stream ends
    // after the count, so the reader must refuse the count itself, before trying to allocate or
    // read a billion surfaces.
    lying.WriteInt(Object::ModelClass);
    Mat4().Write(&lying);
    AABB().Write(&lying);
    lying.WriteInt(1 << 30);
    lying.Seek(0);
    EXPECT_ENGINE_ERROR(Object::ReadObject(&lying), "Invalid surface count in object stream.");
    lying.Seek(0);
    EXPECT_EQ(nullptr, Object::ReadObjectChecked(&lying));
}

TEST_F(ModelTest, ObjectStreamRecordsWithARefusedSurfaceFail)
{
    // One surface record: no arrays, then an index flag of 7, which no surface writes.
    BankStream stream(nullptr, true);
    stream.WriteInt(Object::ModelClass);
    Mat4().Write(&stream);
    AABB().Write(&stream);
    for (int value : {1, 0, 7}) stream.WriteInt(value);
    // Counted before either read. When a surface is refused the model already exists, so the
    // failing reader has to take it out of the world's list again.
    int models = static_cast<int>(ModelsOf(world).size());
    stream.Seek(0);
    EXPECT_ENGINE_ERROR(Object::ReadObject(&stream), "Invalid surface in object stream.");
    stream.Seek(0);
    EXPECT_EQ(nullptr, Object::ReadObjectChecked(&stream));
    EXPECT_EQ(models, static_cast<int>(ModelsOf(world).size())) << "no model left behind";
}

class ModelDrawTest : public SceneTest
{
protected:
    // The cast holds because these tests run on the CPU driver, whose cameras and batches keep
    // records of what they drew. The fixture owns the camera and releases it in its destructor.
    ModelDrawTest() : camera(static_cast<CpuCamera*>(Camera::Create())) {}
    ~ModelDrawTest() override { camera->Release(); }

    // Lends the surface's batch without taking ownership, so the pointer is good for as long as
    // the surface is.
    static CpuBatch* BatchOf(Surface* surface) { return static_cast<CpuBatch*>(surface->batch.get()); }

    CpuCamera* camera;
};

TEST_F(ModelDrawTest, VisibleModelsQueueOneInstanceEachInTheirSurfacesBatches)
{
    Model* box = Model::Box();
    box->SetPosition(0, 0, 10);
    Model* twin = box->Instance();
    twin->SetPosition(2, 0, 10);
    Model* hidden = box->Instance();
    hidden->SetPosition(0, 0, -10);  // behind the camera
    // The colour is set after the instances were made, so it stays with the box and the twin keeps
    // its white. Sharing a surface does not mean sharing a colour.
    box->SetColor(1, 0.5f, 0.25f, 1);
    box->SetIntensity(2);
    // The last argument picks colour slot 2, the third, and leaves slot 0 as it was set above.
    box->SetColor(0, 1, 0, 0.5f, 2);
    CpuBatch* batch = BatchOf(box->GetSurface(0));
    // The colour of an entity's record in a draw.
    auto color = [](const CpuBatch::Drawn& drawn, Entity* entity) {
        // Looks the entity up instead of assuming a position, because the order in which visible
        // models are queued is not part of what is tested. An entity that was not drawn gives an
        // empty list, which fails the comparison.
        for (size_t n = 0; n < drawn.entities.size(); ++n)
            if (drawn.entities[n] == entity)
            {
                // Records lie end to end. The colour fills the fourth float of each group of four,
                // at 3, 7, 11 and 15, and the position's x is at 12.
                const float* record = drawn.records.data() + n * Batch::RecordFloats;
                return std::vector<float>{record[3], record[7], record[11], record[15]};
            }
        return std::vector<float>();
    };
    world->Render();
    ASSERT_EQ(1u, batch->draws.size()) << "one draw for every instance";
    // This reference points into the draws vector, which the second render makes longer and may
    // move. The later checks therefore index the vector again.
    const CpuBatch::Drawn& drawn = batch->draws[0];
    EXPECT_EQ(camera, drawn.camera);
    ASSERT_EQ(2u * Batch::RecordFloats, drawn.records.size());
    EXPECT_EQ(2, camera->instancesdrawn);
    EXPECT_EQ(1, camera->batchesdrawn);
    // Polygons are counted per instance: two visible boxes of 12 triangles give 24, though there
    // was one batch and one draw.
    EXPECT_EQ(24, camera->polygonsdrawn);
    EXPECT_EQ(24, world->polygons);
    EXPECT_EQ(1, world->batches);
    // Each record: the model's matrix, its colour with the intensity applied to red, green and blue.
    for (int n = 0; n < 2; ++n)
    {
        Entity* entity = drawn.entities[n];
        EXPECT_TRUE(entity == box || entity == twin);
        EXPECT_EQ(entity->mat.t.x, drawn.records[n * Batch::RecordFloats + 12]);
    }
    // (1, 0.5, 0.25) times an intensity of 2 gives (2, 1, 0.5), while the alpha stays at 1.
    EXPECT_EQ((std::vector<float>{2, 1, 0.5f, 1}), color(drawn, box));
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), color(drawn, twin));
    EXPECT_TRUE(camera->batches.empty());
    EXPECT_EQ(0, batch->instancecount) << "cleared after the draw";

    // The camera's colour mode 2 draws with the third colour and its intensity.
    camera->SetColorMode(2);
    world->Render();
    ASSERT_EQ(2u, batch->draws.size());
    // Green is 1 and not 2, so the intensity given to the first colour does not carry over to the
    // third.
    EXPECT_EQ((std::vector<float>{0, 1, 0, 0.5f}), color(batch->draws[1], box));
    hidden->Release();
    twin->Release();
    box->Release();
}

// A camera's pass sends the GPU its first half of the instances (counted over
// every batch) before the rest; a pass of one instance and a light's pass
// send nothing early. The statistics count what was drawn as ever.
TEST_F(ModelDrawTest, TheMainPassSendsItsFirstHalfEarly)
{
    struct Case
    {
        const char* what;
        std::vector<int> counts;   // instances in each batch, in the camera's order
        bool light;
        // The index within that batch at which the first half is complete, or -1 when the batch is
        // to send nothing early.
        std::vector<int> flushat;  // asked of each batch
    };
    // The middle is half the total, rounded down, less the instances in earlier batches. For 3 and
    // 5 it is 4, and 4 - 3 = 1 in the second batch. For 7 it is 3. For 4 and 4 it falls on the
    // second batch's index 0. A single instance has a half of 0, and nothing is sent early.
    const Case cases[] = {
        {"the middle in the second batch", {3, 5}, false, {-1, 1}},
        {"the middle at a batch's start", {4, 4}, false, {-1, 0}},
        {"the middle in one batch", {7}, false, {3}},
        {"the middle in the first of three", {6, 1, 1}, false, {4, -1, -1}},
        {"one instance", {1}, false, {-1}},
        {"a light's pass", {3, 5}, true, {-1, -1}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        camera->light = test.light;
        // The camera is shared by all the cases and its counters add up, so without the reset the
        // totals below would include the earlier cases.
        camera->ResetStatistics();
        std::vector<Ref<Surface>> surfaces;
        int total = 0;
        for (int count : test.counts)
        {
            surfaces.push_back(Ref<Surface>::Adopt(Surface::Create()));
            surfaces.back()->AddVertex(0, 0, 0);
            // Queues by hand, with no entity behind the instance. The first instance also enters
            // the batch in the camera's list, which sets the order that the expected values
            // follow.
            for (int n = 0; n < count; ++n) surfaces.back()->batch->AddInstance(camera, Mat4(), Vec4(1), nullptr);
            total += count;
        }
        ASSERT_EQ(test.counts.size(), camera->batches.size());
        camera->DrawBatches();
        for (size_t b = 0; b < surfaces.size(); ++b)
        {
            const std::vector<CpuBatch::Drawn>& draws = BatchOf(surfaces[b].Get())->draws;
            ASSERT_EQ(1u, draws.size()) << "batch " << b;
            EXPECT_EQ(test.flushat[b], draws[0].flushat) << "batch " << b;
            EXPECT_EQ(test.counts[b], draws[0].count) << "batch " << b;
        }
        EXPECT_EQ(total, camera->instancesdrawn);
        EXPECT_EQ(static_cast<int>(test.counts.size()), camera->batchesdrawn);
    }
    camera->light = false;
}

TEST_F(ModelDrawTest, SortingSurfacesDrawAfterTheMainPassFarthestFirst)
{
    Ref<Material> glass = NewMaterial();
    glass->SetSortMode(true);
    Ref<Material> never = NewMaterial();
    never->SetBlendMode(5);
    // Makes one model with four surfaces: 0 is plain, 1 and 2 sort, and 3 has the blend mode that
    // is never drawn. The later checks refer to them by these indices.
    auto window = [&](float z) {
        Model* model = Model::Create();
        AddSquare(model, 0);
        AddSquare(model, 0)->SetMaterial(glass);
        AddSquare(model, 0.5f)->SetMaterial(glass);
        AddSquare(model, 0.25f)->SetMaterial(never);
        model->SetPosition(0, 0, z);
        // Visibility is judged by the boxes, which have to follow the new surfaces and the
        // position before the camera collects anything.
        model->UpdateAABB(Entity::LocalAABB | Entity::GlobalAABB);
        return model;
    };
    Model* near = window(5);
    Model* far = window(20);
    // Gathered without drawing: one render-order record per model.
    camera->UpdateFrustum();
    camera->CollectVisibleEntities();
    // Two models with two sorting surfaces each give two records, not four. A record names the
    // model's first sorting surface, number 1, and stands for the others too.
    ASSERT_EQ(2u, camera->sortedobjects.size());
    for (const SortedObject& object : camera->sortedobjects)
        EXPECT_EQ(static_cast<Model*>(object.entity.Get())->GetSurface(1), object.surface);
    EXPECT_EQ(2u, camera->batches.size()) << "the solid surfaces only";
    // Drops the instances gathered by hand, so that the render below starts from empty batches and
    // its draws are its own.
    camera->ClearBatches();

    world->Render();
    CpuBatch* nearglass = BatchOf(near->GetSurface(1));
    CpuBatch* farglass = BatchOf(far->GetSurface(1));
    ASSERT_EQ(1u, nearglass->draws.size());
    ASSERT_EQ(1u, farglass->draws.size());
    EXPECT_EQ(1u, BatchOf(near->GetSurface(2))->draws.size()) << "every sorting surface draws in the sorted pass";
    EXPECT_TRUE(BatchOf(near->GetSurface(3))->draws.empty()) << "blend mode 5 is drawn in no pass";
    EXPECT_EQ(1u, BatchOf(near->GetSurface(0))->draws.size());
    EXPECT_EQ(0, nearglass->draws[0].first) << "drawn at once, one instance";
    // A lower order number means drawn earlier. The far glass must precede the near glass for
    // blending to layer correctly, and both must follow the solid surfaces.
    EXPECT_LT(farglass->draws[0].order, nearglass->draws[0].order) << "the farther first";
    EXPECT_LT(BatchOf(near->GetSurface(0))->draws[0].order, farglass->draws[0].order) << "after the main pass";
    EXPECT_TRUE(camera->sortedobjects.empty());
    near->Release();
    far->Release();
}

TEST_F(ModelDrawTest, AModelThatGoesBeforeItsInstanceIsDrawnIsForgotten)
{
    Model* box = Model::Box();
    Model* twin = box->Instance();
    Surface* shared = box->GetSurface(0);
    // Queued by hand with the entity attached and left undrawn, which is the state in which a
    // release could leave a dangling pointer in the batch.
    shared->batch->AddInstance(camera, Mat4(), Vec4(1), box);
    shared->batch->AddInstance(camera, Mat4(), Vec4(1), twin);
    twin->Release();
    // The entry is set to null and not removed, so the other instances keep their places and the
    // entities still line up with the records.
    EXPECT_EQ((std::vector<Entity*>{box, nullptr}), shared->batch->entities);
    // An extra reference keeps the surface alive after its last model has gone, so that the batch
    // can still be looked at.
    shared->AddRef();
    box->Release();
    EXPECT_EQ((std::vector<Entity*>{nullptr, nullptr}), shared->batch->entities);
    // The surface's last holder goes: its batch leaves the camera's list.
    shared->Release();
    EXPECT_TRUE(camera->batches.empty());
}

TEST_F(ModelDrawTest, ShadowDrawingDrawsEverySurfaceAtOnceInBlack)
{
    Model* model = Model::Create();
    model->SetPosition(0, 0, 10);
    AddSquare(model, 0);
    Model* child = Model::Create(model);
    AddSquare(child, 1);
    child->UpdateAABB(Entity::LocalAABB | Entity::GlobalAABB);
    // DrawKidsShadow is called directly here, outside a render, so the camera's frustum has to be
    // brought up to date by hand.
    camera->UpdateFrustum();
    model->DrawKidsShadow(camera, true);
    for (Model* m : {model, child})
    {
        CpuBatch* batch = BatchOf(m->GetSurface(0));
        // No DrawBatches call is made, so a draw already on record proves that the surfaces were
        // drawn immediately and not left queued.
        ASSERT_EQ(1u, batch->draws.size());
        EXPECT_EQ((std::vector<float>{0, 0, 0, 1}),
                  (std::vector<float>{batch->draws[0].records[3], batch->draws[0].records[7],
                                      batch->draws[0].records[11], batch->draws[0].records[15]}));
    }
    model->DrawKidsShadow(camera, false);
    // The count stays at the 1 left by the recursive call above; a second draw of the child would
    // make it 2.
    EXPECT_EQ(1u, BatchOf(child->GetSurface(0))->draws.size()) << "not recursive: the children are left";
    model->Release();
}
