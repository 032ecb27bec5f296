#pragma once
#include "core/LinkedList.h"

class Entity;

// A particle emitter as the world sees it. Emitters are entities of a
// subsystem above the scene: each joins its world's emitter list through this
// interface while it is constructed and leaves it in its destructor.
class SceneEmitter
{
public:
    virtual ~SceneEmitter() = default;
    // The emitter itself.
    virtual Entity* GetEntity() = 0;

    ListLink<SceneEmitter> emitterlink;  // in the world's emitter list
};
