// Scene files read into the current world: the versions and the fields each
// carries, the records of every kind with their settings and children, the
// scripts with their property values, and the connections.
#include <gtest/gtest.h>

#include <memory>

#include "entities/Brush.h"
#include "physics/Collision.h"
#include "entities/Camera.h"
#include "entities/DirectionalLight.h"
#include "entities/Emitter.h"
#include "entities/Model.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"
#include "fixtures/ModelFileWriter.h"
#include "files/DriverRegistry.h"
#include "files/Package.h"
#include "fixtures/ZipWriter.h"
#include "physics/CharacterController.h"
#include "physics/PhysicsDriver.h"
#include "scene/Attractor.h"
#include "scene/Bone.h"
#include "scenefiles/MapFixture.h"
#include "scripting/Component.h"
#include "scripting/Connection.h"
#include "scripting/Interpreter.h"
#include "support/MathExpectations.h"

using namespace SceneFile;

namespace {
// A root pivot "root" at (1, 2, 3), hidden, with a child pivot "child"; the
// environment sets ambient light, size and gravity as far as the version carries them.
Scene Basic(int version)
{
    Scene scene;
    scene.version = version;
    // This and the other world settings differ from what
    // EveryAcceptedVersionReadsTheFieldsItCarries sets before it loads, so the test can tell a
    // value that was read from one that was left alone.
    scene.ambient[0] = 0.25f;
    scene.worldsize = 2048;
    scene.gravity = -4;
    Record root = PivotRecord(7, "root", {PivotRecord(8, "child")});
    root.position[0] = 1;
    root.position[1] = 2;
    root.position[2] = 3;
    root.hidden = 1;
    // Stored from version 9 on; an older file leaves the entity at 0. The intensity below follows
    // the same pattern from version 12 on, with 1 as the value left in place.
    root.shadowmode = 2;
    root.intensity[0] = 3;
    root.mass = 2;
    root.collisiontype = 4;
    scene.entities = {root};
    return scene;
}
}

TEST_F(MapTest, EveryAcceptedVersionReadsTheFieldsItCarries)
{
    for (int version = Map::OldestVersion; version <= Map::NewestVersion; ++version)
    {
        // These two lie inside the accepted range but are refused, which
        // RefusedVersionsAndIdentifiersPrintTheirLines checks.
        if (version == 6 || version == 13) continue;
        SCOPED_TRACE("version " + std::to_string(version));
        world->Clear(true);
        // The three world settings are put back for each version. Otherwise a value read from one
        // file could still stand when a version that does not carry it is checked.
        world->SetAmbientLight(0, 0, 0, 1);
        world->SetSize(1024);
        world->SetGravity(0, -9.8f, 0);
        ASSERT_TRUE(LoadScene(Basic(version)));
        Entity* root = Named("root");
        Entity* child = Named("child");
        ASSERT_NE(nullptr, root);
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(root, child->GetParent());
        ExpectVec3Near(Vec3(1, 2, 3), root->GetPosition(true), 1e-5f);
        EXPECT_TRUE(root->Hidden());
        EXPECT_FLOAT_EQ(2, root->GetMass());
        EXPECT_EQ(4, root->GetCollisionType());
        // Each expectation with a version in it marks where a field enters the format. Version 8
        // gives shadow mode 0 and version 9 gives 2; the ambient light follows at 16, the world's
        // size and gravity at 20.
        EXPECT_EQ(version >= 9 ? 2 : 0, root->shadowmode);
        EXPECT_FLOAT_EQ(version >= 12 ? 3.0f : 1.0f, root->GetIntensity(0));
        EXPECT_FLOAT_EQ(version >= 16 ? 0.25f : 0.0f, world->GetAmbientLight().x);
        EXPECT_FLOAT_EQ(version >= 20 ? 2048.0f : 1024.0f, world->GetSize());
        EXPECT_FLOAT_EQ(version >= 20 ? -4.0f : -9.8f, world->GetGravity().y);
    }
}

TEST_F(MapTest, RefusedVersionsAndIdentifiersPrintTheirLines)
{
    struct Case
    {
        int version;
        std::string identifier;
        std::string line;
    };
    const Case cases[] = {
        {6, "SCEN", "Error: Map file version 6 not supported."},
        {13, "SCEN", "Error: Map file version 13 not supported."},
        {2, "SCEN", "Error: Map file version 2 not supported."},
        {24, "SCEN", "Error: Map file version 24 not supported."},
        {23, "SCEX", "Error: Map file identifier not found."},
    };
    for (const Case& c : cases)
    {
        // The scene is written in a version the loader knows, and the number is patched in
        // afterwards. Versions 2 and 24 thus have the body of a version 23 file, so the number
        // alone is what gets them refused.
        Scene scene = Basic(c.version < 3 || c.version > 23 ? 23 : c.version);
        scene.identifier = c.identifier;
        std::string bytes = Write(scene);
        // The version is the int in bytes 4 to 7, right behind the identifier. Version 24 puts 18
        // 00 00 00 there in hexadecimal on a little-endian machine. Where the scene already has
        // the case's version, this changes nothing.
        bytes.replace(4, 4, std::string(reinterpret_cast<const char*>(&c.version), 4));
        PrintCapture capture;
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_EQ(std::vector<std::string>{c.line}, Errors(capture));
        // The refusal comes before any record is turned into an entity, so the world needs no
        // clearing between the cases.
        EXPECT_EQ(nullptr, Named("root"));
    }
}

TEST_F(MapTest, LoadingLinesAndAMissingFile)
{
    // Written once and loaded by path, because the test is about the flags given to Map::Load,
    // which LoadBytes would fill in with its own.
    folder.Write("maps/quiet.scn", Write(Basic(23)));
    PrintCapture capture;
    EXPECT_TRUE(Map::Load("maps/quiet.scn", Asset::LoadQuiet));
    EXPECT_TRUE(Map::Load("maps/quiet.scn", 0));
    EXPECT_FALSE(Map::Load("maps/none.scn"));
    std::vector<std::string> lines = capture.Lines();
    // Drops the lines that begin with "Failed to read". The map's own line begins with "Error: "
    // and therefore stays in the list.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("Failed to read", 0) == 0; }),
                lines.end());
    // The quiet load leaves no line, so two "Loading map" lines stand for three calls. The paths
    // were given relative to the folder but are printed in full, and the missing file is announced
    // before its error.
    EXPECT_EQ((std::vector<std::string>{"Loading map \"" + Path() + "/maps/quiet.scn\"...",
                                        "Loading map \"" + Path() + "/maps/none.scn\"...",
                                        "Error: Failed to read file \"" + Path() + "/maps/none.scn\"."}),
              lines);
}

