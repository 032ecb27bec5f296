#pragma once
#include "core/LinkedList.h"

class Entity;

// A model as the world sees it. Models are entities of a subsystem above the
// scene: each joins its world's model list through this interface while it
// is constructed and leaves it in its destructor.
class SceneModel
{
public:
    virtual ~SceneModel() = default;
    // The model itself.
    virtual Entity* GetEntity() = 0;

    ListLink<SceneModel> modellink;  // in the world's model list
};
