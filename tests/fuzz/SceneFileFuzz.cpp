// Scene files from arbitrary bytes, loaded through Map::Load into a world of
// the CPU graphics driver and the test physics driver: the header and its
// offsets, the string table, the lightmaps and environment, the entity records
// of every kind with their children, the script blocks read past, the terrain
// and the navigation tiles. A damaged file must load or fail with its error
// line, never read past its bytes, loop or reach an engine error.
#include "FuzzSupport.h"
#include "fixtures/NavTileRecordWriter.h"
#include "fixtures/SceneWriter.h"
#include "scene/World.h"
#include "scenefiles/Map.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestPhysicsDriver.h"

using namespace SceneFile;

namespace {
World* UseTestWorld()
{
    static ScopedCurrent<CpuGraphicsDriver> graphics;
    static ScopedCurrent<TestPhysicsDriver> physics;
    static World* world = World::Create();
    World::SetCurrent(world);
    return world;
}

Scene Seed(int version)
{
    Scene scene;
    scene.version = version;
    scene.lightmapsize = 2;
    scene.lightmapcount = 1;
    scene.posteffects = "a.lua;b.lua";
    Record scripted = PivotRecord(1, "scripted", {PivotRecord(2, "child")});
    scripted.scripts = {Script{"scripts/node.lua", {Property{"speed", 0, "2", 0}, Property{"target", 1, "", 3}}}};
    scripted.connections = {SceneFile::Connection{"Fire", 3, "Open", {SceneFile::Argument{1, "Value"}}, {}}};
    Record camera = PivotRecord(3, "camera");
    camera.kind = 3;
    camera.kinddata = CameraData(version, 70, true);
    Record bone = PivotRecord(4, "bone", {PivotRecord(5, "limb")});
    bone.kind = 19;
    bone.kinddata = BoneData();
    bone.children[0].kind = 19;
    bone.children[0].kinddata = BoneData(true);
    Record attractor = PivotRecord(6, "attractor");
    attractor.kind = 15;
    attractor.kinddata = AttractorData(1, 2, true);
    Record sun = PivotRecord(10, "sun", {PivotRecord(11, "sunchild")});
    sun.kind = 4;
    sun.kinddata = LightData(4, version);
    Record spot = PivotRecord(12, "spot");
    spot.kind = 5;
    spot.kinddata = LightData(5, version);
    spot.physicsmode = 2;
    spot.characterangle = 45;
    Record prefab = PivotRecord(7, "");
    prefab.prefabreference = true;
    prefab.prefabpath = "prefabs/none.pfb";
    Record brush = PivotRecord(8, "brush");
    brush.kind = 13;
    brush.kinddata = BrushData("wall.mat");
    Record emitter = PivotRecord(9, "emitter");
    emitter.kind = 14;
    emitter.kinddata = EmitterData();
    scene.entities = {scripted, camera, bone, attractor, sun, spot, prefab, brush, emitter};
    if (version >= 17)
    {
        scene.terrainsize = 64;
        scene.alphamaps = {1, 0, 0, 0};
        scene.navigationtiles = 32;
        scene.navigationrecords.assign(32 * 32, "");
        scene.navigationrecords[33] = WriteNavTileRecord(TestNavTileRecord{});
    }
    return scene;
}
}

std::vector<std::string> FuzzSeeds()
{
    UseTestWorld();
    return {Write(Seed(9)), Write(Seed(16)), Write(Seed(23))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World* world = UseTestWorld();
    std::string path = FuzzFile("scene.scn", data, size);
    // Not Refusing: a damaged scene file is no engine error, so one would be a finding.
    Map::Load(path, Asset::LoadQuiet);
    world->Clear(true);
    return 0;
}
