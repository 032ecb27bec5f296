// Lights without a graphics API: the kinds' defaults and boxes, the world's
// light lists, shadow settings and their needs-update flags (also when
// scripts renumber the shadow modes), the links between point and spot
// lights and the models that cast their shadows, the visible-light lists a
// camera fills, the shadow passes' gathering of casters, the debug boxes
// that entities draw through the camera, copies and instances, the shadow
// buffers that shadow settings release, and object streams, which make no
// lights.
#include <algorithm>
#include <functional>
#include <string>

#include "core/BankStream.h"
#include "entities/DirectionalLight.h"
#include "graphics/Buffer.h"
#include "entities/Model.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"
#include "scene/SceneFixture.h"

namespace {
// Whether the light's caster set of the mode holds the model, and the model links back.
bool Linked(Light* light, Model* model)
{
    // A model in both sets gives a sum of 2, so the test is for more than 0, not for 1. When the
    // halves disagree the expectation fails, but the result still follows the light's side.
    bool forward = light->staticcasters.count(model) + light->dynamiccasters.count(model) > 0;
    bool back = model->lightlinks.count(light) > 0;
    EXPECT_EQ(forward, back) << "a link has both halves";
    return forward;
}

// Draw hooks are plain functions with no place for a test's own data, so the count lives at file
// level. The caster test sets it to 0 before each pass; a count left from an earlier pass would
// add to the next.
int draws = 0;
void CountDraw(Entity*, Camera*)
{
    ++draws;
}

// A render target that needs no graphics API, to stand in a light's shadow buffer slots.
class StandInBuffer : public Buffer
{
public:
    void SetMask(bool, bool, bool, bool) override {}
    void GetPixels(char*, int) override {}
    void Clear(int) override {}
    int GetWidth() override { return 1; }
    int GetHeight() override { return 1; }
    bool SetColorTexture(Texture*, int, int) override { return false; }
    bool SetDepthTexture(Texture*, int) override { return false; }
    void Blit(Buffer*, int) override {}
};

// Every static and dynamic shadow buffer slot of the light filled.
void FillShadowBuffers(Light* light)
{
    // Static and dynamic slots get separate buffers, so a change that drops one array and keeps
    // the other shows in the two counts. Slots that still hold something are simply overwritten.
    for (int i = 0; i < Light::ShadowBufferCount; ++i)
    {
        light->staticbuffers[i] = Ref<Buffer>::Adopt(new StandInBuffer);
        light->dynamicbuffers[i] = Ref<Buffer>::Adopt(new StandInBuffer);
    }
}

// How many slots of the array still hold a buffer.
int Held(const Ref<Buffer> (&buffers)[Light::ShadowBufferCount])
{
    // The parameter is a reference to an array whose length is part of its type, so an array of
    // another length does not compile and the loop needs no size argument.
    int held = 0;
    for (const Ref<Buffer>& buffer : buffers) held += buffer != nullptr ? 1 : 0;
    return held;
}
}

class LightTest : public SceneTest
{
protected:
    // A unit box model with the shadow mode at (x, y, z).
    Model* Caster(int mode, float x, float y, float z)
    {
        // The mode goes in before the position, so a model with a shadow mode is already a caster
        // when it moves to its place. The caller releases the model.
        Model* model = Model::Box();
        model->SetShadowMode(mode);
        model->SetPosition(x, y, z);
        return model;
    }
};

