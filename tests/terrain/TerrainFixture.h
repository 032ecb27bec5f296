#pragma once
#include <gtest/gtest.h>

#include "physics/bullet/BulletPhysicsDriver.h"
#include "scene/World.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "terrain/Terrain.h"
#include "terrain/TerrainPatch.h"

// A current world on the Bullet driver, with a graphics driver that needs no
// adapter; released at the end, and with it the terrain the test made in it.
class TerrainTest : public testing::Test
{
protected:
    TerrainTest() : world(World::Create()) {}
    ~TerrainTest() override
    {
        world->Release();
        World::SetCurrent(nullptr);
    }

    // A terrain of the world (the world releases it).
    Terrain* Make(int size)
    {
        Terrain* terrain = Terrain::Create(size);
        EXPECT_NE(nullptr, terrain) << size;
        return terrain;
    }

    static unsigned short Sample(Terrain* terrain, int x, int z)
    {
        return terrain->GetSamples()[static_cast<size_t>(z) * terrain->GetSize() + x];
    }

    ScopedCurrent<CpuGraphicsDriver> graphics;
    ScopedCurrent<BulletPhysicsDriver> physics;
    World* world;
};
