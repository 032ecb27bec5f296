// Shadow maps read back: depth from a spot map and a cube face, a box on a
// plane darkening the ground beside it under a directional, a point and a
// spot light, each directional stage over the depths it holds, a box that
// casts as a static and a dynamic caster at once, map
// sizes and stage counts by light quality, a map the driver cannot make, and
// the redraw rules of point lights (flags, which casters draw in shadow modes
// 3 and 7), the casters each cube face and cone draws, and a caster moving
// into a map that held nothing, and a box arriving from beyond the last
// directional stage.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "entities/DirectionalLight.h"
#include "entities/LightingScene.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"
#include "entities/opengl/OpenGL4DirectionalLight.h"
#include "graphics/Buffer.h"
#include "support/TestSupport.h"

namespace {
// Light quality 0 and small maps keep the software renderer quick.
const int SmallMapSize = 256;
const float DepthTolerance = 1e-3f;
// Enough darker to tell a shadow from shading differences across the ground.
const int ShadowMargin = 40;

int Brightness(const Rgba& pixel)
{
    return (pixel.r + pixel.g + pixel.b) / 3;
}

// The perspective depth of a point at distance z along a light's axis.
float PerspectiveDepth(float z, float n, float f)
{
    return ((f + n) / (f - n) - 2 * f * n / ((f - n) * z)) * 0.5f + 0.5f;
}

// Looking down at 40 degrees onto a wide ground (top at y = 0) with a unit box standing on it at (0, 0, 5).
class ShadowScene : public LightingScene
{
public:
    ShadowScene()
    {
        world->SetLightQuality(0);
        camera->SetPosition(0, 4, -2);
        camera->SetRotation(40, 0, 0);
        ground = AddBox(20, 0.2f, 20, 0, -0.1f, 5);
        box = AddBox(1, 1, 1, 0, 0.5f, 5);
    }
    // The brightness of a ground point in the last picture of the window.
    int BrightnessAt(const std::vector<unsigned char>& pixels, const Vec3& point)
    {
        window.context->Enable();
        Vec3 pixel = camera->Project(point);
        return Brightness(PixelAt(pixels, width, static_cast<int>(pixel.x), static_cast<int>(pixel.y)));
    }
    // A point light, or a spot light looking down, above (1.5, 5) at the height, reaching 10 with a small map.
    Light* AddLampAbove(const std::string& kind, float height)
    {
        Light* light = nullptr;
        if (kind == "point")
            light = Add(PointLight::Create());
        else
        {
            light = Add(SpotLight::Create());
            light->AlignToVector(0, -1, 0);
        }
        light->SetPosition(1.5f, height, 5);
        light->SetRange(0.1f, 10);
        light->SetShadowMapSize(SmallMapSize * 4);
        return light;
    }
    Model* ground = nullptr;
    Model* box = nullptr;
};

// The depth a map's buffer holds (its face of a cube), read through the buffer
// itself: comparison depth textures are not read back as textures.
std::vector<float> ReadFace(Buffer* buffer)
{
    int width = buffer->GetWidth();
    int height = buffer->GetHeight();
    std::vector<float> depths(static_cast<size_t>(width) * height, -1.0f);
    Buffer* previous = Buffer::GetCurrent();
    buffer->Enable();
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    if (previous != nullptr) previous->Enable();
    return depths;
}

float Nearest(const std::vector<float>& depths)
{
    return *std::min_element(depths.begin(), depths.end());
}
}