// Checks a fresh light of each kind against one table, then the values that only one kind has, and
// last the world's lists as the three lights are released one by one.
TEST_F(LightTest, EachKindHasItsDefaults)
{
    // The order of creation matters further down: the spot light comes last, so it must stand at
    // the front of the list that all kinds share.
    DirectionalLight* sun = DirectionalLight::Create();
    PointLight* lamp = PointLight::Create();
    SpotLight* spot = SpotLight::Create();
    struct Case
    {
        Light* light;
        const char* name;
        int classid;
        float nearrange, farrange;
        int mapsize;
        float offsetx, offsety;  // stage 0
    };
    // The table holds only stage 0 of the shadow offsets. The directional light has values for
    // later stages too, and its stage 3 is checked after the loop.
    const Case cases[] = {
        {sun, "DirectionalLight", Object::DirectionalLightClass, -150, 150, 2048, 0.1f, 1},
        {lamp, "PointLight", Object::PointLightClass, 0.02f, 5, 1024, 0, 0.98f},
        {spot, "SpotLight", Object::SpotLightClass, 0.02f, 10, 1024, 0.01f, 0.98f},
    };
    for (const Case& test : cases)
    {
        Light* light = test.light;
        EXPECT_EQ(test.name, light->GetClassName());
        EXPECT_EQ(test.classid, light->GetClass()) << test.name;
        EXPECT_FLOAT_EQ(test.nearrange, light->GetRange().x) << test.name;
        EXPECT_FLOAT_EQ(test.farrange, light->GetRange().y) << test.name;
        EXPECT_EQ(test.mapsize, light->GetShadowMapSize()) << test.name;
        EXPECT_FLOAT_EQ(test.offsetx, light->GetShadowOffset(0).x) << test.name;
        EXPECT_FLOAT_EQ(test.offsety, light->GetShadowOffset(0).y) << test.name;
        EXPECT_EQ(Light::Static | Light::Dynamic, light->GetShadowMode()) << test.name;
        // A new light starts with both redraw flags raised and a relink due, so its first draw has
        // to gather casters and fill both shadows. Tests that look for a raised flag must
        // therefore clear it first.
        EXPECT_TRUE(light->NeedsUpdate(Light::Static) && light->NeedsUpdate(Light::Dynamic)) << test.name;
        EXPECT_TRUE(light->relinkneeded) << test.name;
        EXPECT_EQ(nullptr, light->dynamicbuffers[0].Get()) << test.name;
        EXPECT_EQ(Camera::ShadowRender, light->GetRenderMode()) << test.name;
        EXPECT_FALSE(light->RendersWithWorld()) << test.name;
    }
    EXPECT_FLOAT_EQ(0.75f, sun->GetShadowOffset(3).x);
    EXPECT_FLOAT_EQ(80, sun->stageranges[3]);
    EXPECT_FLOAT_EQ(45, spot->GetConeAngles().x);
    EXPECT_FLOAT_EQ(35, spot->GetConeAngles().y);
    // Point and spot lights draw themselves and count as lights in their trees; directional ones do not.
    EXPECT_EQ(1, lamp->lights);
    EXPECT_EQ(1, spot->renderables);
    EXPECT_EQ(0, sun->lights);

    // Every light in the world's list, each kind in its own, newest first.
    EXPECT_EQ(3, world->lights.Size());
    EXPECT_EQ(spot, world->lights.Front()->GetEntity());
    EXPECT_EQ(sun, world->directionallights.Front()->GetEntity());
    EXPECT_EQ(lamp, world->pointlights.Front()->GetEntity());
    EXPECT_EQ(spot, world->spotlights.Front()->GetEntity());
    // A release has to leave two lists at once: the spot light's own list becomes empty, and the
    // shared one goes from 3 to 2.
    spot->Release();
    EXPECT_TRUE(world->spotlights.Empty());
    EXPECT_EQ(2, world->lights.Size());
    sun->Release();
    lamp->Release();
    EXPECT_TRUE(world->lights.Empty());
}

