// Scene files read into the current world: the versions and the fields each
// carries, the records of every kind with their settings and children, the
// scripts with their property values, and the connections.
#include <gtest/gtest.h>

#include "entities/Camera.h"
#include "entities/Model.h"
#include "fixtures/ModelFileWriter.h"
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
    scene.ambient[0] = 0.25f;
    scene.worldsize = 2048;
    scene.gravity = -4;
    Record root = PivotRecord(7, "root", {PivotRecord(8, "child")});
    root.position[0] = 1;
    root.position[1] = 2;
    root.position[2] = 3;
    root.hidden = 1;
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
        if (version == 6 || version == 13) continue;
        SCOPED_TRACE("version " + std::to_string(version));
        world->Clear(true);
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
        Scene scene = Basic(c.version < 3 || c.version > 23 ? 23 : c.version);
        scene.identifier = c.identifier;
        std::string bytes = Write(scene);
        bytes.replace(4, 4, std::string(reinterpret_cast<const char*>(&c.version), 4));
        PrintCapture capture;
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_EQ(std::vector<std::string>{c.line}, Errors(capture));
        EXPECT_EQ(nullptr, Named("root"));
    }
}

TEST_F(MapTest, LoadingLinesAndAMissingFile)
{
    folder.Write("maps/quiet.scn", Write(Basic(23)));
    PrintCapture capture;
    EXPECT_TRUE(Map::Load("maps/quiet.scn", Asset::LoadQuiet));
    EXPECT_TRUE(Map::Load("maps/quiet.scn", 0));
    EXPECT_FALSE(Map::Load("maps/none.scn"));
    std::vector<std::string> lines = capture.Lines();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("Failed to read", 0) == 0; }),
                lines.end());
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
    EXPECT_EQ("c2", parent->GetChild(0)->GetKeyValue("name"));
    EXPECT_EQ("c1", parent->GetChild(1)->GetKeyValue("name"));
    EXPECT_EQ("c0", parent->GetChild(2)->GetKeyValue("name"));
    EXPECT_EQ(0, parent->GetChild(2)->recordindex);
    EXPECT_EQ(2, parent->GetChild(0)->recordindex);
}

