// Entity transforms: setters, getters, the matrix cascade, locks, moves and turns.
#include <cstring>

#include "scene/EntitySpace.h"
#include "scene/SceneFixture.h"

namespace {
// The count carries over from one test to the next in the same process, so a test sets it to zero
// after adding the hook and before the calls it measures.
int matrixhooks = 0;
void CountMatrixHook(Entity*)
{
    ++matrixhooks;
}
}

TEST_F(SceneTest, RootEntityGlobalAndLocalAgree)
{
    // Without a parent, local and global space are the same, so each getter must agree with itself
    // under both flags. The three scale factors differ so that swapped axes would show.
    Pivot* pivot = Pivot::Create();
    pivot->SetPosition(1, 2, 3);
    pivot->SetRotation(10, 20, 30);
    pivot->SetScale(2, 3, 4);
    ExpectVec3Near(pivot->GetPosition(false), pivot->GetPosition(true), SceneTolerance);
    ExpectVec3Near(pivot->GetScale(false), pivot->GetScale(true), SceneTolerance);
    ExpectVec3Near(pivot->GetRotation(false), pivot->GetRotation(true), 1e-3f);
    ExpectMat4Near(pivot->GetMatrix(false), pivot->GetMatrix(true));
    pivot->Release();
}

TEST_F(SceneTest, ChildPositionsInParentOrGlobalSpace)
{
    Pivot* parent = Pivot::Create();
    parent->SetPosition(10, 0, 0);
    Pivot* child = Pivot::Create(parent);
    // The flag makes this a global position: 12 less the parent's 10 leaves 2 in the parent's
    // space. The same numbers without the flag, below, are local and end at 10 + 12 = 22.
    child->SetPosition(12, 0, 0, true);
    ExpectVec3Near(Vec3(2, 0, 0), child->GetPosition(), SceneTolerance);
    child->SetPosition(12, 0, 0);
    ExpectVec3Near(Vec3(22, 0, 0), child->GetPosition(true), SceneTolerance);

    // A turned, scaled parent carries its children along.
    parent->SetRotation(0, 90, 0);
    parent->SetScale(2);
    // The child keeps its local (12, 0, 0) and nothing sets it again, so a match proves that the
    // parent's change reached it. A null entity stands for global space.
    Vec3 expected = EntitySpace::Point(Vec3(12, 0, 0), parent, nullptr);
    ExpectVec3Near(expected, child->GetPosition(true), SceneTolerance);
    // The child needs no Release of its own: the reference it was made with is the one its parent
    // holds.
    parent->Release();
}

TEST_F(SceneTest, GlobalRotationsWrapLocalOnesDoNot)
{
    Pivot* pivot = Pivot::Create();
    // A global rotation comes back wrapped, 370 - 360 = 10, while the local setter below keeps the
    // angles as given, so 370 can be read back.
    pivot->SetRotation(370, 0, 0, true);
    ExpectVec3Near(Vec3(10, 0, 0), pivot->GetRotation(), 1e-3f);
    pivot->SetRotation(370, 0, 0);
    ExpectVec3Near(Vec3(370, 0, 0), pivot->GetRotation(), SceneTolerance);
    pivot->Release();
}

TEST_F(SceneTest, GlobalQuaternionResetsTheGlobalScale)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetScale(2);
    pivot->SetPosition(4, 5, 6);
    // Setting a global quaternion brings the scale of 2 back to 1 but leaves the position alone. A
    // caller that wants to keep the scale has to set it again afterwards.
    pivot->SetQuaternion(Quat(Vec3(0, 45, 0)), true);
    ExpectVec3Near(Vec3(1, 1, 1), pivot->GetScale(true), SceneTolerance);
    ExpectVec3Near(Vec3(4, 5, 6), pivot->GetPosition(true), SceneTolerance);
    pivot->Release();
}

TEST_F(SceneTest, LockedMatrixUpdatesOnceAtTheUnlock)
{
    Pivot* pivot = Pivot::Create();
    pivot->AddHook(Object::UpdateMatrixHook, reinterpret_cast<HookFunction>(CountMatrixHook));
    matrixhooks = 0;
    pivot->LockMatrix();
    pivot->SetPosition(1, 0, 0);
    pivot->SetPosition(2, 0, 0);
    pivot->SetPosition(3, 0, 0);
    EXPECT_EQ(0, matrixhooks);
    // While the lock holds, global getters still answer from the old matrix, so the three new
    // positions are not visible here yet.
    ExpectVec3Near(Vec3(0, 0, 0), pivot->GetPosition(true), SceneTolerance);
    // The unlock does the postponed work in one update with the last position, 3. The hook
    // therefore runs once, not three times.
    pivot->UnlockMatrix();
    EXPECT_EQ(1, matrixhooks);
    ExpectVec3Near(Vec3(3, 0, 0), pivot->GetPosition(true), SceneTolerance);

    // An unlock without a lock does not freeze the entity.
    pivot->UnlockMatrix();
    // The count has to stop at 0. At -1 the entity would no longer count as unlocked, and the
    // SetPosition below could not take effect at once.
    EXPECT_EQ(0, pivot->lockcount);
    pivot->SetPosition(4, 0, 0);
    ExpectVec3Near(Vec3(4, 0, 0), pivot->GetPosition(true), SceneTolerance);
    pivot->Release();
}