// Runs three kinds through four ways of duplicating, twelve pairs in all. Range and position must
// come over from the source, while map size, offsets, softness, cone angles and stage ranges must
// be the kind's defaults again.
TEST_F(LightTest, CopiesAndInstancesKeepTheRangeAndTakeTheirKindsShadowDefaults)
{
    struct Kind
    {
        const char* name;
        std::function<Light*()> create;
        int mapsize;
        Vec2 offsets[Light::ShadowStageCount];  // the kind's defaults
    };
    const Kind kinds[] = {
        {"DirectionalLight", [] { return DirectionalLight::Create(); }, 2048,
         {Vec2(0.1f, 1), Vec2(0.2f, 1), Vec2(0.5f, 1), Vec2(0.75f, 1)}},
        {"PointLight", [] { return PointLight::Create(); }, 1024, {Vec2(0, 0.98f), Vec2(), Vec2(), Vec2()}},
        {"SpotLight", [] { return SpotLight::Create(); }, 1024, {Vec2(0.01f, 0.98f), Vec2(), Vec2(), Vec2()}},
    };
    struct Way
    {
        const char* name;
        bool copy;
        bool recursive;
    };
    const Way ways[] = {{"Copy", true, true}, {"Copy", true, false}, {"Instance", false, true},
                        {"Instance", false, false}};
    for (const Kind& kind : kinds)
        for (const Way& way : ways)
        {
            SCOPED_TRACE(std::string(kind.name) + " " + way.name + (way.recursive ? "(true)" : "(false)"));
            Light* source = kind.create();
            // The values set on the source differ from the defaults of all three kinds. A value
            // found on the new light therefore tells whether it was carried over or started
            // afresh: a map size of 512 here must read 2048 on a directional light and 1024 on the
            // others.
            source->SetPosition(1, 2, 3);
            source->SetRange(0.5f, 7);
            source->SetShadowMapSize(512);
            for (int stage = 0; stage < Light::ShadowStageCount; ++stage) source->SetShadowOffset(3, 4, stage);
            source->SetShadowSoftness(5);
            // The field belongs to the base light, so it can be written for any kind without a
            // cast. Only the spot light's result is checked, where 20 and 10 must have gone back
            // to 45 and 35.
            source->coneangles = Vec2(20, 10);
            if (auto* sun = dynamic_cast<DirectionalLight*>(source)) sun->stageranges[3] = 99;
            // The child gives the recursive flag something to act on; without it both settings
            // would end with no children and look the same.
            Pivot::Create(source);

            Entity* made = way.copy ? source->Copy(way.recursive) : source->Instance(way.recursive);
            auto* light = dynamic_cast<Light*>(made);
            // An assertion rather than an expectation, because the lines below go through the
            // pointer and would crash on null.
            ASSERT_NE(nullptr, light);
            EXPECT_EQ(kind.name, light->GetClassName());
            EXPECT_EQ(source->GetClass(), light->GetClass());
            EXPECT_EQ(nullptr, light->GetParent());
            EXPECT_FLOAT_EQ(0.5f, light->GetRange().x);
            EXPECT_FLOAT_EQ(7, light->GetRange().y);
            ExpectVec3Near(Vec3(1, 2, 3), light->GetPosition(true));
            EXPECT_EQ(kind.mapsize, light->GetShadowMapSize());
            for (int stage = 0; stage < Light::ShadowStageCount; ++stage)
            {
                EXPECT_FLOAT_EQ(kind.offsets[stage].x, light->GetShadowOffset(stage).x) << stage;
                EXPECT_FLOAT_EQ(kind.offsets[stage].y, light->GetShadowOffset(stage).y) << stage;
            }
            EXPECT_FLOAT_EQ(1, light->GetShadowSoftness());
            if (auto* spot = dynamic_cast<SpotLight*>(light))
            {
                EXPECT_FLOAT_EQ(45, spot->GetConeAngles().x);
                EXPECT_FLOAT_EQ(35, spot->GetConeAngles().y);
            }
            if (auto* sun = dynamic_cast<DirectionalLight*>(light))
            {
                EXPECT_FLOAT_EQ(80, sun->stageranges[3]);
            }
            // Stops the test when the count is wrong, since reading child 0 below needs one to be
            // there.
            ASSERT_EQ(way.recursive ? 1 : 0, light->CountChildren());
            if (way.recursive)
            {
                // The child must be a new entity for instances as well as for copies; sharing the
                // source's child would put one entity under two parents.
                EXPECT_NE(source->GetChild(0), light->GetChild(0));
                EXPECT_EQ("Pivot", light->GetChild(0)->GetClassName());
            }
            light->Release();
            source->Release();
        }
}

// Each case fills all slots, makes one change and counts what is left. A mode keeps the buffers of
// the bits it still has, a setting equal to the stored one keeps everything, and a new map size
// drops both arrays.
TEST_F(LightTest, ShadowSettingsReleaseTheBuffersTheyNoLongerFit)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough here because the lambdas in the table capture
        // nothing; one that captured a local would not convert.
        void (*change)(Light* light);
        int staticheld;
        int dynamicheld;
    };
    const int all = Light::ShadowBufferCount;
    const Case cases[] = {
        {"the mode it has", [](Light* l) { l->SetShadowMode(Light::Static | Light::Dynamic); }, all, all},
        {"static only", [](Light* l) { l->SetShadowMode(Light::Static); }, all, 0},
        {"dynamic only", [](Light* l) { l->SetShadowMode(Light::Dynamic); }, 0, all},
        {"both and buffered", [](Light* l) { l->SetShadowMode(Light::Static | Light::Dynamic | Light::Buffered); },
         all, all},
        {"buffered alone", [](Light* l) { l->SetShadowMode(Light::Buffered); }, 0, 0},
        {"no shadows", [](Light* l) { l->SetShadowMode(0); }, 0, 0},
        {"the map size it has", [](Light* l) { l->SetShadowMapSize(l->GetShadowMapSize()); }, all, all},
        {"another map size", [](Light* l) { l->SetShadowMapSize(l->GetShadowMapSize() / 2); }, 0, 0},
    };
    // The casts give the list one element type, since the three kinds return different pointer
    // types and a braced list in a loop cannot mix them.
    for (Light* light : {static_cast<Light*>(DirectionalLight::Create()), static_cast<Light*>(PointLight::Create()),
                         static_cast<Light*>(SpotLight::Create())})
    {
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::string(light->GetClassName()) + ": " + test.what);
            // The mode is put back before the slots are filled. The other way round, going from
            // static only back to both could itself release buffers and spoil the count. The map
            // size is not put back, which is harmless because the case that halves it comes last.
            light->SetShadowMode(Light::Static | Light::Dynamic);
            FillShadowBuffers(light);
            test.change(light);
            EXPECT_EQ(test.staticheld, Held(light->staticbuffers));
            EXPECT_EQ(test.dynamicheld, Held(light->dynamicbuffers));
        }
        light->Release();
    }
}

