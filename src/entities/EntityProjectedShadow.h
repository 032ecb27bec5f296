#pragma once
#include "core/Ref.h"
#include "core/Watch.h"
#include "scene/ProjectedShadow.h"

class Buffer;
class Camera;
class Entity;
class Model;
class Surface;

// A root entity's projected shadow: an orthographic camera renders the entity
// from the world's shadow direction into a 256-texel buffer, which is drawn
// down into a 128-texel one; a model gathers the geometry under the camera's
// box (the receivers) and shows the small picture on it through the
// projected-shadow shader, cut to the camera's box by six clip planes.
//
// The camera and the model are root entities of the owner's world whose
// creator's reference is held here. It cannot be a Ref: like any entity's, a
// world clear may take it (a release) or destroy the object whatever its
// count. Each object, as its destruction begins, tells the owner (Forget),
// which drops to shadow mode 0; the watches never name a destroyed object, and
// the destructor gives back only a reference no clear took.
class EntityProjectedShadow : public ProjectedShadow
{
public:
    static constexpr int CasterBufferSize = 256;
    static constexpr int ShadowBufferSize = 128;

    // Makes the camera, the buffers and the model in the owner's world.
    explicit EntityProjectedShadow(Entity* owner);
    ~EntityProjectedShadow() override;

    void Restore() override;
    void Drop() override;
    void UpdateCamera() override;
    void Update() override;
    bool Active() override;
    void Forget(Entity* object) override;

    // The edge of the square the camera sees: the owner's recursive box radius with a margin.
    float GetExtent();

    Entity* const owner;         // it owns this
    Watch<Camera> camera;        // with the creator's reference
    Watch<Model> model;          // with the creator's reference
    Surface* surface = nullptr;  // the model's one surface; the model holds it
    Ref<Buffer> casterbuffer;    // the entity rendered from the light
    Ref<Buffer> shadowbuffer;    // what the model shows

private:
    // Makes the buffers that are missing and gives the model's material the shadow picture.
    void MakeBuffers();
    // World box walk: the receivers under the camera add their geometry to the surface.
    static void GatherReceivers(Entity* receiver, void* shadow);
    void Gather(Entity* receiver, ShadowReceiver& gathered);

    ShadowReceiver gathering{};  // of the running Update
};
