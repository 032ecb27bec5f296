#pragma once
#include "core/LinkedList.h"
#include "scene/OctreeNode.h"

class Entity;

// A camera as the world sees it. Cameras are entities of a subsystem above
// the scene: they join their world's camera list through this interface, and
// the world's render, the entities' drawing and the octree's walk reach them
// through it.
class SceneCamera : public OctreeView
{
public:
    // The camera itself, as scripts and hooks receive it.
    virtual Entity* GetEntity() = 0;
    // Whether World::Render renders it: not hidden, with a projection, and
    // neither a light nor a camera of an entity's projected shadow.
    virtual bool RendersWithWorld() = 0;
    // Renders the camera's view of its world into the current render target.
    virtual void RenderView() = 0;

    ListLink<SceneCamera> cameralink;  // in the world's camera list
};
