// The lit picture drawn in one pass straight into the target against the
// same picture lit from a filled geometry buffer: a shadowed scene of boxes at
// several depths and slopes, with a textured material, a specular one, a
// coloured instance and a sorted, blended box drawn over the lit picture
// against its depth, into a window and into a frame buffer, at every light
// quality. And the render going back to the geometry buffer whenever
// something could see the difference: a shown point light, a fetched render
// target, a post effect.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "entities/DirectionalLight.h"
#include "entities/LightingScene.h"
#include "entities/PointLight.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "scene/Bone.h"
#include "scripting/Interpreter.h"
#include "support/TestSupport.h"

namespace {
// Rounding inside the software renderer (the 8-bit textures' values read back
// against the same values rounded in the shader) may move a channel by one level.
const int ChannelTolerance = 1;

// A 4 x 4 texture of two colours in a checker pattern, so that texture coordinates show.
Ref<Texture> CheckerTexture(Rgba light = {230, 200, 60, 255}, Rgba dark = {40, 90, 160, 255})
{
    const int side = 4;
    Ref<Texture> texture = Ref<Texture>::Adopt(Texture::Create(side, side, Texture::RGBA, 0, 1, 0));
    if (texture == nullptr) return texture;
    std::vector<unsigned char> texels(side * side * 4);
    for (int i = 0; i < side * side; ++i)
    {
        const Rgba& color = (i % side + i / side) % 2 == 0 ? light : dark;
        const int channels[] = {color.r, color.g, color.b, color.a};
        for (int c = 0; c < 4; ++c) texels[i * 4 + c] = static_cast<unsigned char>(channels[c]);
    }
    texture->SetPixels(reinterpret_cast<const char*>(texels.data()));
    texture->SetFilter(Texture::Pixel);
    return texture;
}

class OnePassScene : public LightingScene
{
public:
    OnePassScene()
    {
        camera->SetPosition(0, 3.5f, -1);
        camera->SetRotation(32, 0, 0);
        AddBox(16, 0.5f, 16, 0, -0.25f, 7);
        Model* near = AddBox(1, 1, 1, -1.5f, 0.5f, 2.5f, 30);
        // Sloped every way, so that its faces meet the light and the view at odd angles.
        AddBox(1, 1.5f, 1, 1.2f, 1.2f, 4.5f)->SetRotation(25, 40, 15);
        AddBox(2, 0.6f, 1, -2, 0.3f, 7.5f, 10);
        AddBox(1.5f, 3, 1.5f, 3, 1.5f, 12, -35);
        // One more of the first box's instances, in its own colour.
        Model* coloured = Add(static_cast<Model*>(near->Instance()));
        coloured->SetPosition(0.2f, 0.5f, 6.5f);
        coloured->SetRotation(0, -50, 0);
        coloured->SetColor(1, 0.4f, 0.2f, 1);

        textured = Material::Create();
        checker = CheckerTexture();
        textured->SetTexture(checker, 0);
        textured->SetColor(1, 1, 1, 1, 0);
        textured->SetColor(0.3f, 0.3f, 0.3f, 1, 1);
        AddBox(1.4f, 1.4f, 1.4f, -0.4f, 0.7f, 9.5f, 20)->SetMaterial(textured);
        specular = Material::Create();
        specular->SetColor(0.9f, 0.8f, 0.6f, 1, 0);
        specular->SetColor(1, 1, 1, 1, 1);
        AddBox(1.2f, 1.2f, 1.2f, 2.5f, 0.6f, 2)->SetMaterial(specular);

        // Drawn after the lighting, blended over the lit picture and depth-tested against its depth:
        // it crosses the sloped box and meets the floor.
        glass = Material::Create();
        glass->SetColor(0.2f, 1, 0.4f, 0.5f, 0);
        glass->SetSortMode(true);
        glass->SetBlendMode(GraphicsDriver::Alpha);
        AddBox(3, 0.8f, 0.3f, 0.6f, 0.2f, 4.4f, 15)->SetMaterial(glass);

        sun = Add(DirectionalLight::Create());
        sun->SetRotation(50, -35, 0);
        sun->SetColor(0.5f, 0.5f, 0.45f);
    }
    ~OnePassScene()
    {
        textured->Release();
        specular->Release();
        glass->Release();
    }

