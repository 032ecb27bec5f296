// Prefabs: a file read once into a cached master in no world and placed as
// instances; prefab references and their parts inside scene files; prefabs
// that refer to themselves.
#include <gtest/gtest.h>

#include "scenefiles/MapFixture.h"
#include "scenefiles/PrefabBase.h"
#include "support/MathExpectations.h"

using namespace SceneFile;

namespace {
// A prefab file: a root pivot "proot" with the children "c0" and "c1".
std::string PrefabFile()
{
    Scene scene;
    scene.entities = {PivotRecord(1, "proot", {PivotRecord(2, "c0"), PivotRecord(3, "c1")})};
    return Write(scene);
}

// An empty path makes the record a part of the enclosing reference instead of naming a file of its
// own. Its children are then the entities to hang under the part that it matches.
Record PrefabReference(int id, const std::string& path, std::vector<Record> children = {})
{
    Record record = PivotRecord(id, "", std::move(children));
    record.prefabreference = true;
    record.prefabpath = path;
    return record;
}
}

TEST_F(MapTest, APrefabIsReadOnceAndPlacedManyTimes)
{
    folder.Write("prefabs/crate.pfb", PrefabFile());
    PrintCapture capture;
    Entity* first = Prefab::Load("prefabs/crate.pfb");
    Entity* second = Prefab::Load("PREFABS/Crate.PFB");  // the same file: one cached prefab
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // One line for two loads shows that the second call, despite its different letter case, read
    // no file. The printed path keeps the spelling of the first call.
    EXPECT_EQ(std::vector<std::string>{"Loading prefab \"" + Path() + "/prefabs/crate.pfb\"..."}, capture.Lines());
    for (Entity* instance : {first, second})
    {
        EXPECT_EQ(world, instance->world);
        EXPECT_EQ(nullptr, instance->GetParent());
        EXPECT_EQ("proot", instance->GetKeyValue("name"));
        ASSERT_EQ(2, instance->CountChildren());
        // The mark is checked on the root and on a child, since code that meets only a child must
        // also be able to tell that it came from a prefab.
        EXPECT_TRUE(instance->prefab);
        EXPECT_TRUE(instance->GetChild(0)->prefab);
    }

    // The driver finds assets by full path in lower case, so a lookup with the path as printed
    // could miss the entry.
    PrefabBase* prefab = dynamic_cast<PrefabBase*>(graphics.driver->FindAsset(String::Lower(Path() + "/prefabs/crate.pfb")));
    ASSERT_NE(nullptr, prefab);
    // The master belongs to no world; each instance holds one reference of the prefab.
    EXPECT_EQ(nullptr, prefab->masterentity->world);
    EXPECT_TRUE(prefab->masterentity->prefab);
    // Two instances give a count of 2, so neither the cache entry nor the lookup above adds a
    // reference.
    EXPECT_EQ(2, prefab->GetRefCount());
    first->Release();
    second->Release();
}

TEST_F(MapTest, UnmanagedPrefabsAreReadEveryTimeAndNeverCached)
{
    folder.Write("prefabs/crate.pfb", PrefabFile());
    PrintCapture capture;
    Entity* first = Prefab::Load("prefabs/crate.pfb", Asset::Unmanaged);
    Entity* second = Prefab::Load("prefabs/crate.pfb", Asset::Unmanaged);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Each read prints its own line, so two lines mean that the second load did not reuse the
    // first.
    EXPECT_EQ(2u, capture.Lines().size());
    EXPECT_EQ(nullptr, graphics.driver->FindAsset(String::Lower(Path() + "/prefabs/crate.pfb")));
    first->Release();
    second->Release();
}