// Writes each kind to a memory stream and reads it back in two ways: the unchecked read must raise
// an error naming the class id, the checked one must return null, and neither may add an entity to
// the world.
TEST_F(LightTest, ObjectStreamsMakeNoLights)
{
    PrintCapture capture;
    // All three lights are created before the first pass of the loop, so the later ones are still
    // in the world during the earlier passes. That is why the entity count is compared with itself
    // and not with a fixed number.
    for (Light* light : {static_cast<Light*>(DirectionalLight::Create()), static_cast<Light*>(PointLight::Create()),
                         static_cast<Light*>(SpotLight::Create())})
    {
        SCOPED_TRACE(light->GetClassName());
        const int id = light->GetClass();
        BankStream stream(nullptr, true);
        // The id goes in front of the light's own data because the reader takes it first to decide
        // what to create. It is also the number that the expected error message must contain.
        stream.WriteInt(id);
        light->Write(&stream);
        light->Release();
        // Counted after the light is released, so that a light made by either read would show as
        // one entity too many.
        int entities = world->CountEntities();
        stream.Seek(0);
        EXPECT_ENGINE_ERROR(Object::ReadObject(&stream), "Invalid class id " + std::to_string(id));
        // The failed read has moved the position in the stream, so the second reader needs it back
        // at the start to meet the same id.
        stream.Seek(0);
        EXPECT_EQ(nullptr, Object::ReadObjectChecked(&stream));
        EXPECT_EQ(entities, world->CountEntities()) << "no light left behind";
    }
}

TEST_F(LightTest, PointAndSpotLightBoxesFollowTheirRanges)
{
    PointLight* lamp = PointLight::Create();
    lamp->SetPosition(1, 2, 3);
    // The box is the position minus and plus the far range. With the default of 5 the low corner
    // is 1 - 5, 2 - 5 and 3 - 5, or (-4, -3, -2); with 10 the high corner below is (11, 12, 13).
    ExpectVec3Near(Vec3(-4, -3, -2), lamp->GetAABB().min);
    lamp->SetRange(10);
    // With one argument only the far range changes; the near range keeps its default.
    EXPECT_FLOAT_EQ(0.02f, lamp->GetRange().x);
    ExpectVec3Near(Vec3(11, 12, 13), lamp->GetAABB().max);

    SpotLight* spot = SpotLight::Create();
    // The narrow cone must not shrink the box: x and y still reach the full range of 10 to both
    // sides. The box begins at z 0 because the light shines along its own +z.
    spot->SetConeAngles(10, 5);
    AABB local = spot->GetAABB(Entity::LocalAABB);
    ExpectVec3Near(Vec3(-10, -10, 0), local.min);
    ExpectVec3Near(Vec3(10, 10, 10), local.max);
    spot->Release();
    lamp->Release();
}

