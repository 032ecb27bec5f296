// Character controllers as SetPhysicsMode makes them, the input that wakes
// them, walking to points and following without a navigation mesh, what goes
// when a character or the entity it follows goes, and how the debug physics
// view draws a character.
#include <string>

#include "entities/Camera.h"
#include "physics/CharacterFixture.h"
#include "physics/bullet/BulletShape.h"
#include "support/CpuGraphicsDriver.h"

TEST_F(CharacterWorldTest, SetPhysicsModeMakesAControllerFacingTheEntity)
{
    struct Case
    {
        float controllerangle;
        float angle;
    };
    // The starting angle is the entity's turn less the controller angle: 30 - 10 = 20. SetInput
    // goes the other way and adds the controller angle to the angle it is given.
    for (Case c : {Case{0, 30}, Case{10, 20}})
    {
        SCOPED_TRACE(c.controllerangle);
        Pivot* pivot = Pivot::Create();
        pivot->SetPosition(1, 2, 3);
        // Its third row is (0.5, 0, 0.866): turned 30 degrees about the vertical axis.
        pivot->SetRotation(0, 30, 0);
        // Position, rotation and controller angle are set before the mode, because the controller
        // takes its start from them when the mode creates it.
        pivot->SetCharacterControllerAngle(c.controllerangle);
        pivot->SetPhysicsMode(Entity::CharacterPhysics);
        BulletCharacterController* controller = ControllerOf(pivot);
        ASSERT_NE(nullptr, controller);
        EXPECT_EQ(pivot, controller->entity);
        EXPECT_NEAR(c.angle, controller->angle, 1e-4f);
        EXPECT_FLOAT_EQ(0.4f, controller->GetRadius());
        EXPECT_FLOAT_EQ(1.8f, controller->GetHeight());
        EXPECT_FLOAT_EQ(0.51f, controller->GetStepHeight());
        EXPECT_FLOAT_EQ(45, controller->GetMaxSlope());
        EXPECT_FLOAT_EQ(1.2f, controller->GetCrouchHeight());
        ExpectVec3Near(Vec3(1, 2, 3), controller->matrix.GetTranslation());
        // Both matrices start at the entity's position, so the first interpolated frames do not
        // slide in from the origin.
        ExpectVec3Near(Vec3(1, 2, 3), controller->prevmatrix.GetTranslation());
        EXPECT_EQ(Collision::Character, pivot->GetCollisionType());
        EXPECT_EQ(controller, world->controllers.Front());
        EXPECT_EQ(controller->shapes[0].Get(), pivot->GetShape());
        // Cylinders standing on the feet: standing, crouched, and both slimmer.
        const float radii[4] = {0.4f, 0.4f, 0.36f, 0.36f};
        // The index works like two bits: the low one means crouched, the high one slimmer. Index 3
        // is therefore 0.36 wide in radius, nine tenths of 0.4, and 1.2 high.
        const float heights[4] = {1.8f, 1.2f, 1.8f, 1.2f};
        for (int n = 0; n < 4; ++n)
        {
            SCOPED_TRACE(n);
            Shape* shape = controller->shapes[n];
            ASSERT_NE(nullptr, shape);
            EXPECT_EQ(Shape::CylinderShape, shape->kind);
            // A lower bound of 0 in y puts the shape's origin at the feet and not at its centre,
            // which matches the controller's matrix.
            ExpectVec3Near(Vec3(-radii[n], 0, -radii[n]), shape->aabb.min, 1e-5f);
            ExpectVec3Near(Vec3(radii[n], heights[n], radii[n]), shape->aabb.max, 1e-5f);
        }
        pivot->Release();
    }
}

TEST_F(CharacterWorldTest, ControllersListNewestFirstAndLeaveWithTheirMode)
{
    Pivot* first = Character(Vec3());
    Pivot* second = Character(Vec3(2, 0, 0));
    EXPECT_EQ(second->controller.Get(), world->controllers.Front());
    EXPECT_EQ(first->controller.Get(), CharacterControllerList::Next(world->controllers.Front()));
    // Back to rigid body: the controller goes, the collision type stays, the mass returns.
    second->SetPhysicsMode(Entity::RigidBodyPhysics);
    EXPECT_EQ(nullptr, second->controller.Get());
    EXPECT_EQ(Collision::Character, second->GetCollisionType());
    EXPECT_FLOAT_EQ(1, BodyOf(second)->mass);
    EXPECT_EQ(1, world->controllers.Size());
    // Releasing the entity has to take its controller out of the world's list as well, or the list
    // would keep a pointer to a dead controller.
    first->Release();
    EXPECT_EQ(0, world->controllers.Size());
}

