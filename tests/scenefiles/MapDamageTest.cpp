// Damaged scene files: good files broken on purpose (cut short, lying counts,
// lengths and offsets, indices out of range) and a good file changed byte by
// byte at random. Each loads or fails with an error line; none crashes,
// hangs or reads past its bytes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>

#include "scenefiles/MapFixture.h"

using namespace SceneFile;

namespace {
// The standard fixes the number sequence of std::mt19937 for a seed, so the same damaged files
// come back on each run with one standard library. The distributions drawn from it may differ
// between libraries.
const unsigned RandomSeed = 20240611;
const int RandomFiles = 300;
// The highest number of changes drawn for a file, itself included. A position can be drawn twice
// and a byte can draw its old value, so fewer bytes may really differ.
const int MostChangedBytes = 8;

// A file of every part: lightmaps, records of each kind with children,
// scripts with values, a connection, a terrain and navigation tiles.
Scene Everything(int version)
{
    Scene scene;
    scene.version = version;
    scene.lightmapsize = 4;
    scene.lightmapcount = 1;
    scene.posteffects = "Shaders/PostEffects/bloom.lua";
    Record scripted = PivotRecord(1, "scripted", {PivotRecord(2, "child"), PivotRecord(3, "child2")});
    scripted.scripts = {Script{"scripts/node.lua", {Property{"speed", 0, "2", 0}, Property{"target", 1, "", 4}}}};
    scripted.connections = {SceneFile::Connection{"Fire", 4, "Open", {SceneFile::Argument{1, "Value"}}, {}}};
    Record target = PivotRecord(4, "target");
    target.scripts = {Script{"scripts/node.lua", {}}};
    Record brush = PivotRecord(5, "brush", {PivotRecord(6, "brushchild")});
    // The kind and its data have to agree. A version 9 record has no length, so the reader reaches
    // the next record only by passing over exactly the fields of this kind.
    brush.kind = 13;
    brush.kinddata = BrushData("materials/wall.mat");
    Record emitter = PivotRecord(7, "emitter");
    emitter.kind = 14;
    emitter.kinddata = EmitterData();
    Record camera = PivotRecord(8, "camera");
    camera.kind = 3;
    camera.kinddata = CameraData(version);
    Record attractor = PivotRecord(9, "attractor");
    attractor.kind = 15;
    attractor.kinddata = AttractorData(1, 2, true);
    Record sun = PivotRecord(10, "sun", {PivotRecord(11, "sunchild")});
    sun.kind = 4;
    // The data is built for the version because lights before version 11 store no range. A field
    // too many would shift everything read after it in a file without record lengths.
    sun.kinddata = LightData(4, version);
    Record spot = PivotRecord(12, "spot");
    spot.kind = 5;
    spot.kinddata = LightData(5, version);
    // LyingFilesFailWithTheirLine picks records by their place here: 0 scripted, 1 target, 2
    // camera, 3 attractor, 4 sun, 5 spot, 6 brush, 7 emitter. A new record belongs at the end, or
    // those indices must change too.
    scene.entities = {scripted, target, camera, attractor, sun, spot, brush, emitter};
    if (version >= 17)
    {
        scene.terrainsize = 64;
        scene.alphamaps = {1, 0, 1, 0};
        scene.navigationtiles = 2;  // not the mesh's tile count: the mesh is cleared
    }
    return scene;
}

// A scene with one change.
Scene Changed(int version, const std::function<void(Scene&)>& change)
{
    // Each call builds its own scene, so a change made for one case cannot show up in the next.
    Scene scene = Everything(version);
    change(scene);
    return scene;
}
}

// Adds to MapTest the script and materials that the records of Everything name, and a load check
// that accepts either outcome as long as a failure is explained.
class MapDamageTest : public MapTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because the writes below need its working folder.
        MapTest::SetUp();
        folder.Write("scripts/node.lua", "Script.speed = 0 --float\nScript.target = nil --entity\n"
                                         "function Script:Value() return 1 end\nfunction Script:Open() end\n");
        // The brush's material and the emitters' own.
        folder.Write("materials/wall.mat", "blendmode=0\r\n");
        folder.Write("Materials/Effects/default.mat", "blendmode=1\r\nzsort=1\r\n");
    }

    // Loads the bytes into an emptied world: a failure must say why.
    void ExpectCleanLoad(const std::string& bytes)
    {
        // A terrain left by the load before would make the next file's terrain fail with an error
        // line, which would hide what this file's own bytes cause.
        world->Clear(true);
        PrintCapture capture;
        bool loaded = LoadBytes(bytes);
        // Only a failed load is checked for error lines. A load that succeeds may print some too,
        // as when it skips a terrain that cannot be created.
        if (!loaded)
        {
            EXPECT_FALSE(Errors(capture).empty());
        }
    }
};