TEST_F(MapTest, ChildrenEndInTheOrderOfTheirRecordsFromTheLast)
{
    Scene scene;
    scene.entities = {PivotRecord(1, "parent", {PivotRecord(2, "c0"), PivotRecord(3, "c1"), PivotRecord(4, "c2")})};
    ASSERT_TRUE(LoadScene(scene));
    Entity* parent = Named("parent");
    ASSERT_EQ(3, parent->CountChildren());
    // Of three children, record i ends at place 2 - i.
    EXPECT_EQ("c2", parent->GetChild(0)->GetKeyValue("name"));
    EXPECT_EQ("c1", parent->GetChild(1)->GetKeyValue("name"));
    EXPECT_EQ("c0", parent->GetChild(2)->GetKeyValue("name"));
    // recordindex keeps the place in the file, so it runs against the order of the children: the
    // child at 2 came from record 0, and the child at 0 from record 2.
    EXPECT_EQ(0, parent->GetChild(2)->recordindex);
    EXPECT_EQ(2, parent->GetChild(0)->recordindex);
}

TEST_F(MapTest, RecordsOfKindsNotLoadedAreSkippedWithTheirChildren)
{
    // Joints are never loaded, unknown kinds yield nothing.
    for (int version : {10, 23})
    {
        SCOPED_TRACE("version " + std::to_string(version));
        world->Clear(true);
        // Builds a record with a child of its own, so the skip has to pass over nested bytes too.
        // Kind 17 gets id 67 and kind 42 gets id 92, clear of the other ids used here.
        auto skipped = [&](int kind, std::vector<Field> data) {
            Record record = PivotRecord(50 + kind, "skipped", {PivotRecord(90, "orphan")});
            record.kind = kind;
            record.kinddata = std::move(data);
            return record;
        };
        Scene scene;
        scene.version = version;
        // The last pivot is the proof of the skip: it is found only when the reader lands exactly
        // on the start of its record. Both versions here store the record lengths that make this
        // possible.
        scene.entities = {skipped(17, JointData()), skipped(42, {}), PivotRecord(1, "after")};
        PrintCapture capture;
        ASSERT_TRUE(LoadScene(scene));
        EXPECT_EQ(nullptr, Named("skipped"));
        EXPECT_EQ(nullptr, Named("orphan"));
        EXPECT_NE(nullptr, Named("after"));
        // Skipping by length is silent, unlike the version 9 case in
        // AnOldFileStopsItsEntitiesAtARecordThatYieldsNothing.
        EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
    }
}

TEST_F(MapTest, AnOldFileStopsItsEntitiesAtARecordThatYieldsNothing)
{
    Scene scene;
    scene.version = 9;
    Record joint = PivotRecord(2, "joint");
    joint.kind = 17;
    joint.kinddata = JointData();
    // The joint stands between two sound pivots, so the test sees both sides: what was read before
    // it stays, and what follows is out of reach because its start cannot be known.
    scene.entities = {PivotRecord(1, "first"), joint, PivotRecord(3, "never")};
    scene.terrainsize = 0;
    PrintCapture capture;
    // Ending the entity section early is not a failure of the whole load.
    EXPECT_TRUE(LoadScene(scene));
    EXPECT_NE(nullptr, Named("first"));
    EXPECT_EQ(nullptr, Named("never"));
    EXPECT_EQ(std::vector<std::string>{"Error: Map entity record of version 9 yields no entity and has no length to "
                                       "skip it by; the entity section ends there."},
              Errors(capture));
}

TEST_F(MapTest, KindsOfTodayTakeTheirKindData)
{
    // The model file holds one triangle, which is the single surface counted below.
    folder.Write("models/box.mdl", ModelFile::File(ModelFile::Root({ModelFile::TriangleModel()})));
    Record camera = PivotRecord(1, "camera");
    camera.kind = 3;
    camera.kinddata = CameraData(23, 60, true);
    Record attractor = PivotRecord(2, "attractor");
    attractor.kind = 15;
    attractor.kinddata = AttractorData(3, 7, false);
    Record listener = PivotRecord(3, "listener");
    listener.kind = 7;
    Record model = PivotRecord(4, "model");
    model.kind = 2;
    model.kinddata = ModelData("models/box.mdl");
    Record notamodel = PivotRecord(5, "notamodel");
    notamodel.kind = 2;
    // This path ends in "obj", and the record yields no entity. The bone behind it must still be
    // read.
    notamodel.kinddata = ModelData("models/box.obj");
    Record bone = PivotRecord(6, "bone");
    bone.kind = 19;
    // Without the limb flag the record makes a bone of its own, even at the root.
    // LimbRecordsTakeTheParentsChildAtTheirIndex covers the flagged form.
    bone.kinddata = BoneData();
    Scene scene;
    scene.entities = {camera, attractor, listener, model, notamodel, bone};
    ASSERT_TRUE(LoadScene(scene));
    // dynamic_cast gives null for a null pointer as well as for another class, so the one check
    // below covers a missing entity and a wrong kind.
    Camera* madecamera = dynamic_cast<Camera*>(Named("camera"));
    ASSERT_NE(nullptr, madecamera);
    EXPECT_FLOAT_EQ(60, madecamera->GetFOV());
    Attractor* madeattractor = dynamic_cast<Attractor*>(Named("attractor"));
    ASSERT_NE(nullptr, madeattractor);
    EXPECT_FLOAT_EQ(3, madeattractor->GetForce());
    EXPECT_FLOAT_EQ(7, madeattractor->GetRange());
    EXPECT_FALSE(madeattractor->GetAlphaMode());
    Model* madeModel = dynamic_cast<Model*>(Named("model"));
    ASSERT_NE(nullptr, madeModel);
    EXPECT_EQ(1, madeModel->CountSurfaces());
    EXPECT_EQ(nullptr, Named("notamodel"));
    EXPECT_NE(nullptr, dynamic_cast<Bone*>(Named("bone")));
}

