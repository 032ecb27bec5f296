// Bodies under gravity from end to end: falling, resting, which pairs touch,
// triggers, the friction and elasticity of contacts, swept collision.
#include <string>

#include "physics/BulletFixture.h"

namespace {
// Steps a Bullet world in sixtieths of a second and checks where bodies end up, how fast they move
// and what their collision hooks were told. Tests build bodies with Place and Floor, advance them
// with Steps, then read the pivot, its body or Bullet's own contact manifolds. NoteTouch is the
// hook of the contact tests; it appends to touches, which outlives a single test, so the tests
// that use it clear the list before stepping and again at the end. Tests that loop over cases
// release what they built each round, so one case's floor or wall cannot affect the next.
struct Touch
{
    Entity* entity;
    Entity* other;
    Vec3 position;
    Vec3 normal;
    float speed;
};
std::vector<Touch> touches;

// Copies the three floats behind each pointer, so a record stays readable after the call. It is
// hooked through a reinterpret_cast, so the compiler cannot check that these parameters match the
// ones the hook is called with; a change to either must be made in both.
void NoteTouch(Entity* entity, Entity* other, float* position, float* normal, float speed)
{
    touches.push_back({entity, other, Vec3(position[0], position[1], position[2]),
                       Vec3(normal[0], normal[1], normal[2]), speed});
}
}

TEST_F(BulletWorldTest, AFreedSphereFallsAsSixtyStepsOfGravityTakeIt)
{
    Pivot* ball = Place(Shape::Sphere(), Vec3(0, 10, 0), 1);
    Steps(60);
    // 10 - 10 * (1 + 2 + ... + 60) / 3600.
    EXPECT_NEAR(4.917f, ball->GetPosition(true).y, 0.3f);
    // Sixty steps make one second, so gravity of 10 gives a speed of 10 downwards.
    EXPECT_NEAR(-10.0f, ball->GetVelocity().y, 0.01f);
}

TEST_F(BulletWorldTest, ABoxComesToRestOnTheFloorAndSleeps)
{
    Floor();
    Pivot* box = Place(Shape::Box(), Vec3(0.3f, 2, -0.2f), 1);
    // The box's underside starts 1.5 above the floor and lands after about 0.55 s, some 33 steps.
    // One second is enough to come to rest but too short to fall asleep.
    Steps(60);
    EXPECT_NEAR(0.5f, box->GetPosition(true).y, 0.05f);
    EXPECT_TRUE(box->Active());
    Steps(180);
    EXPECT_NEAR(0.5f, box->GetPosition(true).y, 0.05f);
    EXPECT_FALSE(box->Active());
    // Velocity wakes it again.
    box->SetVelocity(Vec3(0, 1, 0));
    EXPECT_TRUE(box->Active());
}

TEST_F(BulletWorldTest, WhichPairsTouchFollowsTheirTypesAndVisibility)
{
    struct Case
    {
        const char* name;
        int boxtype;
        int floortype;
        bool hidden;        // the box is hidden
        bool hiddenparent;  // the box's parent is hidden
        // True if the box is held at half its height, 0.5. Otherwise it falls freely from 1 for a
        // second and ends near 1 - 5.08 = -4.08, well below the limit of -1.
        bool rests;
    };
    const Case cases[] = {
        {"prop on prop", Collision::Prop, Collision::Prop, false, false, true},
        {"debris on scene", Collision::Debris, Collision::Scene, false, false, true},
        {"debris on debris", Collision::Debris, Collision::Debris, false, false, false},
        {"scene on scene", Collision::Scene, Collision::Scene, false, false, false},
        {"type 0", 0, Collision::Prop, false, false, false},
        {"hidden", Collision::Prop, Collision::Prop, true, false, false},
        {"hidden parent", Collision::Prop, Collision::Prop, false, true, false},
    };
    for (const Case& c : cases)
    {
        Pivot* floor = Floor();
        floor->SetCollisionType(c.floortype);
        Pivot* parent = Pivot::Create();
        Pivot* box = Place(Shape::Box(), Vec3(0, 1, 0), 1);
        box->SetParent(parent);
        box->SetCollisionType(c.boxtype);
        if (c.hidden) box->Hide();
        if (c.hiddenparent) parent->Hide();
        Steps(60);
        if (c.rests)
            EXPECT_NEAR(0.5f, box->GetPosition(true).y, 0.05f) << c.name;
        else
            EXPECT_LT(box->GetPosition(true).y, -1) << c.name;
        // The floor has to go before the next case, or a prop floor left behind could hold up a
        // box that is expected to fall.
        floor->Release();
        parent->Release();
    }
}