TEST_F(MapTest, StartReachesTheInstancesRootUnlessNoStartCall)
{
    // The script leaves its evidence in globals: starts stays nil until the first Start, and speed
    // copies the property as Start saw it.
    folder.Write("scripts/counter.lua", "Script.speed = 0 --float\n"
                                        "function Script:Start() starts = (starts or 0) + 1 speed = self.speed end\n");
    Record root = PivotRecord(1, "proot", {PivotRecord(2, "child")});
    root.scripts = {Script{"scripts/counter.lua", {Property{"speed", 0, "7", 0}}}};
    // The child carries the same script, so a Start that also reached children would raise the
    // count to 2.
    root.children[0].scripts = root.scripts;
    Scene scene;
    scene.entities = {root};
    folder.Write("prefabs/counted.pfb", Write(scene));
    Entity* quiet = Prefab::Load("prefabs/counted.pfb", Map::LoadScripts | Prefab::NoStartCall);
    ASSERT_NE(nullptr, quiet);
    EXPECT_EQ("nil", Evaluate("starts"));
    // The stored 7 replaces the script's default 0 even though Start was held back: loading
    // properties does not depend on the call.
    EXPECT_FLOAT_EQ(7, quiet->GetFloat("speed"));
    Entity* started = Prefab::Load("prefabs/counted.pfb");
    ASSERT_NE(nullptr, started);
    EXPECT_EQ("1", Evaluate("starts"));
    // Start saw 7 and not 0, so the properties have to be set before Start is called.
    EXPECT_EQ("7", Evaluate("speed"));
    quiet->Release();
    started->Release();
}

TEST_F(MapTest, DeletingAPrefabNamesItWithoutAFullStop)
{
    folder.Write("prefabs/crate.pfb", PrefabFile());
    PrintCapture capture;
    {
        // The driver lives only inside this block, while the capture outlives it and so still
        // receives what is printed up to the block's end.
        ScopedCurrent<CpuGraphicsDriver> driver;
        Entity* instance = Prefab::Load("prefabs/crate.pfb");
        ASSERT_NE(nullptr, instance);
        instance->Release();
    }
    EXPECT_EQ("Deleting prefab \"" + Path() + "/prefabs/crate.pfb\"", capture.Lines().back());
}