// Lowers both redraw flags, makes one change and looks whether they came up again. The cases share
// one lamp, so what one case stores is still there for the next.
TEST_F(LightTest, ShadowSettingsMarkTheShadowsForARedraw)
{
    PointLight* lamp = PointLight::Create();
    // Needed before each change: a flag still raised by the case before would make a setter that
    // marks nothing look right.
    auto settle = [lamp] {
        lamp->SetNeedsUpdate(Light::Static, false);
        lamp->SetNeedsUpdate(Light::Dynamic, false);
    };
    struct Case
    {
        const char* what;
        void (*change)(PointLight* light);
        bool redraw;
    };
    const Case cases[] = {
        {"offset", [](PointLight* l) { l->SetShadowOffset(0.5f, 0.5f, 1); }, true},
        {"softness", [](PointLight* l) { l->SetShadowSoftness(2); }, true},
        {"range", [](PointLight* l) { l->SetRange(7); }, true},
        {"move", [](PointLight* l) { l->SetPosition(3, 0, 0); }, true},
        {"the Buffered bit alone", [](PointLight* l) { l->InvalidateShadows(Light::Buffered); }, false},
        {"an offset of a stage outside 0-3", [](PointLight* l) { l->SetShadowOffset(1, 1, 4); }, false},
    };
    for (const Case& test : cases)
    {
        settle();
        test.change(lamp);
        EXPECT_EQ(test.redraw, lamp->NeedsUpdate(Light::Static)) << test.what;
        EXPECT_EQ(test.redraw, lamp->NeedsUpdate(Light::Dynamic)) << test.what;
    }
    // Stages outside 0-3 store nothing and read (0, 0).
    for (int stage : {-1, 4, 1000})
    {
        EXPECT_FLOAT_EQ(0, lamp->GetShadowOffset(stage).x) << stage;
        EXPECT_FLOAT_EQ(0, lamp->GetShadowOffset(stage).y) << stage;
    }
    // The offset that the first case stored in stage 1 is still there, so the write to stage 4 did
    // not land in a neighbouring stage.
    EXPECT_FLOAT_EQ(0.5f, lamp->GetShadowOffset(1).y);

    // A new light quality redraws the shadows of lights that cast them only.
    SpotLight* unshadowed = SpotLight::Create();
    unshadowed->SetShadowMode(0);
    settle();
    // New lights start with the flag raised. It has to be lowered here, or the check that the
    // quality change leaves it alone would fail at once.
    unshadowed->SetNeedsUpdate(Light::Static, false);
    // Picks a quality that differs from the present one, 2 when it is 0 and otherwise 0, so the
    // call is a real change whatever an earlier test left behind.
    world->SetLightQuality(world->GetLightQuality() == 0 ? 2 : 0);
    EXPECT_TRUE(lamp->NeedsUpdate(Light::Static));
    EXPECT_FALSE(unshadowed->NeedsUpdate(Light::Static));
    unshadowed->Release();
    lamp->Release();
}

// The shadow modes are static variables that scripts can write, and a mode's value also serves as
// the index of its flag. The test covers values that fall outside the flags and values that trade
// places.
TEST_F(LightTest, ScriptsMayRenumberTheShadowModesWithoutTheFlagsGoingAstray)
{
    PointLight* lamp = PointLight::Create();
    // These variables are shared by the whole process, so they are put back at the end; otherwise
    // later tests would run with the swapped numbers. The checks in between are expectations,
    // which do not leave the function early.
    int saved[] = {Light::Static, Light::Dynamic};
    // Values outside the flags (0-2) name no flag: nothing is read or written beyond them.
    Light::Static = 8;
    Light::Dynamic = -3;
    lamp->SetNeedsUpdate(Light::Static, false);
    lamp->InvalidateShadows(8 | 2);
    // A new light has both flags raised, yet both reads give false: a mode whose value is no valid
    // index reads as not needing an update instead of reaching past the flags.
    EXPECT_FALSE(lamp->NeedsUpdate(Light::Static));
    EXPECT_FALSE(lamp->NeedsUpdate(Light::Dynamic));
    lamp->SetShadowMode(5);
    EXPECT_EQ(5, lamp->GetShadowMode());
    // Swapped values index each other's flag.
    Light::Static = 2;
    Light::Dynamic = 1;
    // The bare numbers 1 and 2 clear both flags whatever the modes are called now. Marking 1 then
    // raises the flag at index 1, which belongs to the dynamic mode while the values are swapped.
    lamp->SetNeedsUpdate(1, false);
    lamp->SetNeedsUpdate(2, false);
    lamp->InvalidateShadows(1);
    EXPECT_TRUE(lamp->NeedsUpdate(Light::Dynamic));
    EXPECT_FALSE(lamp->NeedsUpdate(Light::Static));
    Light::Static = saved[0];
    Light::Dynamic = saved[1];
    lamp->Release();
}