    // Paints the geometry buffer's base colour red, so that a render that
    // fills it shows (Filled).
    void PaintGeometryBuffer()
    {
        ASSERT_NE(nullptr, camera->gbuffer);
        GraphicsDriver* driver = GraphicsDriver::GetCurrent();
        driver->SetColor(1, 0, 0, 1);
        camera->gbuffer->Clear(Buffer::Color);
        ResetDrawingState(driver);
    }
    // Whether a render wrote the geometry buffer's base colour since it held
    // the colour (the paint's, or new storage's zeros in one the render made).
    bool Filled(const Rgba& held)
    {
        if (camera->gbuffer == nullptr) return false;
        Ref<Buffer> copy = Ref<Buffer>::Adopt(Buffer::Create(width, height, 1, 1));
        camera->gbuffer->Blit(copy, Buffer::Color0);
        std::vector<unsigned char> pixels = ReadColor(copy, Buffer::Color0);
        window.context->Enable();
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] != held.r || pixels[i + 1] != held.g || pixels[i + 2] != held.b) return true;
        return false;
    }
    // The picture of one render into the window or a frame buffer, and whether it filled the geometry buffer.
    std::vector<unsigned char> RenderChecked(bool intowindow, bool& filled)
    {
        bool painted = camera->gbuffer != nullptr;
        if (painted) PaintGeometryBuffer();
        std::vector<unsigned char> pixels = Render(intowindow);
        filled = Filled(painted ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0});
        return pixels;
    }
    // The counters of the last render, world's and camera's, shadow passes' included.
    std::vector<int> Statistics()
    {
        return {world->polygons,     world->batches,         world->shadowpolygons,  world->lightsdrawn,
                world->shadowsrendered, camera->batchesdrawn, camera->instancesdrawn, camera->polygonsdrawn};
    }

    Material* textured = nullptr;
    Material* specular = nullptr;
    Material* glass = nullptr;
    Ref<Texture> checker;
    DirectionalLight* sun = nullptr;
};

// Every channel of every pixel (alpha too) within the tolerance; the count of pixels that differ at all.
::testing::AssertionResult SamePicture(const std::vector<unsigned char>& expected,
                                       const std::vector<unsigned char>& actual, int& differing)
{
    differing = 0;
    if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "sizes differ";
    int largest = 0;
    for (size_t p = 0; p < expected.size(); p += 4)
    {
        int difference = 0;
        for (size_t c = 0; c < 4; ++c)
            difference = std::max(difference, std::abs(static_cast<int>(expected[p + c]) - actual[p + c]));
        if (difference > 0) ++differing;
        largest = std::max(largest, difference);
    }
    if (largest <= ChannelTolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, by up to " << largest << " levels";
}
// The second picture of a scene that `change` made, drawn into the window in one pass: the
// deferred picture of a scene changed alike, within the tolerance. `check` sees the one
// one-pass program that the engine's model shader got.
std::vector<unsigned char> OnePassPictureAfter(const std::function<void(OnePassScene&)>& change,
                                               const std::function<void(const OpenGL4Camera::ResolveProgram&)>& check,
                                               const char* what)
{
    OnePassScene scene, reference;
    reference.camera->GetRenderTarget();
    for (OnePassScene* each : {&scene, &reference})
    {
        World::SetCurrent(each->world);
        change(*each);
    }
    bool filled = true;
    scene.RenderChecked(true, filled);
    std::vector<unsigned char> picture = scene.RenderChecked(true, filled);
    EXPECT_FALSE(filled) << what << ": drawn in one pass";
    int differing = 0;
    EXPECT_TRUE(SamePicture(reference.Render(true), picture, differing)) << what;
    int programs = 0;
    for (const OpenGL4Camera::ResolveProgram& made : scene.camera->GetResolvePrograms())
        if (made.onepass && made.program != nullptr)
        {
            ++programs;
            check(made);
        }
    EXPECT_EQ(1, programs) << what;
    return picture;
}
}

