// Surface: skinning by the bones of an animated model.
#include <algorithm>
#include <vector>

#include "graphics/SkinningPose.h"
#include "graphics/Surface.h"

namespace {
// The bone matrix list feeds one uniform buffer of 16384 bytes: 256 matrices.
const size_t MaxSkinningBones = 256;
const int FloatsPerMatrix = 16;
const float IdentityElements[FloatsPerMatrix] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The x, y, z parts of the four rows of m; the w entries of out are left as they were.
void StoreAffine(const Mat4& m, float* out)
{
    const Vec4* rows[4] = {&m.i, &m.j, &m.k, &m.t};
    for (int r = 0; r < 4; ++r)
    {
        out[r * 4] = rows[r]->x;
        out[r * 4 + 1] = rows[r]->y;
        out[r * 4 + 2] = rows[r]->z;
    }
}

// The affine product: b applied first, then a (w parts ignored).
Mat4 Affine(const Mat4& a, const Mat4& b)
{
    Mat4 result;
    const Vec4* rows[3] = {&b.i, &b.j, &b.k};
    Vec4* out[3] = {&result.i, &result.j, &result.k};
    for (int r = 0; r < 3; ++r)
    {
        const Vec4& v = *rows[r];
        out[r]->x = v.x * a.i.x + v.y * a.j.x + v.z * a.k.x;
        out[r]->y = v.x * a.i.y + v.y * a.j.y + v.z * a.k.y;
        out[r]->z = v.x * a.i.z + v.y * a.j.z + v.z * a.k.z;
    }
    result.t.x = b.t.x * a.i.x + b.t.y * a.j.x + b.t.z * a.k.x + a.t.x;
    result.t.y = b.t.x * a.i.y + b.t.y * a.j.y + b.t.z * a.k.y + a.t.y;
    result.t.z = b.t.x * a.i.z + b.t.y * a.j.z + b.t.z * a.k.z + a.t.z;
    return result;
}
}

void Surface::UpdateSkinning(const SkinningPose& pose)
{
    // At most the bones one uniform buffer holds; a model with more skins its first 256.
    size_t count = std::min(pose.bones.size(), MaxSkinningBones);
    Mat4 inverse = pose.matrix.Inverse();
    bool onadapter = DrawsBones();
    if (pose.bonematrices != nullptr)
    {
        std::vector<float>& list = *pose.bonematrices;
        size_t before = list.size() / FloatsPerMatrix;
        list.resize(count * FloatsPerMatrix);
        for (size_t i = before; i < count; ++i)
            std::copy(IdentityElements, IdentityElements + FloatsPerMatrix, list.begin() + i * FloatsPerMatrix);
    }

    for (size_t i = 0; i < count; ++i)
    {
        const SkinningBone& bone = pose.bones[i];
        if (bone.matrix == nullptr || bone.offset == nullptr)
        {
            // No bone has this number (any more): its vertices stay in the
            // model's space rather than following a bone that was destroyed.
            if (onadapter && pose.bonematrices != nullptr)
                std::copy(IdentityElements, IdentityElements + FloatsPerMatrix,
                          pose.bonematrices->begin() + i * FloatsPerMatrix);
            continue;
        }
        Mat4 skin = Affine(Affine(inverse, *bone.matrix), *bone.offset);
        if (onadapter)
        {
            if (pose.bonematrices != nullptr) StoreAffine(skin, pose.bonematrices->data() + i * FloatsPerMatrix);
        }
        else if (bone.skinmatrix != nullptr)
        {
            StoreAffine(skin, bone.skinmatrix);
        }
    }
    if (onadapter) return;

    // On the processor: positions and normals deformed into copies, which the
    // surface draws instead of its own arrays.
    if (positions == nullptr || normals == nullptr || boneweights == nullptr || boneindices == nullptr) return;
    int vertices = CountVertices();
    // Made where missing, and again when vertices were added since.
    if (skinnedpositions == nullptr || skinnedpositions->CountVertices() != vertices)
        skinnedpositions.reset(positions->Copy());
    if (skinnednormals == nullptr || skinnednormals->CountVertices() != vertices)
        skinnednormals.reset(normals->Copy());
    const float* p = Floats(positions);
    const float* n = Floats(normals);
    const unsigned char* weights = reinterpret_cast<const unsigned char*>(boneweights->data->GetBuffer());
    const unsigned char* bones = reinterpret_cast<const unsigned char*>(boneindices->data->GetBuffer());
    float* skinnedp = Floats(skinnedpositions);
    float* skinnedn = Floats(skinnednormals);
    for (int v = 0; v < vertices; ++v)
    {
        float sump[3] = {0, 0, 0};
        float sumn[3] = {0, 0, 0};
        float total = 0;
        for (int slot = 0; slot < 4; ++slot)
        {
            int w = weights[v * 4 + slot];
            size_t b = bones[v * 4 + slot];
            if (w == 0 || b >= count || pose.bones[b].skinmatrix == nullptr || pose.bones[b].matrix == nullptr)
                continue;
            const float* m = pose.bones[b].skinmatrix;
            float f = w / 255.0f;
            const float* pv = p + v * 3;
            const float* nv = n + v * 3;
            for (int q = 0; q < 3; ++q)
            {
                sump[q] += (pv[0] * m[q] + pv[1] * m[4 + q] + pv[2] * m[8 + q] + m[12 + q]) * f;
                sumn[q] += (nv[0] * m[q] + nv[1] * m[4 + q] + nv[2] * m[8 + q]) * f;
            }
            total += f;
        }
        if (total == 0) continue;
        for (int q = 0; q < 3; ++q)
        {
            skinnedp[v * 3 + q] = sump[q] / total;
            skinnedn[v * 3 + q] = sumn[q] / total;
        }
    }
    for (VertexArray* array : {skinnedpositions.get(), skinnednormals.get()})
    {
        array->dynamic = true;
        array->SetModified();
        array->Upload();
    }
}
