/*
 * Sets up a camera's clipmap render targets, picks their size from the driver, and hands them out
 * by level, with null for a level outside the range.
 */
#include "terrain/TerrainCache.h"

#include <algorithm>

#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"

namespace {
const int SmallCacheSize = 1024;
const int LargeCacheSize = 2048;
}

TerrainCache::TerrainCache(int size, int levels, int colortextures)
    : size(size), levels(std::clamp(levels, 0, MaxLevels))
{
    colortextures = std::clamp(colortextures, 1, MaxColorTextures);
    // Both flag arrays are filled up to MaxLevels, so entries beyond the levels in use are set
    // too.
    for (int level = 0; level < MaxLevels; ++level)
    {
        dirty[level] = true;
        mipmapspending[level] = false;
    }
    // Plain levels would be the constructor's parameter, still unclamped; looping to it could run
    // past the end of buffers.
    for (int level = 0; level < this->levels; ++level)
    {
        buffers[level] = Ref<Buffer>::Adopt(Buffer::Create(size, size, colortextures, 0, 0));
        if (buffers[level] == nullptr) continue;
        for (int index = 0; index < colortextures; ++index)
            if (Texture* texture = buffers[level]->GetColorTexture(index)) texture->SetFilter(Texture::Smooth);
    }
}

TerrainCache::~TerrainCache() = default;

int TerrainCache::SizeFor(GraphicsDriver* driver)
{
    if (driver->GetVendor() == GraphicsDriver::IntelVendor) return SmallCacheSize;
    if (driver->IsSoftwareRasteriser()) return SmallCacheSize;
    return LargeCacheSize;
}

Buffer* TerrainCache::GetBuffer(int level) const
{
    return level >= 0 && level < levels ? buffers[level].Get() : nullptr;
}
