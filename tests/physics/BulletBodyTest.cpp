// Bodies on Bullet: when a library body exists, what collision and mass it
// gets from the shape's parts, the matrices it keeps, and forces in a step.
#include <cmath>
#include <functional>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "physics/BulletFixture.h"
#include "scene/EntitySpace.h"
#include "scene/Joint.h"

namespace {
// A shape of the current driver with these parts (false: a part the library
// rejected, a hull of too few points).
Shape* ShapeOfParts(const std::vector<bool>& parts)
{
    BulletShape* shape = static_cast<BulletShape*>(PhysicsDriver::GetCurrent()->CreateShape());
    float x = 0;
    for (bool made : parts)
    {
        if (made)
            shape->AddPart(std::make_unique<BulletPrimitive>(Shape::BoxShape, Vec3(x, 0, 0), Vec3(), Vec3(1, 1, 1)));
        else
            shape->AddPart(std::make_unique<BulletHull>(std::vector<Vec3>{Vec3(x, 0, 0), Vec3(x + 1, 0, 0)}));
        x += 2;
    }
    shape->kind = Shape::BoxShape;
    shape->FinishParts();
    return shape;
}

bool Finite(const btTransform& transform)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (!std::isfinite(transform.getBasis()[row][column])) return false;
    return std::isfinite(transform.getOrigin().length());
}

void ExpectSameBits(const Mat4& expected, const Mat4& actual, const char* what)
{
    for (int n = 0; n < 16; ++n) EXPECT_EQ(expected[n / 4][n % 4], actual[n / 4][n % 4]) << what << " element " << n;
}
}

TEST_F(BulletWorldTest, MassAloneMakesALibraryBodyWithTheFallbackInertiaAndLosingItDropsIt)
{
    Pivot* pivot = Pivot::Create();
    BulletBody* body = BodyOf(pivot);
    EXPECT_EQ(nullptr, body->GetRigidBody());
    // Without a library body nothing accumulates.
    pivot->AddForce(Vec3(1, 2, 3));
    pivot->AddTorque(Vec3(1, 2, 3));
    ExpectVec3Near(Vec3(), body->force);
    ExpectVec3Near(Vec3(), body->torque);
    EXPECT_FALSE(pivot->Active());

    pivot->SetMass(2);
    ASSERT_NE(nullptr, body->GetRigidBody());
    EXPECT_EQ(EMPTY_SHAPE_PROXYTYPE, body->GetRigidBody()->getCollisionShape()->getShapeType());
    EXPECT_FLOAT_EQ(0.5f, body->GetRigidBody()->getInvMass());
    ExpectVec3Near(Vec3(0.002f, 0.002f, 0.002f), ToVec3(body->GetRigidBody()->getLocalInertia()), 1e-7f);
    EXPECT_TRUE(pivot->Active());

    pivot->SetMass(0);
    EXPECT_EQ(nullptr, body->GetRigidBody());
}

