// What copies and instances take of their source: the material with a
// reference of their own, the animation state, and a script of the same
// class with the source's property values and no "Start".
#include <string>

#include "graphics/Material.h"
#include "math/Vec2.h"
#include "scripting/Component.h"
#include "scene/EntityScriptFixture.h"

namespace {
// One property of every declared type, and one of a type that copies nothing.
const char* const EveryTypeScript =
    "Script.speed = 1 --float\n"
    "Script.count = 1 --int\n"
    "Script.mode = 0 --choice\n"
    "Script.label = 'a' --string\n"
    "Script.pick = 'b' --choiceedit\n"
    "Script.file = 'c' --path\n"
    "Script.open = false --bool\n"
    "Script.target = nil --entity\n"
    "Script.offset = Vec2(0, 0) --vec2\n"
    "Script.move = Vec3(0, 0, 0) --vec3\n"
    "Script.plane = Vec4(0, 0, 0, 0) --vec4\n"
    "Script.tint = Vec4(1, 1, 1, 1) --color\n"
    "Script.skin = 'default' --texture\n"
    "function Script:Start() starts = (starts or 0) + 1 end\n";
}

// The material's count carries the test: 1 from Create, 2 once the source holds it, 4 with copy
// and instance, 5 with the target, 3 when source and target have dropped it, and 1 after the
// entities are gone. A duplicate that stored the pointer without a reference would already fail at
// 4.
TEST_F(EntityScriptTest, CopiesHoldTheSourcesMaterialAndAnimationState)
{
    Material* material = Material::Create();
    Material* other = Material::Create();
    Pivot* source = Pivot::Create();
    source->SetMaterial(material);
    // The second sequence is empty although its length is 12, so the two lists have to be carried
    // over separately, neither worked out from the other.
    source->sequences = {{1, 2, 3, 0, 0, 0, 1}, {}};
    source->sequencelengths = {1, 12};
    // Three null slots: with no bones to compare, the duplicates are checked for the size of the
    // list.
    source->bones.resize(3, nullptr);
    EXPECT_EQ(2, material->GetRefCount());

    Entity* copy = source->Copy(false);
    Entity* instance = source->Instance(false);
    EXPECT_EQ(4, material->GetRefCount()) << "one more reference for each";
    for (Entity* e : {copy, instance})
    {
        EXPECT_EQ(material, e->GetMaterial());
        EXPECT_EQ(source->sequences, e->sequences);
        EXPECT_EQ(source->sequencelengths, e->sequencelengths);
        EXPECT_EQ(3u, e->bones.size());
    }

    // Onto an entity that holds a material of its own: that one is released.
    Pivot* target = Pivot::Create();
    // Create gives this material 1 and the target makes it 2. CopyTo has to drop back to 1 before
    // the target takes the source's material, or the old one would leak.
    target->SetMaterial(other);
    EXPECT_EQ(2, other->GetRefCount());
    source->CopyTo(target, 1);
    EXPECT_EQ(1, other->GetRefCount());
    EXPECT_EQ(5, material->GetRefCount());
    // A source without a material leaves the target without one.
    source->SetMaterial(static_cast<Material*>(nullptr));
    // The count falls in two steps: 5 to 4 when the source lets go, then 4 to 3 here as the target
    // gives up its own reference. A copy that skipped a null material would stay at 4.
    source->CopyTo(target, 1);
    EXPECT_EQ(nullptr, target->GetMaterial());
    EXPECT_EQ(3, material->GetRefCount());

    // The casts give the braced list one element type; Pivot* and Entity* mixed would not compile.
    // Copy and instance still hold the material here, which takes it from 3 to 1.
    for (Entity* e : {static_cast<Entity*>(target), instance, copy, static_cast<Entity*>(source)}) e->Release();
    EXPECT_EQ(1, material->GetRefCount());
    material->Release();
    other->Release();
}

