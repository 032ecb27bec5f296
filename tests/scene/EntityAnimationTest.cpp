// Entity animation on small hand-built hierarchies: frames wrapping and
// blending between keys, blending from the current pose, one matrix rebuild
// per entity, a skeleton's poses against a limb-by-limb reference, lengths
// recorded and counted, cutting, removing and copying sequences.
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "math/Math.h"
#include "scene/SceneFixture.h"

namespace {
// One pose in readable form. The tests write yaw in degrees, while the stored form holds a
// quaternion; Sequence converts one into the other.
struct Key
{
    Vec3 position;
    float yaw;  // rotation about y, degrees
};

// Flattens keys into the stored layout of seven floats each: x, y, z, then the quaternion's x, y,
// z, w. Four keys give 28 floats, and an empty list gives an empty sequence. KeyXs and
// PoseReference rely on the same stride of 7.
std::vector<float> Sequence(const std::vector<Key>& keys)
{
    std::vector<float> floats;
    for (const Key& key : keys)
    {
        Quat q(Vec3(0, key.yaw, 0));
        floats.insert(floats.end(), {key.position.x, key.position.y, key.position.z, q.x, q.y, q.z, q.w});
    }
    return floats;
}

// n keys whose x positions are their numbers.
std::vector<float> Numbered(int n)
{
    std::vector<Key> keys;
    for (int i = 0; i < n; ++i) keys.push_back({Vec3(static_cast<float>(i), 0, 0), 0});
    return Sequence(keys);
}

// Both lists are extended together because they share their index: a sequence has its recorded
// length at the same place in the other list. The length is a separate argument so that a test can
// record one that differs from the number of keys.
void Give(Entity* entity, const std::vector<float>& keys, int length)
{
    entity->sequences.push_back(keys);
    entity->sequencelengths.push_back(length);
}

Mat4 Local(const Vec3& position, float yaw)
{
    Mat4 m;
    m.SetTRS(position, Quat(Vec3(0, yaw, 0)), Vec3(1, 1, 1));
    return m;
}

// Counts the matrix rebuilds of each entity through its matrix-changed hook.
std::map<Entity*, int> rebuilds;
// A missing map entry starts at 0, so the first call makes it 1. An entity that was never rebuilt
// stays out of the map, which lets a test check for no rebuild with empty().
void CountRebuild(Entity* entity)
{
    ++rebuilds[entity];
}
void CountRebuilds(Entity* entity)
{
    entity->AddHook(Object::UpdateMatrixHook, reinterpret_cast<HookFunction>(CountRebuild));
}

// The x position of each key of a sequence.
std::vector<float> KeyXs(const std::vector<float>& keys)
{
    std::vector<float> xs;
    // Writing the condition as i + 7 <= size() keeps it right for an empty sequence, where the
    // unsigned size() - 7 would wrap round.
    for (size_t i = 0; i + 7 <= keys.size(); i += 7) xs.push_back(keys[i]);
    return xs;
}
}

// Four keys around a square, turning a quarter at each.
const std::vector<Key> Square = {{Vec3(0, 0, 0), 0}, {Vec3(10, 0, 0), 90}, {Vec3(10, 10, 0), 180}, {Vec3(0, 10, 0), 270}};

TEST_F(SceneTest, AnimationFramesWrapAndBlendBetweenKeys)
{
    struct Case
    {
        double frame;
        Vec3 position;
        float yaw;
    };
    // Frame 1.25 lies a quarter of the way from key 1 to key 2: y is 0.25 * 10 = 2.5 and the yaw
    // is 90 + 0.25 * 90 = 112.5. Frame 9 wraps to 9 - 2 * 4 = 1.
    const Case cases[] = {
        {0, Vec3(0, 0, 0), 0},
        {2, Vec3(10, 10, 0), 180},
        {1.25, Vec3(10, 2.5f, 0), 112.5f},
        {4, Vec3(0, 0, 0), 0},          // the key count shows key 0
        {3.5, Vec3(0, 5, 0), 315},      // the last key blends halfway into the first
        {-1, Vec3(0, 10, 0), 270},      // wraps below 0
        {9, Vec3(10, 0, 0), 90},
        {-1e-17, Vec3(0, 0, 0), 0},     // rounds up to the key count itself
    };
    for (const Case& test : cases)
    {
        Pivot* pivot = Pivot::Create();
        Give(pivot, Sequence(Square), 4);
        pivot->SetAnimationFrame(test.frame);
        ExpectMat4Near(Local(test.position, test.yaw), pivot->GetMatrix(false), SceneTolerance);
        ExpectMat4Near(pivot->GetMatrix(false), pivot->mat, SceneTolerance);  // the matrices were rebuilt
        pivot->Release();
    }
}

