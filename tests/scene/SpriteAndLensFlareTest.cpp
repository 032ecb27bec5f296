// Sprites, which turn their quad to face the camera that draws them, and lens
// flares, which keep their settings and draw as plain entities.
#include <cmath>
#include <string>

#include "scene/LensFlare.h"
#include "scene/SceneFixture.h"
#include "scene/Sprite.h"

namespace {
int draweachcalls = 0;
void CountDrawEach(Entity*, Camera*)
{
    ++draweachcalls;
}

// The instance record the camera's last render drew of the sprite's quad: the
// matrix's rows with the colour's components as their fourth floats.
struct SpriteRecord
{
    Vec3 i, j, k, t;
    Vec4 color;
};

bool LastRecord(Sprite* sprite, SpriteRecord& out)
{
    auto* batch = static_cast<CpuBatch*>(sprite->quad->batch.get());
    if (batch->draws.empty()) return false;
    const CpuBatch::Drawn& drawn = batch->draws.back();
    if (drawn.entities.size() != 1 || drawn.entities[0] != sprite) return false;
    const float* r = drawn.records.data();
    out.i = Vec3(r[0], r[1], r[2]);
    out.j = Vec3(r[4], r[5], r[6]);
    out.k = Vec3(r[8], r[9], r[10]);
    out.t = Vec3(r[12], r[13], r[14]);
    out.color = Vec4(r[3], r[7], r[11], r[15]);
    return true;
}

Vec3 Unit(const Vec3& v)
{
    return v * (1 / v.Length());
}
}

class SpriteTest : public SceneTest
{
protected:
    SpriteTest() : camera(Camera::Create()) {}
    ~SpriteTest() override { camera->Release(); }

    Camera* camera;
};

// The quad faces the camera's position in perspective, and against the
// camera's looking direction otherwise; width and height scale its axes
// across the facing one, and its angle turns it about that axis.
TEST_F(SpriteTest, TheQuadFacesTheCameraAtItsSizeAndAngle)
{
    struct Case
    {
        const char* name;
        int projection;
        Vec3 camerarotation;
        Vec3 place;  // perspective: the position; orthographic: along the camera's x, y and z axes
        float width, height;
    };
    const Case cases[] = {
        {"ahead", Camera::Perspective, Vec3(), Vec3(0, 0, 10), 2, 3},
        {"off the axis", Camera::Perspective, Vec3(), Vec3(3, 4, 10), 1, 1},
        {"turned camera", Camera::Perspective, Vec3(0, 30, 0), Vec3(1, 0, 8), 0.5f, 4},
        // Off the axis too, where facing the camera's position would tilt the quad.
        {"orthographic", Camera::Orthographic, Vec3(0, 30, 0), Vec3(0.3f, 0.2f, 8), 2, 1},
        {"orthographic looking down", Camera::Orthographic, Vec3(60, 0, 0), Vec3(-0.3f, 0.1f, 3), 1, 2},
    };
    Sprite* sprite = Sprite::Create();
    sprite->SetColor(0.25f, 0.5f, 0.75f, 1);
    auto* batch = static_cast<CpuBatch*>(sprite->quad->batch.get());
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        camera->SetProjectionMode(test.projection);
        camera->SetRotation(test.camerarotation.x, test.camerarotation.y, test.camerarotation.z);
        const Mat4& view = camera->mat;
        Vec3 position = test.place;
        Vec3 facing = Unit(Vec3() - position);
        if (test.projection != Camera::Perspective)
        {
            position = Vec3(view.i.x, view.i.y, view.i.z) * test.place.x +
                       Vec3(view.j.x, view.j.y, view.j.z) * test.place.y +
                       Vec3(view.k.x, view.k.y, view.k.z) * test.place.z;
            facing = Vec3(-view.k.x, -view.k.y, -view.k.z);
        }
        sprite->SetPosition(position.x, position.y, position.z);
        sprite->SetSize(test.width, test.height);

        SpriteRecord flat;
        SpriteRecord turned;
        for (float angle : {0.0f, 90.0f, 30.0f})
        {
            SCOPED_TRACE(angle);
            sprite->SetAngle(angle);
            batch->draws.clear();
            world->Render();
            SpriteRecord record;
            ASSERT_TRUE(LastRecord(sprite, record));
            ExpectVec3Near(position, record.t);
            ExpectVec3Near(facing, record.k);
            EXPECT_NEAR(test.width, record.i.Length(), 1e-4f);
            EXPECT_NEAR(test.height, record.j.Length(), 1e-4f);
            // The quad lies across the facing axis.
            EXPECT_NEAR(0, record.i.Dot(record.k), 1e-4f);
            EXPECT_NEAR(0, record.j.Dot(record.k), 1e-4f);
            EXPECT_NEAR(0, record.i.Dot(record.j), 1e-4f);
            EXPECT_TRUE(record.color == Vec4(0.25f, 0.5f, 0.75f, 1)) << "the diffuse colour";
            if (angle == 0) flat = record;
            if (angle == 90) turned = record;
        }
        // A quarter turn brings the quad's x axis onto its y axis, and its y axis onto -x.
        ExpectVec3Near(flat.j * (test.width / test.height), turned.i);
        ExpectVec3Near(flat.i * (-test.height / test.width), turned.j);
    }
    sprite->Release();
}

