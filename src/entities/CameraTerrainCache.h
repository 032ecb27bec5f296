#pragma once

// What a camera keeps of the terrain's drawing for it: the terrain, which sits
// above the cameras, makes it (terrain/TerrainCache.h) and the camera owns it,
// deleting it when it goes. Its destructor is its one virtual operation.
class CameraTerrainCache
{
public:
    virtual ~CameraTerrainCache() = default;
};
