// The collision dispatch on records put into the driver's list by hand: who
// hears of a contact, with which normal, what a release or a deletion during
// the dispatch changes, and the copy-back of moved bodies.
#include <string>

#include "core/GCSuspension.h"
#include "physics/BulletFixture.h"

namespace {
// Notes each "Collision" call in the global table calls: the entity's name, the other's, normal.y.
const char* const ListenerScript =
    "function Script:Collision(other, position, normal, speed)\n"
    "  calls = (calls or '') .. self.entity:GetKeyValue('name') .. '<' .. other:GetKeyValue('name') ..\n"
    "    ' ' .. position.x .. ' ' .. normal.y .. ' ' .. speed .. ';'\n"
    "  if self.releases then other:Release() self.releases = false end\n"
    "end\n";

std::vector<std::string> hooklog;
Entity* doomed = nullptr;

void NoteCollisionHook(Entity* entity, Entity* other, float* position, float* normal, float speed)
{
    hooklog.push_back(entity->GetKeyValue("name") + "<" + other->GetKeyValue("name") + " " +
                      std::to_string(static_cast<int>(position[0])) + " " +
                      std::to_string(static_cast<int>(normal[1])) + " " + std::to_string(static_cast<int>(speed)));
}

void FreeDoomed(Entity*, Entity*, float*, float*, float)
{
    if (doomed != nullptr) doomed->Free();
    doomed = nullptr;
}
}

class BulletDispatchTest : public BulletWorldTest
{
protected:
    void SetUp() override
    {
        BulletWorldTest::SetUp();
        folder.Write("scripts/listener.lua", ListenerScript);
        a = Named("a");
        b = Named("b");
        hooklog.clear();
    }

    Pivot* Named(const std::string& name)
    {
        Pivot* pivot = Place(Shape::Sphere(), Vec3(0, 0, 0), 1);
        pivot->SetKeyValue("name", name);
        EXPECT_TRUE(pivot->SetScript("scripts/listener.lua", false));
        pivot->AddHook(Object::CollisionHook, reinterpret_cast<HookFunction>(NoteCollisionHook));
        return pivot;
    }

    void Record(Entity* first, Entity* second, float x)
    {
        physics.driver->AddCollision(first->body.get(), second->body.get(), Vec3(x, 0, 0), Vec3(0, 1, 0), 2,
                                     BulletSimulation::CollisionList);
    }

    // The dispatch as a step runs it: counts reset first, under the world update's suspension.
    template <class Fill>
    void Dispatch(Fill fill)
    {
        GCSuspension suspension;
        simulation->ResetCollisions();
        fill();
        simulation->ProcessCollisions();
    }

    Pivot* a = nullptr;
    Pivot* b = nullptr;
};

TEST_F(BulletDispatchTest, BothEntitiesHearOfEachRecordScriptsWithTheNormalHooksTheSecondNegated)
{
    Dispatch([&] {
        Record(a, b, 1);
        Record(b, a, 2);
    });
    EXPECT_EQ("a<b 1 1 2;b<a 1 1 2;b<a 2 1 2;a<b 2 1 2;", Evaluate("calls"));
    EXPECT_EQ((std::vector<std::string>{"a<b 1 1 2", "b<a 1 -1 2", "b<a 2 1 2", "a<b 2 -1 2"}), hooklog);
}

TEST_F(BulletDispatchTest, AnEntityReleasedInItsPartnersCollisionHearsThatRecordAndNoLaterOne)
{
    a->SetFloat("releases", 1);
    Dispatch([&] {
        Record(a, b, 1);
        Record(a, b, 2);
        Record(b, a, 3);
    });
    // b's count fell to 0 in a's call; its own call for that record still comes, then nothing more.
    EXPECT_EQ("a<b 1 1 2;b<a 1 1 2;", Evaluate("calls"));
    EXPECT_EQ(std::vector<std::string>{"a<b 1 1 2"}, hooklog);
}

TEST_F(BulletDispatchTest, AnEntityDeletedDuringTheDispatchDropsOutOfEveryRecordLeft)
{
    a->AddHook(Object::CollisionHook, reinterpret_cast<HookFunction>(FreeDoomed));
    doomed = b;
    Pivot* c = Named("c");
    hooklog.clear();
    Dispatch([&] {
        Record(a, b, 1);
        Record(b, c, 2);
        Record(c, a, 3);
    });
    // a's hooks free b: b's hooks for the record are not called, nor is anything of b's later record.
    EXPECT_EQ((std::vector<std::string>{"a<b 1 1 2", "c<a 3 1 2", "a<c 3 -1 2"}), hooklog);
    EXPECT_EQ(2, world->CountEntities());
}

TEST_F(BulletDispatchTest, TriggeredBodiesAreToldOnceTheirRecordIsDispatched)
{
    BodyOf(a)->triggered = true;
    BodyOf(b)->triggered = true;
    Dispatch([&] { physics.driver->AddCollision(BodyOf(a), BodyOf(b), Vec3(), Vec3(), 0, 0); });
    EXPECT_FALSE(BodyOf(a)->triggered);
    EXPECT_FALSE(BodyOf(b)->triggered);
}

TEST_F(BulletDispatchTest, ABodyTheLibraryMovedTwiceInAStepIsCopiedBackOnce)
{
    BulletBody* body = BodyOf(a);
    Mat4 before = Mat4(body->matrix.i, body->matrix.j, body->matrix.k, body->matrix.t);
    ++simulation->stepcounter;
    btTransform moved = body->GetRigidBody()->getWorldTransform();
    moved.setOrigin(btVector3(4, 5, 6));
    body->GetRigidBody()->setWorldTransform(moved);
    simulation->NoteTransformed(body);
    simulation->NoteTransformed(body);
    simulation->ProcessCollisions();
    simulation->NoteTransformed(body);
    simulation->ProcessCollisions();

    ExpectVec3Near(Vec3(4, 5, 6), body->matrix.GetTranslation());
    ExpectMat4Near(before, body->prevmatrix);
    EXPECT_EQ(1, simulation->movedbodies.Size());
    EXPECT_EQ(simulation->stepcounter, body->laststep);
}
