#pragma once
#include "core/Ref.h"
#include "entities/CameraTerrainCache.h"
#include "graphics/Buffer.h"
#include "graphics/Texture.h"
#include "math/Vec2.h"
#include "math/iVec.h"

class GraphicsDriver;

// A camera's clipmap levels: square render targets centred on the camera that
// the terrain paints its layers into, level 0 over the whole terrain and each
// further level a smaller square around the camera. A level is painted again
// only when it is dirty (new, invalidated) or the camera moved it into
// another cell; its mipmaps are rebuilt after every painting.
//
// For the terrain's shader the levels' colours can also be gathered into the
// layers of one array texture: it then reads the level a pixel needs with one
// sample instead of a branch per level (a rasteriser on the processor runs
// every branch for every pixel).
class TerrainCache : public CameraTerrainCache
{
public:
    static constexpr int MaxLevels = 7;
    static constexpr int MaxColorTextures = 2;  // layer colour, layer normal

    // levels render targets of size x size texels with colortextures (1 or 2)
    // colour textures each, smooth, no depth; every level dirty. Levels and
    // colour textures are clamped to what the cache holds. A level the
    // driver refuses stays null and is never painted.
    TerrainCache(int size, int levels = MaxLevels, int colortextures = MaxColorTextures);
    ~TerrainCache() override;
    TerrainCache(const TerrainCache&) = delete;
    TerrainCache& operator=(const TerrainCache&) = delete;

    // The size the cameras of a driver make their caches: 1024 on Intel
    // adapters and on software rasterisers (llvmpipe and its kin, where
    // every texel is painted on the processor), 2048 on others.
    static int SizeFor(GraphicsDriver* driver);

    int GetSize() const { return size; }
    int CountLevels() const { return levels; }
    // Not counted; null outside the levels.
    Buffer* GetBuffer(int level) const;
    // After a level's painting: its mipmaps.
    void FinishPainting(int level);
    // Colour 0 of every level with its mipmaps, level i in layer i: made on
    // the first call, then every level painted since is copied into its
    // layer. Not counted; null when the driver has no array textures.
    Texture* GatherLevelColors();

    Ref<Buffer> buffers[MaxLevels];
    Vec2 position;                     // the camera's global x and z at the last painting
    iVec2 cells[MaxLevels + 1];        // per level, the cell it was last centred on
    bool dirty[MaxLevels];             // the level must be painted again
    bool mipmapspending[MaxLevels];    // painted, mipmaps not yet rebuilt

private:
    int size;
    int levels;
    Ref<Texture> levelcolors;
    bool gathered[MaxLevels];          // the level's layer of levelcolors holds its last painting
};
