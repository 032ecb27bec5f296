#pragma once
#include "scene/Entity.h"

// A point with a range and a force, registered in its world's attractor list.
class Attractor : public Entity
{
public:
    // In the current world, under parent keeping its global transform.
    static Attractor* Create(float range = 10, float force = 1, Entity* parent = nullptr);

    Attractor();
    ~Attractor() override;

    int GetClass() const override { return AttractorClass; }
    std::string GetClassName() const override { return "Attractor"; }
    // Attractors are never copied.
    Entity* Copy(bool) override { return nullptr; }
    Entity* Instance(bool) override { return nullptr; }

    virtual void SetRange(float range = 10) { this->range = range; }
    virtual float GetRange() { return range; }
    virtual void SetForce(float force = 1) { this->force = force; }
    virtual float GetForce() { return force; }
    // The default argument (false) differs from a new attractor's flag (true): both are the script API's.
    virtual void SetAlphaMode(bool mode = false) { alphamode = mode; }
    virtual bool GetAlphaMode() { return alphamode; }

    float range = 10;
    float force = 1;
    bool alphamode = true;  // the falloff flag; the script field fadeOut
    ListLink<Attractor> attractorlink;  // position in the world's attractor list
    World* attractorworld = nullptr;    // the world whose list holds it
};