TEST(ShadowTest, ABoxShadowsTheGroundBesideItUnderEachLightKind)
{
    // Each light throws the box's shadow to the left (-x): the shadowed point lies there, the lit
    // one as far from the light on the right.
    struct Case
    {
        const char* name;
        Vec3 shadowed;
        Vec3 lit;
    };
    const Case cases[] = {
        {"directional", Vec3(-1, 0, 5), Vec3(1, 0, 5)},
        {"point", Vec3(-1, 0, 5), Vec3(4, 0, 5)},
        {"spot", Vec3(-0.85f, 0, 5), Vec3(3.85f, 0, 5)},
    };
    for (const Case& test : cases)
    {
        ShadowScene scene;
        Light* light = nullptr;
        std::string name = test.name;
        if (name == "directional")
        {
            light = scene.Add(DirectionalLight::Create());
            light->AlignToVector(-1, -1, 0);
        }
        else if (name == "point")
        {
            light = scene.Add(PointLight::Create());
            light->SetPosition(1.5f, 3, 5);
        }
        else
        {
            light = scene.Add(SpotLight::Create());
            light->SetPosition(1.5f, 4, 5);
            light->AlignToVector(0, -1, 0);
        }
        light->SetRange(0.1f, 10);
        if (name == "directional") light->SetRange(-150, 150);
        light->SetShadowMapSize(SmallMapSize * 4);
        std::vector<unsigned char> pixels = scene.Render(true);
        int shadowed = scene.BrightnessAt(pixels, test.shadowed);
        int lit = scene.BrightnessAt(pixels, test.lit);
        EXPECT_LT(shadowed + ShadowMargin, lit) << test.name;
        EXPECT_FALSE(light->ShadowsNeedUpdate()) << test.name;

        // Without shadows the same point takes the light.
        light->SetShadowMode(0);
        pixels = scene.Render(true);
        EXPECT_GT(scene.BrightnessAt(pixels, test.shadowed) + ShadowMargin / 2, lit) << test.name;
    }
}

TEST(ShadowTest, EachDirectionalStageShadowsTheDepthsItsRangeHoldsAndNothingIsShadowedBeyondTheLast)
{
    // Looking along a long ground at light quality 1 (stages reaching 6, 15 and 30 along the view):
    // a box, as wide as it is far, throws its shadow to the left (-x) at each distance.
    struct Case
    {
        float distance;  // of the box along the ground
        bool shadowed;
    };
    const Case cases[] = {{4, true}, {10, true}, {22, true}, {45, false}};
    LightingScene scene;
    scene.world->SetLightQuality(1);
    scene.camera->SetPosition(0, 3, 0);
    scene.camera->SetRotation(10, 0, 0);
    scene.AddBox(40, 0.2f, 120, 0, -0.1f, 60);
    for (const Case& test : cases)
    {
        float size = test.distance / 8;
        scene.AddBox(size, size, size, 0, size / 2, test.distance);
    }
    DirectionalLight* light = scene.Add(DirectionalLight::Create());
    light->AlignToVector(-1, -1, 0);
    light->SetShadowMapSize(SmallMapSize * 4);
    std::vector<unsigned char> pixels = scene.Render(true);
    scene.window.context->Enable();
    auto brightness = [&](const Vec3& point) {
        Vec3 pixel = scene.camera->Project(point);
        return Brightness(PixelAt(pixels, scene.width, static_cast<int>(pixel.x), static_cast<int>(pixel.y)));
    };
    for (const Case& test : cases)
    {
        float size = test.distance / 8;
        int shadowed = brightness(Vec3(-size, 0, test.distance));
        int lit = brightness(Vec3(size, 0, test.distance));
        if (test.shadowed)
            EXPECT_LT(shadowed + ShadowMargin, lit) << "box at " << test.distance;
        else
            EXPECT_NEAR(lit, shadowed, ShadowMargin / 4) << "box at " << test.distance;
    }
}