TEST(OnePassLighting, TheOnePassPictureIsTheDeferredOneIntoAWindowAndAFrameBufferAtEveryQuality)
{
    for (int quality = 0; quality <= 2; ++quality)
    {
        OnePassScene scene;
        scene.world->SetLightQuality(quality);
        // Two frames each way: the first makes the shadow maps and the programs, the second keeps them.
        std::vector<unsigned char> first[2], onepass[2], deferred[2];
        std::vector<int> onepasscounts[2], deferredcounts[2];
        for (int frame = 0; frame < 2; ++frame)
            for (bool window : {true, false})
            {
                bool filled = true;
                onepass[window] = scene.RenderChecked(window, filled);
                onepasscounts[window] = scene.Statistics();
                if (frame == 0) first[window] = onepass[window];
                EXPECT_FALSE(filled) << "quality " << quality << ", frame " << frame << (window ? ", window" : "");
            }
        // Not even the first render, which drew the shadow maps, made the geometry buffer.
        EXPECT_EQ(nullptr, scene.camera->gbuffer) << "quality " << quality;
        // A read render target keeps every later render filling it.
        scene.camera->GetRenderTarget();
        for (bool window : {true, false})
        {
            bool filled = false;
            deferred[window] = scene.RenderChecked(window, filled);
            deferredcounts[window] = scene.Statistics();
            EXPECT_TRUE(filled) << "quality " << quality << (window ? ", window" : "");
            // The same batches, instances and triangles drawn, the same shadow stages and lights.
            EXPECT_EQ(deferredcounts[window], onepasscounts[window]) << "quality " << quality << (window ? ", window" : "");
        }
        for (bool window : {true, false})
        {
            int differing = 0;
            EXPECT_TRUE(SamePicture(deferred[window], first[window], differing))
                << "quality " << quality << (window ? ", window" : ", frame buffer") << ", first frame";
            EXPECT_TRUE(SamePicture(deferred[window], onepass[window], differing))
                << "quality " << quality << (window ? ", window" : ", frame buffer");
            std::printf("quality %d, %s: %d pixels differ\n", quality, window ? "window" : "frame buffer", differing);
        }
        // The lit boxes are there to compare: the picture is not the background alone.
        EXPECT_FALSE(AllPixels(deferred[0], {0, 0, 255, 255}));
    }
}

TEST(OnePassLighting, ASkinnedBoxMovesWithItsBoneAndBatchesWithoutBoneWeightsDrawWithoutTheBones)
{
    // One more box in both scenes, on a bone of its own carried 1.5 to the right; with weights
    // the box follows the bone, without them it stays where it is.
    auto addbox = [](OnePassScene& scene, bool weighted) {
        World::SetCurrent(scene.world);
        Model* box = scene.AddBox(0.8f, 0.8f, 0.8f, -1, 0.4f, 4.5f);
        box->modelroot = true;
        Bone* bone = Bone::Create(box);
        bone->limb = true;
        bone->boneindex = 1;
        bone->RegisterBones(box);
        bone->SetPosition(1.5f, 0, 0);
        if (!weighted) return;
        // Bone 1: a bone index of 0 alone would make no bone index array.
        Surface* surface = box->GetSurface(0);
        for (int v = 0; v < surface->CountVertices(); ++v)
        {
            surface->SetVertexBoneIndice(v, 0, 1);
            surface->SetVertexBoneWeight(v, 0, 1);
        }
    };
    std::vector<unsigned char> pictures[2];
    for (bool weighted : {false, true})
    {
        const char* what = weighted ? "weighted" : "unweighted";
        // The engine's model shader has one one-pass program: with the bones only when a batch needs them.
        pictures[weighted] = OnePassPictureAfter(
            [&](OnePassScene& scene) { addbox(scene, weighted); },
            [&](const OpenGL4Camera::ResolveProgram& made) {
                EXPECT_EQ(!weighted, made.unskinned) << what;
                EXPECT_EQ(weighted, made.program->boneblock) << what;
                // Instances alone take their records as an attribute; with the bones, through the block.
                EXPECT_EQ(weighted, made.program->instanceblock) << what;
                EXPECT_EQ(!weighted, made.program->instanceattribute) << what;
            },
            what);
    }
    int differing = 0;
    EXPECT_FALSE(SamePicture(pictures[false], pictures[true], differing)) << "the weighted box moved with its bone";
}

TEST(OnePassLighting, MaterialsWithoutATextureDrawWithoutItsSampleAndGiveTheSamePicture)
{
    // The scene's textured material given a white texture of its own, or none (then the blank
    // white one is bound): the same picture either way, the second from a program without the
    // sample, as long as no batch of the model shader has a texture.
    Ref<Texture> white = CheckerTexture({255, 255, 255, 255}, {255, 255, 255, 255});
    std::vector<unsigned char> pictures[2];
    for (bool untextured : {false, true})
    {
        const char* what = untextured ? "untextured" : "white texture";
        pictures[untextured] = OnePassPictureAfter(
            [&](OnePassScene& scene) { scene.textured->SetTexture(untextured ? nullptr : white.Get(), 0); },
            [&](const OpenGL4Camera::ResolveProgram& made) {
                EXPECT_EQ(untextured, made.untextured) << what;
                EXPECT_EQ(untextured, made.program->GetTextureUniform(0) == nullptr) << what;
            },
            what);
    }
    // Byte for byte: the blank texture's sample left the colour exactly as it was.
    EXPECT_TRUE(pictures[false] == pictures[true]);
}