TEST_F(MapDamageTest, GoodFilesOfEveryBandLoadWithoutErrors)
{
    // Versions 6 and 13 are left out because the loader refuses them.
    for (int version : {3, 4, 5, 9, 10, 12, 16, 17, 20, 21, 23})
    {
        SCOPED_TRACE(version);
        world->Clear(true);
        PrintCapture capture;
        EXPECT_TRUE(LoadBytes(Write(Everything(version))));
        EXPECT_EQ(std::vector<std::string>{}, Errors(capture));
        EXPECT_NE(nullptr, Named("child2"));
        // Brushes and emitters load with their children, in files of every version; the
        // static brush merges into a model and leaves its child to the world.
        EXPECT_EQ(nullptr, Named("brush"));
        ASSERT_NE(nullptr, Named("brushchild"));
        EXPECT_EQ(nullptr, Named("brushchild")->GetParent());
        ASSERT_NE(nullptr, Named("emitter"));
        EXPECT_EQ(Object::EmitterClass, Named("emitter")->GetClass());
        EXPECT_NE(nullptr, Named("attractor"));
        EXPECT_NE(nullptr, Named("sunchild"));
        EXPECT_NE(nullptr, Named("spot"));
        EXPECT_FLOAT_EQ(2, Named("scripted")->GetFloat("speed"));
        // The script names its target by record id 4, and that record comes after the scripted
        // one, so the reference can be resolved only once later records are read.
        EXPECT_EQ(Named("target"), Named("scripted")->GetObject("target"));
    }
}

TEST_F(MapDamageTest, FilesCutAtEverySectionAndRecordLoadOrFailCleanly)
{
    for (int version : {9, 23})
    {
        Layout layout;
        std::string bytes = Write(Everything(version), &layout);
        std::vector<int> cuts = layout.records;
        // The fixed cuts fall in the header: nothing at all, inside the four identifier bytes,
        // right after them, and after the version in bytes 4 to 7. The last cut takes away just
        // the final byte.
        cuts.insert(cuts.end(), {0, 3, 4, 8, layout.strings, layout.environment, layout.entities, layout.terrain,
                                 layout.navigation, layout.end - 1});
        // A record at byte 500 is also cut at 501, 504, 509, 540 and 600. A cut past the end is
        // harmless, since substr then returns the whole file.
        for (int record : layout.records)
            for (int offset : {1, 4, 9, 40, 100}) cuts.push_back(record + offset);
        for (int cut : cuts)
        {
            SCOPED_TRACE("version " + std::to_string(version) + " cut at " + std::to_string(cut));
            ASSERT_NO_FATAL_FAILURE(ExpectCleanLoad(bytes.substr(0, static_cast<size_t>(cut))));
        }
    }
}

