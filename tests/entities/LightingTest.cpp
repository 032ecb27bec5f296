// The OpenGL camera's render with its deferred lighting pass, read back from
// windows and frame buffers: a box upright in a window and mirrored in a
// buffer with its front faces shown, the clear modes (in the window and in
// each of the geometry buffer's attachments), the ambient pass, a
// directional light on the faces it meets and those turned away, a point
// light seen from outside and from inside its volume (which holds the whole
// sphere of the light's range), a spot light's cone,
// the lighting shaders' define headers and their cache rows.
#include <cmath>
#include <string>
#include <vector>

#include "entities/DirectionalLight.h"
#include "entities/Model.h"
#include "entities/PointLight.h"
#include "entities/SpotLight.h"
#include "entities/opengl/OpenGL4Camera.h"
#include "entities/LightingScene.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"
#include "scene/World.h"
#include "scripting/Interpreter.h"
#include "support/TestSupport.h"

namespace {
const int Width = 160;
const int Height = 120;
// Software rendering and 8-bit buffers: lit values are compared within this many levels.
const int Tolerance = 4;

// A pixel of a read-back picture from the top of the picture it shows: a
// window reads back top row first, upright; a frame buffer bottom row first,
// holding the picture mirrored in y. Both give the picture's top row first.
Rgba Shown(const std::vector<unsigned char>& pixels, int x, int y, bool)
{
    return PixelAt(pixels, Width, x, y);
}

::testing::AssertionResult Gray(int expected, const Rgba& pixel)
{
    if (std::abs(pixel.r - expected) <= Tolerance && std::abs(pixel.g - expected) <= Tolerance &&
        std::abs(pixel.b - expected) <= Tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected gray " << expected << " but got (" << pixel.r << "," << pixel.g
                                         << "," << pixel.b << ")";
}

const bool Targets[] = {true, false};
const char* TargetName(bool window)
{
    return window ? "window" : "frame buffer";
}
}

TEST(LightingTest, AmbientLightOnlyWithoutDirectionalLights)
{
    LightingScene scene;
    scene.AddBox(2, 2, 2, 0, 0, 5);
    for (bool window : Targets)
    {
        std::vector<unsigned char> pixels = scene.Render(window);
        // White times the ambient light of 0.2; the background keeps the clear colour.
        EXPECT_TRUE(Gray(51, Shown(pixels, Width / 2, Height / 2, window))) << TargetName(window);
        EXPECT_TRUE(NearColor({0, 0, 255, 255}, Shown(pixels, 2, 2, window))) << TargetName(window);
    }
    EXPECT_EQ(0, scene.world->lightsdrawn);
}

TEST(LightingTest, ABoxStandsUprightInWindowsAndMirroredInBuffersWithItsFrontFacesShown)
{
    LightingScene scene;
    // Above the middle of the view, lit from behind the camera: its front face meets the light.
    scene.AddBox(1, 1, 1, 0, 1.5f, 5);
    DirectionalLight* sun = scene.Add(DirectionalLight::Create());
    for (bool window : Targets)
    {
        std::vector<unsigned char> pixels = scene.Render(window);
        // The front face (its normal against the light) takes the full light over the ambient.
        EXPECT_TRUE(Gray(255, Shown(pixels, Width / 2, Height / 2 - 22, window))) << TargetName(window);
        EXPECT_TRUE(NearColor({0, 0, 255, 255}, Shown(pixels, Width / 2, Height / 2 + 22, window)))
            << TargetName(window);
    }
    EXPECT_EQ(1, scene.world->lightsdrawn);
    sun->Hide();
    std::vector<unsigned char> pixels = scene.Render(true);
    EXPECT_TRUE(Gray(51, Shown(pixels, Width / 2, Height / 2 - 22, true))) << "a hidden light lights nothing";
}

TEST(LightingTest, ADirectionalLightLightsTheFacesItMeetsAndNotThoseTurnedAway)
{
    LightingScene scene;
    // Two faces in view, their normals (-1, 0, -1) and (1, 0, -1) over root 2.
    scene.AddBox(2, 2, 2, 0, 0, 5, 45);
    DirectionalLight* sun = scene.Add(DirectionalLight::Create());
    struct Case
    {
        const char* what;
        float yaw;          // of the light, whose +z axis is the way its light goes
        int left, right;    // gray levels of the two faces
    };
    // Light along +x meets the left face at 45 degrees (0.2 + 0.707 of white); along -x the right one.
    const Case cases[] = {{"towards +x", 90, 231, 51}, {"towards -x", -90, 51, 231}};
    for (const Case& test : cases)
    {
        sun->SetRotation(0, test.yaw, 0);
        for (bool window : Targets)
        {
            std::vector<unsigned char> pixels = scene.Render(window);
            EXPECT_TRUE(Gray(test.left, Shown(pixels, Width / 2 - 10, Height / 2, window)))
                << test.what << ", " << TargetName(window);
            EXPECT_TRUE(Gray(test.right, Shown(pixels, Width / 2 + 10, Height / 2, window)))
                << test.what << ", " << TargetName(window);
        }
    }
}

TEST(LightingTest, APointLightLightsItsVolumeSeenFromOutsideAndFromInside)
{
    LightingScene scene;
    // A wall facing the camera, its front at z = 4.9, and the light one unit before it.
    scene.AddBox(20, 20, 0.2f, 0, 0, 5);
    PointLight* lamp = scene.Add(PointLight::Create());
    lamp->SetPosition(0, 0, 3.9f);
    struct Case
    {
        const char* what;
        float range;
    };
    // The camera is 3.9 units from the light: outside a range of 2, inside one of 6.
    const Case cases[] = {{"outside", 2}, {"inside", 6}};
    for (const Case& test : cases)
    {
        lamp->SetRange(test.range);
        for (bool window : Targets)
        {
            std::vector<unsigned char> pixels = scene.Render(window);
            Rgba middle = Shown(pixels, Width / 2, Height / 2, window);
            EXPECT_GT(middle.r, 51 + 40) << test.what << ", " << TargetName(window);
            EXPECT_LT(middle.r, 256) << test.what;
            // Beyond the range the wall has the ambient light alone.
            if (test.range == 2)
            {
                EXPECT_TRUE(Gray(51, Shown(pixels, Width - 10, Height / 2, window)))
                    << test.what << ", " << TargetName(window);
            }
        }
        EXPECT_EQ(1, scene.world->lightsdrawn) << test.what;
        EXPECT_TRUE(scene.camera->visiblepointlights.empty());
    }
}

TEST(LightingTest, ThePointLightVolumeHoldsTheWholeRoundSphereOfItsRange)
{
    // The coarse volume must reach the light's range in every direction: each triangle's plane lies at
    // least the unit-diameter sphere's radius from the centre.
    LightingScene scene;
    auto* camera = dynamic_cast<OpenGL4Camera*>(scene.camera);
    ASSERT_NE(nullptr, camera);
    Surface* volume = camera->spherevolume;
    ASSERT_NE(nullptr, volume);
    int faces = 0;
    for (int t = 0; t < volume->CountTriangles(); ++t)
    {
        Vec3 a = volume->GetVertexPosition(volume->GetTriangleVertex(t, 0));
        Vec3 b = volume->GetVertexPosition(volume->GetTriangleVertex(t, 1));
        Vec3 c = volume->GetVertexPosition(volume->GetTriangleVertex(t, 2));
        Vec3 normal = (b - a).Cross(c - a);
        if (normal.Length() < 1e-6f) continue;
        ++faces;
        float distance = normal.Normalize().Dot(a);
        EXPECT_GE(std::fabs(distance), 0.5f - 1e-5f) << "triangle " << t;
    }
    EXPECT_GT(faces, 0);
}

TEST(LightingTest, ASpotLightLightsItsConeOnly)
{
    LightingScene scene;
    scene.AddBox(20, 20, 0.2f, 0, 0, 5);
    SpotLight* spot = scene.Add(SpotLight::Create());
    spot->SetPosition(0, 0, 1);
    spot->SetConeAngles(30, 20);
    for (bool window : Targets)
    {
        std::vector<unsigned char> pixels = scene.Render(window);
        // The cone reaches the wall with a radius of 3.9 x tan 30 = 2.25 about the middle.
        EXPECT_GT(Shown(pixels, Width / 2, Height / 2, window).r, 51 + 40) << TargetName(window);
        EXPECT_TRUE(Gray(51, Shown(pixels, Width / 2 + 50, Height / 2, window))) << TargetName(window);
        EXPECT_TRUE(Gray(51, Shown(pixels, Width / 2, 5, window))) << TargetName(window);
    }
    // Turned away from the wall, it lights nothing of it. The window's render comes last: the
    // scene then deletes the light shaders that both the window's and the background context drew with.
    spot->SetRotation(0, 180, 0);
    for (bool window : {false, true})
        EXPECT_TRUE(Gray(51, Shown(scene.Render(window), Width / 2, Height / 2, window))) << TargetName(window);
}

TEST(LightingTest, ClearModesClearWhatTheySay)
{
    LightingScene scene;
    struct Case
    {
        const char* what;
        bool lit;       // lighting mode 1 (geometry buffer) or 0 (straight into the target)
        int clearmode;
        Rgba background;
    };
    // The window starts red; without the colour bit the background keeps what the target held:
    // a lit camera's geometry buffer clears nothing then, and starts black.
    const Case cases[] = {
        {"colour and depth, lit", true, Camera::ClearColor | Camera::ClearDepth, {0, 0, 255, 255}},
        {"colour and depth, unlit", false, Camera::ClearColor | Camera::ClearDepth, {0, 0, 255, 255}},
        {"depth only, unlit", false, Camera::ClearDepth, {255, 0, 0, 255}},
        {"nothing, unlit", false, 0, {255, 0, 0, 255}},
    };
    for (const Case& test : cases)
    {
        scene.camera->SetLightingMode(test.lit ? 1 : 0);
        scene.camera->SetClearMode(test.clearmode);
        scene.window.context->Enable();
        scene.window.context->SetColor(1, 0, 0, 1);
        scene.window.context->Clear();
        scene.world->Render();
        EXPECT_TRUE(NearColor(test.background, PixelAt(ReadColor(scene.window.context), Width, 5, 5))) << test.what;
        EXPECT_EQ(test.lit, scene.camera->gbuffer != nullptr) << test.what;
    }
}

TEST(LightingTest, TheGeometryBufferClearsWhatTheClearModeSaysInEveryAttachment)
{
    LightingScene scene;
    // A wall over the whole view leaves its colour and normal in every pixel of the first render.
    Model* wall = scene.AddBox(40, 40, 0.2f, 0, 0, 6);
    Model* box = scene.AddBox(1, 1, 1, 0, 0, 3);
    struct Case
    {
        const char* what;
        int clearmode;
        // A corner of the second render, which draws only the box in the middle.
        Rgba color, normal;
    };
    // The wall's face towards the camera has the normal (0, 0, -1), packed as n * 0.5 + 0.5; matte, so alpha 0.
    const Rgba white = {255, 255, 255, 255}, wallnormal = {128, 128, 0, 0}, none = {0, 0, 0, 0};
    // A buffer that is read is filled and cleared whole by every render (unread, a render may light in one
    // pass without it, or leave background texels that no lighting pass reads).
    scene.camera->GetRenderTarget();
    const Case cases[] = {
        {"colour and depth", Camera::ClearColor | Camera::ClearDepth, {0, 0, 255, 255}, none},
        // Attachments 1 and 2 are cleared whenever anything is; the first only with the colour bit.
        {"depth only", Camera::ClearDepth, white, none},
        {"nothing", 0, white, wallnormal},
    };
    for (const Case& test : cases)
    {
        scene.camera->SetClearMode(Camera::ClearColor | Camera::ClearDepth);
        wall->Show();
        box->Hide();
        scene.Render(true);
        wall->Hide();
        box->Show();
        scene.camera->SetClearMode(test.clearmode);
        scene.Render(true);
        ASSERT_NE(nullptr, scene.camera->gbuffer);
        // Its textures have a sample count, so they are read through a copy, as a script reads them.
        Ref<Buffer> copy = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 3, 1));
        scene.camera->gbuffer->Blit(copy, Buffer::Color0 | Buffer::Color1 | Buffer::Color2);
        std::vector<unsigned char> color = ReadColor(copy, Buffer::Color0);
        std::vector<unsigned char> normal = ReadColor(copy, Buffer::Color1);
        std::vector<unsigned char> emission = ReadColor(copy, Buffer::Color2);
        EXPECT_TRUE(NearColor(test.color, PixelAt(color, Width, 5, 5))) << test.what;
        EXPECT_TRUE(NearColor(test.normal, PixelAt(normal, Width, 5, 5))) << test.what;
        EXPECT_TRUE(NearColor(none, PixelAt(emission, Width, 5, 5))) << test.what;
        // The box in the middle is drawn into all three over whatever was there.
        EXPECT_TRUE(NearColor(white, PixelAt(color, Width, Width / 2, Height / 2))) << test.what;
        EXPECT_TRUE(NearColor(wallnormal, PixelAt(normal, Width, Width / 2, Height / 2))) << test.what;
        EXPECT_TRUE(NearColor(none, PixelAt(emission, Width, Width / 2, Height / 2))) << test.what;
    }
}