TEST(OnePassLighting, TheDeferredMainPassTooDrawsMaterialsWithoutATextureWithoutItsSample)
{
    // The same change under a render that fills the geometry buffer, where each material
    // decides for itself: the scene's other materials have no texture either way.
    Ref<Texture> white = CheckerTexture({255, 255, 255, 255}, {255, 255, 255, 255});
    std::vector<unsigned char> pictures[2];
    for (bool untextured : {false, true})
    {
        OnePassScene scene;
        scene.camera->GetRenderTarget();
        scene.textured->SetTexture(untextured ? nullptr : white.Get(), 0);
        bool filled = false;
        scene.RenderChecked(true, filled);
        pictures[untextured] = scene.RenderChecked(true, filled);
        const char* what = untextured ? "untextured" : "white texture";
        EXPECT_TRUE(filled) << what;
        int forms = 0;
        for (const OpenGL4Camera::ResolveProgram& made : scene.camera->GetResolvePrograms())
        {
            if (made.lighting != nullptr) continue;
            ++forms;
            EXPECT_TRUE(made.untextured) << what;
            ASSERT_NE(nullptr, made.program) << what;
            EXPECT_EQ(nullptr, made.program->GetTextureUniform(0)) << what;
        }
        EXPECT_EQ(1, forms) << what;
    }
    EXPECT_TRUE(pictures[false] == pictures[true]);
}

TEST(OnePassLighting, ARenderGoesBackToTheGeometryBufferWhileSomethingCouldTell)
{
    struct Case
    {
        const char* what;
        std::function<void(OnePassScene&)> change, undo;  // undo null: the change stays
    };
    const Case cases[] = {
        {"a shown point light",
         [](OnePassScene& scene) {
             PointLight* lamp = scene.Add(PointLight::Create());
             lamp->SetPosition(-0.3f, 1.2f, 4);
             lamp->SetRange(0.1f, 4);
             lamp->SetColor(1, 0.5f, 0.2f);
         },
         [](OnePassScene& scene) { scene.entities.back()->Hide(); }},
        {"a second directional light",
         [](OnePassScene& scene) {
             DirectionalLight* moon = scene.Add(DirectionalLight::Create());
             moon->SetRotation(60, 80, 0);
             moon->SetColor(0.1f, 0.1f, 0.3f);
         },
         nullptr},
        {"a post effect",
         [](OnePassScene& scene) {
             // Into the working folder, which is the last scene's.
             WriteWholeFile("darken.shader", PostEffectShader("source * 0.5"));
             std::string path = "darken.shader";
             scene.camera->AddPostEffect(path);
         },
         [](OnePassScene& scene) { scene.camera->ClearPostEffects(); }},
        {"a fetched render target", [](OnePassScene& scene) { scene.camera->GetRenderTarget(); }, nullptr},
        // A model shader whose fragment stage uses a name the lighting declares could not be
        // compiled with it: it is not tried (which would print the compiler's complaint).
        {"a material whose program cannot light in one pass",
         [](OnePassScene& scene) {
             std::string source = ReadWholeFile(std::string(ORVANTESK_SOURCE_DIR) + "/assets/Shaders/Model/default.shader");
             const std::string output = "out vec4 fragData0;";
             ASSERT_NE(std::string::npos, source.find(output));
             source.replace(source.find(output), output.size(), "uniform vec4 lightcolor;\n" + output);
             const std::string write = "fragData0 = ex_color";
             ASSERT_NE(std::string::npos, source.find(write));
             source.replace(source.find(write), write.size(), "fragData0 = lightcolor * 0.0 + ex_color");
             WriteWholeFile("clash.shader", source);
             Ref<Shader> shader = Ref<Shader>::Adopt(Shader::Load("clash.shader"));
             scene.material->SetShader(shader);
         },
         [](OnePassScene& scene) { scene.material->SetShader(nullptr); }},
    };
    for (const Case& test : cases)
        for (bool window : {true, false})
        {
            // The picture each way, the second from a camera whose geometry buffer is read.
            OnePassScene scene, reference;
            reference.camera->GetRenderTarget();
            std::string what = std::string(test.what) + (window ? ", window" : ", frame buffer");
            bool filled = true;
            scene.RenderChecked(window, filled);
            std::vector<unsigned char> before = scene.RenderChecked(window, filled);
            EXPECT_FALSE(filled) << what;
            // Entities go into the current world.
            World::SetCurrent(scene.world);
            test.change(scene);
            World::SetCurrent(reference.world);
            test.change(reference);
            ::testing::internal::CaptureStdout();
            std::vector<unsigned char> changed = scene.RenderChecked(window, filled);
            std::string printed = ::testing::internal::GetCapturedStdout();
            EXPECT_TRUE(filled) << what;
            EXPECT_EQ(std::string::npos, printed.find("Failed")) << what << ": " << printed;
            int differing = 0;
            EXPECT_TRUE(SamePicture(reference.Render(window), changed, differing)) << what;
            EXPECT_EQ(0, differing) << what;
            if (test.undo == nullptr) continue;
            // Once nothing can tell, the next frame draws in one pass again, the same picture as at first.
            test.undo(scene);
            std::vector<unsigned char> after = scene.RenderChecked(window, filled);
            EXPECT_FALSE(filled) << what;
            EXPECT_TRUE(SamePicture(before, after, differing)) << what;
        }
}

