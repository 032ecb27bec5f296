#pragma once
#include <vector>

#include "math/Mat4.h"

// What skinning reads of an animated model, and where it writes: the model's
// global matrix, one entry per bone number, and the model's bone matrix list.
// The scene fills it from the model entity and its bones (Entity::GetSkinningPose);
// the pointers are the entities' own fields and live as long as they do.
struct SkinningBone
{
    const Mat4* matrix = nullptr;  // the bone's global matrix; null: no bone has this number
    const Mat4* offset = nullptr;  // its inverse bind matrix
    float* skinmatrix = nullptr;   // its 16 floats of skin matrix, for skinning on the processor
};

struct SkinningPose
{
    Mat4 matrix;                              // the model's global matrix
    std::vector<SkinningBone> bones;          // by bone number
    std::vector<float>* bonematrices = nullptr;  // the model's list, 16 floats per bone, resized by skinning
};