TEST_F(BulletWorldTest, APairThatStopsTouchingLetsGoAtTheNextStep)
{
    // Both boxes start in contact with the floor, so what is tested is an existing contact being
    // dropped, not a new one being refused.
    Floor();
    Pivot* hidden = Place(Shape::Box(), Vec3(-2, 0.5f, 0), 1);
    Pivot* scene = Place(Shape::Box(), Vec3(2, 0.5f, 0), 1);
    Steps(10);
    ASSERT_NEAR(0.5f, hidden->GetPosition(true).y, 0.05f);
    ASSERT_NEAR(0.5f, scene->GetPosition(true).y, 0.05f);
    hidden->Hide();
    scene->SetCollisionType(Collision::Debris);
    // Setting a velocity wakes a sleeping body. The small push down makes sure that a box which
    // stays up does so because the floor holds it, not because it sleeps.
    for (Pivot* pivot : {hidden, scene}) pivot->SetVelocity(Vec3(0, -0.1f, 0));
    Steps(60);
    EXPECT_LT(hidden->GetPosition(true).y, -1);
    EXPECT_NEAR(0.5f, scene->GetPosition(true).y, 0.05f);  // debris still rests on a prop floor
    // Type 0 collides with nothing, so the same box that rested as debris now loses the floor.
    scene->SetCollisionType(0);
    scene->SetVelocity(Vec3(0, -0.1f, 0));
    Steps(60);
    EXPECT_LT(scene->GetPosition(true).y, -1);
}

TEST_F(BulletWorldTest, ContactsReachBothEntitiesWithTheNormalFromTheSecondBodyToTheFirst)
{
    Pivot* floor = Floor();
    Pivot* box = Place(Shape::Box(), Vec3(0, 0.5f, 0), 1);
    // Both bodies are hooked, so each contact adds two records to touches, one seen from either
    // side.
    floor->AddHook(Object::CollisionHook, reinterpret_cast<HookFunction>(NoteTouch));
    box->AddHook(Object::CollisionHook, reinterpret_cast<HookFunction>(NoteTouch));
    touches.clear();
    Steps(1);
    ASSERT_FALSE(touches.empty());
    // Each contact reaches the first entity and then the second; the normal each hook
    // receives points from the other entity to its own.
    ASSERT_EQ(0u, touches.size() % 2);
    for (size_t n = 0; n < touches.size(); n += 2)
    {
        const Touch& first = touches[n];
        const Touch& second = touches[n + 1];
        EXPECT_EQ(first.entity, second.other);
        EXPECT_EQ(first.other, second.entity);
        // Either body may come first in a pair. The box lies above the floor, so the normal points
        // up in the box's record and down in the floor's.
        float up = first.entity == box ? 1.0f : -1.0f;
        ExpectVec3Near(Vec3(0, up, 0), first.normal, 1e-3f);
        ExpectVec3Near(Vec3(0, -up, 0), second.normal, 1e-3f);
        // The contact lies where the box meets the floor's top at y = 0, and within the box's half
        // width of 0.5.
        EXPECT_NEAR(0, first.position.y, 0.05f);
        EXPECT_LE(std::fabs(first.position.x), 0.5f + 1e-3f);
    }
    touches.clear();
}

TEST_F(BulletWorldTest, ATriggerReportsAnOverlapWithZeroValuesAndNeverPushes)
{
    struct Case
    {
        const char* name;
        float x;  // of the moving sphere; the trigger sphere sits at the origin
        bool overlaps;
    };
    // Boxes of the two spheres overlap in every case; the spheres themselves only in the first.
    const Case cases[] = {{"overlapping", 0.5f, true}, {"apart", 0.8f, false}};
    for (const Case& c : cases)
    {
        Pivot* trigger = Place(Shape::Sphere(), Vec3(0, 0, 0), 0);
        trigger->SetCollisionType(Collision::Trigger);
        Pivot* mover = Place(Shape::Sphere(), Vec3(c.x, 0.8f, 0), 1);
        mover->SetCollisionType(Collision::Character);
        // Without gravity, a change of place or velocity could only come from the trigger.
        mover->SetGravityMode(false);
        mover->AddHook(Object::CollisionHook, reinterpret_cast<HookFunction>(NoteTouch));
        touches.clear();
        Steps(1);
        if (c.overlaps)
        {
            // Only the mover has the hook, so one overlap gives one record and not a pair.
            ASSERT_EQ(1u, touches.size()) << c.name;
            EXPECT_EQ(trigger, touches[0].other) << c.name;
            ExpectVec3Near(Vec3(), touches[0].position);
            ExpectVec3Near(Vec3(), touches[0].normal);
            EXPECT_EQ(0, touches[0].speed);
        }
        else
            EXPECT_TRUE(touches.empty()) << c.name;
        // The flag must be down again after the step, whether or not there was an overlap to
        // dispatch.
        EXPECT_FALSE(BodyOf(mover)->triggered) << c.name;
        // No push: the overlapping sphere keeps its place and has no velocity.
        ExpectVec3Near(Vec3(c.x, 0.8f, 0), mover->GetPosition(true), 1e-4f);
        ExpectVec3Near(Vec3(), mover->GetVelocity(), 1e-4f);
        trigger->Release();
        mover->Release();
    }
    touches.clear();
}