TEST_F(MapTest, PrefabsThatCannotBeLoadedGiveNull)
{
    Scene rootless;
    // The only entity refers to a file that does not exist, so this file can be read but yields no
    // root to become the master.
    rootless.entities = {PrefabReference(1, "prefabs/none.pfb")};
    folder.Write("prefabs/rootless.pfb", Write(rootless));
    folder.Write("prefabs/broken.pfb", "SCEN");
    struct Case
    {
        std::string path;
        int flags;
        std::string lastline;
    };
    const Case cases[] = {
        {"prefabs/none.pfb", 0, "Error: Failed to load prefab \"" + Path() + "/prefabs/none.pfb\"."},
        {"prefabs/none.pfb", Asset::CreateNew, "Error: Failed to load prefab \"" + Path() + "/prefabs/none.pfb\"."},
        {"prefabs/broken.pfb", 0, "Error: Failed to load prefab \"" + Path() + "/prefabs/broken.pfb\"."},
        {"prefabs/rootless.pfb", 0, "Error: Failed to load prefab \"" + Path() + "/prefabs/rootless.pfb\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        PrintCapture capture;
        EXPECT_EQ(nullptr, Prefab::Load(c.path, c.flags));
        // Only the last line is compared, because the lines before it depend on how far the load
        // got.
        EXPECT_EQ(c.lastline, capture.Lines().back());
        // A failed load must leave no entry behind, or a later call would find a prefab without a
        // usable master.
        EXPECT_EQ(nullptr, graphics.driver->FindAsset(String::Lower(Path() + "/" + c.path)));
    }
}

TEST_F(MapTest, PrefabsThatReferToThemselvesAreRefused)
{
    Scene a;
    // The circle has two steps: a holds b, and b holds a.
    a.entities = {PivotRecord(1, "a", {PrefabReference(2, "prefabs/b.pfb")})};
    Scene b;
    b.entities = {PivotRecord(1, "b", {PrefabReference(2, "prefabs/a.pfb")})};
    Scene self;
    self.entities = {PivotRecord(1, "self", {PrefabReference(2, "prefabs/self.pfb")})};
    folder.Write("prefabs/a.pfb", Write(a));
    folder.Write("prefabs/b.pfb", Write(b));
    folder.Write("prefabs/self.pfb", Write(self));

    PrintCapture capture;
    EXPECT_EQ(nullptr, Prefab::Load("prefabs/a.pfb"));
    std::string dir = Path() + "/prefabs/";
    // Loading a starts b, whose reference leads back to a while a is still being read. It is
    // refused there without a third loading line, then the failure passes outwards, first b and
    // then a.
    EXPECT_EQ((std::vector<std::string>{"Loading prefab \"" + dir + "a.pfb\"...", "Loading prefab \"" + dir + "b.pfb\"...",
                                        "Error: Prefab \"" + dir + "a.pfb\" refers to itself.",
                                        "Error: Failed to load prefab \"" + dir + "b.pfb\".",
                                        "Error: Failed to load prefab \"" + dir + "a.pfb\"."}),
              capture.Lines());
    // The shortest circle, a file that names itself, is refused too.
    EXPECT_EQ(nullptr, Prefab::Load("prefabs/self.pfb"));
    EXPECT_EQ(nullptr, graphics.driver->FindAsset(String::Lower(dir + "a.pfb")));
    EXPECT_EQ(nullptr, graphics.driver->FindAsset(String::Lower(dir + "b.pfb")));
    EXPECT_EQ(nullptr, graphics.driver->FindAsset(String::Lower(dir + "self.pfb")));
}

TEST_F(MapTest, PrefabReferencesPlaceInstancesAndMatchTheirParts)
{
    folder.Write("prefabs/crate.pfb", PrefabFile());
    Record joint = PivotRecord(20, "joint");
    joint.kind = 17;
    joint.kinddata = JointData();
    // The parts have no path and are matched by their order, with the joint placed between them on
    // purpose. The third part has nothing left to match.
    Record reference = PrefabReference(10, "prefabs/crate.pfb",
                                       {PrefabReference(11, "", {PivotRecord(12, "under-first")}), joint,
                                        PrefabReference(13, "", {PivotRecord(14, "under-second")}),
                                        PrefabReference(15, "")});
    reference.position[0] = 4;
    Scene scene;
    scene.version = 20;
    scene.entities = {reference, PivotRecord(30, "last")};
    PrintCapture capture;
    ASSERT_TRUE(LoadScene(scene));
    Entity* instance = Named("proot");
    ASSERT_NE(nullptr, instance);
    EXPECT_TRUE(instance->prefab);
    // The instance keeps the path as the scene wrote it, not the full path used for the cache.
    EXPECT_EQ("prefabs/crate.pfb", instance->prefabpath);
    ExpectVec3Near(Vec3(4, 0, 0), instance->GetPosition(true), 1e-5f);
    // The instance's children are c0, c1 in its kids order (the copy takes the master's c1, c0 one by
    // one, each to the front): the first part record takes c0, the second c1, the joint between them
    // shifting nothing; a third part finds none.
    ASSERT_NE(nullptr, Named("under-first"));
    EXPECT_EQ("c0", Named("under-first")->GetParent()->GetKeyValue("name"));
    EXPECT_EQ("c1", Named("under-second")->GetParent()->GetKeyValue("name"));
    // Still two children: the part records took existing ones instead of adding their own.
    EXPECT_EQ(2, instance->CountChildren());
    // The unmatched third part is passed over without an error.
    EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
}

TEST_F(MapTest, AVersion21PrefabReferenceTakesItsMatrixAsGlobal)
{
    folder.Write("prefabs/crate.pfb", PrefabFile());
    Record parent = PivotRecord(1, "parent", {PrefabReference(2, "prefabs/crate.pfb")});
    parent.position[0] = 10;
    // Parent and reference get different offsets so that the two readings differ: 3 if the matrix
    // is global, 10 + 3 = 13 if it is relative to the parent.
    parent.children[0].position[0] = 3;
    Scene scene;
    scene.version = 21;
    scene.entities = {parent};
    ASSERT_TRUE(LoadScene(scene));
    Entity* instance = Named("proot");
    ASSERT_NE(nullptr, instance);
    // The instance is still attached to the parent; only the reading of its matrix changes.
    EXPECT_EQ(Named("parent"), instance->GetParent());
    ExpectVec3Near(Vec3(3, 0, 0), instance->GetPosition(true), 1e-5f);
}