TEST_F(SceneTest, AnimationBlendsFromTheCurrentPose)
{
    struct Case
    {
        float blend;
        Vec3 position;
        float yaw;
    };
    // From (2, 0, 0) unturned towards key 1: (10, 0, 0) turned 90.
    const Case cases[] = {
        {1, Vec3(10, 0, 0), 90},
        {0.5f, Vec3(6, 0, 0), 45},
        {0.25f, Vec3(4, 0, 0), 22.5f},
        {0, Vec3(2, 0, 0), 0},
        {-1, Vec3(2, 0, 0), 0},
        {std::numeric_limits<float>::quiet_NaN(), Vec3(2, 0, 0), 0},
    };
    for (const Case& test : cases)
    {
        Pivot* pivot = Pivot::Create();
        Give(pivot, Sequence(Square), 4);
        // Stored without a rebuild: only the animation's unlock brings the matrix up to date.
        pivot->position = Vec3(2, 0, 0);
        // With blend 0.25, x is 2 + 0.25 * (10 - 2) = 4 and the yaw is 0.25 * 90 = 22.5. Blends of
        // 0, below 0 and NaN keep the pose, yet the matrix must still be brought up to date.
        pivot->SetAnimationFrame(1, test.blend);
        ExpectMat4Near(Local(test.position, test.yaw), pivot->GetMatrix(false), SceneTolerance);
        ExpectVec3Near(test.position, pivot->mat.GetTranslation(), SceneTolerance);
        ExpectVec3Near(Vec3(0, test.yaw, 0), pivot->GetRotation(), 1e-2f);
        pivot->Release();
    }
}

TEST_F(SceneTest, AnimationLeavesThePoseForFramesAndSequencesItCannotPlay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        double frame;
        int sequence;
    };
    const Case cases[] = {
        {"sequence beyond the list", 0, 2}, {"negative sequence", 0, -1}, {"sequence without keys", 0, 1},
        {"frame that is no number", nan, 0}, {"infinite frame", infinity, 0}, {"negative infinity", -infinity, 0},
    };
    for (const Case& test : cases)
    {
        Pivot* pivot = Pivot::Create();
        Give(pivot, Sequence(Square), 4);
        // Sequence 1 exists but holds no keys, so it must be refused before a frame is wrapped by
        // its key count of 0. Index 2 is the first one past the list.
        Give(pivot, {}, 0);
        pivot->SetPosition(1, 2, 3);
        pivot->SetAnimationFrame(test.frame, 1, test.sequence);
        ExpectVec3Near(Vec3(1, 2, 3), pivot->GetPosition(), SceneTolerance);
        EXPECT_TRUE(std::isfinite(pivot->mat.t.x)) << test.what;
        pivot->Release();
    }
}

