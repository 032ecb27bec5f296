#pragma once
#include "core/LinkedList.h"

class Entity;

// A light as the world and the shadow casters see it. Lights are entities of
// a subsystem above the scene: each joins its world's light list and the list
// of its kind through this interface while it is constructed, and leaves them
// in its destructor. Shadow casters link themselves to the point and spot
// lights whose boxes they touch, and drop the link, through it.
class SceneLight
{
public:
    virtual ~SceneLight() = default;
    // The light itself.
    virtual Entity* GetEntity() = 0;
    // Marks the shadows of the given shadow-mode bits for a redraw.
    virtual void InvalidateShadows(int modes) = 0;
    // Takes caster into the caster set of each of its shadow-mode bits (Static,
    // Dynamic); false when it was in them already, its mode has neither or the
    // light's own shadow mode is 0.
    virtual bool LinkCaster(Entity* caster) = 0;
    // Drops caster from the caster sets; false when it was in none.
    virtual bool UnlinkCaster(Entity* caster) = 0;

    ListLink<SceneLight> lightlink;  // in the world's light list
    ListLink<SceneLight> kindlink;   // in the world's list of the light's kind
};