// The body of a massless entity without a shape or joints has nothing that
// depends on where it is: moves leave it behind. Whatever then gives it a
// library body finds it where the last move put it, bit for bit, and a change
// made since without a move (a locked turn) does not reach it.
TEST_F(BulletWorldTest, AnIdleBodyLeftBehindByMovesIsWhereTheLastMovePutItWhenItIsNeeded)
{
    struct Case
    {
        const char* name;
        std::function<void(Pivot*)> need;
        bool librarybody;
    };
    const Case cases[] = {
        {"shape",
         [](Pivot* pivot) {
             Shape* shape = Shape::Box();
             pivot->SetShape(shape);
             shape->Release();
         },
         true},
        {"mass", [](Pivot* pivot) { pivot->SetMass(1); }, true},
        {"joint", [](Pivot* pivot) { Joint::Ball(0, 0, 0, pivot); }, true},
        {"character", [](Pivot* pivot) { pivot->SetPhysicsMode(Entity::CharacterPhysics); }, false},
    };
    for (const Case& c : cases)
    {
        Pivot* parent = Pivot::Create();
        Pivot* pivot = Pivot::Create(parent);
        BulletBody* body = BodyOf(pivot);
        pivot->SetScale(2, 3, 4);
        pivot->SetPosition(1, 2, 3);
        pivot->Turn(10, 20, 30);
        Mat4 placed;
        placed.SetRotation(Quat(Vec3(5, 6, 7)));
        placed.SetTranslation(4, 5, 6);
        pivot->SetMatrix(placed, false);
        // The last move comes through the parent.
        parent->Turn(0, 45, 0);
        BulletBody told;
        told.SetMatrix(pivot->mat, pivot->quat);
        told.SetScale(pivot->scale);
        pivot->LockMatrix();
        pivot->Turn(0, 90, 0);

        c.need(pivot);
        ExpectSameBits(told.matrix, body->matrix, c.name);
        ExpectSameBits(told.prevmatrix, body->prevmatrix, c.name);
        for (const Quat* q : {&body->rotation, &body->prevrotation})
            EXPECT_TRUE(q->x == told.rotation.x && q->y == told.rotation.y && q->z == told.rotation.z &&
                        q->w == told.rotation.w)
                << c.name;
        EXPECT_TRUE(told.scale == body->scale) << c.name;
        if (c.librarybody)
        {
            ASSERT_NE(nullptr, body->GetRigidBody()) << c.name;
            ExpectVec3Near(told.matrix.GetTranslation(), ToVec3(body->GetRigidBody()->getWorldTransform().getOrigin()),
                           1e-5f);
        }
        // The next move's box holds the shape the body now has.
        pivot->UnlockMatrix();
        if (body->shape != nullptr)
        {
            AABB shapebox = EntitySpace::AABB(body->shape->aabb, pivot, nullptr);
            const AABB& box = pivot->GetAABB(Entity::GlobalAABB);
            EXPECT_TRUE(box.min.x <= shapebox.min.x && box.min.y <= shapebox.min.y && box.min.z <= shapebox.min.z &&
                        box.max.x >= shapebox.max.x && box.max.y >= shapebox.max.y && box.max.z >= shapebox.max.z)
                << c.name;
        }
        parent->Release();
    }
}

TEST_F(BulletWorldTest, RemovingTheShapeKeepsALibraryBodyOnlyForMass)
{
    Pivot* still = Place(Shape::Box(), Vec3(), 0);
    Pivot* heavy = Place(Shape::Box(), Vec3(), 2);
    still->SetShape(nullptr);
    heavy->SetShape(nullptr);
    EXPECT_EQ(nullptr, BodyOf(still)->GetRigidBody());
    ASSERT_NE(nullptr, BodyOf(heavy)->GetRigidBody());
    EXPECT_EQ(EMPTY_SHAPE_PROXYTYPE, BodyOf(heavy)->GetRigidBody()->getCollisionShape()->getShapeType());
}

TEST_F(BulletWorldTest, TheLibraryShapeFollowsTheNumberOfParts)
{
    struct Case
    {
        std::vector<bool> parts;
        int shapetype;
        int children;  // of a compound
    };
    const Case cases[] = {
        {{}, EMPTY_SHAPE_PROXYTYPE, 0},
        {{true}, BOX_SHAPE_PROXYTYPE, 0},
        {{true, true, true}, COMPOUND_SHAPE_PROXYTYPE, 3},
        // A rejected part stays out of the compound.
        {{true, false, true}, COMPOUND_SHAPE_PROXYTYPE, 2},
    };
    for (const Case& c : cases)
    {
        Pivot* pivot = Place(ShapeOfParts(c.parts), Vec3(), 1);
        const btCollisionShape* shape = BodyOf(pivot)->GetRigidBody()->getCollisionShape();
        EXPECT_EQ(c.shapetype, shape->getShapeType()) << c.parts.size();
        if (c.children > 0)
        {
            EXPECT_EQ(c.children, static_cast<const btCompoundShape*>(shape)->getNumChildShapes()) << c.parts.size();
        }
        pivot->Release();
    }
}

TEST_F(BulletWorldTest, MassPropertiesComeFromThePartsAroundTheirCommonCentre)
{
    // Two unit boxes 2 apart: the centre between them, each 1 from it.
    Pivot* pair = Place(ShapeOfParts({true, true}), Vec3(), 2);
    ExpectVec3Near(Vec3(1, 0, 0), BodyOf(pair)->centerofmass);
    ExpectVec3Near(Vec3(2.0f / 6, 2.0f / 6 + 2, 2.0f / 6 + 2),
                   ToVec3(BodyOf(pair)->GetRigidBody()->getLocalInertia()), 1e-5f);
    // A 1 x 2 x 3 box of mass 2.
    Pivot* box = Place(Shape::Box(0, 0, 0, 0, 0, 0, 1, 2, 3), Vec3(), 2);
    ExpectVec3Near(Vec3(13.0f / 6, 10.0f / 6, 5.0f / 6), ToVec3(BodyOf(box)->GetRigidBody()->getLocalInertia()),
                   1e-5f);
}

