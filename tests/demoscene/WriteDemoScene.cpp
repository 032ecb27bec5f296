// Writes the demo game's scene at build time with the tests' scene writer:
// <game>/Maps/demo.scn, the prefab it places and the crates' box model.
// The scene holds a camera (hidden: the demo views the world through its
// own), a dim directional light, a static brush floor behind the demo's, five
// crates of the prefab dropped onto it, and a sign whose script takes its
// text from the file.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "fixtures/ModelFileWriter.h"
#include "fixtures/SceneWriter.h"

using namespace SceneFile;

namespace {
const int SceneVersion = 23;
const float CrateSize[3] = {0.8f, 0.8f, 0.8f};
// The scene's floor: a slab behind the demo's own floor, its top at height 0.
const float FloorSize[3] = {20, 1, 4};
const float FloorCentre[3] = {0, -0.5f, 12};
// Where the crates start, above the scene's floor.
const float CrateDrops[][3] = {{-6, 2, 11.5f}, {-3, 3, 12.5f}, {0, 2.5f, 11.5f}, {3, 3.5f, 12.5f}, {6, 2, 11.5f}};

// A box of the sizes, each face drawn from both sides, so that the winding
// never hides it.
std::string BoxModel(const float (&size)[3])
{
    using namespace ModelFile;
    std::vector<float> positions, normals, coords;
    std::vector<int> indices;
    const float half[3] = {size[0] / 2, size[1] / 2, size[2] / 2};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            int first = static_cast<int>(positions.size() / 3);
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& corner : corners)
            {
                float p[3];
                p[axis] = side * half[axis];
                p[(axis + 1) % 3] = corner[0] * half[(axis + 1) % 3];
                p[(axis + 2) % 3] = corner[1] * half[(axis + 2) % 3];
                float n[3] = {0, 0, 0};
                n[axis] = side;
                positions.insert(positions.end(), p, p + 3);
                normals.insert(normals.end(), n, n + 3);
                coords.insert(coords.end(), {(corner[0] + 1) / 2, (corner[1] + 1) / 2});
            }
            indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3, first + 2,
                                           first + 1, first, first + 3, first + 2, first});
        }
    return File(Root({ModelNode(At(0, 0, 0), {SurfaceChunk({FloatArray(Positions, 3, positions),
                                                             FloatArray(Normals, 3, normals),
                                                             FloatArray(TexCoords, 2, coords), Indices(Short, indices)})})}));
}

void Place(Record& record, float x, float y, float z)
{
    record.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// A crate: a box model with a box shape and a mass, in a warm wood colour.
Scene CratePrefab()
{
    Record crate = PivotRecord(1, "crate");
    crate.kind = 2;
    crate.kinddata = ModelData("Maps/crate.mdl");
    crate.mass = 1;
    crate.shapetype = 1;
    for (int axis = 0; axis < 3; ++axis) crate.shapesize[axis] = CrateSize[axis];
    crate.color[0][0] = 0.8f;
    crate.color[0][1] = 0.55f;
    crate.color[0][2] = 0.3f;
    Scene prefab;
    prefab.version = SceneVersion;
    prefab.entities = {crate};
    return prefab;
}

Scene DemoScene()
{
    Record camera = PivotRecord(1, "scene camera");
    camera.kind = 3;
    camera.kinddata = CameraData(SceneVersion, 60);
    camera.hidden = 1;
    Place(camera, 0, 6, -12);

    // A dim second sun, looking down from the front.
    Record sun = PivotRecord(2, "scene sun");
    sun.kind = 4;
    sun.kinddata = LightData(4, SceneVersion, 150);
    sun.matrix = {1, 0, 0, 0, 0, 0.6f, 0.8f, 0, 0, -0.8f, 0.6f, 0, 0, 10, 0, 1};
    for (int c = 0; c < 3; ++c) sun.color[0][c] = 0.2f;

    // The ground the crates land on, a static box brush behind the demo's
    // floor: the load merges it into a model with a collision mesh.
    Record floor = PivotRecord(3, "scene floor");
    floor.kind = 13;
    floor.kinddata = BrushData("", 0, FloorSize[0] / 2, FloorSize[1] / 2, FloorSize[2] / 2);
    for (int c = 0; c < 3; ++c) floor.color[0][c] = 0.45f;
    Place(floor, FloorCentre[0], FloorCentre[1], FloorCentre[2]);

    Scene scene;
    scene.version = SceneVersion;
    scene.gravity = -10;
    for (int c = 0; c < 3; ++c) scene.ambient[c] = 0.3f;
    scene.entities = {camera, sun, floor};
    int id = 10;
    for (const auto& drop : CrateDrops)
    {
        Record crate = PivotRecord(id++);
        crate.prefabreference = true;
        crate.prefabpath = "Maps/crate.pfb";
        Place(crate, drop[0], drop[1], drop[2]);
        scene.entities.push_back(crate);
    }
    Record sign = PivotRecord(id, "scene sign");
    sign.scripts = {Script{"Maps/sign.lua", {Property{"text", 0, "Crates fall from the scene file.", 0}}}};
    scene.entities.push_back(sign);
    return scene;
}

bool Save(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
    return static_cast<bool>(file);
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <game folder>\n";
        return 2;
    }
    std::filesystem::path maps = std::filesystem::path(argv[1]) / "Maps";
    std::filesystem::create_directories(maps);
    bool saved = Save(maps / "crate.mdl", BoxModel(CrateSize)) && Save(maps / "crate.pfb", Write(CratePrefab())) &&
                 Save(maps / "demo.scn", Write(DemoScene()));
    if (!saved) std::cerr << "Could not write the demo scene into " << maps << "\n";
    return saved ? 0 : 1;
}