TEST_F(CharacterWorldTest, CopiesAndInstancesOfACharacterGetControllersOfTheirOwn)
{
    Pivot* source = Character(Vec3(1, 0, 2));
    // Set after the mode, so the duplicates are checked for a value that differs from the default
    // and was changed on a live controller.
    source->SetCharacterControllerAngle(10);
    for (bool copying : {true, false})
    {
        SCOPED_TRACE(copying ? "copy" : "instance");
        Entity* duplicate = copying ? source->Copy(false) : source->Instance(false);
        ASSERT_NE(nullptr, ControllerOf(duplicate));
        // A shared controller would tie two entities to one position and one back pointer. The
        // duplicate's controller is a new one, names the duplicate as its entity and enters the
        // world's list at the front.
        EXPECT_NE(ControllerOf(source), ControllerOf(duplicate));
        EXPECT_EQ(duplicate, ControllerOf(duplicate)->entity);
        EXPECT_EQ(ControllerOf(duplicate), world->controllers.Front());
        EXPECT_EQ(Entity::CharacterPhysics, duplicate->GetPhysicsMode());
        EXPECT_FLOAT_EQ(10, duplicate->GetCharacterControllerAngle());
        EXPECT_EQ(Collision::Character, duplicate->GetCollisionType());
        ExpectVec3Near(Vec3(1, 0, 2), Feet(duplicate));
        // The source's mass stays with the entity; the body of a character has none.
        EXPECT_FLOAT_EQ(1, duplicate->GetMass());
        duplicate->Release();
    }
    // A rigid body's copy gets no controller.
    source->SetPhysicsMode(Entity::RigidBodyPhysics);
    Entity* rigid = source->Copy(false);
    EXPECT_EQ(nullptr, rigid->controller.Get());
    EXPECT_EQ(Entity::RigidBodyPhysics, rigid->GetPhysicsMode());
    rigid->Release();
    source->Release();
}

TEST_F(CharacterWorldTest, ACharacterOutsideAWorldHasShapesButNoListOrAgent)
{
    // An entity joins the current world when it is created, so there must be none at this moment.
    // The world is made current again right after the mode is set.
    World::SetCurrent(nullptr);
    Pivot* loose = Pivot::Create();
    loose->SetPhysicsMode(Entity::CharacterPhysics);
    World::SetCurrent(world);
    BulletCharacterController* controller = ControllerOf(loose);
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(nullptr, controller->worldlist);
    EXPECT_EQ(nullptr, controller->agent);
    // Index 3 is the last of the four shapes, so the shapes do not depend on a world being there.
    EXPECT_NE(nullptr, controller->shapes[3].Get());
    EXPECT_EQ(0, world->controllers.Size());
    loose->Release();
}

TEST_F(CharacterWorldTest, TheDebugPhysicsViewDrawsThePostureShapeUprightInTheColourOfTheControllersState)
{
    // This driver must be current before the camera and the character are made: the static casts
    // below take their objects for CpuCamera and CpuBatch without a check at run time.
    ScopedCurrent<CpuGraphicsDriver> graphics;
    CpuCamera* camera = static_cast<CpuCamera*>(Camera::Create());
    camera->SetDebugPhysicsMode(true);
    Pivot* character = Character(Vec3(1, 2, 3));
    character->SetRotation(0, 30, 0);
    ASSERT_NE(nullptr, character->body);
    BulletCharacterController* controller = ControllerOf(character);
    struct Case
    {
        const char* what;
        bool crouched;
        bool asleep;
        int shape;  // of the controller's shapes
        Vec4 color;
    };
    const Vec4 awake(1, 0.5f, 0, 0);
    const Vec4 resting(0.5f, 0.5f, 1, 1);
    // The two flags are crossed in all four ways to show that they act apart: posture picks the
    // shape, 0 standing or 1 crouched, and sleep picks the colour.
    const Case cases[] = {
        {"standing and awake", false, false, 0, awake},
        {"crouched and awake", true, false, 1, awake},
        {"crouched and asleep", true, true, 1, resting},
        {"standing and asleep", false, true, 0, resting},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written directly, since SetInput would also store an angle and a movement and might wake
        // the controller.
        controller->crouched = c.crouched;
        if (c.asleep)
            controller->Sleep();
        else
            controller->Wake();
        CpuBatch* posture = static_cast<CpuBatch*>(controller->shapes[c.shape]->GetSurface()->batch.get());
        // 1 - shape turns 0 into 1 and 1 into 0, the index of the other posture.
        CpuBatch* other = static_cast<CpuBatch*>(controller->shapes[1 - c.shape]->GetSurface()->batch.get());
        // The batches keep their draws from case to case, so the test compares growth over this
        // one draw and not totals.
        size_t drawn = posture->draws.size();
        size_t otherdrawn = other->draws.size();
        character->Draw(camera, false, false);
        // An assertion that stops the test, because back() below needs at least one draw, and the
        // last one must be the draw just made.
        ASSERT_EQ(drawn + 1, posture->draws.size());
        EXPECT_EQ(otherdrawn, other->draws.size()) << "the other posture's shape";
        const std::vector<float>& record = posture->draws.back().records;
        ASSERT_EQ(static_cast<size_t>(Batch::RecordFloats), record.size());
        // A record is laid out as four rows of four floats. The fourth float of each row carries a
        // colour channel, the first three of rows 0 to 2 the axes, and those of row 3 the
        // position.
        ExpectVec4Near(c.color, Vec4(record[3], record[7], record[11], record[15]));
        // Unturned, whatever the entity's turn, at the entity's position.
        const float upright[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int row = 0; row < 3; ++row)
            ExpectVec3Near(Vec3(upright[row][0], upright[row][1], upright[row][2]),
                           Vec3(record[row * 4], record[row * 4 + 1], record[row * 4 + 2]));
        ExpectVec3Near(character->GetPosition(true), Vec3(record[12], record[13], record[14]));
    }

    // Without the debug physics view nothing is drawn.
    camera->SetDebugPhysicsMode(false);
    CpuBatch* standing = static_cast<CpuBatch*>(controller->shapes[0]->GetSurface()->batch.get());
    size_t drawn = standing->draws.size();
    character->Draw(camera, false, false);
    EXPECT_EQ(drawn, standing->draws.size());
    character->Release();
    camera->Release();
}

