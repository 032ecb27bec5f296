// Entity: what the skinning of its surfaces reads of a model root.
#include "scene/Bone.h"
#include "scene/Entity.h"

SkinningPose Entity::GetSkinningPose()
{
    SkinningPose pose;
    pose.matrix = Mat4(mat.i, mat.j, mat.k, mat.t);
    pose.bones.resize(bones.size());
    for (size_t n = 0; n < bones.size(); ++n)
    {
        Bone* bone = bones[n];
        if (bone == nullptr) continue;
        pose.bones[n].matrix = &bone->mat;
        pose.bones[n].offset = &bone->inversebindmatrix;
        pose.bones[n].skinmatrix = bone->skinningmatrix;
    }
    pose.bonematrices = &bonematrices;
    return pose;
}
