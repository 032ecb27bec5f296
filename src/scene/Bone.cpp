#include "scene/Bone.h"

namespace {
// Clears the entry of table that holds bone, when the table is long enough.
void Unregister(Entity* root, int index, Bone* bone)
{
    if (root == nullptr || index < 0 || index >= static_cast<int>(root->bones.size())) return;
    if (root->bones[index] == bone) root->bones[index] = nullptr;
}
}

Bone* Bone::Create(Entity* parent)
{
    Bone* bone = new Bone;
    if (parent != nullptr) bone->SetParent(parent, false);
    return bone;
}

Bone::Bone()
{
    SetClass(BoneClass);
}

Bone::~Bone()
{
    if (boneindex >= 0)
    {
        Unregister(GetFileRoot(), boneindex, this);
        // The root that registered the bone, also when the bone has moved away from it.
        Unregister(skeletonroot, boneindex, this);
    }
    boneindex = -1;
    skeletonroot = nullptr;
}

Entity* Bone::Copy(bool recursive)
{
    return Duplicate(recursive, 1);
}

Entity* Bone::Instance(bool recursive)
{
    return Duplicate(recursive, 0);
}

Entity* Bone::Duplicate(bool recursive, int mode)
{
    Bone* bone = Create(nullptr);
    bone->boneindex = boneindex;
    bone->inversebindmatrix = inversebindmatrix;
    CopyTo(bone, mode);
    if (recursive) CopyKids(bone, mode);
    return bone;
}

void Bone::RegisterBones(Entity* root)
{
    skeletonroot = root;
    if (boneindex >= 0 && root != nullptr)
    {
        if (static_cast<int>(root->bones.size()) < boneindex + 1) root->bones.resize(boneindex + 1, nullptr);
        root->bones[boneindex] = this;
    }
    kids.ForEach([root](Entity* child) { child->RegisterBones(root); });
}