TEST_F(SceneTest, MovesAlongOwnAxes)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetScale(2);
    pivot->SetRotation(0, 90, 0);
    // Normal drops the scale and returns a unit vector, so the scale can be multiplied in by hand
    // where a check expects it.
    Vec3 z = EntitySpace::Normal(Vec3(0, 0, 1), pivot, nullptr);
    pivot->Move(0, 0, 1);
    // A plain Move is measured in the entity's own scaled units: 1 unit at scale 2 covers 2 global
    // units.
    ExpectVec3Near(z * 2, pivot->GetPosition(true), SceneTolerance);
    pivot->SetPosition(0, 0, 0);
    // With the flag the step still follows the entity's own Z, but its length is global, so the
    // scale of 2 is not applied.
    pivot->Move(0, 0, 1, true);
    ExpectVec3Near(z, pivot->GetPosition(true), SceneTolerance);

    pivot->SetPosition(0, 0, 0);
    // Translate follows the global axes here: neither the 90 degree turn nor the scale changes the
    // step.
    pivot->Translate(1, 2, 3);
    ExpectVec3Near(Vec3(1, 2, 3), pivot->GetPosition(true), SceneTolerance);
    pivot->Release();
}

TEST_F(SceneTest, ZeroMovesAndTurnsDoNothing)
{
    Pivot* pivot = Pivot::Create();
    pivot->AddHook(Object::UpdateMatrixHook, reinterpret_cast<HookFunction>(CountMatrixHook));
    matrixhooks = 0;
    pivot->Turn(0, 0, 0);
    pivot->Move(0, 0, 0);
    pivot->Translate(0, 0, 0, true);
    EXPECT_EQ(0, matrixhooks);
    // A real turn must be counted once. Without this check the zero above would also pass if the
    // hook had never been installed.
    pivot->Turn(0, 30, 0);
    EXPECT_EQ(1, matrixhooks);
    pivot->Release();
}

TEST_F(SceneTest, TurnsAboutOwnOrGlobalAxes)
{
    Pivot* pivot = Pivot::Create();
    // The tilt moves the entity's own Z away from the global one, so a turn about the wrong axis
    // would fail the check on forward.
    pivot->SetRotation(90, 0, 0);
    Vec3 forward = EntitySpace::Normal(Vec3(0, 0, 1), pivot, nullptr);
    Vec3 side = EntitySpace::Normal(Vec3(1, 0, 0), pivot, nullptr);
    pivot->Turn(0, 0, 30);  // about its own Z: that axis stays, the others turn
    ExpectVec3Near(forward, EntitySpace::Normal(Vec3(0, 0, 1), pivot, nullptr), 1e-4f);
    // The dot product of the old and new X axis is the cosine of the angle between them, about
    // 0.866 for 30 degrees. It does not tell which way the turn went.
    EXPECT_NEAR(std::cos(30 * 3.14159265f / 180), side.Dot(EntitySpace::Normal(Vec3(1, 0, 0), pivot, nullptr)), 1e-4f);

    Pivot* other = Pivot::Create();
    other->Turn(0, 90, 0, true);
    other->Turn(0, 90, 0, true);
    // Two quarter turns about the global Y add up to 180 degrees, which takes Z to -Z.
    ExpectVec3Near(Vec3(0, 0, -1), EntitySpace::Normal(Vec3(0, 0, 1), other, nullptr), 1e-4f);
    other->Release();
    pivot->Release();
}

