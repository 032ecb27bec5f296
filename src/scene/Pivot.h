#pragma once
#include "scene/Entity.h"

// An invisible node for grouping and attaching.
class Pivot : public Entity
{
public:
    // In the current world; under parent keeping its local transform.
    static Pivot* Create(Entity* parent = nullptr);

    Pivot();

    std::string GetClassName() const override { return "Pivot"; }
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // The entity record followed by the children; read by ReadRecord (Entity::Read as well).
    void Write(Stream* stream) override;
    bool ReadRecord(Stream* stream) override;
};