TEST(OnePassLighting, TheGeometryBufferIsMadeWholeAtTheLastTargetsSizeOnlyOnceARenderOrAReaderNeedsIt)
{
    // What makes it after one-pass renders: the size it must have then.
    struct Case
    {
        const char* what;
        std::function<void(OnePassScene&)> make;
        int width, height;
    };
    const int SmallWidth = 96, SmallHeight = 64;
    // A one-pass render into a smaller frame buffer: a target of another size than the window's.
    auto rendersmall = [&](OnePassScene& scene) {
        Ref<Buffer> small = Ref<Buffer>::Adopt(Buffer::Create(SmallWidth, SmallHeight, 1, 1));
        small->Enable();
        scene.world->Render();
        scene.window.context->Enable();
        EXPECT_EQ(nullptr, scene.camera->gbuffer) << "after a one-pass render into a smaller target";
    };
    const Case cases[] = {
        {"a fetched render target", [](OnePassScene& scene) { scene.camera->GetRenderTarget(); }, 160, 120},
        {"a script reading the camera's field",
         [](OnePassScene& scene) {
             WriteErrorScript(scene.shaders.folder);
             Interpreter::Reset();
             Interpreter::PushObject(scene.camera);
             Interpreter::SetGlobal("camera");
             ASSERT_TRUE(Interpreter::ExecuteString("held = camera.gbuffer"));
             Interpreter::GetGlobal("held");
             EXPECT_EQ(scene.camera->gbuffer, Interpreter::ToObject());
             Interpreter::Pop();
         },
         160, 120},
        {"a target fetched after a render into a smaller target",
         [&](OnePassScene& scene) {
             rendersmall(scene);
             scene.camera->GetRenderTarget();
         },
         SmallWidth, SmallHeight},
        {"a render that goes deferred",
         [](OnePassScene& scene) {
             PointLight* lamp = scene.Add(PointLight::Create());
             lamp->SetPosition(-0.3f, 1.2f, 4);
             lamp->SetRange(0.1f, 4);
             scene.Render(true);
         },
         160, 120},
        {"a render into a smaller target that goes deferred",
         [&](OnePassScene& scene) {
             rendersmall(scene);
             scene.Add(PointLight::Create())->SetPosition(-0.3f, 1.2f, 4);
             Ref<Buffer> small = Ref<Buffer>::Adopt(Buffer::Create(SmallWidth, SmallHeight, 1, 1));
             small->Enable();
             scene.world->Render();
             scene.window.context->Enable();
         },
         SmallWidth, SmallHeight},
    };
    for (const Case& test : cases)
    {
        OnePassScene scene;
        // One-pass renders into the window and into a frame buffer never touch the buffer, so make none.
        for (bool window : {true, false}) scene.Render(window);
        EXPECT_EQ(nullptr, scene.camera->gbuffer) << test.what;
        World::SetCurrent(scene.world);
        test.make(scene);
        Buffer* made = scene.camera->gbuffer;
        ASSERT_NE(nullptr, made) << test.what;
        EXPECT_EQ(test.width, made->GetWidth()) << test.what;
        EXPECT_EQ(test.height, made->GetHeight()) << test.what;
        // The buffer a deferred render makes: three 8-bit colour textures and a depth texture, one sample each.
        ASSERT_EQ(3, made->CountColorTextures()) << test.what;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Texture::RGBA8, made->GetColorTexture(i)->GetFormat()) << test.what << ", colour " << i;
            EXPECT_EQ(1, made->GetColorTexture(i)->GetMultisampleMode()) << test.what << ", colour " << i;
            EXPECT_EQ(test.width, made->GetColorTexture(i)->GetWidth(0)) << test.what << ", colour " << i;
        }
        ASSERT_NE(nullptr, made->GetDepthTexture()) << test.what;
        EXPECT_EQ(Texture::Depth, made->GetDepthTexture()->GetFormat()) << test.what;
        EXPECT_EQ(1, made->GetDepthTexture()->GetMultisampleMode()) << test.what;
    }
}