TEST(LightingTest, ABackgroundThatNoOneReadsKeepsItsNormalsAndTheLitPictureStaysTheSame)
{
    LightingScene scene;
    // A wall over the whole view leaves its normal in every pixel of the geometry buffer; then only the box is drawn.
    Model* wall = scene.AddBox(40, 40, 0.2f, 0, 0, 6);
    Model* box = scene.AddBox(1, 1, 1, 0, 0.3f, 3, 30);
    scene.Add(DirectionalLight::Create());
    PointLight* lamp = scene.Add(PointLight::Create());
    lamp->SetPosition(0.5f, 1, 1.5f);
    lamp->SetRange(4);
    // The first lighting pass drawn over the box alone, and over every pixel of the output.
    for (float resolve : {scene.camera->resolvetrianglesperpixel, 0.0f})
    {
        SCOPED_TRACE(resolve > 0 ? "over the geometry" : "over the whole output");
        scene.camera->resolvetrianglesperpixel = resolve;
        std::vector<unsigned char> pictures[2];
        // First with no one holding the geometry buffer, then as a script that read the camera's field holds it.
        for (bool held : {false, true})
        {
            scene.camera->gbufferread = false;
            if (held)
            {
                WriteErrorScript(scene.shaders.folder);
                Interpreter::Reset();
                Interpreter::PushObject(scene.camera);
                Interpreter::SetGlobal("camera");
                Interpreter::ExecuteString("held = camera.gbuffer");
                EXPECT_TRUE(scene.camera->gbufferread);
            }
            wall->Show();
            box->Hide();
            scene.Render(true);
            wall->Hide();
            box->Show();
            pictures[held] = scene.Render(true);
            Ref<Buffer> copy = Ref<Buffer>::Adopt(Buffer::Create(Width, Height, 3, 1));
            scene.camera->gbuffer->Blit(copy, Buffer::Color1);
            // The wall's normal (0, 0, -1) where nothing covers it now, unless the buffer is held.
            const Rgba wallnormal = {128, 128, 0, 0}, none = {0, 0, 0, 0};
            EXPECT_TRUE(NearColor(held ? none : wallnormal, PixelAt(ReadColor(copy, Buffer::Color1), Width, 5, 5)))
                << held;
        }
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        int differing = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i)
            if (pictures[0][i] != pictures[1][i]) ++differing;
        EXPECT_EQ(0, differing) << "bytes of the lit picture that the stale background changed";
        EXPECT_TRUE(NearColor({0, 0, 255, 255}, PixelAt(pictures[0], Width, 5, 5)));
        EXPECT_FALSE(Gray(51, PixelAt(pictures[0], Width, Width / 2, Height / 2))) << "lit by more than the ambient";
    }
}

