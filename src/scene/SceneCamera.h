#pragma once
#include "core/LinkedList.h"
#include "scene/OctreeNode.h"

class AABB;
class Entity;
class RenderingCamera;
class Vec3;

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
    // The entity whose projected shadow the camera renders; null for other cameras.
    virtual Entity* GetProjectedShadowOwner() { return nullptr; }
    // The camera as instance batches receive it.
    virtual RenderingCamera* GetRenderingCamera() = 0;
    // The debug views of the entities' drawing: their global boxes, their physics shapes.
    virtual bool GetDebugEntityBoxesMode() = 0;
    virtual bool GetDebugPhysicsMode() = 0;
    // Draws one box at once (a unit cube scaled and placed), filled or as its outline.
    virtual void DrawBox(const AABB& box, bool outline) = 0;
    // Keeps a brush's global position as an editor handle when the camera collects them;
    // a selected brush's goes apart.
    virtual void AddBrushPoint(const Vec3& position, bool selected) = 0;

    ListLink<SceneCamera> cameralink;  // in the world's camera list
};
