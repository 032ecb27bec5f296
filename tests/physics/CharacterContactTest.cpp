// The contact resolution of the Bullet character controller on contacts the
// test chooses, and the rules of two characters that meet.
#include <cmath>
#include <string>

#include "core/GCSuspension.h"
#include "math/Math.h"
#include "physics/CharacterFixture.h"
#include "physics/CharacterQueriesFake.h"

namespace {
using Contact = CharacterQueries::Contact;

// Notes each "Collision" call: the entity's name, the other's, normal.x.
const char* const ListenerScript =
    "function Script:Collision(other, position, normal, speed)\n"
    "  calls = (calls or '') .. self.entity:GetKeyValue('name') .. '<' .. other:GetKeyValue('name') ..\n"
    "    ' ' .. string.format('%.3f', normal.x) .. ' ' .. speed .. ';'\n"
    "end\n";
}

// A character with its feet at the origin (height 1.8, step 0.51, slope 45)
// whose only nearby entity is the body of the test's choosing.
class CharacterContactTest : public CharacterWorldTest
{
protected:
    void SetUp() override
    {
        CharacterWorldTest::SetUp();
        character = Character(Vec3(0, 0, 0));
        controller = ControllerOf(character);
        // The controller takes ownership of the fake through its queries pointer. The raw pointer
        // kept here stays usable only while that controller lives and its queries are not
        // replaced.
        fake = new FakeQueries;
        controller->queries.reset(fake);
    }

    // Runs the resolution against other with these contacts; the feet's move.
    Vec3 Resolve(Entity* other, const std::vector<Contact>& contacts)
    {
        // Contacts are keyed by the body's address, and nearby is filled by hand, so the
        // resolution sees this one entity whatever else stands in the world.
        fake->contacts[other->body.get()] = contacts;
        controller->nearby = {other};
        Vec3 before = controller->matrix.GetTranslation();
        // Zeroing the count makes Records() cover this call alone and puts its first record at
        // index 0 of the list, where the tests read it.
        physics.driver->collisioncounts[0] = 0;
        controller->ResolveContacts();
        return controller->matrix.GetTranslation() - before;
    }

    int Records() const { return physics.driver->collisioncounts[0]; }

    Pivot* character = nullptr;
    BulletCharacterController* controller = nullptr;
    FakeQueries* fake = nullptr;
};

