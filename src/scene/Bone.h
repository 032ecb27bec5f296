#pragma once
#include "scene/Entity.h"

// A node of an animated skeleton. Its index selects its entry in the bone
// table of the root of its loaded model file.
class Bone : public Entity
{
public:
    // In the current world; under parent keeping its local transform.
    static Bone* Create(Entity* parent = nullptr);

    Bone();
    // Leaves the bone table that holds it.
    ~Bone() override;

    std::string GetClassName() const override { return "Bone"; }
    Entity* Copy(bool recursive = true) override;
    Entity* Instance(bool recursive = true) override;
    // Enters root's bone table at its index (growing it), then its children do.
    void RegisterBones(Entity* root) override;

    int boneindex = -1;
    Mat4 inversebindmatrix;       // inverse of the bone's global matrix times the root's, from the model reader
    float skinningmatrix[16]{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

private:
    Entity* Duplicate(bool recursive, int mode);
};
