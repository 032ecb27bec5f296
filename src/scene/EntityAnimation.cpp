// Entity animation: keyframed local transforms played, blended, loaded, copied, cut and removed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Debug.h"
#include "files/Asset.h"
#include "math/Math.h"
#include "scene/Entity.h"
#include "scene/ModelFiles.h"

namespace {
// A key: local position x, y, z, then the local rotation quaternion x, y, z, w.
const size_t FloatsPerKey = 7;

size_t KeyCount(const std::vector<float>& sequence)
{
    return sequence.size() / FloatsPerKey;
}

Vec3 KeyPosition(const std::vector<float>& sequence, size_t key)
{
    const float* k = sequence.data() + key * FloatsPerKey;
    return Vec3(k[0], k[1], k[2]);
}

Quat KeyRotation(const std::vector<float>& sequence, size_t key)
{
    const float* k = sequence.data() + key * FloatsPerKey + 3;
    return Quat(k[0], k[1], k[2], k[3]);
}

// Where a frame falls among a sequence's keys: the key before it, the key
// after it and the share of the way between them. The limbs of a skeleton
// mostly hold as many keys as their root, so a walk over the hierarchy works
// the wrap out again only when the count changes.
struct KeySpan
{
    size_t keys = 0;  // the key count the span was found for; 0 before the first
    size_t f0 = 0;
    size_t f1 = 0;
    float t = 0;
};

void Locate(double frame, size_t keys, KeySpan& span)
{
    if (span.keys == keys) return;
    double f = Math::Mod(frame, static_cast<double>(keys));
    double whole = std::floor(f);
    span.t = static_cast<float>(f - whole);
    span.f0 = static_cast<size_t>(whole);
    // A frame just below a multiple of the key count can round up to the count itself.
    if (span.f0 >= keys) span.f0 = 0;
    span.f1 = span.t > 0 ? span.f0 + 1 : span.f0;
    // The last key blends into the first.
    if (span.f1 > keys - 1) span.f1 = 0;
    span.keys = keys;
}

// Stores the entity's local pose at the frame, and its descendants' when
// recursive; the matrices wait for the caller's unlock. Nothing here calls
// out, so the walk over the children needs no guard against changes.
void Pose(Entity* entity, double frame, float blend, int sequence, bool recursive, KeySpan& span)
{
    const std::vector<std::vector<float>>& sequences = entity->sequences;
    size_t keys = sequence >= 0 && static_cast<size_t>(sequence) < sequences.size() ? KeyCount(sequences[sequence]) : 0;
    if (keys > 0 && blend > 0 && std::isfinite(frame))
    {
        Locate(frame, keys, span);
        const std::vector<float>& played = sequences[sequence];
        float t = span.t;
        Vec3 pose = KeyPosition(played, span.f0) * (1 - t) + KeyPosition(played, span.f1) * t;
        Quat turn = KeyRotation(played, span.f0).Slerp(KeyRotation(played, span.f1), t);
        if (blend < 1)
        {
            pose = entity->position * (1 - blend) + pose * blend;
            turn = entity->quat.Slerp(turn, blend);
        }
        entity->position = pose;
        entity->quat = turn;
        entity->rotation = Vec3(entity->quat);
    }
    if (!recursive) return;
    for (Entity* child = entity->kids.Front(); child != nullptr; child = Entity::KidList::Next(child))
        Pose(child, frame, blend, sequence, recursive, span);
}
}

int Entity::CountAnimations()
{
    return static_cast<int>(sequences.size());
}

int Entity::GetAnimationLength(int sequence, bool recorded)
{
    if (sequence < 0 || sequence >= CountAnimations()) return 0;
    if (!recorded) return static_cast<int>(KeyCount(sequences[sequence]));
    if (sequence >= static_cast<int>(sequencelengths.size())) return 0;
    return sequencelengths[sequence];
}

Mat4 Entity::GetAnimationFrame(int frame, int sequence)
{
    Mat4 matrix;
    if (sequence < 0 || sequence >= CountAnimations()) return matrix;
    const std::vector<float>& keys = sequences[sequence];
    if (frame < 0 || static_cast<size_t>(frame) >= KeyCount(keys)) return matrix;
    matrix.SetTRS(KeyPosition(keys, frame), KeyRotation(keys, frame), Vec3(1, 1, 1));
    return matrix;
}

void Entity::SetAnimationFrame(double frame, float blend, int sequence, bool recursive)
{
    if (parent == nullptr) shadowredraw = true;
    // The whole hierarchy is posed under this one lock, so only its unlock rebuilds the matrices.
    LockMatrix();
    KeySpan span;
    Pose(this, frame, blend, sequence, recursive, span);
    UnlockMatrix();
}

int Entity::LoadAnimation(const std::string& path)
{
    Entity* model = ModelFiles::Load(path, Asset::Unmanaged);
    if (model == nullptr) return -1;
    CopyAnimations(model);
    model->Release();
    return CountAnimations() - 1;
}

void Entity::CopyAnimations(Entity* source)
{
    if (source == nullptr) return;
    // Copied before appending: the source may be this entity.
    std::vector<std::vector<float>> added = source->sequences;
    std::vector<int> lengths = source->sequencelengths;
    lengths.resize(added.size(), 0);
    sequencelengths.resize(sequences.size(), 0);
    sequences.insert(sequences.end(), added.begin(), added.end());
    sequencelengths.insert(sequencelengths.end(), lengths.begin(), lengths.end());
    int count = std::min(CountChildren(), source->CountChildren());
    // Children are matched by position, newest first, as GetChild counts them.
    Entity* child = kids.Front();
    Entity* from = source->kids.Front();
    for (int i = 0; i < count; ++i)
    {
        child->CopyAnimations(from);
        child = KidList::Next(child);
        from = KidList::Next(from);
    }
}

int Entity::ExtractAnimationSequence(int sequence, int start, int length)
{
    if (sequence < 0 || sequence >= CountAnimations()) return -1;
    std::vector<float> extracted;
    if (start >= 0)
    {
        const std::vector<float>& keys = sequences[sequence];
        long long end = std::min(static_cast<long long>(start) + length, static_cast<long long>(KeyCount(keys)));
        if (end > start)
            extracted.assign(keys.begin() + static_cast<long long>(start) * FloatsPerKey,
                             keys.begin() + end * static_cast<long long>(FloatsPerKey));
    }
    sequencelengths.resize(sequences.size(), 0);
    sequences.push_back(std::move(extracted));
    sequencelengths.push_back(length);
    kids.ForEach([=](Entity* child) { child->ExtractAnimationSequence(sequence, start, length); });
    return CountAnimations() - 1;
}

void Entity::RemoveAnimationSequence(int sequence)
{
    Debug::Assert(sequence >= 0);
    if (sequence < CountAnimations())
    {
        sequences.erase(sequences.begin() + sequence);
        if (sequence < static_cast<int>(sequencelengths.size()))
            sequencelengths.erase(sequencelengths.begin() + sequence);
    }
    kids.ForEach([sequence](Entity* child) { child->RemoveAnimationSequence(sequence); });
}

Bone* Entity::GetBone(int index)
{
    if (index < 0 || index >= static_cast<int>(bones.size())) return nullptr;
    return bones[index];
}