TEST_F(SpriteTest, ASpriteDrawsItsQuadAloneWithoutScriptsOrChildren)
{
    Sprite* sprite = Sprite::Create();
    sprite->SetPosition(0, 0, 10);
    sprite->AddHook(Object::DrawEachHook, reinterpret_cast<HookFunction>(CountDrawEach));
    Sprite* child = Sprite::Create(sprite);
    child->SetPosition(0, 0, 2);
    draweachcalls = 0;
    world->Render();
    SpriteRecord record;
    EXPECT_TRUE(LastRecord(sprite, record));
    EXPECT_EQ(0, draweachcalls);
    EXPECT_FALSE(LastRecord(child, record)) << "a sprite draws no children";
    EXPECT_EQ(0, sprite->GetClass());
    sprite->Release();
}

TEST_F(SceneTest, LensFlaresKeepTheirSettingsAndHaveNoCopies)
{
    Pivot* parent = Pivot::Create();
    parent->SetPosition(4, 0, 0);
    LensFlare* flare = LensFlare::Create(parent);
    EXPECT_EQ(+Object::LensFlareClass, flare->GetClass());
    EXPECT_EQ("Object", flare->GetClassName());
    EXPECT_EQ(parent, flare->GetParent());
    // It keeps its global place under the parent.
    ExpectVec3Near(Vec3(0, 0, 0), flare->GetPosition(true));
    EXPECT_EQ(1, flare->renderables);

    EXPECT_EQ(0, flare->GetSize().x);
    EXPECT_EQ(0, flare->GetSize().y);
    flare->SetSize(0.25f, 0.5f);
    flare->SetBrightness(3);
    flare->SetFadeTime(2);
    Vec2 size = flare->GetSize();
    size.x = 9;  // a copy
    EXPECT_EQ(0.25f, flare->GetSize().x);
    EXPECT_EQ(0.5f, flare->GetSize().y);
    EXPECT_EQ(3, flare->GetBrightness());
    EXPECT_EQ(2, flare->GetFadeTime());

    for (bool recursive : {false, true})
    {
        EXPECT_EQ(nullptr, flare->Copy(recursive));
        EXPECT_EQ(nullptr, flare->Instance(recursive));
    }
    // A copy of its parent goes without it.
    Entity* copy = parent->Copy(true);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, copy->CountChildren());
    copy->Release();
    parent->Release();
}

TEST_F(SceneTest, ALensFlareDrawsAsAPlainEntity)
{
    Camera* camera = Camera::Create();
    LensFlare* flare = LensFlare::Create();
    flare->SetPosition(0, 0, 10);
    flare->AddHook(Object::DrawEachHook, reinterpret_cast<HookFunction>(CountDrawEach));
    draweachcalls = 0;
    world->Render();
    EXPECT_EQ(1, draweachcalls);
    flare->Release();
    camera->Release();
}
