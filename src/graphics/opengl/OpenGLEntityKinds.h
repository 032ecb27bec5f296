#pragma once

class Camera;
class DirectionalLight;
class Entity;
class Model;
class PointLight;
class SpotLight;

// The entity kinds the OpenGL driver makes (its cameras, lights and models) live with the
// entities, above the scene, which sits above this driver: the program
// registers how to make them here (app/Defaults.cpp). Unregistered, the
// driver makes none.
struct OpenGLEntityKinds
{
    // A new camera of the driver's class, parented to parent (kept global) when given.
    Camera* (*camera)(Entity* parent) = nullptr;
    // A new empty model in the current world.
    Model* (*model)() = nullptr;
    // New lights of the driver's classes in the current world, without a parent.
    DirectionalLight* (*directionallight)() = nullptr;
    PointLight* (*pointlight)() = nullptr;
    SpotLight* (*spotlight)() = nullptr;

    // The table in force.
    static OpenGLEntityKinds current;
};
