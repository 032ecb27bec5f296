#pragma once

class Camera;
class Entity;
class Model;

// The entity kinds the OpenGL driver makes (its cameras and models) live with the
// entities, above the scene, which sits above this driver: the program
// registers how to make them here (app/Defaults.cpp). Unregistered, the
// driver makes none.
struct OpenGLEntityKinds
{
    // A new camera of the driver's class, parented to parent (kept global) when given.
    Camera* (*camera)(Entity* parent) = nullptr;
    // A new empty model in the current world.
    Model* (*model)() = nullptr;

    // The table in force.
    static OpenGLEntityKinds current;
};