TEST(ShadowTest, ACasterOfBothModesShadowsTheGroundUnderPointAndSpotLightsAndTheShadowFollowsIt)
{
    // The box draws into the maps both as a static and as a dynamic caster.
    struct Case
    {
        const char* name;
        int face;  // of the map that looks down at the box
        float height;  // of the light above the ground
        Vec3 shadowed;
        Vec3 lit;
    };
    const Case cases[] = {
        {"point", 3, 3, Vec3(-1, 0, 5), Vec3(4, 0, 5)},
        {"spot", 0, 4, Vec3(-0.85f, 0, 5), Vec3(3.85f, 0, 5)},
    };
    for (const Case& test : cases)
    {
        ShadowScene scene;
        scene.box->SetShadowMode(Light::Static | Light::Dynamic);
        Light* light = scene.AddLampAbove(test.name, test.height);
        std::vector<unsigned char> pixels = scene.Render(true);
        ASSERT_NE(nullptr, light->dynamicbuffers[test.face]) << test.name;
        // The box's top, 1 above the ground, is the nearest depth of the map.
        EXPECT_NEAR(PerspectiveDepth(test.height - 1, 0.1f, 10), Nearest(ReadFace(light->dynamicbuffers[test.face])),
                    DepthTolerance)
            << test.name;
        int lit = scene.BrightnessAt(pixels, test.lit);
        EXPECT_LT(scene.BrightnessAt(pixels, test.shadowed) + ShadowMargin, lit) << test.name;

        // Moved out of the light's reach, the box takes its shadow with it.
        scene.box->SetPosition(0, 0.5f, 30);
        EXPECT_TRUE(light->NeedsUpdate(Light::Dynamic)) << test.name;
        pixels = scene.Render(true);
        // Only the ground is left below the light.
        EXPECT_NEAR(PerspectiveDepth(test.height, 0.1f, 10), Nearest(ReadFace(light->dynamicbuffers[test.face])),
                    DepthTolerance)
            << test.name;
        EXPECT_GT(scene.BrightnessAt(pixels, test.shadowed) + ShadowMargin / 2, lit) << test.name;
    }
}

TEST(ShadowTest, SpotMapsAndCubeFacesHoldTheDepthOfTheirCasters)
{
    const float n = 0.1f;
    const float f = 10;
    ShadowScene scene;
    SpotLight* spot = scene.Add(SpotLight::Create());
    spot->SetPosition(1.5f, 4, 5);
    spot->AlignToVector(0, -1, 0);
    spot->SetRange(n, f);
    spot->SetShadowMapSize(SmallMapSize * 4);
    scene.Render(true);
    ASSERT_NE(nullptr, spot->dynamicbuffers[0]);
    EXPECT_EQ(SmallMapSize, spot->dynamicbuffers[0]->GetWidth());
    std::vector<float> depths = ReadFace(spot->dynamicbuffers[0]);
    // The middle texel sees the ground 4 below the light; the nearest caster is the box's top, 3 below.
    size_t middle = static_cast<size_t>(SmallMapSize / 2) * SmallMapSize + SmallMapSize / 2;
    EXPECT_NEAR(PerspectiveDepth(4, n, f), depths[middle], DepthTolerance);
    EXPECT_NEAR(PerspectiveDepth(3, n, f), Nearest(depths), DepthTolerance);

    spot->Hide();
    PointLight* lamp = scene.Add(PointLight::Create());
    lamp->SetPosition(1.5f, 3, 5);
    lamp->SetRange(n, f);
    lamp->SetShadowMapSize(SmallMapSize * 4);
    scene.Render(true);
    // Face 3 looks down (-y): the ground 3 below in its middle, the box's top 2 below.
    ASSERT_NE(nullptr, lamp->dynamicbuffers[3]);
    depths = ReadFace(lamp->dynamicbuffers[3]);
    EXPECT_NEAR(PerspectiveDepth(3, n, f), depths[middle], DepthTolerance);
    EXPECT_NEAR(PerspectiveDepth(2, n, f), Nearest(depths), DepthTolerance);
    // Face 2 looks up at nothing: cleared to the far plane.
    EXPECT_FLOAT_EQ(1, Nearest(ReadFace(lamp->dynamicbuffers[2])));
}