TEST_F(BulletWorldTest, SetMatrixKeepsUnitAxesAndSurvivesAZeroScale)
{
    Pivot* pivot = Place(Shape::Box(), Vec3(1, 2, 3), 1);
    BulletBody* body = BodyOf(pivot);
    pivot->SetScale(2, 3, 4);
    for (const Vec4* row : {&body->matrix.i, &body->matrix.j, &body->matrix.k})
        EXPECT_NEAR(1, Vec3(row->x, row->y, row->z).Length(), 1e-6f);
    ExpectMat4Near(body->matrix, body->prevmatrix, 0);
    // The scaled box in the library.
    btVector3 low;
    btVector3 high;
    body->GetRigidBody()->getAabb(low, high);
    ExpectVec3Near(Vec3(2, 3, 4), ToVec3(high - low), 0.1f);

    pivot->SetScale(0, 1, 1);
    EXPECT_TRUE(Finite(body->GetRigidBody()->getWorldTransform()));
    ExpectVec3Near(Vec3(1, 0, 0), Vec3(body->matrix.i.x, body->matrix.i.y, body->matrix.i.z));
    Steps(2);
    EXPECT_TRUE(Finite(body->GetRigidBody()->getWorldTransform()));

    // Turned, the row without length takes the rotation's X axis; the other
    // rows, the place and the rotation follow the entity.
    pivot->SetRotation(0, 90, 30);
    Mat4 turn;
    turn.SetRotation(pivot->quat);
    Mat4 unit = pivot->mat.Normalize();
    ExpectVec3Near(Vec3(turn.i.x, turn.i.y, turn.i.z), Vec3(body->matrix.i.x, body->matrix.i.y, body->matrix.i.z));
    ExpectVec4Near(unit.j, body->matrix.j);
    ExpectVec4Near(unit.k, body->matrix.k);
    ExpectVec4Near(pivot->mat.t, body->matrix.t);
    ExpectMat4Near(body->matrix, body->prevmatrix, 0);
    ExpectSameRotation(pivot->quat, body->rotation, 0);
    ExpectSameRotation(pivot->quat, body->prevrotation, 0);
}

TEST_F(BulletWorldTest, TorqueReachesTheLibraryInRadiansAndForcesStartAgainEachStep)
{
    world->SetGravity(0, 0, 0);
    Pivot* ball = Place(Shape::Sphere(), Vec3(), 1);  // moment of inertia 0.1
    ball->AddTorque(Vec3(90, 0, 0));
    ball->AddForce(Vec3(0, 6, 0));
    Steps(1);
    float pi = 3.14159265f;
    ExpectVec3Near(Vec3(pi / 2 / 0.1f / 60, 0, 0), ball->GetOmega(), 1e-4f);
    ExpectVec3Near(Vec3(0, 0.1f, 0), ball->GetVelocity(), 1e-5f);
    ExpectVec3Near(Vec3(), BodyOf(ball)->torque);
    Steps(1);
    ExpectVec3Near(Vec3(pi / 2 / 0.1f / 60, 0, 0), ball->GetOmega(), 1e-4f);
    ExpectVec3Near(Vec3(0, 0.1f, 0), ball->GetVelocity(), 1e-5f);
}

TEST_F(BulletWorldTest, BuoyancyLiftsWhatTheFluidDisplaces)
{
    world->SetGravity(0, -10, 0);
    // A unit box half under the surface y = 0 of a fluid of density 2: it displaces 0.5.
    Pivot* box = Place(Shape::Box(), Vec3(0, 0, 0), 1);
    box->AddBuoyancyForce(0, 1, 0, 0, 2, 0);
    ExpectVec3Near(Vec3(0, 10, 0), BodyOf(box)->force, 1e-3f);
    ExpectVec3Near(Vec3(), BodyOf(box)->torque, 1e-3f);
    // Above the surface nothing is displaced.
    box->SetPosition(0, 2, 0);
    BodyOf(box)->force = Vec3();
    box->AddBuoyancyForce(0, 1, 0, 0, 2, 0);
    ExpectVec3Near(Vec3(), BodyOf(box)->force);
}