TEST_F(CharacterContactTest, ContactsWithAStaticBody)
{
    Pivot* wall = Place(Shape::Box(), Vec3(0, 1, 0), 0);
    const float a = Math::Radians(50);
    // Slope angles are measured from the vertical: 50 degrees gives a normal of about (0.766,
    // 0.643, 0), and 45 degrees gives equal x and y of about 0.707.
    const Vec3 slope50(std::sin(a), std::cos(a), 0);
    const float b = Math::Radians(45);
    const Vec3 slope45(std::sin(b), std::cos(b), 0);
    struct Case
    {
        std::string name;
        std::vector<Contact> contacts;
        Vec3 move;
        int records;
    };
    // Each contact is a position, a normal and a depth. A depth of 0.008 is dropped while 0.01
    // still counts, and one contact's push is capped at 0.05. Of several pushes along one
    // direction the deepest wins, and opposite ones add up: 0.03 - 0.01 = 0.02. Contacts that move
    // nothing leave no record, but each counted contact leaves its own, even when a deeper one
    // decides the move.
    const Case cases[] = {
        {"too shallow", {{Vec3(-0.4f, 1, 0), Vec3(1, 0, 0), 0.008f}}, Vec3(), 0},
        {"zero depth", {{Vec3(-0.4f, 1, 0), Vec3(1, 0, 0), 0}}, Vec3(), 0},
        {"a wall, clamped", {{Vec3(-0.4f, 1, 0), Vec3(1, 0, 0), 0.3f}}, Vec3(0.05f, 0, 0), 1},
        {"the deepest push of one way counts once",
         {{Vec3(-0.4f, 1, 0), Vec3(1, 0, 0), 0.02f}, {Vec3(-0.4f, 1.2f, 0), Vec3(1, 0, 0), 0.03f}},
         Vec3(0.03f, 0, 0), 2},
        {"opposite pushes cancel in part",
         {{Vec3(0.4f, 1, 0), Vec3(-1, 0, 0), 0.01f}, {Vec3(-0.4f, 1.2f, 0), Vec3(1, 0, 0), 0.03f}},
         Vec3(0.02f, 0, 0), 2},
        {"the floor under the feet", {{Vec3(0, 0, 0), Vec3(0, 1, 0), 0.04f}}, Vec3(), 0},
        {"a walkable top at chest height", {{Vec3(0.2f, 0.8f, 0), Vec3(0, 1, 0), 0.04f}}, Vec3(), 0},
        {"a riser below the step height", {{Vec3(-0.4f, 0.5f, 0), Vec3(1, 0, 0), 0.04f}}, Vec3(), 0},
        {"a riser above it", {{Vec3(-0.4f, 0.52f, 0), Vec3(1, 0, 0), 0.04f}}, Vec3(0.04f, 0, 0), 1},
        // Steep: pushed horizontally only, by the normal's horizontal part.
        {"a slope of 50 at the feet", {{Vec3(-0.3f, 0.2f, 0), slope50, 0.05f}},
         Vec3(slope50.x * 0.05f, 0, 0), 1},
        // The steepest walkable slope is walkable (the character's is 45).
        {"a slope of 45 at the feet", {{Vec3(-0.3f, 0.2f, 0), slope45, 0.05f}}, Vec3(), 0},
        {"a slope of 45 above the step", {{Vec3(-0.3f, 0.8f, 0), slope45, 0.05f}}, Vec3(), 0},
        {"a ceiling", {{Vec3(0, 1.8f, 0), Vec3(0, -1, 0), 0.04f}}, Vec3(0, -0.04f, 0), 1},
        {"behind the reference point", {{Vec3(0.5f, 1, 0), Vec3(1, 0, 0), 0.04f}}, Vec3(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before may have moved the feet, by 0.05 along x for the clamped wall, while the
        // contact positions and heights are laid out for feet at the origin.
        controller->SetPosition(0, 0, 0);
        ExpectVec3Near(c.move, Resolve(wall, c.contacts), 1e-6f);
        EXPECT_EQ(c.records, Records());
        // The collected correction must be back at zero after the resolution, or one case's push
        // would leak into the next.
        ExpectVec3Near(Vec3(), controller->correctionmin);
        ExpectVec3Near(Vec3(), controller->correctionmax);
    }
    // A record names both bodies and carries the correction and the depth.
    controller->SetPosition(0, 0, 0);
    Resolve(wall, {{Vec3(-0.4f, 1, 0), Vec3(1, 0, 0), 0.03f}});
    const Collision& record = physics.driver->collisionlists[0][0];
    EXPECT_EQ(BodyOf(character), record.body0);
    EXPECT_EQ(BodyOf(wall), record.body1);
    ExpectVec3Near(Vec3(-0.4f, 1, 0), record.position);
    ExpectVec3Near(Vec3(0.03f, 0, 0), record.normal, 1e-6f);
    EXPECT_FLOAT_EQ(0.03f, record.speed);
}

TEST_F(CharacterContactTest, ABodyWithMassIsPushedAndTakesHalfTheCorrection)
{
    Pivot* crate = Place(Shape::Box(), Vec3(-0.9f, 1, 0), 2);
    // Half of the 0.04 depth moves the character, 0.02. The crate's force is -1 x 0.04 x 60 x 1 x
    // 0.5 = -1.2; the crate's own mass of 2 does not enter.
    ExpectVec3Near(Vec3(0.02f, 0, 0), Resolve(crate, {{Vec3(-0.4f, 1, 0), Vec3(1, 0, 0), 0.04f}}), 1e-6f);
    // -n x depth x 60 x own mass x 0.5.
    ExpectVec3Near(Vec3(-1.2f, 0, 0), BodyOf(crate)->force, 1e-5f);
    // The push is made for walkable contacts too, which move nothing.
    BodyOf(crate)->force = Vec3();
    // The same numbers with the normal pointing up: the character stays put, but the crate is
    // pressed down by 1.2.
    ExpectVec3Near(Vec3(), Resolve(crate, {{Vec3(0, 0.2f, 0), Vec3(0, 1, 0), 0.04f}}));
    ExpectVec3Near(Vec3(0, -1.2f, 0), BodyOf(crate)->force, 1e-5f);
}

TEST_F(CharacterContactTest, ATriggerIsRecordedAndMovesNothing)
{
    Pivot* trigger = Place(Shape::Box(), Vec3(0, 1, 0), 0);
    trigger->SetCollisionType(Collision::Trigger);
    // For a trigger the overlap answer decides, not the contacts: the 0.3 deep contact passed
    // below would push the character by 0.05 if it came from a wall.
    fake->overlapping.insert(BodyOf(trigger));
    ExpectVec3Near(Vec3(), Resolve(trigger, {{Vec3(-0.4f, 1, 0), Vec3(1, 0, 0), 0.3f}}));
    ASSERT_EQ(1, Records());
    const Collision& record = physics.driver->collisionlists[0][0];
    ExpectVec3Near(Vec3(), record.position);
    ExpectVec3Near(Vec3(), record.normal);
    EXPECT_EQ(0, record.speed);
    EXPECT_TRUE(controller->touchingtrigger);
    // Apart, nothing is recorded.
    controller->touchingtrigger = false;
    // The flag was cleared by hand just before, so the last check shows that a resolution without
    // overlap does not set it.
    fake->overlapping.clear();
    Resolve(trigger, {});
    EXPECT_EQ(0, Records());
    EXPECT_FALSE(controller->touchingtrigger);
}

TEST_F(CharacterContactTest, APairWithoutResponseIsLeftAlone)
{
    Pivot* ghost = Place(Shape::Box(), Vec3(0, 1, 0), 0);
    ghost->SetCollisionType(Collision::Debris);
    // This is the contact that moves the character 0.05 and leaves one record against the wall.
    // Here the pair of collision types alone makes the difference.
    ExpectVec3Near(Vec3(), Resolve(ghost, {{Vec3(-0.4f, 1, 0), Vec3(1, 0, 0), 0.3f}}));
    EXPECT_EQ(0, Records());
}

// Two characters of radius 0.4 whose axes are 0.7 apart along x.
class CharacterPairTest : public CharacterContactTest
{
protected:
    void SetUp() override
    {
        CharacterContactTest::SetUp();
        // The script file has to exist before SetScript loads it below, and the world that the
        // characters join comes from the base SetUp.
        folder.Write("scripts/listener.lua", ListenerScript);
        other = Character(Vec3(0.7f, 0, 0));
        for (auto [entity, name] : {std::pair<Entity*, const char*>{character, "a"}, {other, "b"}})
        {
            entity->SetKeyValue("name", name);
            EXPECT_TRUE(entity->SetScript("scripts/listener.lua", false));
        }
        // Starting from an empty string lets a test that expects no call compare with "" instead
        // of nil.
        Interpreter::ExecuteString("calls = ''");
    }

    // No contacts are handed to the fake for a pair: the overlap follows from the two positions
    // and radii. The collision count is not reset here, so these tests look at the move, the
    // other's velocity and the calls.
    Vec3 Meet()
    {
        controller->nearby = {other};
        Vec3 before = controller->matrix.GetTranslation();
        controller->ResolveContacts();
        return controller->matrix.GetTranslation() - before;
    }

    Pivot* other = nullptr;
};

TEST_F(CharacterPairTest, EachTakesHalfTheClampedOverlapAndBothScriptsHear)
{
    ControllerOf(other)->Sleep();
    // The overlap is 0.4 + 0.4 - 0.7 = 0.1, clamped to 0.05 and halved to 0.025. This character
    // moves away from the other, towards -x.
    ExpectVec3Near(Vec3(-0.025f, 0, 0), Meet(), 1e-6f);
    EXPECT_FALSE(ControllerOf(other)->asleep);
    // The other is not moved directly. Its half becomes a velocity: 0.025 x 60 steps a second =
    // 1.5.
    ExpectVec3Near(Vec3(1.5f, 0, 0), ControllerOf(other)->velocity, 1e-5f);
    // The other's script is called first. Both scripts get the same vector, the move of the
    // character being resolved, without a change of sign for the other side.
    EXPECT_EQ("b<a -0.025 0;a<b -0.025 0;", Evaluate("calls"));
}

TEST_F(CharacterPairTest, ATriggerPairOnlyTellsTheScripts)
{
    other->SetCollisionType(Collision::Trigger);
    ExpectVec3Near(Vec3(), Meet());
    ExpectVec3Near(Vec3(), ControllerOf(other)->velocity);
    EXPECT_EQ("b<a 0.000 0;a<b 0.000 0;", Evaluate("calls"));
}

TEST_F(CharacterPairTest, OneOnTheOthersHeadIsNotTested)
{
    // The axes are still 0.7 apart, but feet at 1.81 are above the 1.8 high character, so the
    // vertical ranges do not meet.
    ControllerOf(other)->SetPosition(0.7f, 1.81f, 0);
    ExpectVec3Near(Vec3(), Meet());
    EXPECT_EQ("", Evaluate("calls"));
}

TEST_F(CharacterPairTest, ANavigatingCharacterIsNotMovedButStillPushes)
{
    // The other's velocity is the same 1.5 as in the ordinary meeting; navigating cancels just
    // this character's own half.
    controller->navigating = true;
    ExpectVec3Near(Vec3(), Meet());
    ExpectVec3Near(Vec3(1.5f, 0, 0), ControllerOf(other)->velocity, 1e-5f);
}

TEST_F(CharacterPairTest, AReleasedCharacterHearsNothing)
{
    // Released during the world's update: waiting for deletion, its script is not called.
    GCSuspension suspension;
    // The suspension keeps the object in memory at a count of zero, so Meet can still reach it
    // through nearby. It has to last until the calls are read.
    other->Release();
    ASSERT_EQ(0, other->GetRefCount());
    Meet();
    EXPECT_EQ("a<b -0.025 0;", Evaluate("calls"));
}