TEST_F(MapTest, LightsTakeTheirRangeConeAnglesAndShadowMode)
{
    // Ranges from version 11 on (older lights keep their kind's defaults); the
    // stored shadow mode exactly, also one that SetShadowMode alone would not keep.
    struct Case
    {
        int version;
        float directionalfar, pointfar, spotfar;
        Vec2 spotcones;
    };
    // The first row holds the defaults of the three light kinds, because version 10 stores no
    // ranges and its cone angles stay at 45 and 35. In the other rows the stored range of 12 and
    // inner angle of 30 replace them.
    const Case cases[] = {
        {10, 150, 5, 10, Vec2(45, 35)},
        {11, 12, 12, 12, Vec2(45, 30)},
        {23, 12, 12, 12, Vec2(45, 30)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("version " + std::to_string(c.version));
        world->Clear(true);
        // Every light gets a child with id 11, 12 or 13. The children follow the light's own data
        // in the record, so reading too much or too little of that data would spoil them.
        auto light = [&](int id, int kind, const std::string& name) {
            Record record = PivotRecord(id, name, {PivotRecord(id + 10, name + " child")});
            record.kind = kind;
            // Mode 3 has to arrive unchanged in all three kinds of light.
            record.shadowmode = 3;
            record.kinddata = LightData(kind, c.version, 12);
            return record;
        };
        Scene scene;
        scene.version = c.version;
        scene.entities = {light(1, 4, "sun"), light(2, 6, "bulb"), light(3, 5, "torch"), PivotRecord(4, "after")};
        PrintCapture capture;
        ASSERT_TRUE(LoadScene(scene));
        auto* sun = dynamic_cast<DirectionalLight*>(Named("sun"));
        auto* bulb = dynamic_cast<PointLight*>(Named("bulb"));
        auto* torch = dynamic_cast<SpotLight*>(Named("torch"));
        ASSERT_NE(nullptr, sun);
        ASSERT_NE(nullptr, bulb);
        ASSERT_NE(nullptr, torch);
        EXPECT_FLOAT_EQ(c.directionalfar, sun->GetRange().y);
        EXPECT_FLOAT_EQ(c.pointfar, bulb->GetRange().y);
        EXPECT_FLOAT_EQ(c.spotfar, torch->GetRange().y);
        EXPECT_FLOAT_EQ(c.spotcones.x, torch->GetConeAngles().x);
        EXPECT_FLOAT_EQ(c.spotcones.y, torch->GetConeAngles().y);
        // The list type is written out because the three pointers have different types, from which
        // a plain braced list could not deduce one.
        for (Light* made : std::initializer_list<Light*>{sun, bulb, torch})
        {
            EXPECT_EQ(3, made->shadowmode);
            ASSERT_EQ(1, made->CountChildren());
            EXPECT_EQ(made->GetKeyValue("name") + " child", made->GetChild(0)->GetKeyValue("name"));
        }
        EXPECT_NE(nullptr, Named("after"));
        EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
    }
}

TEST_F(MapTest, ADirectionalLightAimsTheWorldsShadowsAlongItsZAxis)
{
    // Version 20 turns the light by angles, version 21 on places it by its
    // matrix, under a parent whose turn the light's own adds to.
    for (int version : {20, 23})
    {
        SCOPED_TRACE("version " + std::to_string(version));
        world->Clear(true);
        // Starts with shadows straight down, a direction that neither file's light has, so a load
        // that leaves it alone fails the comparison below.
        world->SetShadowDirection(Vec3(0, -1, 0));
        Record sun = PivotRecord(2, "sun");
        sun.kind = 4;
        sun.kinddata = LightData(4, version);
        // Version 20 uses these angles. The two turns of 30 degrees add up to about 60, whose sine
        // is 0.87, enough for the steepness check below; one of them alone would give 0.5.
        sun.rotation[0] = 30;
        // Version 23 uses this matrix, a turn about the x axis with cosine 0.8 and sine 0.6. Its z
        // axis alone is (0, -0.6, 0.8), so the light is steep enough only together with its
        // parent's turn.
        sun.matrix = {1, 0, 0, 0, 0, 0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1};
        Record parent = PivotRecord(1, "parent", {sun});
        parent.rotation[0] = 30;
        parent.rotation[1] = 20;
        parent.matrix = {1, 0, 0, 0, 0, 0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1};
        Scene scene;
        scene.version = version;
        scene.entities = {parent};
        ASSERT_TRUE(LoadScene(scene));
        Entity* light = Named("sun");
        ASSERT_NE(nullptr, light);
        Mat4 global = light->GetMatrix(true);
        // The expected direction is taken from the light's own global matrix, which lets one check
        // serve both ways of storing the turn.
        Vec3 axis = Vec3(global.k.x, global.k.y, global.k.z).Normalize();
        ASSERT_LT(axis.y, -0.75f) << "the light looks down steeply enough to keep its direction";
        ExpectVec3Near(axis, world->shadowdirection, 1e-4f);
        // The parent's matrix applied to the light's z axis gives -0.6 * (0, 0.8, 0.6) + 0.8 * (0,
        // -0.6, 0.8) = (0, -0.96, 0.28). Without the parent it would be (0, -0.6, 0.8).
        if (version == 23) ExpectVec3Near(Vec3(0, -0.96f, 0.28f), world->shadowdirection, 1e-4f);
    }
}

TEST_F(MapTest, TheCharacterAngleIsSetBeforeTheControllerIsMade)
{
    // Files before version 8 store no angle; the controller made by the
    // physics mode (the engine's own physics: the test driver makes none)
    // starts turned by the stored one.
    ScopedCurrent<PhysicsDriver> engine(DriverRegistry<PhysicsDriver>::MakeDefault());
    for (int version : {7, 8, 23})
    {
        SCOPED_TRACE("version " + std::to_string(version));
        // Made while the engine's driver is the current one. Creating a world also makes it
        // current, so the scene below loads into this world and not into the fixture's.
        World* physical = World::Create();
        Record walker = PivotRecord(1, "walker");
        walker.physicsmode = Entity::CharacterPhysics;
        walker.mass = 1;
        walker.characterangle = 30;
        Scene scene;
        scene.version = version;
        scene.entities = {walker};
        EXPECT_TRUE(LoadScene(scene));
        // Named searches the fixture's world, so the entity is looked up by hand in this one.
        Entity* made = nullptr;
        for (int i = 0; i < physical->CountEntities(); ++i)
            if (physical->GetEntity(i)->GetKeyValue("name") == "walker") made = physical->GetEntity(i);
        ASSERT_NE(nullptr, made);
        float angle = version >= 8 ? 30.0f : 0.0f;
        EXPECT_FLOAT_EQ(angle, made->GetCharacterControllerAngle());
        ASSERT_NE(nullptr, made->controller);
        // The controller holds the angle with the opposite sign: a stored 30 becomes -30. An angle
        // set only after the controller was made could leave it at 0 here.
        EXPECT_NEAR(-angle, made->controller->angle, 1e-3f);
        physical->Release();
        // The fixture's world becomes current again, since the one released above can no longer
        // serve the next pass or the end of the test.
        World::SetCurrent(world);
    }
}

TEST_F(MapTest, LimbRecordsTakeTheParentsChildAtTheirIndex)
{
    // A model whose file holds two bones: the records' limbs are its children.
    using namespace ModelFile;
    // Two bones sit directly under the model node, at x = 1 and x = 2. They are the children that
    // the limb records have to find.
    folder.Write("models/rig.mdl", File(Root({ModelNode(At(0, 0, 0), {BoneNode(At(1, 0, 0), 0), BoneNode(At(2, 0, 0), 1)})})));
    // BoneData(true) marks the record as a limb: it makes no bone of its own but takes over one
    // that the parent already has.
    auto limb = [](int id, const std::string& name) {
        Record record = PivotRecord(id, name);
        record.kind = 19;
        record.kinddata = BoneData(true);
        return record;
    };
    Record model = PivotRecord(1, "rig");
    model.kind = 2;
    model.kinddata = ModelData("models/rig.mdl");
    // Three limbs for two bones. The first two match the children at 0 and 1, while the third asks
    // for index 2 and finds nothing.
    model.children = {limb(2, "first"), limb(3, "second"), limb(4, "third")};
    Record orphanlimb = limb(5, "rootlimb");
    Scene scene;
    scene.entities = {model, orphanlimb, PivotRecord(6, "after")};
    PrintCapture capture;
    ASSERT_TRUE(LoadScene(scene));
    Entity* rig = Named("rig");
    ASSERT_NE(nullptr, rig);
    // Still the two bones of the model file: the limb records gave them names and added no
    // children.
    ASSERT_EQ(2, rig->CountChildren());
    EXPECT_NE(nullptr, Named("first"));
    EXPECT_NE(nullptr, Named("second"));
    EXPECT_EQ(rig, Named("first")->GetParent());
    // The third limb's index is the parent's child count; the root-level limb has no parent and says nothing.
    EXPECT_EQ(nullptr, Named("third"));
    EXPECT_EQ(nullptr, Named("rootlimb"));
    EXPECT_NE(nullptr, Named("after"));
    // One line only, which belongs to the third limb.
    EXPECT_EQ(std::vector<std::string>{"Error: Model limb not found."}, Errors(capture));
}

TEST_F(MapTest, ShapesAreBuiltInTheEntitysOwnSpace)
{
    Record boxed = PivotRecord(1, "boxed");
    // The entity stands away from the origin, so a shape built in global space and an entity moved
    // while its shape is built would both be open to notice. The position check below watches the
    // entity's side.
    boxed.position[0] = 5;
    boxed.shapetype = 1;
    boxed.shapesize[0] = 2;
    Record filed = PivotRecord(2, "filed");
    filed.shapetype = 4;
    filed.shapefile = "shapes/none.txt";  // not "phy": the shape type decides
    Scene scene;
    scene.entities = {boxed, filed};
    ASSERT_TRUE(LoadScene(scene));
    ASSERT_NE(nullptr, Named("boxed")->GetShape());
    ExpectVec3Near(Vec3(5, 0, 0), Named("boxed")->GetPosition(true), 1e-5f);
    // No file is written under that path, yet the entity has a shape object.
    EXPECT_NE(nullptr, Named("filed")->GetShape());
}

TEST_F(MapTest, ScriptPropertiesTakeTheirDeclaredTypes)
{
    // The word behind each "--" is the declared type, and it decides how the text stored in the
    // scene is converted.
    folder.Write("scripts/probe.lua",
                 "Script.speed = 0 --float\n"
                 "Script.count = 0 --int\n"
                 "Script.pick = 0 --choice \"a,b\"\n"
                 "Script.flag = false --bool\n"
                 "Script.label = '' --string\n"
                 "Script.file = '' --path\n"
                 "Script.offset = Vec2(0) --vec2\n"
                 "Script.place = Vec3(0) --vec3\n"
                 "Script.tint = Vec4(0) --color\n"
                 "Script.target = nil --entity\n"
                 "Script.untyped = 'kept'\n"
                 "function Script:Start() started = (started or 0) + 1 end\n");
    auto text = [](const std::string& name, const std::string& value) { return Property{name, 0, value, 0}; };
    Record probe = PivotRecord(1, "probe");
    // The name " speed " is matched without its blanks, and its text gives 25: leading blanks are
    // skipped, the exponent counts, and the letters behind it are dropped. "42.9" becomes 42 for
    // an int. The name "missing" is declared nowhere and is passed over. The second script does
    // not take effect, so its speed of 99 must not appear.
    probe.scripts = {Script{"scripts/probe.lua",
                            {text(" speed ", "  2.5e1xyz"), text("count", "42.9"), text("pick", "1"),
                             text("flag", "3"), text("label", "hello"), text("file", "a/b.txt"),
                             text("offset", "1,2"), text("place", "1,2,3"), text("tint", "0.5,0.5,0.5,1"),
                             Property{"target", 1, "", 2}, text("untyped", "changed"), text("missing", "1")}},
                     Script{"scripts/second.lua", {text("speed", "99")}}};
    Scene scene;
    scene.entities = {probe, PivotRecord(2, "target")};
    ASSERT_TRUE(LoadScene(scene));
    Entity* entity = Named("probe");
    ASSERT_NE(nullptr, entity->GetComponent());
    EXPECT_FLOAT_EQ(25, entity->GetFloat("speed"));
    EXPECT_FLOAT_EQ(42, entity->GetFloat("count"));
    EXPECT_FLOAT_EQ(1, entity->GetFloat("pick"));
    EXPECT_TRUE(entity->GetBool("flag"));
    EXPECT_EQ("hello", entity->GetString("label"));
    EXPECT_EQ("a/b.txt", entity->GetString("file"));
    // A property without a declared type keeps the value from the script, although the file stores
    // "changed".
    EXPECT_EQ("kept", entity->GetString("untyped"));
    Vec3* place = dynamic_cast<Vec3*>(entity->GetObject("place"));
    ASSERT_NE(nullptr, place);
    ExpectVec3Near(Vec3(1, 2, 3), *place, 1e-6f);
    EXPECT_NE(nullptr, dynamic_cast<Vec2*>(entity->GetObject("offset")));
    EXPECT_NE(nullptr, dynamic_cast<Vec4*>(entity->GetObject("tint")));
    // The target's record comes after the probe's, so the id is resolved after both have been
    // read.
    EXPECT_EQ(Named("target"), entity->GetObject("target"));
    // Start counts its own calls in a global, so a second call would give "2".
    EXPECT_EQ("1", Evaluate("started"));
}

TEST_F(MapTest, EntitiesOfOneScriptClassTakeEachTheirOwnValuesAndConnections)
{
    // Open leaves the name of its own entity in a global, which shows afterwards which node a
    // connection really reached.
    folder.Write("scripts/node.lua", "Script.speed = 0 --float\nScript.target = nil --entity\n"
                                     "function Script:Open() opened = self.entity:GetKeyValue('name') end\n");
    const int Nodes = 4;
    // Links the nodes in a ring: 1 leads to 2, and 4 leads to 4 % 4 + 1 = 1. Each node thus points
    // to another one, and the last points back to a record already read. Nodes needs no capture,
    // being a constant.
    auto next = [](int id) { return id % Nodes + 1; };
    auto name = [](int id) { return "node" + std::to_string(id); };
    Scene scene;
    for (int id = 1; id <= Nodes; ++id)
    {
        Record node = PivotRecord(id, name(id));
        // Speeds run from 10 to 40, so a value that lands on the wrong node is noticed.
        node.scripts = {Script{"scripts/node.lua", {Property{"speed", 0, std::to_string(id * 10), 0},
                                                    Property{"target", 1, "", next(id)}}}};
        node.connections = {SceneFile::Connection{"Fire", next(id), "Open", {}, {}}};
        // A record without a script between them, and one nested, leave the others' blocks as they are.
        if (id == 2) scene.entities.push_back(PivotRecord(10, "plain"));
        // back() is node3 at this point, so node4 becomes its child. The file's order is node1,
        // plain, node2, node3 with node4 inside.
        if (id == 4)
            scene.entities.back().children.push_back(node);
        else
            scene.entities.push_back(node);
    }
    PrintCapture capture;
    ASSERT_TRUE(LoadScene(scene));
    int classreads = 0;
    for (const std::string& line : capture.Lines()) classreads += line.rfind("Loading component", 0) == 0 ? 1 : 0;
    // Four components come from one reading of the script. Values stored in the shared class
    // instead of the component would be the same for all nodes, which the loop below rules out.
    EXPECT_EQ(1, classreads);
    EXPECT_EQ(nullptr, Named("plain")->GetComponent());
    for (int id = 1; id <= Nodes; ++id)
    {
        SCOPED_TRACE(id);
        Entity* node = Named(name(id));
        ASSERT_NE(nullptr, node);
        ASSERT_NE(nullptr, node->GetComponent());
        EXPECT_FLOAT_EQ(static_cast<float>(id * 10), node->GetFloat("speed"));
        EXPECT_EQ(Named(name(next(id))), node->GetObject("target"));
        // One output per node. A list shared by the class would hold all four.
        ASSERT_EQ(1u, node->GetComponent()->outputs.size());
        node->GetComponent()->CallOutputs("Fire");
        // Firing node4 must leave "node1" here, and each other node the name that follows its own.
        EXPECT_EQ(name(next(id)), Evaluate("opened"));
    }
}

// A package entry comes as a stream in memory, a file on the disk as a file
// stream: the reader reads both alike.
TEST_F(MapTest, AFileInAPackageLoadsAsOneOnTheDisk)
{
    folder.Write("scripts/node.lua", "Script.speed = 0 --float\n");
    Record node = PivotRecord(1, "node", {PivotRecord(2, "child")});
    node.position[0] = 3;
    node.scripts = {Script{"scripts/node.lua", {Property{"speed", 0, "7", 0}}}};
    Scene scene;
    scene.entities = {node, PivotRecord(3, "after")};
    std::string bytes = Write(scene);
    folder.Write("maps/disk.scn", bytes);
    // The same bytes go into both places, so a difference between the two loads can only come from
    // the kind of stream.
    ASSERT_TRUE(WriteZip(folder / "packed.zip", {{"maps/scene.scn", bytes}}));
    // The package has to stay alive through the loop, because the second path is read out of it.
    std::unique_ptr<Package> package(Package::Load("packed.zip"));
    ASSERT_NE(nullptr, package);
    // An entry in the package is addressed with the package's name, without "zip", as if it were a
    // folder.
    for (const char* path : {"maps/disk.scn", "packed/maps/scene.scn"})
    {
        SCOPED_TRACE(path);
        world->Clear(true);
        PrintCapture capture;
        ASSERT_TRUE(Map::Load(path, Map::LoadScripts | Asset::LoadQuiet));
        EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
        ASSERT_NE(nullptr, Named("node"));
        ASSERT_NE(nullptr, Named("child"));
        EXPECT_EQ(Named("node"), Named("child")->GetParent());
        ExpectVec3Near(Vec3(3, 0, 0), Named("node")->GetPosition(true), 1e-6f);
        EXPECT_FLOAT_EQ(7, Named("node")->GetFloat("speed"));
        EXPECT_NE(nullptr, Named("after"));
    }
}

TEST_F(MapTest, WithoutLoadScriptsNoScriptIsAttached)
{
    folder.Write("scripts/probe.lua", "function Script:Start() started = true end\n");
    Record probe = PivotRecord(1, "probe");
    probe.scripts = {Script{"scripts/probe.lua", {}}};
    Scene scene;
    scene.entities = {probe};
    ASSERT_TRUE(LoadScene(scene, Asset::LoadQuiet));
    // The component is absent although the script file exists and the record names it: the flag
    // decides. The global below confirms that Start did not run.
    EXPECT_EQ(nullptr, Named("probe")->GetComponent());
    EXPECT_EQ("nil", Evaluate("started"));
}

TEST_F(MapTest, AScriptPathWithoutTheLuaExtensionIsSkipped)
{
    Record probe = PivotRecord(1, "probe");
    probe.scripts = {Script{"scripts/probe.txt", {Property{"speed", 0, "1", 0}}}};
    Scene scene;
    scene.entities = {probe, PivotRecord(2, "after")};
    PrintCapture capture;
    ASSERT_TRUE(LoadScene(scene));
    EXPECT_EQ(nullptr, Named("probe")->GetComponent());
    // The path is refused for its extension with a single line, and the load goes on to the next
    // record.
    EXPECT_EQ(std::vector<std::string>{"Error: Script file \"scripts/probe.txt\" has no extension \"lua\"."},
              Errors(capture));
}

TEST_F(MapTest, ConnectionsLinkComponentsWithTheirArguments)
{
    folder.Write("scripts/node.lua",
                 "function Script:Value() return self.entity:GetKeyValue('name') end\n"
                 "function Script:Open(a, b) opened = tostring(a) .. ',' .. tostring(b) end\n");
    Record source = PivotRecord(1, "source");
    source.scripts = {Script{"scripts/node.lua", {}}};
    // The arguments name the entities whose Value function supplies them, here ids 3 and 1. They
    // are out of numerical order on purpose of the check below, which expects the order stored.
    // The second connection leads to id 99, which no record has.
    source.connections = {SceneFile::Connection{"Fire", 2, "Open", {SceneFile::Argument{3, "Value"}, SceneFile::Argument{1, "Value"}}, {}},
                          SceneFile::Connection{"Lost", 99, "Open", {}, {}}};
    Record target = PivotRecord(2, "target");
    target.scripts = {Script{"scripts/node.lua", {}}};
    Record helper = PivotRecord(3, "helper");
    helper.scripts = {Script{"scripts/node.lua", {}}};
    Scene scene;
    scene.entities = {source, target, helper};
    ASSERT_TRUE(LoadScene(scene));
    Component* component = Named("source")->GetComponent();
    ASSERT_NE(nullptr, component);
    // The connection to the unknown id is dropped without failing the load.
    ASSERT_EQ(1u, component->outputs.size());
    EXPECT_EQ(2u, component->outputs.front()->arguments.size());
    component->CallOutputs("Fire");
    // Value returns the name of its entity, so the text shows both the right sources and their
    // order: helper for id 3, then source for id 1.
    EXPECT_EQ("helper,source", Evaluate("opened"));
}

TEST_F(MapTest, ArgumentCountsBeyondTheBytesOrTheCapAreRefused)
{
    folder.Write("scripts/node.lua", "function Script:Open() end\n");
    // 257 stands for a count above the cap, 100 for one that the stored arguments do not cover,
    // and -1 for one below zero.
    for (int count : {257, 100, -1})
    {
        SCOPED_TRACE(count);
        world->Clear(true);
        Record source = PivotRecord(1, "source");
        source.scripts = {Script{"scripts/node.lua", {}}};
        // The last member replaces the count that is written, while the argument list itself stays
        // empty. The file thus announces arguments that do not follow.
        source.connections = {SceneFile::Connection{"Fire", 2, "Open", {}, count}};
        Record target = PivotRecord(2, "target");
        target.scripts = {Script{"scripts/node.lua", {}}};
        Scene scene;
        scene.entities = {source, target};
        PrintCapture capture;
        ASSERT_TRUE(LoadScene(scene));
        EXPECT_EQ(std::vector<std::string>{"Error: Map connection argument count " + std::to_string(count) +
                                           " out of range."},
                  Errors(capture));
        // The connection itself survives without arguments; front() would have nothing to return
        // if it had been dropped.
        EXPECT_TRUE(Named("source")->GetComponent()->outputs.front()->arguments.empty());
    }
}

TEST_F(MapTest, TheHookSeesEveryLoadedEntity)
{
    Scene scene;
    scene.entities = {PivotRecord(1, "a", {PivotRecord(2, "b")}), PivotRecord(3, "c")};
    folder.Write("maps/hooked.scn", Write(scene));
    std::vector<std::string> names;
    // A lambda without captures converts to a plain function pointer. That is why the list of
    // names travels through the extra pointer instead.
    auto collect = [](Entity* entity, void* extra) {
        static_cast<std::vector<std::string>*>(extra)->push_back(entity->GetKeyValue("name"));
    };
    ASSERT_TRUE(Map::Load("maps/hooked.scn", collect, &names, Asset::LoadQuiet));
    // The order is that of the file, with a parent before its child and the child before the next
    // root.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names);
}

TEST_F(MapTest, AStartFunctionThatDeletesAnotherLoadedEntityIsSafe)
{
    // Runs while the scene is still being loaded and releases an entity that the loader has made
    // from a later record.
    folder.Write("scripts/killer.lua",
                 "function Script:Start() local v = World:GetCurrent():FindEntity('victim') if v then v:Release() end end\n");
    Record killer = PivotRecord(1, "killer");
    killer.scripts = {Script{"scripts/killer.lua", {}}};
    Scene scene;
    scene.entities = {killer, PivotRecord(2, "victim"), PivotRecord(3, "bystander")};
    folder.Write("maps/kill.scn", Write(scene));
    std::vector<std::string> names;
    auto collect = [](Entity* entity, void* extra) {
        static_cast<std::vector<std::string>*>(extra)->push_back(entity->GetKeyValue("name"));
    };
    ASSERT_TRUE(Map::Load("maps/kill.scn", collect, &names, Map::LoadScripts | Asset::LoadQuiet));
    EXPECT_EQ(nullptr, Named("victim"));
    // The victim is missing because the killer's Start has run before the hook would reach it. The
    // loader must not pass the hook a pointer to an entity that is gone.
    EXPECT_EQ((std::vector<std::string>{"killer", "bystander"}), names);
}

TEST_F(MapTest, BrushRecordsBuildTheirHullWhereTheRecordPlacesThem)
{
    folder.Write("materials/wall.mat", "blendmode=0\r\n");
    Record record = PivotRecord(1, "brush");
    record.kind = Object::BrushClass;
    record.position[0] = 10;
    record.mass = 1;  // a static brush would merge into a model
    // A 2 x 2 x 2 box (BrushData's), its first face hidden, shifted, turned, scaled and smoothed;
    // the second face names a corner the brush lacks.
    record.kinddata = BrushData("materials/wall.mat");
    // A reference, so the edits below go into the record itself. They must come before the record
    // is copied into the scene.
    std::vector<Field>& data = record.kinddata;
    // Past the vertex count, 8 vertices, the face count: the first face.
    size_t first = 1 + 24 + 1;
    // The first face starts at field 1 + 24 + 1 = 26. One count and 4 * 3 corner fields follow,
    // which puts its settings at field 39.
    size_t settings = first + 1 + 4 * 3;
    // The edits follow the checks further down: offset 0 hides the face, 1 is the x shift, 3 the
    // rotation, 5 the x scale and 7 the smooth group.
    data[settings] = I(1);
    data[settings + 1] = F(0.25f);
    data[settings + 3] = F(30);
    data[settings + 5] = F(2);
    data[settings + 7] = I(3);
    // A face's settings take ten fields, so the second face starts at 49.
    size_t second = settings + 10;
    // The hull has 8 vertices, numbered 0 to 7, so 99 names none of them. The face keeps its other
    // three corners, still enough for a triangle.
    data[second + 1 + 3] = I(99);
    Scene scene;
    scene.entities = {record};
    PrintCapture capture;
    ASSERT_TRUE(LoadScene(scene));
    EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
    auto* brush = dynamic_cast<Brush*>(Named("brush"));
    ASSERT_NE(nullptr, brush);
    // The damaged corner costs neither a face nor a vertex of the hull.
    EXPECT_EQ(6, brush->CountFaces());
    EXPECT_EQ(8, brush->hull->CountVertices());
    // Built in its place: the global box around (10, 0, 0), every face with its surface.
    EXPECT_NEAR(10, brush->GetAABB().center.x, 1e-4f);
    EXPECT_NEAR(2, brush->GetAABB().size.y, 1e-4f);
    Face* face = brush->GetFace(0);
    EXPECT_TRUE(face->Hidden());
    EXPECT_EQ(0.25f, face->GetTextureShift().x);
    EXPECT_EQ(30, face->GetTextureRotation().x);
    EXPECT_EQ(2, face->GetTextureScale().x);
    EXPECT_EQ(3, face->GetSmoothGroup());
    ASSERT_NE(nullptr, face->GetMaterial());
    EXPECT_EQ(face->GetMaterial(), brush->GetFace(5)->GetMaterial()) << "one material, loaded once";
    EXPECT_EQ(3, brush->GetFace(1)->CountIndices()) << "the corner the brush lacks is left out";
    for (int f = 0; f < 6; ++f) EXPECT_NE(nullptr, brush->GetFace(f)->surface) << f;
}

TEST_F(MapTest, EmitterRecordsApplyTheirSettingsInTheOrderStored)
{
    Record record = PivotRecord(1, "emitter");
    record.kind = Object::EmitterClass;
    record.position[1] = 5;
    // Vectors are stored z, y, x and colours a, b, g, r; points as (value, time).
    record.kinddata = {I(12), I(1), I(0), I(2400), F(45),
                       F(3), F(2), F(1), F(6), F(5), F(4), F(9), F(8), F(7),
                       I(Emitter::ConeShape), F(0.3f), F(0.2f), F(0.1f), I(1), I(2),
                       F(1), F(0.75f), F(0.5f), F(0.25f), F(0.5f), F(0), F(1), F(0),
                       I(2), F(0.5f), F(0), F(1), F(1),
                       F(3),
                       I(1), F(2), F(0.5f),
                       I(3), F(4.9f), F(2.2f), I(2)};
    Scene scene;
    scene.entities = {record};
    ASSERT_TRUE(LoadScene(scene));
    auto* emitter = dynamic_cast<Emitter*>(Named("emitter"));
    ASSERT_NE(nullptr, emitter);
    EXPECT_EQ(12, emitter->GetParticleCount());
    EXPECT_TRUE(emitter->GetPaused());
    EXPECT_FALSE(emitter->GetLoopMode());
    EXPECT_EQ(2400, emitter->GetDuration());
    EXPECT_EQ(45, emitter->GetRotationSpeed());
    // Stored as 3, 2, 1 and read back as x = 1, y = 2, z = 3.
    EXPECT_EQ(Vec3(1, 2, 3), emitter->GetVelocity(0));
    EXPECT_EQ(Vec3(4, 5, 6), emitter->GetVelocity(1));
    EXPECT_EQ(Vec3(7, 8, 9), emitter->GetAcceleration());
    EXPECT_EQ(Emitter::ConeShape, emitter->GetEmissionShape());
    EXPECT_EQ(Vec3(0.1f, 0.2f, 0.3f), emitter->GetEmissionVolume());
    EXPECT_TRUE(emitter->GetRotationByVelocityMode());
    EXPECT_EQ(2, emitter->GetViewMode());
    // Stored as 1, 0.75, 0.5, 0.25, so the first number is the alpha and the last is the red.
    EXPECT_EQ(Vec4(0.25f, 0.5f, 0.75f, 1), emitter->GetParticleColor(0));
    EXPECT_EQ(Vec4(0, 1, 0, 0.5f), emitter->GetParticleColor(1));
    // Exactly the two stored points: (0.5, 0) and (1, 1), each with its value before its time. The
    // first therefore has time 0 and value 0.5.
    ASSERT_EQ(2, emitter->CountAlphaControlPoints()) << "the defaults cleared";
    EXPECT_EQ(0, emitter->GetAlphaControlPointTime(0));
    EXPECT_EQ(0.5f, emitter->GetAlphaControlPointValue(0));
    EXPECT_EQ(3, emitter->GetMaxScale());
    ASSERT_EQ(1, emitter->CountScaleControlPoints());
    EXPECT_EQ(0.5f, emitter->GetScaleControlPointTime(0));
    EXPECT_EQ(2, emitter->GetScaleControlPointValue(0));
    EXPECT_EQ(3, emitter->GetReleaseQuantity());
    // Columns and rows are stored as floats, here 4.9 and 2.2, but used as whole numbers.
    EXPECT_EQ(4, emitter->GetAnimationColumns()) << "truncated";
    EXPECT_EQ(2, emitter->GetAnimationRows());
    EXPECT_EQ(2, emitter->GetAnimationCycles());
    // Reset once placed: the waiting particles are at the emitter's place.
    EXPECT_NEAR(5, emitter->particles[11].emissionpoint.y, 0.21f);

    // A particle count no file could mean is refused.
    world->Clear(true);
    // The particle count is the first field of the emitter's data. 1 << 30 is 1073741824, the
    // number in the expected line.
    record.kinddata[0] = I(1 << 30);
    // The scene holds a copy of the record, so the changed one has to be assigned again.
    scene.entities = {record};
    PrintCapture capture;
    EXPECT_FALSE(LoadScene(scene));
    EXPECT_EQ(std::vector<std::string>{"Error: Map file emitter particle count 1073741824 out of range."}, Errors(capture));
    EXPECT_EQ(nullptr, Named("emitter"));
}

TEST_F(MapTest, StaticBrushesMergeIntoOneModelPerNodeAndSettings)
{
    folder.Write("materials/wall.mat", "blendmode=0\r\n");
    folder.Write("materials/floor.mat", "blendmode=0\r\n");
    folder.Write("materials/caulk.mat", "blendmode=0\r\n");
    // This material is marked by its setting, while caulk.mat above has no such setting and its
    // brush leaves no surface either.
    folder.Write("materials/hidden.mat", "caulk=1\r\n");
    // The brushes differ only in place and material. Each test of a single setting below changes
    // one more field, so what happens to that brush can be put down to it.
    auto brush = [](int id, const std::string& name, float x, const std::string& material) {
        Record record = PivotRecord(id, name);
        record.kind = Object::BrushClass;
        record.position[0] = x;
        record.collisiontype = Collision::Scene;
        record.kinddata = BrushData(material);
        return record;
    };
    Record first = brush(1, "first", 0, "materials/wall.mat");
    first.children = {PivotRecord(2, "lamp")};
    // In the same place, so surely in the same octree node.
    Record second = brush(3, "second", 0, "materials/floor.mat");
    // The remaining brushes stand along x at 8 to 24, clear of the two at 0, so faces of theirs in
    // the merged model would widen its box.
    Record caulked = brush(4, "caulked", 8, "materials/caulk.mat");
    Record hidden = brush(5, "hidden", 12, "materials/hidden.mat");
    Record heavy = brush(6, "heavy", 16, "materials/wall.mat");
    heavy.mass = 2;
    Record trigger = brush(7, "trigger", 20, "materials/wall.mat");
    trigger.collisiontype = Collision::Trigger;
    Record other = brush(8, "other", 24, "materials/wall.mat");
    // Same material as the first brush, but another navigation mode, which a single model cannot
    // hold beside the first one's. It therefore gets a model of its own.
    other.navigation = 1;
    Scene scene;
    scene.entities = {first, second, caulked, hidden, heavy, trigger, other};
    PrintCapture capture;
    ASSERT_TRUE(LoadScene(scene));
    EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
    for (const char* name : {"first", "second", "caulked", "hidden", "other"})
        EXPECT_EQ(nullptr, Named(name)) << name << " merged and released";
    ASSERT_NE(nullptr, Named("lamp"));
    EXPECT_EQ(nullptr, Named("lamp")->GetParent()) << "its child stays, detached";
    EXPECT_EQ(Object::BrushClass, Named("heavy")->GetClass()) << "a brush with mass stays";
    EXPECT_EQ(Object::BrushClass, Named("trigger")->GetClass()) << "a trigger stays";
    EXPECT_NE(nullptr, Named("heavy")->GetShape()) << "brushes that stay build their shape";

    // One model for the two settings of the static brushes that gave faces: every one of their faces in it.
    std::vector<Model*> models;
    for (SceneModel* m = world->models.Front(); m != nullptr; m = decltype(world->models)::Next(m))
        models.push_back(static_cast<Model*>(m->GetEntity()));
    // The first and second brush share one model and the navigable brush has the other. The two
    // caulk brushes produce none.
    ASSERT_EQ(2u, models.size());
    // Told apart by their navigation mode, so the test does not depend on the order in which the
    // world lists its models.
    Model* merged = models[0]->GetNavigationMode() ? models[1] : models[0];
    Model* navigable = models[0]->GetNavigationMode() ? models[0] : models[1];
    EXPECT_EQ(Collision::Scene, merged->GetCollisionType());
    ASSERT_EQ(2, merged->CountSurfaces()) << "a surface per material; caulk faces are left out";
    // Six quads of two triangles per brush, in global space.
    EXPECT_EQ(12, merged->GetSurface(0)->CountTriangles());
    EXPECT_EQ(12, merged->GetSurface(1)->CountTriangles());
    AABB box = merged->GetAABB(Entity::LocalAABB);
    // Both brushes stand at x = 0 and are 2 wide, so the box runs from -1 to 1. Faces of the
    // caulked brush at 8 would stretch it to 9.
    EXPECT_NEAR(-1, box.min.x, 1e-4f);
    EXPECT_NEAR(1, box.max.x, 1e-4f);
    EXPECT_NE(nullptr, merged->GetShape()) << "a collision mesh of its surfaces";
    EXPECT_EQ(1, navigable->CountSurfaces());
    for (Model* model : models) EXPECT_TRUE(model->scenegeometry) << "merged level geometry receives projected shadows";
}

TEST_F(MapTest, ACameraRecordAddsItsPostEffectsInOrderWhenFlagged)
{
    // Each effect adds its name to a global list when it starts, so the list records both which
    // effects ran and in what order.
    const char* const Effect = "function Script:Start(camera) table.insert(started, self.name) end\n";
    folder.Write("fx/a.lua", std::string("Script.name = 'a'\n") + Effect);
    folder.Write("fx/b.lua", std::string("Script.name = 'b'\n") + Effect);
    for (bool flagged : {true, false})
    {
        // The list has to exist before the load, because Start inserts into it, and it has to be
        // empty so that names from the pass before do not count.
        Interpreter::ExecuteString("started = {}");
        Record camera = PivotRecord(1, "camera");
        camera.kind = 3;
        // The paths are separated by semicolons, and the empty one in the middle is passed over.
        // With b before a, loading in alphabetical order would be noticed.
        camera.kinddata = CameraData(23, 60, flagged, "fx/b.lua;;fx/a.lua");
        Scene scene;
        scene.entities = {camera};
        ASSERT_TRUE(LoadScene(scene));
        Camera* made = dynamic_cast<Camera*>(Named("camera"));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(flagged ? 2u : 0u, made->posteffects.size()) << flagged;
        Interpreter::ExecuteString("startorder = table.concat(started, ',')");
        // GetGlobal leaves its value on the interpreter's stack. The size is noted here and
        // restored below, so the stack is as it was.
        int size = Interpreter::GetStackSize();
        Interpreter::GetGlobal("startorder");
        // Without the flag the paths are still in the record, but no effect starts and the joined
        // list is empty.
        EXPECT_EQ(flagged ? "b,a" : "", Interpreter::ToString(-1)) << flagged;
        Interpreter::SetStackSize(size);
        made->ClearPostEffects();
    }
}