TEST(ShadowTest, EachMapHoldsTheCastersItsFrustumMeetsAcrossEdgesAndCorners)
{
    // A unit box about a point light (no ground): in front of one face, across the edge of two and
    // across the corner of three; each face that sees part of it holds its depth, the others are clear.
    struct Case
    {
        Vec3 offset;  // of the box from the light
        int faces;    // bit i: cube face i (+x, -x, +y, -y, +z, -z)
    };
    const Case cases[] = {
        {Vec3(0, 0, 3), 1 << 4},
        {Vec3(0, -3, 0), 1 << 3},
        {Vec3(3, 0, 3), 1 << 0 | 1 << 4},
        {Vec3(-3, 0, -3), 1 << 1 | 1 << 5},
        {Vec3(3, 3, 3), 1 << 0 | 1 << 2 | 1 << 4},
    };
    for (const Case& test : cases)
    {
        LightingScene scene;
        scene.world->SetLightQuality(0);
        scene.AddBox(1, 1, 1, test.offset.x, test.offset.y, 5 + test.offset.z);
        PointLight* lamp = scene.Add(PointLight::Create());
        lamp->SetPosition(0, 0, 5);
        lamp->SetRange(0.1f, 10);
        lamp->SetShadowMapSize(SmallMapSize * 4);
        scene.Render(true);
        for (int face = 0; face < 6; ++face)
        {
            ASSERT_NE(nullptr, lamp->dynamicbuffers[face]);
            bool holds = Nearest(ReadFace(lamp->dynamicbuffers[face])) < 1;
            EXPECT_EQ((test.faces >> face & 1) != 0, holds) << "box at " << test.offset.x << ", " << test.offset.y
                                                            << ", " << test.offset.z << " face " << face;
        }
    }

    // A box across the side of a spot light's cone shows in its map.
    LightingScene scene;
    scene.world->SetLightQuality(0);
    const float outer = 30;
    const float distance = 4;
    scene.AddBox(1, 1, 1, distance * std::tan(outer * 3.14159265f / 180), 0, 5 + distance);
    SpotLight* spot = scene.Add(SpotLight::Create());
    spot->SetPosition(0, 0, 5);
    spot->SetConeAngles(outer, outer / 2);
    spot->SetRange(0.1f, 10);
    spot->SetShadowMapSize(SmallMapSize * 4);
    scene.Render(true);
    ASSERT_NE(nullptr, spot->dynamicbuffers[0]);
    EXPECT_LT(Nearest(ReadFace(spot->dynamicbuffers[0])), 1);
}

TEST(ShadowTest, MapSizesAndStageCountsFollowTheLightQuality)
{
    struct Case
    {
        int quality;
        int stages;
        int directionaledge;  // of the default 2048
        int pointedge;        // of the default 1024
    };
    const Case cases[] = {{0, 2, 512, 256}, {1, 3, 1024, 512}, {2, 4, 2048, 1024}};
    for (const Case& test : cases)
    {
        ShadowScene scene;
        DirectionalLight* sun = scene.Add(DirectionalLight::Create());
        PointLight* lamp = scene.Add(PointLight::Create());
        EXPECT_EQ(test.stages, OpenGL4DirectionalLight::CountStages(test.quality));
        EXPECT_EQ(test.directionaledge, sun->GetShadowMapEdge(test.quality));
        EXPECT_EQ(test.pointedge, lamp->GetShadowMapEdge(test.quality));

        // Rendered with small maps: the cascades side by side, one column per stage.
        lamp->SetPosition(1.5f, 3, 5);
        sun->SetShadowMapSize(SmallMapSize);
        lamp->SetShadowMapSize(SmallMapSize);
        scene.world->SetLightQuality(test.quality);
        scene.Render(true);
        int edge = SmallMapSize * (1 << test.quality) / 4;
        ASSERT_NE(nullptr, sun->dynamicbuffers[0]) << test.quality;
        EXPECT_EQ(edge * test.stages, sun->dynamicbuffers[0]->GetWidth()) << test.quality;
        EXPECT_EQ(edge, sun->dynamicbuffers[0]->GetHeight()) << test.quality;
        ASSERT_NE(nullptr, lamp->dynamicbuffers[5]) << test.quality;
        EXPECT_EQ(edge, lamp->dynamicbuffers[5]->GetWidth()) << test.quality;
        // Each stage covers more of the view than the one before.
        for (int stage = 1; stage < test.stages; ++stage)
            EXPECT_GT(sun->stagediameters[stage], sun->stagediameters[stage - 1]) << test.quality;
    }
}