// Each turn applies the rotation of its own angles, bit for bit, whatever turns
// came before: repeated steps, another axis, a signed zero, and a global turn between.
TEST_F(SceneTest, EachTurnAppliesTheRotationOfItsOwnAngles)
{
    struct Step
    {
        float x, y, z;
        bool global;
    };
    // 0.0f and -0.0f compare equal although their bits differ, so steps that look like repeats may
    // still need a result of their own. The 1e-30f step does the same for an angle that is almost
    // zero.
    const Step steps[] = {{0, 1, 0, false},  {0, 1, 0, false},     {0, 1, -0.0f, false}, {-0.0f, 1, 0, false},
                          {0, 1, 0, false},  {30, 0, 0, false},    {0, 1, 0, true},      {0, 1, 0, false},
                          {1, 0, 0, false},  {0, 0, 1, false},     {1e-30f, 1, 0, false}, {0, 1, 0, false}};
    Pivot* pivot = Pivot::Create();
    pivot->SetRotation(10, 20, 30);
    for (const Step& step : steps)
    {
        // The expected value depends on the matrix before the turn, so it must be worked out
        // before Turn is called.
        Quat expected;
        if (step.global)
        {
            Mat4 r;
            r.SetRotation(Quat(Vec3(step.x, step.y, step.z)));
            // A global turn goes through matrices, a local one multiplies quaternions. Keep both
            // formulas in step with Turn: an equivalent one may round differently and fail the
            // bitwise comparison.
            expected = r.Multiply(pivot->mat.Normalize()).GetQuaternion();
        }
        else
            expected = Quat(Vec3(step.x, step.y, step.z)).Multiply(pivot->mat.GetQuaternion()).Normalize();
        pivot->Turn(step.x, step.y, step.z, step.global);
        const float want[4] = {expected.x, expected.y, expected.z, expected.w};
        const float got[4] = {pivot->quat.x, pivot->quat.y, pivot->quat.z, pivot->quat.w};
        EXPECT_EQ(0, std::memcmp(want, got, sizeof want))
            << "turn " << step.x << ", " << step.y << ", " << step.z << (step.global ? " global" : "");
    }
    pivot->Release();
}

TEST_F(SceneTest, AlignAndPointTurnTheAxisTowardsTheTarget)
{
    Pivot* pivot = Pivot::Create();
    for (int axis = 0; axis < 3; ++axis)
    {
        // The pivot is not reset between passes, so each alignment starts from the orientation the
        // last one left. The vector is not of unit length, hence the Normalize in the check.
        pivot->AlignToVector(1, 1, 0, axis);
        Vec3 local(axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f);
        ExpectVec3Near(Vec3(1, 1, 0).Normalize(), EntitySpace::Normal(local, pivot, nullptr), 1e-4f);
    }
    Pivot* target = Pivot::Create();
    target->SetPosition(0, 0, -5);
    pivot->SetPosition(0, 0, 5);
    // Without an axis argument Point turns Z to the target. From z = 5 to z = -5 that is (0, 0,
    // -1), at distance 10.
    pivot->Point(target);
    ExpectVec3Near(Vec3(0, 0, -1), EntitySpace::Normal(Vec3(0, 0, 1), pivot, nullptr), 1e-4f);
    EXPECT_FLOAT_EQ(10, pivot->GetDistance(target));
    target->Release();
    pivot->Release();
}

TEST_F(SceneTest, ChildWithMassKeepsItsPlace)
{
    Pivot* parent = Pivot::Create();
    Pivot* heavy = Pivot::Create(parent);
    Pivot* light = Pivot::Create(parent);
    // Mass cuts the child off from its parent's moves: heavy stays at 0 while light, without mass,
    // goes along to 5.
    heavy->SetMass(1);
    parent->SetPosition(5, 0, 0);
    ExpectVec3Near(Vec3(0, 0, 0), heavy->GetPosition(true), SceneTolerance);
    ExpectVec3Near(Vec3(5, 0, 0), light->GetPosition(true), SceneTolerance);
    EXPECT_FLOAT_EQ(1, static_cast<TestPhysicsBody*>(heavy->body.get())->mass);
    parent->Release();
}

TEST_F(SceneTest, MatrixUpdatesReachTheBody)
{
    Pivot* pivot = Pivot::Create();
    TestPhysicsBody* body = static_cast<TestPhysicsBody*>(pivot->body.get());
    pivot->SetScale(3);
    pivot->SetPosition(1, 2, 3);
    ExpectVec3Near(Vec3(1, 2, 3), body->matrix.GetTranslation(), SceneTolerance);
    ExpectVec3Near(Vec3(3, 3, 3), body->scale, SceneTolerance);
    Mat4 m;
    m.SetTranslation(7, 8, 9);
    // A matrix replaces all the local values. This one holds only a translation, so the scale of 3
    // set before is gone and reads as 1.
    pivot->SetMatrix(m);
    ExpectVec3Near(Vec3(7, 8, 9), body->matrix.GetTranslation(), SceneTolerance);
    ExpectVec3Near(Vec3(7, 8, 9), pivot->GetPosition(), SceneTolerance);
    ExpectVec3Near(Vec3(1, 1, 1), pivot->GetScale(), SceneTolerance);
    pivot->Release();
}

