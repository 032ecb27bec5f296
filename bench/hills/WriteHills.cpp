// Writes the hills benchmark scene into the game folder given as the only
// argument: Maps/hills.map, a scene file holding only a terrain of 256 x 256
// samples of rolling hills (up to 40 units high, one unit apart) with two
// layers, grass everywhere and rock over it where the ground is steep and
// its alpha map allows, and the two layers' textures in Materials/Hills/
// (256 x 256 RGBA with their mipmap chains). The writers are the tests' own
// file-format writers, so the files are what the engine reads.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/SceneWriter.h"
#include "fixtures/TexWriter.h"

namespace {
const int TerrainSize = 256;
const float HillHeight = 40;
const int TextureSize = 256;
const int RgbaBytes = 4;
const float Pi = 3.14159265f;

// A value of 0 to 1 from a few sines over the terrain: smooth hills, not a pattern.
float Hills(int x, int z)
{
    float u = static_cast<float>(x) / TerrainSize * 2 * Pi;
    float v = static_cast<float>(z) / TerrainSize * 2 * Pi;
    float value = 0.35f * std::sin(u * 2 + 0.3f) * std::cos(v * 1.5f) + 0.2f * std::sin(u * 5 + v * 3) +
                  0.1f * std::cos(u * 11 - v * 7) + 0.05f * std::sin(u * 23 + v * 19);
    return std::clamp(0.5f + value, 0.0f, 1.0f);
}

// One level of a texture: a base colour with a grain that differs from texel to texel.
std::string Level(int side, const unsigned char colour[3], int grain)
{
    std::string texels(static_cast<size_t>(side) * side * RgbaBytes, '\0');
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            unsigned int hash = static_cast<unsigned int>(x) * 73856093u ^ static_cast<unsigned int>(y) * 19349663u;
            int offset = static_cast<int>(hash % static_cast<unsigned int>(2 * grain + 1)) - grain;
            size_t at = (static_cast<size_t>(y) * side + x) * RgbaBytes;
            for (int c = 0; c < 3; ++c) texels[at + c] = static_cast<char>(std::clamp(colour[c] + offset, 0, 255));
            texels[at + 3] = static_cast<char>(255);
        }
    return texels;
}

std::string Texture(const unsigned char colour[3], int grain)
{
    TestTex tex;
    tex.width = TextureSize;
    tex.height = TextureSize;
    tex.filter = 1;
    for (int side = TextureSize; side >= 1; side /= 2)
    {
        TestTexLevel level;
        level.width = side;
        level.height = side;
        level.size = side * side * RgbaBytes;
        level.faces.push_back(Level(side, colour, side > 1 ? grain : 0));
        tex.levels.push_back(level);
    }
    return WriteTex(tex);
}

bool Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <game folder>\n", argv[0]);
        return 1;
    }
    std::filesystem::path folder = argv[1];
    const unsigned char grass[3] = {70, 120, 40};
    const unsigned char rock[3] = {120, 110, 100};

    SceneFile::Scene scene;
    scene.terrainsize = TerrainSize;
    scene.terrainscale[0] = 1;
    scene.terrainscale[1] = HillHeight;
    scene.terrainscale[2] = 1;
    scene.terrainheights.resize(static_cast<size_t>(TerrainSize) * TerrainSize);
    std::string alpha(static_cast<size_t>(TerrainSize) * TerrainSize * RgbaBytes, '\0');
    for (int z = 0; z < TerrainSize; ++z)
        for (int x = 0; x < TerrainSize; ++x)
        {
            size_t at = static_cast<size_t>(z) * TerrainSize + x;
            scene.terrainheights[at] = static_cast<unsigned short>(Hills(x, z) * 65535);
            // Rock is allowed over most of the terrain, fading out towards one corner.
            alpha[at * RgbaBytes + 1] = static_cast<char>(std::clamp(255 - (x + z) / 3, 0, 255));
        }
    SceneFile::Scene::LayerSettings everywhere;
    everywhere.slope[1] = 90;
    everywhere.slope[2] = 5;
    everywhere.height[1] = 10000;
    everywhere.height[2] = 5;
    SceneFile::Scene::LayerSettings steep = everywhere;
    steep.slope[0] = 20;
    steep.slope[2] = 10;
    scene.layertextures = {"Materials/Hills/grass.tex", "Materials/Hills/rock.tex"};
    scene.layersettings = {everywhere, steep};
    scene.alphamaps = {1};
    scene.alphamapbytes = {alpha};

    bool written = Write(folder / "Maps/hills.map", SceneFile::Write(scene)) &&
                   Write(folder / "Materials/Hills/grass.tex", Texture(grass, 12)) &&
                   Write(folder / "Materials/Hills/rock.tex", Texture(rock, 25));
    if (!written) std::fprintf(stderr, "Cannot write the hills scene into %s\n", argv[1]);
    return written ? 0 : 1;
}