TEST(LightingTest, TheGeometryBufferIsKeptWhileItFitsAndReplacedWhenItDoesNot)
{
    LightingScene scene;
    scene.window.context->Enable();
    scene.world->Render();
    Buffer* first = scene.camera->gbuffer;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(3, first->CountColorTextures());
    Texture* color = first->GetColorTexture(0);
    scene.world->Render();
    EXPECT_EQ(first, scene.camera->gbuffer);
    EXPECT_EQ(color, scene.camera->gbuffer->GetColorTexture(0));
    EXPECT_EQ(1, color->GetMultisampleMode());

    // Another sample count; a refused one (0) renders with one sample.
    struct Case
    {
        int mode, samples;
    };
    for (const Case& test : {Case{2, 2}, Case{0, 1}})
    {
        scene.camera->SetMultisampleMode(test.mode);
        scene.world->Render();
        ASSERT_NE(nullptr, scene.camera->gbuffer);
        EXPECT_EQ(test.samples, scene.camera->gbuffer->GetColorTexture(0)->GetMultisampleMode());
    }
    // A buffer a script assigned that does not fit (no depth texture, another size) is replaced.
    Ref<Buffer> small = Ref<Buffer>::Adopt(Buffer::Create(32, 32, 1, 0));
    scene.camera->SetRenderTarget(small);
    scene.window.context->Enable();
    scene.world->Render();
    EXPECT_NE(small.Get(), scene.camera->gbuffer);
    EXPECT_EQ(1, small->GetRefCount());
    EXPECT_EQ(Width, scene.camera->gbuffer->GetWidth());
}