TEST_F(BulletWorldTest, ContactsTakeTheSmallerFrictionBySpeedAndTheProductOfElasticities)
{
    struct Case
    {
        const char* name;
        float slide;  // the box's speed along x
        // x is the friction used at rest and y the one used while sliding, which is why the same
        // box gives 0.9 at speed 0 and 0.5 at speed 5.
        Vec2 boxfriction;
        float boxelasticity;
        float friction;
        // The product of both elasticities. The expected values imply 0.4 for the floor: 0.4 * 0.4
        // = 0.16, 1 * 0.4 = 0.4 and 0.5 * 0.4 = 0.2.
        float restitution;
    };
    const Case cases[] = {
        {"resting", 0, Vec2(0.9f, 0.5f), 0.4f, 0.9f, 0.16f},
        {"resting, box sticks less", 0, Vec2(0.3f, 0.2f), 0.4f, 0.3f, 0.16f},
        {"sliding", 5, Vec2(0.9f, 0.5f), 1, 0.5f, 0.4f},
        {"sliding, box slides more", 5, Vec2(0.9f, 0.1f), 0.5f, 0.1f, 0.2f},
    };
    for (const Case& c : cases)
    {
        Pivot* floor = Floor();
        Pivot* box = Place(Shape::Box(), Vec3(0, 0.5f, 0), 1);
        box->SetFriction(c.boxfriction.x, c.boxfriction.y);
        BodyOf(box)->elasticity = c.boxelasticity;
        box->SetVelocity(Vec3(c.slide, 0, 0));
        Steps(1);
        // The combined values are read from Bullet's contact points, since the collision hook does
        // not pass them on.
        btDispatcher* dispatcher = simulation->GetLibraryWorld()->getDispatcher();
        int points = 0;
        for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
        {
            btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
            for (int p = 0; p < manifold->getNumContacts(); ++p, ++points)
            {
                EXPECT_FLOAT_EQ(c.friction, manifold->getContactPoint(p).m_combinedFriction) << c.name;
                EXPECT_FLOAT_EQ(c.restitution, manifold->getContactPoint(p).m_combinedRestitution) << c.name;
            }
        }
        // Without this the case would pass if the step made no contact at all, because the loops
        // above would check nothing.
        EXPECT_GT(points, 0) << c.name;
        floor->Release();
        box->Release();
    }
}

TEST_F(BulletWorldTest, SweptCollisionStopsAFastSmallBodyAtAThinWall)
{
    for (bool swept : {false, true})
    {
        // The wall is 0.1 thick around x = 0. Unswept, the bullet steps from -1 to 1.5, and at
        // neither place does it touch the wall.
        Pivot* wall = Place(Shape::Box(0, 0, 0, 0, 0, 0, 0.1f, 10, 10), Vec3(0, 0, 0), 0);
        Pivot* bullet = Place(Shape::Sphere(0, 0, 0, 0, 0, 0, 0.2f, 0.2f, 0.2f), Vec3(-1, 0, 0), 1);
        bullet->SetGravityMode(false);
        bullet->SetSweptCollisionMode(swept);
        EXPECT_EQ(swept, bullet->GetSweptCollisionMode());
        bullet->SetVelocity(Vec3(150, 0, 0));  // 2.5 units a step
        // Three unswept steps lead to 1.5, 4 and 6.5, so the limit of 1 is passed clearly. A swept
        // bullet has to stay on the near side.
        Steps(3);
        if (swept)
            EXPECT_LT(bullet->GetPosition(true).x, 0) << "swept";
        else
            EXPECT_GT(bullet->GetPosition(true).x, 1) << "not swept";
        wall->Release();
        bullet->Release();
    }
}

TEST_F(BulletWorldTest, AnOffCentreBodyKeepsItsMatrixAtRest)
{
    // With no gravity nothing moves the body, so a change in its matrix can only come from
    // converting between the entity's origin and the centre of mass.
    world->SetGravity(0, 0, 0);
    Pivot* body = Place(Shape::Cone(1, 0, 0, 0, 0, 30, 1, 2, 1), Vec3(3, 4, 5), 2);
    body->SetRotation(10, 20, 30);
    Mat4 placed = body->GetMatrix();
    // The cone's mass sits off the entity's origin.
    ExpectVec3Near(Vec3(1, 0, 0) + Vec3(0.25f, -0.4330127f, 0), BodyOf(body)->centerofmass, 1e-4f);
    Steps(30);
    ExpectMat4Near(placed, body->GetMatrix(), 1e-4f);
}