TEST_F(SceneTest, SetMatrixDerivesLocalValuesUnderAParent)
{
    Pivot* parent = Pivot::Create();
    parent->SetPosition(0, 10, 0);
    parent->SetScale(2);
    Pivot* child = Pivot::Create(parent);
    Mat4 m;
    m.SetRotation(0, 30, 0);
    m.t = Vec4(4, 10, 0, 1);
    child->SetMatrix(m, true);
    // The parent's place and scale are taken out of the global matrix: (4 - 0) / 2 = 2, (10 - 10)
    // / 2 = 0, and the scale 1 / 2 = 0.5.
    ExpectVec3Near(Vec3(2, 0, 0), child->GetPosition(), SceneTolerance);
    ExpectVec3Near(Vec3(0.5f, 0.5f, 0.5f), child->GetScale(), SceneTolerance);
    ExpectVec3Near(Vec3(4, 10, 0), child->GetPosition(true), SceneTolerance);
    child->SetMatrix(m, false);
    ExpectVec3Near(Vec3(4, 10, 0), child->GetPosition(), SceneTolerance);
    // Read as local, the same matrix is scaled and then shifted by the parent: x = 4 * 2 = 8, y =
    // 10 * 2 + 10 = 30.
    ExpectVec3Near(Vec3(8, 30, 0), child->GetPosition(true), SceneTolerance);
    parent->Release();
}

TEST(AffineProduct, MatchesTheMatrixProductForAffineMatrices)
{
    Mat4 a;
    a.SetTRS(Vec3(1, 2, 3), Quat(Vec3(10, 20, 30)), Vec3(1, 2, 3));
    Mat4 b;
    b.SetTRS(Vec3(-4, 5, 6), Quat(Vec3(-40, 50, 60)), Vec3(0.5f, 1, 2));
    Mat4 d;
    d.i.w = 7;  // w parts are left as they were
    // Only x, y and z of each row are written. A caller that needs a complete matrix must have the
    // w parts in place beforehand.
    MultiplyAffineMatrices(a, b, d);
    Mat4 product = a * b;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(product[row][c], d[row][c], 1e-4f);
    EXPECT_EQ(7, d.i.w);
}

TEST_F(SceneTest, TransformEntityForms)
{
    Pivot* pivot = Pivot::Create();
    pivot->SetPosition(5, 5, 5);
    // Vector leaves the position of 5 out but does take the scale, as the next check shows. Normal
    // takes neither.
    ExpectVec3Near(Vec3(0, 0, 1), EntitySpace::Vector(0, 0, 1, pivot, nullptr), SceneTolerance);
    pivot->SetScale(2);
    ExpectVec3Near(Vec3(0, 0, 2), EntitySpace::Vector(0, 0, 1, pivot, nullptr), SceneTolerance);
    ExpectVec3Near(Vec3(0, 0, 1), EntitySpace::Normal(0, 0, 1, pivot, nullptr), SceneTolerance);
    ExpectVec3Near(Vec3(1, 2, 3), EntitySpace::Point(1, 2, 3, pivot, pivot), SceneTolerance);
    // Scale first, then position: 5 + 1 * 2 = 7, 5 + 2 * 2 = 9, 5 + 3 * 2 = 11. The line below
    // goes the same way back.
    ExpectVec3Near(Vec3(7, 9, 11), EntitySpace::Point(1, 2, 3, pivot, nullptr), SceneTolerance);
    ExpectVec3Near(Vec3(1, 2, 3), EntitySpace::Point(7, 9, 11, nullptr, pivot), SceneTolerance);

    pivot->SetScale(1);
    pivot->SetPosition(0, 3, 0);
    Plane plane = EntitySpace::Plane(0, 1, 0, -5, pivot, nullptr);
    // The plane holds the points with y - 5 = 0. Moved up by 3 it lies at y = 8, so d becomes -8.
    EXPECT_NEAR(-8, plane.d, 1e-5f);

    // The conservative box holds the box at any rotation.
    pivot->SetPosition(0, 0, 0);
    for (float angle : {0.0f, 30.0f, 77.0f})
    {
        pivot->SetRotation(angle, angle, 0);
        AABB box = EntitySpace::AABB(AABB(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f)), pivot, nullptr);
        // Half the box's diagonal: sqrt(3 * 0.25), about 0.866. The result reaches this far even
        // at angle 0, where a tight box would end at 0.5.
        float r = std::sqrt(0.75f);
        ExpectVec3Near(Vec3(-r, -r, -r), box.min, SceneTolerance);
        ExpectVec3Near(Vec3(r, r, r), box.max, SceneTolerance);
    }
    pivot->Release();
}