TEST_F(SceneTest, AnimatingAHierarchyRebuildsEachMatrixOnce)
{
    Pivot* root = Pivot::Create();
    Pivot* arm = Pivot::Create(root);
    Pivot* hand = Pivot::Create(arm);
    Pivot* other = Pivot::Create(root);
    Give(root, Sequence({{Vec3(0, 0, 0), 0}, {Vec3(0, 0, 4), 180}}), 2);
    Give(arm, Sequence({{Vec3(1, 0, 0), 0}, {Vec3(3, 0, 0), 0}}), 2);
    Give(hand, Sequence({{Vec3(0, 1, 0), 0}, {Vec3(0, 5, 0), 0}}), 2);
    // The other limb has no second sequence: it keeps its pose while the rest move.
    Give(root, Sequence({{Vec3(0, 0, 0), 0}, {Vec3(0, 0, 8), 0}}), 2);
    Give(arm, Sequence({{Vec3(2, 0, 0), 0}, {Vec3(6, 0, 0), 0}}), 2);
    Give(hand, Sequence({{Vec3(0, 2, 0), 0}, {Vec3(0, 6, 0), 0}}), 2);
    Give(other, Sequence({{Vec3(-1, 0, 0), 0}, {Vec3(-3, 0, 0), 0}}), 2);
    // No key of this limb holds that position, so finding it at (-3, 0, 0) after the call proves
    // that its keys were applied.
    other->SetPosition(0, 0, -7);
    rebuilds.clear();
    // The hooks go on after the hierarchy is built and posed, so only the animation calls are
    // counted.
    for (Entity* e : std::vector<Entity*>{root, arm, hand, other}) CountRebuilds(e);
    // Cleared by hand, so that a true found on the root afterwards can only come from the
    // animation call.
    root->shadowredraw = false;
    arm->shadowredraw = false;

    root->SetAnimationFrame(1);
    // Rebuilding the children again for each parent that changes would count the hand several
    // times; the poses must all be stored before one pass over the matrices.
    EXPECT_EQ((std::map<Entity*, int>{{root, 1}, {arm, 1}, {hand, 1}, {other, 1}}), rebuilds);
    EXPECT_TRUE(root->shadowredraw) << "a root's projected shadow is drawn again";
    EXPECT_FALSE(arm->shadowredraw);
    // Children are placed under their parents' new pose: the root turned half round y.
    ExpectVec3Near(Vec3(0, 0, 4), root->GetPosition(true), SceneTolerance);
    // The arm's key is (3, 0, 0); the root's half turn makes it (-3, 0, 0), and the root's place
    // adds (0, 0, 4). The hand then lies 5 higher, since a turn about y leaves y alone.
    ExpectVec3Near(Vec3(-3, 0, 4), arm->GetPosition(true), SceneTolerance);
    ExpectVec3Near(Vec3(-3, 5, 4), hand->GetPosition(true), SceneTolerance);
    ExpectVec3Near(Vec3(-3, 0, 0), other->GetPosition(), SceneTolerance);

    rebuilds.clear();
    // Halfway through sequence 1 the root is at z 4 between 0 and 8, the arm at x 4 between 2 and
    // 6, and the hand at y 4 likewise. The other limb keeps its pose but is rebuilt too, because
    // its parent moved.
    root->SetAnimationFrame(0.5, 1, 1);
    EXPECT_EQ((std::map<Entity*, int>{{root, 1}, {arm, 1}, {hand, 1}, {other, 1}}), rebuilds);
    ExpectVec3Near(Vec3(0, 0, 4), root->GetPosition(), SceneTolerance);
    ExpectVec3Near(Vec3(4, 0, 0), arm->GetPosition(), SceneTolerance);
    ExpectVec3Near(Vec3(0, 4, 0), hand->GetPosition(), SceneTolerance);
    ExpectVec3Near(Vec3(-3, 0, 0), other->GetPosition(), SceneTolerance);

    // Not recursive: the children keep their poses, their matrices follow the root once.
    rebuilds.clear();
    root->SetAnimationFrame(0, 1, 0, false);
    EXPECT_EQ((std::map<Entity*, int>{{root, 1}, {arm, 1}, {hand, 1}, {other, 1}}), rebuilds);
    ExpectVec3Near(Vec3(4, 0, 0), arm->GetPosition(), SceneTolerance);
    ExpectVec3Near(Vec3(4, 4, 0), hand->GetPosition(true), SceneTolerance);
    // A lock held by the caller defers the rebuild to the caller's unlock.
    rebuilds.clear();
    root->LockMatrix();
    root->SetAnimationFrame(1);
    EXPECT_TRUE(rebuilds.empty());
    root->UnlockMatrix();
    EXPECT_EQ(4u, rebuilds.size());
    root->Release();
}