TEST_F(CharacterWorldTest, AnInvalidPhysicsModeIsAnError)
{
    Pivot* pivot = Pivot::Create();
    // The error does not roll the mode back: the entity reports 3 afterwards.
    EXPECT_ENGINE_ERROR(pivot->SetPhysicsMode(3), "Invalid physics mode.");
    EXPECT_EQ(3, pivot->GetPhysicsMode());
    pivot->Release();
}

TEST_F(CharacterWorldTest, InputWakesAnAsleepControllerOnlyAboveItsThresholds)
{
    struct Case
    {
        std::string name;
        float angle, move, strafe, jump;
        bool wakes;
    };
    // The move threshold lies between 0.005 and 0.02, the turn threshold between 0.01 and 0.1
    // degrees. The strafe of -0.02 shows that the size counts and not the sign.
    const Case cases[] = {
        {"move 0.02", 0, 0.02f, 0, 0, true},    {"move 0.005", 0, 0.005f, 0, 0, false},
        {"strafe 0.02", 0, 0, -0.02f, 0, true}, {"jump 0.02", 0, 0, 0, 0.02f, true},
        {"turn 0.1", 0.1f, 0, 0, 0, true},      {"turn 0.01", 0.01f, 0, 0, 0, false},
    };
    Pivot* character = Character(Vec3());
    BulletCharacterController* controller = ControllerOf(character);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The turn is judged against the stored angle. Left at 0.1 by the case before, it would
        // make an input of 0.01 a turn of 0.09.
        controller->angle = 0;
        controller->Sleep();
        character->SetInput(c.angle, c.move, c.strafe, c.jump);
        EXPECT_EQ(!c.wakes, controller->asleep);
        // A jump stays pending until an update uses it, and no update runs here. Without this line
        // the 0.02 jump would still be there in the turn cases.
        controller->input.y = 0;
    }
}

TEST_F(CharacterWorldTest, InputIsStoredAndAPendingJumpKept)
{
    Pivot* character = Character(Vec3());
    character->SetCharacterControllerAngle(10);
    BulletCharacterController* controller = ControllerOf(character);
    character->SetInput(20, 3, 2, 4, true, 1.5f, 0.7f, true);
    // The second call passes a jump of 0, yet the 4 from the first call survives. Input given
    // several times between two steps thus cannot lose a jump.
    character->SetInput(20, 3, 2, 0, true, 1.5f, 0.7f, true);
    EXPECT_FLOAT_EQ(30, controller->angle);
    // The input is stored as strafe in x, jump in y and move in z. The angle above is 20 + 10 =
    // 30. No step has run, so the crouched height applies at once too.
    ExpectVec3Near(Vec3(2, 4, 3), controller->input);
    EXPECT_TRUE(character->GetCrouched());
    EXPECT_FLOAT_EQ(1.2f, controller->GetHeight());
    EXPECT_FLOAT_EQ(1.5f, controller->maxacceleration);
    EXPECT_FLOAT_EQ(0.7f, controller->maxdeceleration);
    EXPECT_TRUE(controller->detailed);
    // Outside character mode the character functions do nothing.
    Pivot* rigid = Pivot::Create();
    rigid->SetInput(0, 3);
    EXPECT_FALSE(rigid->GetCrouched());
    EXPECT_FALSE(rigid->GetAirborne());
    EXPECT_FALSE(rigid->GoToPoint(1, 0, 0));
    EXPECT_FALSE(rigid->Follow(character));
    rigid->Stop();
    ExpectVec3Near(Vec3(), rigid->GetVelocity());
}

