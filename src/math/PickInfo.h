#pragma once
#include <string>

#include "core/Object.h"
#include "core/Watch.h"
#include "math/Vec3.h"

class Entity;
class Face;
class Surface;

// The result of a pick: where a segment met what, filled by World::Pick,
// Entity::Pick, the octree, surfaces, convex hulls and physics shapes (it
// lives with the math values so that all of them, below the scene, can). A
// pick overwrites what it finds and leaves the other fields as they were. The
// pointers hold no references and turn null when what they name is destroyed:
// a result kept past a release never hands out a dead object.
class PickInfo : public Object
{
public:
    PickInfo() = default;
    PickInfo(const PickInfo& other) = default;
    PickInfo& operator=(const PickInfo& other) = default;

    std::string GetClassName() const override { return "PickInfo"; }
    // "{position=...,normal=...,entity=...,surface=...,triangle=n}" (the face is not shown).
    std::string Debug() override;

    Vec3 position;               // global hit position
    Vec3 normal;                 // surface normal at the hit
    Watch<Entity> entity;    // the entity hit
    Watch<Surface> surface;  // the surface hit, for polygon picks
    Watch<Face> face;        // the brush face hit
    int triangle = -1;           // triangle index within surface; -1 when none
};