// The lamp stands at the origin with its default range of 5, so casters one unit away are inside
// its box and the one at x 50 is outside. The model with mode 0 is near enough but casts nothing.
TEST_F(LightTest, PointAndSpotLightsLinkTheCastersInTheirBoxes)
{
    PointLight* lamp = PointLight::Create();
    Model* still = Caster(Light::Static, 1, 0, 0);
    Model* moving = Caster(Light::Dynamic, 0, 1, 0);
    Model* both = Caster(Light::Static | Light::Dynamic, 0, 0, 1);
    Model* far = Caster(Light::Static, 50, 0, 0);
    Model* none = Caster(0, -1, 0, 0);
    // The casters' link queue is walked by the render; the light links when a camera draws it.
    world->Render();
    lamp->UpdateLightLinks();
    EXPECT_TRUE(Linked(lamp, still));
    EXPECT_EQ(1u, lamp->staticcasters.count(still));
    EXPECT_TRUE(Linked(lamp, moving));
    EXPECT_EQ(1u, lamp->dynamiccasters.count(moving));
    // The product is 1 only when both counts are 1, so one comparison covers both sets.
    EXPECT_EQ(1u, lamp->staticcasters.count(both) * lamp->dynamiccasters.count(both)) << "both bits, both sets";
    EXPECT_FALSE(Linked(lamp, far));
    EXPECT_FALSE(Linked(lamp, none));

    // A caster that moves out drops its link; one that comes in joins at the next render.
    still->SetPosition(50, 0, 0);
    // No render runs between the move and this check: a link is dropped at once when the caster
    // leaves the box, while a new one waits for the next render.
    EXPECT_FALSE(Linked(lamp, still));
    far->SetPosition(2, 0, 0);
    world->Render();
    EXPECT_TRUE(Linked(lamp, far));
    // A caster that goes leaves no link behind, and neither does a light.
    moving->Release();
    // The dynamic set held the moving caster and the one with both modes. Releasing the first must
    // take it out of the set, or the light would keep a pointer to a model that is gone.
    EXPECT_EQ(1u, lamp->dynamiccasters.size()) << "only the caster of both modes is left";
    lamp->Release();
    EXPECT_TRUE(far->lightlinks.empty());
    for (Model* model : {still, both, far, none}) model->Release();
}

TEST_F(LightTest, CastersThatMoveBeforeAnyPointOrSpotLightAreLinkedByTheLightsThatCome)
{
    // Moves in a world whose only light is directional: nothing can link them yet.
    DirectionalLight* sun = DirectionalLight::Create();
    // At 40 the caster is outside the default range of both the point light, 5, and the spot
    // light, 10. At (0, 0, 1) it is inside both boxes, so the same two places serve both kinds.
    Model* caster = Caster(Light::Static | Light::Dynamic, 40, 0, 0);
    world->Render();
    caster->SetPosition(0, 0, 1);
    caster->Turn(0, 30, 0);
    EXPECT_TRUE(caster->lightlinks.empty());

    // Each kind that links casters links it once there, and from then on a
    // caster that moves in or out follows at the next render.
    for (bool spotlight : {false, true})
    {
        SCOPED_TRACE(spotlight ? "spot light" : "point light");
        Light* light = spotlight ? static_cast<Light*>(SpotLight::Create()) : PointLight::Create();
        world->Render();
        // Called by hand because no camera exists here to draw the light, and drawing is what
        // normally sets off the relinking.
        light->UpdateLightLinks();
        EXPECT_TRUE(Linked(light, caster));
        caster->SetPosition(40, 0, 0);
        world->Render();
        EXPECT_FALSE(Linked(light, caster));
        caster->SetPosition(0, 0, 1);
        world->Render();
        EXPECT_TRUE(Linked(light, caster));
        // The light goes while the caster is still linked, so its release has to clear the
        // caster's half of the link too. The next pass also needs the caster to start without
        // links.
        light->Release();
        EXPECT_TRUE(caster->lightlinks.empty());
        // Alone again with the sun: moves link nothing and leave nothing queued.
        caster->Turn(0, 30, 0);
        world->Render();
        EXPECT_TRUE(caster->lightlinks.empty());
    }
    caster->Release();
    sun->Release();
}