TEST_F(MapDamageTest, LyingFilesFailWithTheirLine)
{
    // The flag and the line are separate expectations: a load can succeed and still print an
    // error, as with a terrain that is skipped. An empty error means that no error line may
    // appear.
    struct Case
    {
        const char* what;
        Scene scene;
        bool loads;
        std::string error;  // the first error line
    };
    // The large counts are powers of two that wrap when multiplied in 32 bits: 1 << 30 entries of
    // 4 bytes come to 2^32, which is 0. The terrain read at offset 0 takes the identifier "SCEN"
    // as its size, and those four bytes, lowest first, are 1313162067.
    const Case cases[] = {
        {"a string index past the table", Changed(23, [](Scene& s) { s.entities[1].nameindex = 999; }), false,
         "Error: String index out of range."},
        {"a string index below -1", Changed(23, [](Scene& s) { s.entities[1].nameindex = -2; }), false,
         "Error: String index out of range."},
        {"a string count past the end", Changed(23, [](Scene& s) { s.stringcount = 1 << 30; }), false,
         "Error: Map file string count 1073741824 out of range."},
        {"a negative entity count", Changed(23, [](Scene& s) { s.entitycount = -1; }), false,
         "Error: Map file entity count -1 out of range."},
        {"an entity count past the end", Changed(23, [](Scene& s) { s.entitycount = 1 << 28; }), false,
         "Error: Map file entity count 268435456 out of range."},
        {"a child count past the end", Changed(23, [](Scene& s) { s.entities[0].childcount = 1 << 29; }), false,
         "Error: Map file child count 536870912 out of range."},
        {"a record longer than the file", Changed(23, [](Scene& s) { s.entities[1].length = 1 << 30; }), false,
         "Error: Map entity record length 1073741824 out of range."},
        {"a child longer than its parent",
         Changed(23, [](Scene& s) { s.entities[0].children[0].length = 2000; }), false,
         "Error: Map entity record length 2000 out of range."},
        {"a negative record length", Changed(23, [](Scene& s) { s.entities[1].length = -8; }), false,
         "Error: Map entity record length -8 out of range."},
        {"a record shorter than its fields", Changed(23, [](Scene& s) { s.entities[1].length = 20; }), false,
         "Error: Map entity record cut short."},
        {"a script block longer than its record",
         Changed(23, [](Scene& s) { s.entities[1].scriptlength = 100000; }), false,
         "Error: Map script block length 100000 out of range."},
        {"a lightmap count past the end", Changed(23, [](Scene& s) { s.lightmapcount = 1 << 20; s.lightmapbytes = 0; }), false,
         "Error: Map lightmaps run past the end of the file."},
        {"a lightmap size past any file", Changed(23, [](Scene& s) { s.lightmapsize = 1 << 30; s.lightmapbytes = 0; }), false,
         "Error: Map lightmap size 1073741824 out of range."},
        {"a lightmap size below 1", Changed(23, [](Scene& s) { s.lightmapsize = 0; s.lightmapbytes = 0; }), true,
         "Error: Map lightmap size 0 out of range."},
        {"a strings offset past the end", Changed(23, [](Scene& s) { s.stringsoffset = 1 << 30; }), false,
         "Error: Map file string section offset 1073741824 out of range."},
        {"an entities offset past the end", Changed(23, [](Scene& s) { s.entitiesoffset = -5; }), false,
         "Error: Map file entity section offset -5 out of range."},
        {"an environment offset past the end", Changed(23, [](Scene& s) { s.environmentoffset = 1 << 30; }),
         false, "Error: Map file environment section offset 1073741824 out of range."},
        {"a navigation offset past the end", Changed(23, [](Scene& s) { s.navigationoffset = 1 << 30; }), false,
         "Error: Map file navigation section offset 1073741824 out of range."},
        {"a terrain of a size the engine refuses", Changed(23, [](Scene& s) { s.terrainsize = 48; }), true,
         "Error: Map terrain of size 48 cannot be created."},
        {"a terrain larger than the file",
         Changed(23, [](Scene& s) { s.terrainoffset = 0; }), true,
         "Error: Map terrain of size 1313162067 runs past the end of the file."},
        {"lights of ranges and cone angles past reason",
         Changed(23, [](Scene& s) {
             // NaN compares false with everything, so a plain range comparison does not catch it.
             // The spot's 1e38 is finite, but its square overflows a float.
             s.entities[4].kinddata = {F(std::numeric_limits<float>::quiet_NaN())};
             s.entities[5].kinddata = {F(1e38f), F(-720), F(std::numeric_limits<float>::infinity())};
         }),
         true, ""},
        {"a brush face index past its vertices",
         Changed(23, [](Scene& s) { s.entities[6].kinddata = BrushData("", 1000); }), true, ""},
        {"a brush face count past the end",
         Changed(23, [](Scene& s) { s.entities[6].kinddata = {I(0), I(1 << 27)}; }), false,
         "Error: Map file brush face count 134217728 out of range."},
        {"an emitter point count past the end",
         Changed(23, [](Scene& s) { s.entities[7].kinddata = EmitterData(2, 2, 1 << 26); }), false,
         "Error: Map file emitter alpha point count 67108864 out of range."},
        {"entity ids that no record has",
         Changed(23, [](Scene& s) {
             // The records use ids 1 to 12, so none of these three resolves. The file is sound
             // otherwise and loads without an error line.
             s.entities[0].scripts[0].properties[1].id = 999;
             s.entities[0].connections[0].target = 12345;
             s.entities[0].connections[0].arguments[0].source = -7;
         }),
         true, ""},
        {"an old file's child count past the end", Changed(9, [](Scene& s) { s.entities[0].childcount = 1 << 29; }),
         false, "Error: Map file child count 536870912 out of range."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        world->Clear(true);
        PrintCapture capture;
        EXPECT_EQ(c.loads, LoadBytes(Write(c.scene)));
        std::vector<std::string> errors = Errors(capture);
        if (c.error.empty())
        {
            EXPECT_EQ(std::vector<std::string>{}, errors);
        }
        else
        {
            // Stops here when there is no line, because front() on an empty vector is undefined.
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(c.error, errors.front());
        }
    }
}

// Files without record lengths pass over the bytes they do not use: cut
// inside such bytes at the end of the file, they end as if read there.
TEST_F(MapDamageTest, OldFilesCutInsideBytesPassedOverFailWithTheirLine)
{
    // The last record's tail: script count, the three ignored connection ints, connection count, child count.
    const int PivotTail = 4 + 12 + 4 + 4;
    // The joint's six ints, then its child count.
    const int JointTail = 24 + 4;
    Record joint = PivotRecord(2, "joint");
    joint.kind = 17;
    joint.kinddata = JointData();
    struct Case
    {
        const char* what;
        Record last;
        int cut;  // bytes taken off the file's end
        bool loads;
        std::vector<std::string> errors;
    };
    // The first cut is 24 - 8 = 16 bytes, which leaves the script count and one of the three
    // ignored ints. The second is 28 - 8 = 20 bytes, which leaves two of the joint's six ints.
    const Case cases[] = {
        {"in the ignored connection ints", PivotRecord(2, "last"), PivotTail - 4 - 4, false,
         {"Error: Map file cut short in connection count."}},
        {"in a joint's data", joint, JointTail - 8, true,
         {"Error: Map entity record of version 9 yields no entity and has no length to skip it by; the entity "
          "section ends there."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.version = 9;
        scene.entities = {PivotRecord(1, "first"), c.last};
        std::string bytes = Write(scene);
        world->Clear(true);
        PrintCapture capture;
        EXPECT_EQ(c.loads, LoadBytes(bytes.substr(0, bytes.size() - static_cast<size_t>(c.cut))));
        EXPECT_EQ(c.errors, Errors(capture));
        // Holds for the failing case as well: entities made before the error stay in the world.
        EXPECT_NE(nullptr, Named("first"));
    }
}

TEST_F(MapDamageTest, RecordsNestedTooDeepAreRefused)
{
    Record record = PivotRecord(0, "leaf");
    // The leaf and 299 records around it make 300 levels. Reading nested records by recursion
    // without a limit would let a file decide how deep the stack grows.
    for (int level = 1; level < 300; ++level) record = PivotRecord(level, "", {record});
    Scene scene;
    scene.entities = {record};
    PrintCapture capture;
    EXPECT_FALSE(LoadScene(scene));
    EXPECT_EQ(std::vector<std::string>{"Error: Map entity records nested too deep."}, Errors(capture));
}

TEST_F(MapDamageTest, RandomByteChangesLoadOrFailCleanly)
{
    // One generator serves both versions, so a file's damage depends on every draw before it. To
    // repeat a failing file, run the loops from the start.
    std::mt19937 random(RandomSeed);
    for (int version : {9, 23})
    {
        std::string good = Write(Everything(version));
        std::uniform_int_distribution<size_t> position(0, good.size() - 1);
        std::uniform_int_distribution<int> count(1, MostChangedBytes);
        // Drawn as int and cast afterwards, because the standard does not allow a character type
        // for this distribution.
        std::uniform_int_distribution<int> byte(0, 255);
        for (int file = 0; file < RandomFiles; ++file)
        {
            // Starts from the good bytes again, so damage does not pile up from file to file.
            std::string bytes = good;
            for (int change = count(random); change > 0; --change)
                bytes[position(random)] = static_cast<char>(byte(random));
            SCOPED_TRACE("version " + std::to_string(version) + " file " + std::to_string(file));
            ASSERT_NO_FATAL_FAILURE(ExpectCleanLoad(bytes));
        }
    }
}