namespace {
// n keys of a limb: a sway of position and a turn about all three axes,
// different for each limb (seed).
std::vector<float> Swaying(int n, int seed)
{
    std::vector<float> keys;
    for (int k = 0; k < n; ++k)
    {
        // Neighbouring keys are 3 * 0.7 = 2.1 radians of phase apart, and the seed shifts the
        // start: key 1 with seed 2 has (3 + 2) * 0.7 = 3.5. Nothing is random, so a failure
        // repeats.
        float phase = static_cast<float>(k * 3 + seed) * 0.7f;
        Quat q(Vec3(25 * std::sin(phase), 80 * std::cos(phase) + 40 * static_cast<float>(k), 15 * std::sin(2 * phase)));
        keys.insert(keys.end(), {std::sin(phase), 1 + 0.5f * std::cos(phase), 0.3f * static_cast<float>(seed), q.x,
                                 q.y, q.z, q.w});
    }
    return keys;
}

// One limb of the reference: its keys and local pose, worked out one limb at
// a time as a pose is defined, with general matrix products.
struct ReferenceLimb
{
    Entity* entity;
    int parent;  // index in the reference, -1 for the root
    std::vector<std::vector<float>> sequences;
    Vec3 position;
    Quat quat;
    Vec3 scale;
    // Worked out from the parent's global matrix, so a parent has to stand before its children in
    // the list.
    Mat4 global;
};

// Changes position and quat in place, since a later blend starts from them. Frame 3.6 of four keys
// mixes key 3 with key 0 at t = 0.6; frame -2.3 wraps to 1.7, which mixes keys 1 and 2 at t = 0.7.
void PoseReference(ReferenceLimb& limb, double frame, float blend, int sequence)
{
    size_t keys = sequence >= 0 && sequence < static_cast<int>(limb.sequences.size())
                      ? limb.sequences[sequence].size() / 7
                      : 0;
    // Written as !(blend > 0) so that a NaN blend is refused too; a test for blend <= 0 would let
    // it through.
    if (keys == 0 || !(blend > 0) || !std::isfinite(frame)) return;
    double f = Math::Mod(frame, static_cast<double>(keys));
    float t = static_cast<float>(f - std::floor(f));
    // The remainder is needed when a tiny negative frame wraps to the key count itself: -1e-17
    // with four keys gives 4.0, which must mean key 0.
    size_t f0 = static_cast<size_t>(std::floor(f)) % keys;
    size_t f1 = t > 0 ? (f0 + 1) % keys : f0;
    const float* a = limb.sequences[sequence].data() + f0 * 7;
    const float* b = limb.sequences[sequence].data() + f1 * 7;
    Vec3 pose = Vec3(a[0], a[1], a[2]) * (1 - t) + Vec3(b[0], b[1], b[2]) * t;
    Quat turn = Quat(a[3], a[4], a[5], a[6]).Slerp(Quat(b[3], b[4], b[5], b[6]), t);
    if (blend < 1)
    {
        pose = limb.position * (1 - blend) + pose * blend;
        turn = limb.quat.Slerp(turn, blend);
    }
    limb.position = pose;
    limb.quat = turn;
}
}