// Five modes are run through both routes to a link: the caster's queue, walked by a render, and
// the light's own walk. Both must put the caster in the same sets, and the Buffered bit alone
// counts as no mode.
TEST_F(LightTest, ShadowModesChooseTheCasterSetsFromEitherSideOfTheLink)
{
    struct Case
    {
        int mode;
        bool instatic;
        bool indynamic;
    };
    const Case cases[] = {{0, false, false},
                          {Light::Static, true, false},
                          {Light::Dynamic, false, true},
                          {Light::Static | Light::Dynamic, true, true},
                          {Light::Buffered, false, false}};
    PointLight* lamp = PointLight::Create();
    SpotLight* spot = SpotLight::Create();
    // The spot light looks down +z: the caster stands inside both boxes.
    Model* caster = Caster(0, 0, 0, 1);
    world->Render();
    for (bool lightside : {false, true})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::string(lightside ? "the light relinks" : "the caster relinks") + ", mode " +
                         std::to_string(test.mode));
            caster->SetShadowMode(test.mode);
            if (lightside)
            {
                // No render runs on this route, so new links must come from the lights' own walks
                // and not from the caster's queue.
                lamp->UpdateLightLinks();
                spot->UpdateLightLinks();
            }
            else
            {
                world->Render();
            }
            for (Light* light : {static_cast<Light*>(lamp), static_cast<Light*>(spot)})
            {
                SCOPED_TRACE(light->GetClassName());
                EXPECT_EQ(test.instatic, light->staticcasters.count(caster) > 0);
                EXPECT_EQ(test.indynamic, light->dynamiccasters.count(caster) > 0);
                // The link back depends on the light and not on the set: being in either set is
                // enough for it.
                EXPECT_EQ(test.instatic || test.indynamic, caster->lightlinks.count(light) > 0);
            }
        }

    // Leaving both modes redraws both shadows and empties both sets.
    caster->SetShadowMode(Light::Static | Light::Dynamic);
    world->Render();
    // The flags are lowered after the render so that only the mode change can raise them. The
    // checks after it run without another render, so the links and flags must change inside the
    // setter.
    lamp->SetNeedsUpdate(Light::Static, false);
    lamp->SetNeedsUpdate(Light::Dynamic, false);
    caster->SetShadowMode(0);
    EXPECT_TRUE(lamp->NeedsUpdate(Light::Static));
    EXPECT_TRUE(lamp->NeedsUpdate(Light::Dynamic));
    EXPECT_TRUE(lamp->staticcasters.empty());
    EXPECT_TRUE(lamp->dynamiccasters.empty());
    EXPECT_TRUE(caster->lightlinks.empty());

    // Setting the stored mode again leaves the links and the shadows as they are.
    caster->SetShadowMode(Light::Static | Light::Dynamic);
    world->Render();
    lamp->SetNeedsUpdate(Light::Static, false);
    lamp->SetNeedsUpdate(Light::Dynamic, false);
    caster->SetShadowMode(Light::Static | Light::Dynamic);
    EXPECT_FALSE(lamp->NeedsUpdate(Light::Static));
    EXPECT_FALSE(lamp->NeedsUpdate(Light::Dynamic));
    EXPECT_EQ(1u, lamp->staticcasters.count(caster));
    // Two links for two lights, although the caster is in both sets of each: a light is held once
    // per caster and not once per set.
    EXPECT_EQ(2u, caster->lightlinks.size());
    caster->Release();
    EXPECT_TRUE(lamp->staticcasters.empty() && lamp->dynamiccasters.empty()) << "a caster that goes leaves no link";
    spot->Release();
    lamp->Release();
}

// A light with mode 0 must refuse links from both sides, the walk of its own box and a caster that
// moves into it. Setting a mode must then mark the light for relinking, since casters that were
// refused will not announce themselves again.
TEST_F(LightTest, ALightWithoutShadowsLinksNoCastersUntilItGetsAShadowMode)
{
    PointLight* lamp = PointLight::Create();
    SpotLight* spot = SpotLight::Create();
    Model* caster = Caster(Light::Static | Light::Dynamic, 0, 0, 1);
    for (Light* light : {static_cast<Light*>(lamp), static_cast<Light*>(spot)})
    {
        SCOPED_TRACE(light->GetClassName());
        light->SetShadowMode(0);
        // Neither the light's walk nor a caster that moves in links them.
        light->UpdateLightLinks();
        caster->SetPosition(0, 0, 1.5f);
        world->Render();
        EXPECT_FALSE(Linked(light, caster));
        // With a mode it links the casters it reaches at its next draw, also
        // when the mode is set while an entity's script draws.
        for (bool scriptdrawing : {false, true})
        {
            // Going through mode 0 drops the links of the pass before and makes the next call a
            // real change; setting a stored mode again might do nothing.
            light->SetShadowMode(0);
            // Stands for a script's draw in progress. The flag is shared by all entities, so it is
            // lowered straight after the one call under test.
            Entity::drawing = scriptdrawing;
            light->SetShadowMode(Light::Static | Light::Dynamic);
            Entity::drawing = false;
            EXPECT_TRUE(light->relinkneeded) << scriptdrawing;
            light->UpdateLightLinks();
            EXPECT_TRUE(Linked(light, caster)) << scriptdrawing;
            EXPECT_EQ(1u, light->dynamiccasters.count(caster)) << scriptdrawing;
        }
        // Back to mode 0 the links go, and a caster that moves stays unlinked.
        light->SetShadowMode(0);
        EXPECT_FALSE(Linked(light, caster));
        // The caster was at z 1.5, so this is a real move within the box, the kind that would
        // queue a link if the light took any.
        caster->SetPosition(0, 0, 1);
        world->Render();
        EXPECT_FALSE(Linked(light, caster));
    }
    caster->Release();
    spot->Release();
    lamp->Release();
}

