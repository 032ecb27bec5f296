#pragma once

// The scene file's versions: each is the first version of the file that
// holds what its name says. The reader accepts Map::OldestVersion to
// Map::NewestVersion (Map::AcceptsVersion).
namespace MapFormat {
// The header and the environment.
constexpr int ConnectionsVersion = 4;  // the script connections, and their field in entity records
constexpr int SecondLightmapVersion = 14;  // lightmaps come in pairs
// The ambient light, world size and gravity; the first that applies the last two.
constexpr int AmbientVersion = 16;
constexpr int SectionsVersion = 17;  // a terrain and a navigation section (and their header offsets)
constexpr int TerrainScaleVersion = 18;  // the terrain's scale (older files have the old scale)
constexpr int WorldSizeVersion = 20;
constexpr int IgnoredLineVersion = 22;
constexpr int PostEffectsVersion = 23;
// Fields of the entity records.
constexpr int PhysicsModeVersion = 5;
constexpr int CharacterAngleVersion = 8;
constexpr int ShadowModeVersion = 9;
constexpr int RecordLengthVersion = 10;
constexpr int LightRangeVersion = 11;
constexpr int IntensityVersion = 12;
constexpr int ViewRangeVersion = 15;
constexpr int OcclusionVersion = 19;
constexpr int MatrixVersion = 21;
constexpr int CameraPostEffectsVersion = 23;
}