TEST_F(SceneTest, SkeletonPosesMatchALimbByLimbReference)
{
    // Limbs with differing key counts in one chain, a limb without keys
    // between animated ones, a scaled bone, a second sequence on some limbs only.
    Pivot* root = Pivot::Create();
    Pivot* arm = Pivot::Create(root);
    Bone* forearm = Bone::Create(arm);
    Bone* hand = Bone::Create(forearm);
    Pivot* still = Pivot::Create(root);
    Bone* finger = Bone::Create(still);
    Bone* scaled = Bone::Create(root);
    scaled->SetScale(1, 2, 0.5f);
    still->SetPosition(0, 3, 0);
    std::vector<ReferenceLimb> limbs;
    // Takes the entity's present pose and scale as the starting state, so it must run after
    // SetScale and SetPosition and before the first animation call. The parent is an index into
    // limbs, so the order of the calls below fixes the numbers.
    auto add = [&](Entity* entity, int parent, std::vector<std::vector<float>> sequences) {
        for (const std::vector<float>& keys : sequences) Give(entity, keys, static_cast<int>(keys.size() / 7));
        limbs.push_back({entity, parent, sequences, entity->position, entity->quat, entity->scale, Mat4()});
    };
    add(root, -1, {Swaying(4, 1), Swaying(6, 2)});
    add(arm, 0, {Swaying(4, 3), Swaying(6, 4)});
    add(forearm, 1, {Swaying(3, 5)});
    add(hand, 2, {Swaying(4, 6), Swaying(2, 7)});
    add(still, 0, {{}});
    add(finger, 4, {Swaying(5, 8)});
    add(scaled, 0, {Swaying(4, 9)});

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Call
    {
        const char* what;
        int from;  // the limb the call poses
        double frame;
        float blend;
        int sequence;
        bool recursive;
    };
    // The calls run one after another on the same skeleton, so each starts from the pose the last
    // one left, and the partly blended cases depend on that. The reference goes through the same
    // steps. Sequence 1 is out of range for forearm, still, finger and scaled, which then keep
    // their pose.
    const Call calls[] = {
        {"first key", 0, 0, 1, 0, true},
        {"forward", 0, 0.37, 1, 0, true},
        {"forward past a key", 0, 1.74, 1, 0, true},
        {"backward", 0, 1.2, 1, 0, true},
        {"last key into the first", 0, 3.6, 1, 0, true},
        {"wrapping above", 0, 9.25, 1, 0, true},
        {"wrapping below", 0, -2.3, 1, 0, true},
        {"rounding up to the count", 0, -1e-17, 1, 0, true},
        {"blended", 0, 2.5, 0.5f, 0, true},
        {"blended, second sequence", 0, 0.8, 0.25f, 1, true},
        {"second sequence", 0, 4.4, 1, 1, true},
        {"sequence out of range", 0, 1.5, 1, 2, true},
        {"negative sequence", 0, 1.5, 1, -1, true},
        {"no number", 0, nan, 1, 0, true},
        {"blend 0", 0, 1.5, 0, 0, true},
        {"root alone", 0, 2.2, 1, 0, false},
        {"a limb and its children", 1, 3.1, 1, 0, true},
        {"a limb and its children, blended", 1, 0.6, 0.75f, 1, true},
    };
    for (const Call& call : calls)
    {
        SCOPED_TRACE(call.what);
        limbs[call.from].entity->SetAnimationFrame(call.frame, call.blend, call.sequence, call.recursive);
        for (size_t n = 0; n < limbs.size(); ++n)
        {
            ReferenceLimb& limb = limbs[n];
            bool posed = static_cast<int>(n) == call.from;
            // Climbs the parents until it meets the limb that was posed or passes the root;
            // without recursion only that limb itself counts.
            for (int up = limb.parent; !posed && call.recursive && up >= 0; up = limbs[up].parent)
                posed = up == call.from;
            if (posed) PoseReference(limb, call.frame, call.blend, call.sequence);
            Mat4 local;
            local.SetTRS(limb.position, limb.quat, limb.scale);
            limb.global = limb.parent < 0 ? local : limbs[limb.parent].global * local;
            ExpectVec3Near(limb.position, limb.entity->position);
            ExpectSameRotation(limb.quat, limb.entity->quat);
            ExpectVec3Near(Vec3(limb.quat), limb.entity->rotation, 1e-3f);
            ExpectMat4Near(limb.global, limb.entity->mat);
        }
    }
    root->Release();
}

