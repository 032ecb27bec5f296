#pragma once

class Camera;
class Entity;

// The entity kinds the OpenGL driver makes (its camera now) live with the
// entities, above the scene, which sits above this driver: the program
// registers how to make them here (app/Defaults.cpp). Unregistered, the
// driver makes none.
struct OpenGLEntityKinds
{
    // A new camera of the driver's class, parented to parent (kept global) when given.
    Camera* (*camera)(Entity* parent) = nullptr;

    // The table in force.
    static OpenGLEntityKinds current;
};