TEST(ShadowTest, AMapTheDriverCannotMakeLeavesTheLightUnshadowedWithOneWarning)
{
    ShadowScene scene;
    DirectionalLight* sun = scene.Add(DirectionalLight::Create());
    sun->AlignToVector(-1, -1, 0);
    // 16384 texels a stage at quality 0: two stages side by side are more than any texture may be.
    sun->SetShadowMapSize(16384 * 4);
    PrintCapture printed;
    std::vector<unsigned char> pixels = scene.Render(true);
    scene.Render(true);
    EXPECT_EQ(nullptr, sun->dynamicbuffers[0]);
    EXPECT_FALSE(sun->ShadowsNeedUpdate());
    std::vector<std::string> warnings;
    for (const std::string& line : printed.Lines())
        if (line.rfind("Warning: ", 0) == 0) warnings.push_back(line);
    EXPECT_EQ(std::vector<std::string>{"Warning: Shadow map of 32768 x 16384 texels cannot be made; the light casts no shadow."},
              warnings);
    // The ground beside the box takes the full light.
    EXPECT_GT(scene.BrightnessAt(pixels, Vec3(-1, 0, 5)) + ShadowMargin / 2, scene.BrightnessAt(pixels, Vec3(1, 0, 5)));
}

TEST(ShadowTest, PointLightsRedrawOnlyWhenFlaggedAndCachedModeKeepsTheStaticCasters)
{
    for (int mode : {Light::Static | Light::Dynamic, Light::Static | Light::Dynamic | Light::Buffered})
    {
        ShadowScene scene;
        // A dynamic caster beside the static box.
        Model* mover = scene.AddBox(0.5f, 0.5f, 0.5f, 2.5f, 0.25f, 5);
        mover->SetShadowMode(Light::Dynamic);
        PointLight* lamp = scene.Add(PointLight::Create());
        lamp->SetPosition(1.5f, 3, 5);
        lamp->SetRange(0.1f, 10);
        lamp->SetShadowMapSize(SmallMapSize * 4);
        lamp->SetShadowMode(mode);
        bool cached = mode == 7;
        int before = lamp->instancesdrawn;
        scene.Render(true);
        int first = lamp->instancesdrawn - before;
        EXPECT_FALSE(lamp->ShadowsNeedUpdate()) << mode;
        EXPECT_EQ(cached, lamp->staticbuffers[0] != nullptr) << mode;
        EXPECT_FALSE(lamp->relinkneeded) << mode;

        // Nothing flagged: the maps are not drawn again.
        int drawn = lamp->instancesdrawn;
        scene.Render(true);
        EXPECT_EQ(drawn, lamp->instancesdrawn) << mode;

        // The dynamic caster moves, staying below the light: mode 3 clears and draws every caster again
        // into the faces it meets, as the first render did; mode 7 draws only the dynamic one, into the
        // face below, over the copied static depth.
        mover->SetPosition(2.5f, 0.5f, 5);
        EXPECT_TRUE(lamp->NeedsUpdate(Light::Dynamic)) << mode;
        EXPECT_FALSE(lamp->NeedsUpdate(Light::Static)) << mode;
        drawn = lamp->instancesdrawn;
        scene.Render(true);
        EXPECT_EQ(drawn + (cached ? 1 : first), lamp->instancesdrawn) << mode;
        // Either way the face below still holds the static box's top, 2 below the light.
        EXPECT_NEAR(PerspectiveDepth(2, 0.1f, 10), Nearest(ReadFace(lamp->dynamicbuffers[3])), DepthTolerance)
            << mode;
    }
}