TEST_F(SceneTest, AnimationLengthsKeysAndFrames)
{
    Pivot* root = Pivot::Create();
    Give(root, Numbered(10), 30);  // a model root records the longest of its limbs
    Give(root, Numbered(3), 3);
    EXPECT_EQ(2, root->CountAnimations());
    struct Case
    {
        int sequence;
        bool recorded;
        int length;
    };
    // Sequence 0 has 10 keys and a recorded length of 30, so the flag decides which is returned.
    // Indices -1 and 2 lie just outside the list of two and give 0.
    const Case cases[] = {{0, true, 30}, {0, false, 10}, {1, true, 3}, {1, false, 3},
                          {2, true, 0},  {2, false, 0},  {-1, true, 0}, {-1, false, 0}};
    for (const Case& test : cases)
        EXPECT_EQ(test.length, root->GetAnimationLength(test.sequence, test.recorded))
            << test.sequence << (test.recorded ? " recorded" : " counted");

    Pivot* turned = Pivot::Create();
    Give(turned, Sequence(Square), 4);
    ExpectMat4Near(Local(Vec3(10, 10, 0), 180), turned->GetAnimationFrame(2), SceneTolerance);
    ExpectMat4Near(Local(Vec3(0, 0, 0), 0), turned->GetAnimationFrame(0, 0), SceneTolerance);
    // Keys and sequences that are not stored give the identity.
    const int outside[][2] = {{4, 0}, {-1, 0}, {0, 1}, {0, -1}, {1 << 30, 0}};
    // Unlike SetAnimationFrame this does not wrap: frame 4 of four keys is outside. Frame 1 << 30
    // times seven floats exceeds 32 bits, so an int offset computed ahead of the range check would
    // overflow.
    for (const auto& frame : outside)
        ExpectMat4Near(Mat4(), turned->GetAnimationFrame(frame[0], frame[1]));
    turned->Release();
    root->Release();
}

TEST_F(SceneTest, ExtractedSequencesRecordTheRequestedLength)
{
    Pivot* root = Pivot::Create();
    Pivot* limb = Pivot::Create(root);
    Pivot* bare = Pivot::Create(root);
    Give(root, Numbered(20), 20);
    Give(limb, Numbered(20), 20);

    // From key 5 only 15 of the 20 keys remain, so keys 5 to 19 are copied, while the requested
    // 100 is recorded. The result is the index of the new sequence.
    EXPECT_EQ(1, root->ExtractAnimationSequence(0, 5, 100));
    std::vector<float> fifteen;
    for (int i = 5; i < 20; ++i) fifteen.push_back(static_cast<float>(i));
    EXPECT_EQ(fifteen, KeyXs(root->sequences[1]));
    EXPECT_EQ(100, root->GetAnimationLength(1));
    EXPECT_EQ(15, root->GetAnimationLength(1, false));
    EXPECT_EQ(fifteen, KeyXs(limb->sequences[1]));
    EXPECT_EQ(0, bare->CountAnimations()) << "a child without the sequence extracts nothing";

    struct Case
    {
        int start;
        int length;
        std::vector<float> xs;
    };
    // Start 18 with length 5 gets the two keys that are left. Start 19 with length 2147483647
    // would overflow an int if the two were added to find the end.
    const Case cases[] = {
        {0, 3, {0, 1, 2}}, {18, 5, {18, 19}}, {20, 5, {}}, {-1, 5, {}}, {3, 0, {}}, {3, -2, {}}, {19, 2147483647, {19}},
    };
    for (const Case& test : cases)
    {
        int index = root->ExtractAnimationSequence(0, test.start, test.length);
        // Even an extraction that finds no keys appends a sequence; a source sequence that does
        // not exist gives -1 instead, as checked after the loop.
        ASSERT_EQ(root->CountAnimations() - 1, index);
        EXPECT_EQ(test.xs, KeyXs(root->sequences[index])) << test.start << " " << test.length;
        EXPECT_EQ(test.length, root->GetAnimationLength(index)) << "recorded unchanged";
    }
    EXPECT_EQ(-1, root->ExtractAnimationSequence(root->CountAnimations(), 0, 1));
    EXPECT_EQ(-1, root->ExtractAnimationSequence(-1, 0, 1));
    root->Release();
}