// Static wins when both modes are given, Dynamic stays when Static is absent, and the Buffered bit
// is dropped, so that bit alone leaves 0.
TEST_F(LightTest, AnEntityWithTheLightFlagKeepsOneShadowMode)
{
    // The entity's own setter reduces a light's mode; the light kinds store theirs as it is.
    const int cases[][2] = {{Light::Static | Light::Dynamic, Light::Static},
                            {Light::Dynamic | Light::Buffered, Light::Dynamic},
                            {Light::Buffered, 0}};
    for (const auto& test : cases)
    {
        FakePointLight* lightlike = new FakePointLight();
        lightlike->SetShadowMode(test[0]);
        EXPECT_EQ(test[1], lightlike->GetShadowMode()) << test[0];
        lightlike->Release();
    }
}

TEST_F(LightTest, CamerasListTheLightsTheyDrawOnlyInLightingModeOne)
{
    Camera* camera = Camera::Create();
    PointLight* lamp = PointLight::Create();
    lamp->SetPosition(0, 0, 10);
    SpotLight* spot = SpotLight::Create();
    spot->SetPosition(0, 0, 10);
    for (int mode : {0, 1})
    {
        camera->SetLightingMode(mode);
        // The lists are emptied by hand so that their sizes speak for this render alone; entries
        // from an earlier one would count as well.
        camera->visiblepointlights.clear();
        camera->visiblespotlights.clear();
        world->Render();
        EXPECT_EQ(mode == 1 ? 1u : 0u, camera->visiblepointlights.size()) << mode;
        EXPECT_EQ(mode == 1 ? 1u : 0u, camera->visiblespotlights.size()) << mode;
    }
    spot->Release();
    lamp->Release();
    camera->Release();
}

// Gathering casters runs their draw hooks, so the number of hook calls tells how many casters a
// pass took. Four casters stand along +z from 1 to 4, inside the default boxes of both lights.
TEST_F(LightTest, ShadowPassesGatherTheCastersOfTheirModes)
{
    SpotLight* spot = SpotLight::Create();
    PointLight* lamp = PointLight::Create();
    std::vector<Model*> statics = {Caster(Light::Static, 0, 0, 1), Caster(Light::Static, 0, 0, 2),
                                   Caster(Light::Static, 0, 0, 3)};
    Model* dynamic = Caster(Light::Dynamic, 0, 0, 4);
    std::vector<Model*> casters = statics;
    casters.push_back(dynamic);
    for (Model* model : casters) model->AddHook(Object::DrawEachHook, reinterpret_cast<HookFunction>(CountDraw));
    world->Render();
    spot->UpdateLightLinks();
    lamp->UpdateLightLinks();
    // A linked caster whose mode went to 0 (the first of the set) is passed over; the casters
    // after it still draw.
    Model* first = *std::min_element(statics.begin(), statics.end());
    // Written to the field directly because the setter would unlink the caster at once, and then
    // no linked caster with mode 0 would be left to pass over.
    first->shadowmode = 0;
    struct Case
    {
        Light* light;
        int mask;
        int drawn;
    };
    // Of three static casters one is skipped, which leaves 2; the dynamic one adds 1, so both bits
    // together give 3. The lamp is linked to the same casters but must draw just its dynamic one
    // for that mask.
    const Case cases[] = {{spot, Light::Static, 2}, {spot, Light::Dynamic, 1},
                          {spot, Light::Static | Light::Dynamic, 3}, {lamp, Light::Dynamic, 1}};
    for (const Case& test : cases)
    {
        draws = 0;
        test.light->shadowpassmask = test.mask;
        test.light->CollectVisibleEntities();
        test.light->ClearBatches();
        EXPECT_EQ(test.drawn, draws) << test.light->GetClassName() << " mask " << test.mask;
    }
    // Puts the stored mode back in line with the set the caster is still linked in before the
    // models are released.
    first->shadowmode = Light::Static;
    for (Model* model : casters) model->Release();
    lamp->Release();
    spot->Release();
}

TEST_F(LightTest, EntitiesDrawTheirBoxesInTheCamerasDebugView)
{
    // The static cast does no check at run time: it relies on the test setup making the camera's
    // factory return this type, which records the boxes it is asked to draw.
    CpuCamera* camera = static_cast<CpuCamera*>(Camera::Create());
    Model* box = Model::Box();
    box->SetPosition(0, 0, 5);
    world->Render();
    EXPECT_EQ(0, camera->boxes);
    camera->SetDebugEntityBoxesMode(true);
    world->Render();
    // The count is never reset, and it was 0 after the render without the debug view. One box
    // therefore comes from this render alone, for the model; the camera adds none for itself.
    EXPECT_EQ(1, camera->boxes);
    EXPECT_TRUE(camera->lastoutline);
    ExpectVec3Near(box->GetAABB().center, camera->lastbox.center);
    box->Release();
    camera->Release();
}