TEST(ShadowTest, ACasterMovingIntoAMapThatHeldNothingShadowsTheGroundInTheNextFrameAndLeavesItClearAgain)
{
    // The ground casts nothing: the box alone draws into the maps. It starts above the light, so that
    // the map looking down holds only its clear depth, moves about there (the pass spares that map),
    // then drops onto the ground below the light, and goes back up.
    struct Case
    {
        const char* name;
        int below;  // the map that looks down at the ground
        int above;  // the map that holds the box above the light (-1: none)
        float height;
        Vec3 shadowed;
        Vec3 lit;
    };
    const Case cases[] = {
        {"point", 3, 2, 3, Vec3(-1, 0, 5), Vec3(4, 0, 5)},
        {"spot", 0, -1, 4, Vec3(-0.85f, 0, 5), Vec3(3.85f, 0, 5)},
    };
    for (const Case& test : cases)
    {
        ShadowScene scene;
        scene.ground->SetShadowMode(0);
        Light* light = scene.AddLampAbove(test.name, test.height);
        Vec3 up(1.5f, test.height + 3, 5);
        scene.box->SetPosition(up.x, up.y, up.z);
        std::vector<unsigned char> pixels = scene.Render(true);
        int lit = scene.BrightnessAt(pixels, test.lit);
        EXPECT_GT(scene.BrightnessAt(pixels, test.shadowed) + ShadowMargin / 2, lit) << test.name;
        scene.box->SetPosition(up.x, up.y + 0.5f, up.z);
        scene.Render(true);
        ASSERT_NE(nullptr, light->dynamicbuffers[test.below]) << test.name;
        EXPECT_TRUE(light->clearmaps[test.below]) << test.name;
        EXPECT_FLOAT_EQ(1, Nearest(ReadFace(light->dynamicbuffers[test.below]))) << test.name;

        scene.box->SetPosition(0, 0.5f, 5);
        pixels = scene.Render(true);
        EXPECT_LT(scene.BrightnessAt(pixels, test.shadowed) + ShadowMargin, scene.BrightnessAt(pixels, test.lit))
            << test.name;
        EXPECT_NEAR(PerspectiveDepth(test.height - 1, 0.1f, 10),
                    Nearest(ReadFace(light->dynamicbuffers[test.below])), DepthTolerance)
            << test.name;
        if (test.above >= 0)
        {
            EXPECT_FLOAT_EQ(1, Nearest(ReadFace(light->dynamicbuffers[test.above]))) << test.name;
        }

        // Back above the light: the ground below is lit again and the map above holds the box once more.
        scene.box->SetPosition(up.x, up.y, up.z);
        pixels = scene.Render(true);
        EXPECT_GT(scene.BrightnessAt(pixels, test.shadowed) + ShadowMargin / 2, scene.BrightnessAt(pixels, test.lit))
            << test.name;
        EXPECT_FLOAT_EQ(1, Nearest(ReadFace(light->dynamicbuffers[test.below]))) << test.name;
        if (test.above >= 0)
        {
            EXPECT_LT(Nearest(ReadFace(light->dynamicbuffers[test.above])), 1) << test.name;
        }
    }
}

TEST(ShadowTest, ABoxArrivingFromBeyondTheLastStageIsShadowedInTheFrameItArrives)
{
    // Everything in view starts beyond the last stage (30 along the view at light quality 1), where
    // no pixel samples a stage; then a box on a tile of ground comes into each stage's range at once,
    // throws its shadow to the left (-x) in that very frame, and goes back.
    LightingScene scene;
    scene.world->SetLightQuality(1);
    scene.camera->SetPosition(0, 3, 0);
    scene.camera->SetRotation(10, 0, 0);
    scene.AddBox(40, 0.2f, 80, 0, -0.1f, 80);
    DirectionalLight* light = scene.Add(DirectionalLight::Create());
    light->AlignToVector(-1, -1, 0);
    light->SetShadowMapSize(SmallMapSize * 4);
    const float far = 60;
    for (float distance : {4.0f, 10.0f, 22.0f})
    {
        float size = distance / 8;
        Model* tile = scene.AddBox(distance / 2, 0.2f, distance / 2, 0, -0.1f, far);
        Model* box = scene.AddBox(size, size, size, 0, size / 2, far);
        scene.Render(true);
        scene.Render(true);
        tile->SetPosition(0, -0.1f, distance);
        box->SetPosition(0, size / 2, distance);
        std::vector<unsigned char> pixels = scene.Render(true);
        scene.window.context->Enable();
        auto brightness = [&](const Vec3& point) {
            Vec3 pixel = scene.camera->Project(point);
            return Brightness(PixelAt(pixels, scene.width, static_cast<int>(pixel.x), static_cast<int>(pixel.y)));
        };
        EXPECT_LT(brightness(Vec3(-size, 0, distance)) + ShadowMargin, brightness(Vec3(size, 0, distance)))
            << "box at " << distance;
        tile->Hide();
        box->Hide();
    }
}