TEST_F(MapTest, RecordsOfKindsNotLoadedAreSkippedWithTheirChildren)
{
    // Lights, brushes and emitters are read past, joints are never loaded, unknown kinds yield nothing.
    for (int version : {10, 23})
    {
        SCOPED_TRACE("version " + std::to_string(version));
        world->Clear(true);
        auto skipped = [&](int kind, std::vector<Field> data) {
            Record record = PivotRecord(50 + kind, "skipped", {PivotRecord(90, "orphan")});
            record.kind = kind;
            record.kinddata = std::move(data);
            return record;
        };
        Scene scene;
        scene.version = version;
        scene.entities = {skipped(4, LightData(4, version)), skipped(5, LightData(5, version)),
                          skipped(6, LightData(6, version)), skipped(13, BrushData("wall.mat")),
                          skipped(14, EmitterData()), skipped(17, JointData()), skipped(42, {}),
                          PivotRecord(1, "after")};
        PrintCapture capture;
        ASSERT_TRUE(LoadScene(scene));
        EXPECT_EQ(nullptr, Named("skipped"));
        EXPECT_EQ(nullptr, Named("orphan"));
        EXPECT_NE(nullptr, Named("after"));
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
    scene.entities = {PivotRecord(1, "first"), joint, PivotRecord(3, "never")};
    scene.terrainsize = 0;
    PrintCapture capture;
    EXPECT_TRUE(LoadScene(scene));
    EXPECT_NE(nullptr, Named("first"));
    EXPECT_EQ(nullptr, Named("never"));
    EXPECT_EQ(std::vector<std::string>{"Error: Map entity record of version 9 yields no entity and has no length to "
                                       "skip it by; the entity section ends there."},
              Errors(capture));
}

TEST_F(MapTest, KindsOfTodayTakeTheirKindData)
{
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
    notamodel.kinddata = ModelData("models/box.obj");
    Record bone = PivotRecord(6, "bone");
    bone.kind = 19;
    bone.kinddata = BoneData();
    Scene scene;
    scene.entities = {camera, attractor, listener, model, notamodel, bone};
    ASSERT_TRUE(LoadScene(scene));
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

TEST_F(MapTest, LimbRecordsTakeTheParentsChildAtTheirIndex)
{
    // A model whose file holds two bones: the records' limbs are its children.
    using namespace ModelFile;
    folder.Write("models/rig.mdl", File(Root({ModelNode(At(0, 0, 0), {BoneNode(At(1, 0, 0), 0), BoneNode(At(2, 0, 0), 1)})})));
    auto limb = [](int id, const std::string& name) {
        Record record = PivotRecord(id, name);
        record.kind = 19;
        record.kinddata = BoneData(true);
        return record;
    };
    Record model = PivotRecord(1, "rig");
    model.kind = 2;
    model.kinddata = ModelData("models/rig.mdl");
    model.children = {limb(2, "first"), limb(3, "second"), limb(4, "third")};
    Record orphanlimb = limb(5, "rootlimb");
    Scene scene;
    scene.entities = {model, orphanlimb, PivotRecord(6, "after")};
    PrintCapture capture;
    ASSERT_TRUE(LoadScene(scene));
    Entity* rig = Named("rig");
    ASSERT_NE(nullptr, rig);
    ASSERT_EQ(2, rig->CountChildren());
    EXPECT_NE(nullptr, Named("first"));
    EXPECT_NE(nullptr, Named("second"));
    EXPECT_EQ(rig, Named("first")->GetParent());
    // The third limb's index is the parent's child count; the root-level limb has no parent and says nothing.
    EXPECT_EQ(nullptr, Named("third"));
    EXPECT_EQ(nullptr, Named("rootlimb"));
    EXPECT_NE(nullptr, Named("after"));
    EXPECT_EQ(std::vector<std::string>{"Error: Model limb not found."}, Errors(capture));
}

TEST_F(MapTest, ShapesAreBuiltInTheEntitysOwnSpace)
{
    Record boxed = PivotRecord(1, "boxed");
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
    EXPECT_NE(nullptr, Named("filed")->GetShape());
}

TEST_F(MapTest, ScriptPropertiesTakeTheirDeclaredTypes)
{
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
    EXPECT_EQ("kept", entity->GetString("untyped"));
    Vec3* place = dynamic_cast<Vec3*>(entity->GetObject("place"));
    ASSERT_NE(nullptr, place);
    ExpectVec3Near(Vec3(1, 2, 3), *place, 1e-6f);
    EXPECT_NE(nullptr, dynamic_cast<Vec2*>(entity->GetObject("offset")));
    EXPECT_NE(nullptr, dynamic_cast<Vec4*>(entity->GetObject("tint")));
    EXPECT_EQ(Named("target"), entity->GetObject("target"));
    EXPECT_EQ("1", Evaluate("started"));
}

TEST_F(MapTest, WithoutLoadScriptsNoScriptIsAttached)
{
    folder.Write("scripts/probe.lua", "function Script:Start() started = true end\n");
    Record probe = PivotRecord(1, "probe");
    probe.scripts = {Script{"scripts/probe.lua", {}}};
    Scene scene;
    scene.entities = {probe};
    ASSERT_TRUE(LoadScene(scene, Asset::LoadQuiet));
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
    ASSERT_EQ(1u, component->outputs.size());
    EXPECT_EQ(2u, component->outputs.front()->arguments.size());
    component->CallOutputs("Fire");
    EXPECT_EQ("helper,source", Evaluate("opened"));
}

TEST_F(MapTest, ArgumentCountsBeyondTheBytesOrTheCapAreRefused)
{
    folder.Write("scripts/node.lua", "function Script:Open() end\n");
    for (int count : {257, 100, -1})
    {
        SCOPED_TRACE(count);
        world->Clear(true);
        Record source = PivotRecord(1, "source");
        source.scripts = {Script{"scripts/node.lua", {}}};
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
        EXPECT_TRUE(Named("source")->GetComponent()->outputs.front()->arguments.empty());
    }
}

TEST_F(MapTest, TheHookSeesEveryLoadedEntity)
{
    Scene scene;
    scene.entities = {PivotRecord(1, "a", {PivotRecord(2, "b")}), PivotRecord(3, "c")};
    folder.Write("maps/hooked.scn", Write(scene));
    std::vector<std::string> names;
    auto collect = [](Entity* entity, void* extra) {
        static_cast<std::vector<std::string>*>(extra)->push_back(entity->GetKeyValue("name"));
    };
    ASSERT_TRUE(Map::Load("maps/hooked.scn", collect, &names, Asset::LoadQuiet));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names);
}

TEST_F(MapTest, AStartFunctionThatDeletesAnotherLoadedEntityIsSafe)
{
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
    EXPECT_EQ((std::vector<std::string>{"killer", "bystander"}), names);
}

TEST_F(MapTest, ACameraRecordAddsItsPostEffectsInOrderWhenFlagged)
{
    const char* const Effect = "function Script:Start(camera) table.insert(started, self.name) end\n";
    folder.Write("fx/a.lua", std::string("Script.name = 'a'\n") + Effect);
    folder.Write("fx/b.lua", std::string("Script.name = 'b'\n") + Effect);
    for (bool flagged : {true, false})
    {
        Interpreter::ExecuteString("started = {}");
        Record camera = PivotRecord(1, "camera");
        camera.kind = 3;
        camera.kinddata = CameraData(23, 60, flagged, "fx/b.lua;;fx/a.lua");
        Scene scene;
        scene.entities = {camera};
        ASSERT_TRUE(LoadScene(scene));
        Camera* made = dynamic_cast<Camera*>(Named("camera"));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(flagged ? 2u : 0u, made->posteffects.size()) << flagged;
        Interpreter::ExecuteString("startorder = table.concat(started, ',')");
        int size = Interpreter::GetStackSize();
        Interpreter::GetGlobal("startorder");
        EXPECT_EQ(flagged ? "b,a" : "", Interpreter::ToString(-1)) << flagged;
        Interpreter::SetStackSize(size);
        made->ClearPostEffects();
    }
}
