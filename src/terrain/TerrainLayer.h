#pragma once
#include <list>
#include <memory>

#include "core/Ref.h"
#include "graphics/Texture.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

// One of a terrain's sixteen texture layers: what the clipmaps paint where
// the layer's alpha map channel says. Lives inside its terrain.
class TerrainLayer
{
public:
    static constexpr int Slots = 3;  // 0 diffuse, 1 normal, 2 displacement

    virtual ~TerrainLayer() = default;

    Ref<Texture> textures[Slots];
    Vec2 scale{2, 2};                     // texture repeat length along x and z, world units
    Vec3 slopeconstraints{0, 90, 5};      // handed unchanged to the clipmap painting
    Vec3 heightconstraints{0, 10000, 5};  // world units
};

// An entry placed on the terrain: kept for the terrain's life, drawn by nothing yet.
class Stamp
{
public:
    virtual ~Stamp() = default;

    Vec2 position;
    float value = 0;
    Vec2 size{1, 1};
    Vec4 color;
    float radius = 0;  // half the length of size
};

// One of a terrain's sixty-four stamp layers: three textures and the stamps placed with them.
class StampLayer
{
public:
    virtual ~StampLayer() = default;

    Ref<Texture> textures[TerrainLayer::Slots];
    // In creation order; the layer owns them.
    std::list<std::unique_ptr<Stamp>> stamps;
};