TEST(LightingTest, DefineHeadersFollowTheSampleCountLightQualityAndShadowUse)
{
    struct Case
    {
        OpenGL4Camera::LightKind kind;
        int samples, quality;
        bool shadow;
        const char* defines;
    };
    const Case cases[] = {
        {OpenGL4Camera::AmbientKind, 1, 1, true, "#define SAMPLES 1\n"},
        {OpenGL4Camera::DirectionalKind, 4, 1, true,
         "#define SAMPLES 4\n#define KERNEL 3\n#define SHADOWSTAGES 3\n#define USESHADOW\n"},
        {OpenGL4Camera::DirectionalKind, 1, 0, false, "#define SAMPLES 1\n#define KERNEL 2\n#define SHADOWSTAGES 2\n"},
        {OpenGL4Camera::DirectionalKind, 8, 2, false, "#define SAMPLES 8\n#define KERNEL 5\n#define SHADOWSTAGES 4\n"},
        {OpenGL4Camera::PointKind, 2, 2, true, "#define SAMPLES 2\n#define KERNEL 5\n#define USESHADOW\n"},
        {OpenGL4Camera::SpotKind, 16, 0, false, "#define SAMPLES 16\n#define KERNEL 2\n"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.defines, OpenGL4Camera::LightDefines(test.kind, test.samples, test.quality, test.shadow));
    struct Level
    {
        int mode, level;
    };
    for (const Level& test : {Level{0, 0}, Level{1, 0}, Level{2, 1}, Level{4, 2}, Level{8, 3}, Level{32, 5}, Level{64, 6}})
        EXPECT_EQ(test.level, OpenGL4Camera::SampleLevel(test.mode)) << test.mode;
}

TEST(LightingTest, LightingShadersAreCachedByRowAndKeptAcrossQualityChanges)
{
    LightingScene scene;
    scene.AddBox(2, 2, 2, 0, 0, 5);
    DirectionalLight* sun = scene.Add(DirectionalLight::Create());
    PointLight* lamp = scene.Add(PointLight::Create());
    lamp->SetPosition(0, 0, 3);
    lamp->SetShadowMode(0);
    scene.camera->SetMultisampleMode(4);
    scene.world->SetLightQuality(1);
    scene.Render(true);
    Shader* directional = scene.camera->GetCachedShader(OpenGL4Camera::DirectionalKind, 2, 1, 1);
    ASSERT_NE(nullptr, directional);
    EXPECT_EQ("#define SAMPLES 4\n#define KERNEL 3\n#define SHADOWSTAGES 3\n#define USESHADOW\n", directional->defines);
    // The point light casts no shadows: the row without shadow use.
    EXPECT_NE(nullptr, scene.camera->GetCachedShader(OpenGL4Camera::PointKind, 2, 0, 1));
    EXPECT_EQ(nullptr, scene.camera->GetCachedShader(OpenGL4Camera::PointKind, 2, 1, 1));
    // With a directional light there is no ambient pass.
    EXPECT_EQ(nullptr, scene.camera->GetCachedShader(OpenGL4Camera::AmbientKind, 2, 0, 0));

    scene.world->SetLightQuality(0);
    scene.Render(true);
    EXPECT_EQ(directional, scene.camera->GetCachedShader(OpenGL4Camera::DirectionalKind, 2, 1, 1));
    EXPECT_NE(nullptr, scene.camera->GetCachedShader(OpenGL4Camera::DirectionalKind, 2, 1, 0));
    sun->Hide();
    scene.Render(true);
    EXPECT_NE(nullptr, scene.camera->GetCachedShader(OpenGL4Camera::AmbientKind, 2, 0, 0));
}

TEST(LightingTest, SortedSurfacesDrawFarToNearOverTheLitPicture)
{
    LightingScene scene;
    scene.world->SetAmbientLight(1);
    // Two boxes whose materials sort and blend: the far one red and opaque, the near one green at half alpha.
    Material* materials[2] = {Material::Create(), Material::Create()};
    const float colors[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 0.5f}};
    for (int i = 0; i < 2; ++i)
    {
        materials[i]->SetColor(colors[i][0], colors[i][1], colors[i][2], colors[i][3], 0);
        materials[i]->SetSortMode(true);
        materials[i]->SetBlendMode(GraphicsDriver::Alpha);
    }
    // Made near first, so that the gathering order is not the drawing order.
    Model* nearbox = scene.AddBox(2, 2, 0.2f, 0, 0, 4);
    Model* farbox = scene.AddBox(2, 2, 0.2f, 0, 0, 6);
    nearbox->SetMaterial(materials[1]);
    farbox->SetMaterial(materials[0]);
    for (bool window : Targets)
    {
        // Green at half alpha over red: both show.
        Rgba middle = Shown(scene.Render(window), Width / 2, Height / 2, window);
        EXPECT_NEAR(128, middle.r, Tolerance) << TargetName(window);
        EXPECT_NEAR(128, middle.g, Tolerance) << TargetName(window);
        EXPECT_NEAR(0, middle.b, Tolerance) << TargetName(window);
    }
    EXPECT_TRUE(scene.camera->sortedobjects.empty());
    for (Material* material : materials) material->Release();
}