TEST_F(CharacterWorldTest, WithoutANavigationMeshNothingIsWalkedTo)
{
    // The mesh has to go before the character is made, because the controller gets its agent on
    // creation.
    world->navmesh = nullptr;
    Pivot* character = Character(Vec3());
    Pivot* target = Pivot::Create();
    BulletCharacterController* controller = ControllerOf(character);
    EXPECT_EQ(nullptr, controller->agent);
    EXPECT_FALSE(character->GoToPoint(5, 0, 5));
    EXPECT_FALSE(controller->navigating);
    EXPECT_TRUE(controller->asleep);
    // The destination is stored even though the call fails; navigating, not the destination, tells
    // whether the character is on its way.
    ExpectVec3Near(Vec3(5, 0, 5), controller->destination);
    EXPECT_FALSE(character->Follow(target));
    // A refused follow must leave neither side linked: no target in the controller and no entry in
    // the target's list.
    EXPECT_EQ(nullptr, controller->followtarget);
    EXPECT_TRUE(target->followers.Empty());
    EXPECT_FALSE(character->Follow(nullptr));
}

TEST_F(CharacterWorldTest, APlacedCharacterJumpsWithoutInterpolating)
{
    Floor();
    Pivot* character = Character(Vec3());
    // Ten steps at speed 3 make the previous and the current matrix differ. For a character that
    // never moved, the check of prevmatrix would say less.
    Walk(character, 3, 10);
    character->SetPosition(4, 1, 4);
    BulletCharacterController* controller = ControllerOf(character);
    ExpectVec3Near(Vec3(4, 1, 4), controller->matrix.GetTranslation());
    ExpectVec3Near(Vec3(4, 1, 4), controller->prevmatrix.GetTranslation());
    // Its body, the wake sensor, stands there too.
    ExpectVec3Near(Vec3(4, 1, 4), BodyOf(character)->matrix.GetTranslation());
}

TEST_F(CharacterWorldTest, ABodyNearACharacterWakesItAndPassesThrough)
{
    Floor();
    Pivot* character = Character(Vec3());
    Steps(3);
    BulletCharacterController* controller = ControllerOf(character);
    ASSERT_TRUE(controller->asleep);
    // Nothing near: it stays asleep.
    Steps(20);
    ASSERT_TRUE(controller->asleep);
    // The last step the controller ran is compared instead of the asleep flag, because by the end
    // of the 40 steps it may be asleep once more.
    int asleepsince = controller->laststep;
    // A ball falls onto its head: the character wakes (and, at rest, dozes off
    // again), and the ball gets no library contact from it.
    Pivot* ball = Place(Shape::Sphere(), Vec3(0, 3, 0), 1);
    Steps(40);
    EXPECT_GT(controller->laststep, asleepsince);
    // Forty steps are two thirds of a second, in which a free fall with gravity near 10 covers
    // about 2.2, from 3 to roughly 0.8. A ball held up by the 1.8 high head would stay above 1.5.
    EXPECT_LT(BodyOf(ball)->matrix.t.y, 1.5f);
}

TEST_F(CharacterWorldTest, AFollowedEntityThatGoesStopsItsFollowers)
{
    Pivot* character = Character(Vec3());
    Pivot* target = Pivot::Create();
    BulletCharacterController* controller = ControllerOf(character);
    // Enlisted by hand: following needs a built mesh (see the navigation tests).
    controller->followtarget = target;
    // The link has three parts that must agree: the target, the address of its follower list, and
    // the controller's place in that list.
    controller->followerlist = &target->followers;
    target->followers.PushFront(controller);
    controller->navigating = true;
    // The list lives inside the target, so both pointers in the controller have to be cleared when
    // it goes, or they would dangle. Navigating ends with them.
    target->Release();
    EXPECT_EQ(nullptr, controller->followtarget);
    EXPECT_EQ(nullptr, controller->followerlist);
    EXPECT_FALSE(controller->navigating);
    // And a character that goes leaves the list of the entity it follows.
    Pivot* other = Pivot::Create();
    controller->followtarget = other;
    controller->followerlist = &other->followers;
    // The controller can enter a second list because the first release took it out of the old one;
    // the list links run through the controllers themselves.
    other->followers.PushFront(controller);
    // The opposite order of going: the followed entity lives on, and its list must not keep the
    // controller that dies with the character.
    character->Release();
    EXPECT_TRUE(other->followers.Empty());
}