TEST_F(SceneTest, RemovingASequenceShiftsTheLaterOnesOnEveryEntity)
{
    Pivot* root = Pivot::Create();
    Pivot* limb = Pivot::Create(root);
    Pivot* tip = Pivot::Create(limb);
    // A sequence of n keys gets a recorded length of 10 * n, so both numbers tell which sequence
    // ended up where.
    for (Entity* e : std::vector<Entity*>{root, limb})
        for (int n : {1, 2, 3}) Give(e, Numbered(n), n * 10);
    Give(tip, Numbered(1), 10);  // only the first

    root->RemoveAnimationSequence(1);
    for (Entity* e : std::vector<Entity*>{root, limb})
    {
        EXPECT_EQ(2, e->CountAnimations());
        EXPECT_EQ(3, e->GetAnimationLength(1, false));
        EXPECT_EQ(30, e->GetAnimationLength(1));
    }
    EXPECT_EQ(1, tip->CountAnimations()) << "beyond its list: nothing removed";
    root->RemoveAnimationSequence(0);
    EXPECT_EQ(0, tip->CountAnimations());
    EXPECT_EQ(3, limb->GetAnimationLength(0, false));
    // A negative index is an engine error, while an index past the end of an entity's list is
    // passed over.
    EXPECT_ENGINE_ERROR(root->RemoveAnimationSequence(-1), "Assert failed.");
    root->Release();
}

TEST_F(SceneTest, CopiedAnimationsMatchChildrenByPosition)
{
    // Source: a root with three limbs; target: a root with two.
    Pivot* source = Pivot::Create();
    std::vector<Pivot*> from;
    for (int i = 0; i < 3; ++i) from.push_back(Pivot::Create(source));
    Give(source, Numbered(2), 2);
    for (int i = 0; i < 3; ++i) Give(from[i], Numbered(i + 3), i + 3);
    Pivot* target = Pivot::Create();
    Pivot* first = Pivot::Create(target);
    Pivot* second = Pivot::Create(target);
    Give(target, Numbered(1), 1);

    target->CopyAnimations(source);
    EXPECT_EQ(2, target->CountAnimations());
    EXPECT_EQ(2, target->GetAnimationLength(1, false));
    // GetChild(0) is the newest child on both sides.
    EXPECT_EQ(source->GetChild(0)->sequences, target->GetChild(0)->sequences);
    EXPECT_EQ(source->GetChild(1)->sequences, target->GetChild(1)->sequences);
    // The limbs of the source have 3, 4 and 5 keys in order of creation. Newest goes with newest:
    // second takes the 5 keys of from[2], first the 4 of from[1], and from[0] has no partner.
    EXPECT_EQ(std::vector<int>{5}, second->sequencelengths);
    EXPECT_EQ(std::vector<int>{4}, first->sequencelengths);

    // Fewer children on the source side: only the leading ones are matched.
    Pivot* single = Pivot::Create();
    Pivot* only = Pivot::Create(single);
    Give(only, Numbered(7), 7);
    target->CopyAnimations(single);
    EXPECT_EQ(2, second->CountAnimations());
    EXPECT_EQ(1, first->CountAnimations());

    target->CopyAnimations(nullptr);
    EXPECT_EQ(2, target->CountAnimations()) << "nil copies nothing";
    // Source and target lists are the same here, so the number to copy has to be fixed before
    // appending, or the copy would never reach the end. Two sequences become four, with index 3
    // equal to index 1.
    target->CopyAnimations(target);
    EXPECT_EQ(4, target->CountAnimations()) << "its own sequences appended once";
    EXPECT_EQ(target->sequences[1], target->sequences[3]);
    EXPECT_EQ(4, second->CountAnimations());
    for (Entity* e : std::vector<Entity*>{single, target, source}) e->Release();
}