TEST_F(EntityScriptTest, CopiesAndInstancesOfAScriptedEntityTakeItsPropertyValues)
{
    folder.Write("scripts/every.lua", EveryTypeScript);
    Pivot* pointed = Pivot::Create();
    Pivot* source = Pivot::Create();
    // Loading the script runs Start once, which sets the Lua global to 1. That is the baseline for
    // the check made on each duplicate.
    ASSERT_TRUE(source->SetScript("scripts/every.lua"));
    ASSERT_EQ("1", Evaluate("starts"));
    Component* script = source->GetComponent();
    // The values set from here on differ from the defaults in the script text, so a duplicate that
    // merely loaded the script and kept its defaults fails the comparisons.
    script->SetFloat("speed", 7.5f);
    script->SetFloat("count", -3.75f);  // truncated toward zero
    // A choice is whole as well: 2.9 reads back as 2 on the duplicates.
    script->SetFloat("mode", 2.9f);
    script->SetString("label", "door");
    script->SetString("pick", "left");
    script->SetString("file", "Sounds/creak.wav");
    script->SetBool("open", true);
    script->SetObject("target", pointed, false);
    script->SetObject("offset", Vec2(1, 2));
    script->SetObject("move", Vec3(3, 4, 5));
    script->SetObject("plane", Vec4(6, 7, 8, 9));
    script->SetObject("tint", Vec4(0.5f, 0.25f, 1, 1));
    // The source's value is changed on purpose. The duplicates are expected to show 'default',
    // which they get from the script text and not from the source.
    script->SetString("skin", "changed");

    for (bool copying : {true, false})
    {
        Entity* duplicate = copying ? source->Copy(false) : source->Instance(false);
        const char* what = copying ? "copy" : "instance";
        // Stops the test here when there is no component, since the property checks below all
        // depend on one.
        ASSERT_NE(nullptr, duplicate->GetComponent()) << what;
        EXPECT_NE(source->GetComponent(), duplicate->GetComponent()) << what;
        // The counter is a global shared by all instances of the script, so a Start run for either
        // duplicate would raise it to 2.
        EXPECT_EQ("1", Evaluate("starts")) << what << ": no Start";
        EXPECT_FLOAT_EQ(7.5f, duplicate->GetFloat("speed")) << what;
        EXPECT_FLOAT_EQ(-3, duplicate->GetFloat("count")) << what;
        EXPECT_FLOAT_EQ(2, duplicate->GetFloat("mode")) << what;
        EXPECT_EQ("door", duplicate->GetString("label")) << what;
        EXPECT_EQ("left", duplicate->GetString("pick")) << what;
        EXPECT_EQ("Sounds/creak.wav", duplicate->GetString("file")) << what;
        EXPECT_TRUE(duplicate->GetBool("open")) << what;
        // An entity property is shared by pointer, unlike the vectors below, which have to be
        // separate objects.
        EXPECT_EQ(pointed, duplicate->GetObject("target")) << what << ": the same entity";
        EXPECT_EQ("default", duplicate->GetString("skin")) << what << ": a type that is not copied";

        auto* offset = dynamic_cast<Vec2*>(duplicate->GetObject("offset"));
        auto* move = dynamic_cast<Vec3*>(duplicate->GetObject("move"));
        auto* plane = dynamic_cast<Vec4*>(duplicate->GetObject("plane"));
        auto* tint = dynamic_cast<Vec4*>(duplicate->GetObject("tint"));
        // dynamic_cast yields null for a missing value and for one of another class, so this has
        // to pass before the pointers are dereferenced.
        ASSERT_TRUE(offset != nullptr && move != nullptr && plane != nullptr && tint != nullptr) << what;
        EXPECT_TRUE(offset->x == 1 && offset->y == 2) << what;
        EXPECT_EQ(Vec3(3, 4, 5), *move) << what;
        EXPECT_EQ(Vec4(6, 7, 8, 9), *plane) << what;
        EXPECT_EQ(Vec4(0.5f, 0.25f, 1, 1), *tint) << what;
        // Values of their own: changing the duplicate's leaves the source's.
        for (const char* name : {"offset", "move", "plane", "tint"})
            EXPECT_NE(source->GetObject(name), duplicate->GetObject(name)) << what << " " << name;
        // Writes straight into the vector behind the duplicate's property. Were it shared, the
        // source would read (99, 4, 5).
        move->x = 99;
        EXPECT_EQ(Vec3(3, 4, 5), *dynamic_cast<Vec3*>(source->GetObject("move"))) << what;
        duplicate->Release();
    }
    // The pointed entity goes last, after the entities whose "target" property names it.
    source->Release();
    pointed->Release();
}
