// Camera post effects: what AddPostEffect answers and keeps, the order and
// arguments of the script effects' calls, chains of one, two and three
// effects ping-ponging into the window (a shader effect that inverts the
// colour, script effects that copy their source), ending in either kind,
// and ClearPostEffects.
#include <string>
#include <vector>

#include "entities/LightingScene.h"
#include "scripting/Interpreter.h"
#include "support/TestSupport.h"

namespace {
using LightingSceneSize::Height;
using LightingSceneSize::Width;

// Inverts the colour of its source into the target.
const std::string InvertShader = PostEffectShader("1.0 - source");

// Records every call with its arguments and copies its source into the target.
const char* const CopyScript =
    "function Script:Start(camera) table.insert(calls, 'Start') startcamera = camera end\n"
    "function Script:Render(camera, context, target, depth, source, second)\n"
    "    table.insert(renders, {camera = camera, context = context, target = target, depth = depth,\n"
    "                           source = source, second = second})\n"
    "    context:SetColor(1, 1, 1, 1)\n"
    "    context:DrawImage(source, 0, 0, target:GetWidth(), target:GetHeight())\n"
    "end\n"
    "function Script:Detach() table.insert(calls, 'Detach ' .. tostring(self.component ~= nil)) end\n";

const char* const NoStartScript = "function Script:Detach() table.insert(calls, 'Detach plain') end\n";

std::string Evaluate(const std::string& expression)
{
    Interpreter::ExecuteString("evaluated = tostring(" + expression + ")");
    int size = Interpreter::GetStackSize();
    Interpreter::GetGlobal("evaluated");
    std::string text = Interpreter::ToString(-1);
    Interpreter::SetStackSize(size);
    return text;
}

// The lighting scene with the effect files in its working folder and a fresh Lua state.
class PostEffectScene : public LightingScene
{
public:
    PostEffectScene()
    {
        WriteErrorScript(shaders.folder);
        shaders.folder.Write("invert.shader", InvertShader);
        shaders.folder.Write("copy.lua", CopyScript);
        shaders.folder.Write("nostart.lua", NoStartScript);
        Interpreter::Reset();
        Interpreter::ExecuteString("calls = {} renders = {}");
        AddBox(2, 2, 2, 0, 0, 5);
    }
    bool Add(std::string path) { return camera->AddPostEffect(path); }
};
}

TEST(PostEffectTest, AddPostEffectAnswersByKindAndKeepsWhatLoads)
{
    PostEffectScene scene;
    struct Case
    {
        const char* path;
        bool result;
        size_t count;  // effects afterwards
    };
    const Case cases[] = {
        {"copy.lua", true, 1},         // "Start" ran
        {"COPY.LUA", true, 2},         // the extension in any case
        {"nostart.lua", false, 3},     // added, but there was no "Start"
        {"invert.shader", false, 4},   // added; a shader answers false
        {"missing.lua", false, 4},
        {"missing.shader", false, 4},
        {"invert.txt", false, 4},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.result, scene.Add(test.path)) << test.path;
        EXPECT_EQ(test.count, scene.camera->posteffects.size()) << test.path;
    }
    EXPECT_EQ("true", Evaluate("startcamera ~= nil and calls[1] == 'Start' and calls[2] == 'Start' and #calls == 2"));
    std::string path = "copy.lua";
    scene.camera->AddPostEffect(path);
    EXPECT_EQ("copy.lua", path);

    // Detach runs for every script effect in order; the list is left empty.
    Interpreter::ExecuteString("calls = {}");
    scene.camera->ClearPostEffects();
    EXPECT_TRUE(scene.camera->posteffects.empty());
    EXPECT_EQ("Detach true,Detach true,Detach plain,Detach true", Evaluate("table.concat(calls, ',')"));
}

namespace {
// Without effects the box shows white times the ambient light of 0.2 on the blue clear colour.
const Rgba Box = {51, 51, 51, 255};
const Rgba Background = {0, 0, 255, 255};
const Rgba Inverted = {204, 204, 204, 255};
const Rgba InvertedBackground = {255, 255, 0, 255};

struct Chain
{
    std::vector<const char*> effects;
    Rgba centre;
    Rgba corner;
};

// Renders the chain into the window and checks the picture, the buffers and what each script effect was given.
void CheckChain(const Chain& test)
{
    const std::vector<const char*>& chain = test.effects;
    PostEffectScene scene;
    std::string name;
    for (const char* path : chain)
    {
        scene.Add(path);
        name += std::string(path) + " ";
    }
    std::vector<unsigned char> pixels = scene.Render(true);
    EXPECT_TRUE(NearColor(test.centre, PixelAt(pixels, Width, Width / 2, Height / 2))) << name;
    EXPECT_TRUE(NearColor(test.corner, PixelAt(pixels, Width, 2, 2))) << name;
    ASSERT_NE(nullptr, scene.camera->posteffectbuffers[0]) << name;
    EXPECT_EQ(chain.size() > 1, scene.camera->posteffectbuffers[1] != nullptr) << name;

    // Each script effect got the camera, the context, the render target's depth and second colour
    // textures, and as its source what the effect before drew into.
    int renders = 0;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        if (std::string(chain[i]) != "copy.lua") continue;
        ++renders;
        std::string call = "renders[" + std::to_string(renders) + "]";
        Buffer* source = scene.camera->posteffectbuffers[i % 2];
        Buffer* target = i + 1 == chain.size() ? static_cast<Buffer*>(scene.window.context)
                                               : scene.camera->posteffectbuffers[(i + 1) % 2].Get();
        EXPECT_EQ("true", Evaluate(call + ".camera == startcamera and " + call + ".context ~= nil")) << name << i;
        EXPECT_EQ(std::to_string(target->GetWidth()) + " " + std::to_string(source->GetWidth()),
                  Evaluate(call + ".target:GetWidth() .. ' ' .. " + call + ".source:GetWidth()"))
            << name << i;
        EXPECT_EQ(i + 1 == chain.size() ? "Context" : "Buffer", Evaluate("tolua.type(" + call + ".target)"))
            << name << i;
        EXPECT_EQ("true", Evaluate(call + ".depth ~= nil and " + call + ".second ~= nil and " + call +
                                   ".source ~= " + call + ".second"))
            << name << i;
    }
    EXPECT_EQ(std::to_string(renders), Evaluate("#renders")) << name;
}
}

TEST(PostEffectTest, ChainsPingPongFromBufferZeroIntoTheWindow)
{
    const Chain chains[] = {
        {{"invert.shader"}, Inverted, InvertedBackground},
        {{"copy.lua", "invert.shader"}, Inverted, InvertedBackground},
        {{"copy.lua", "copy.lua", "invert.shader"}, Inverted, InvertedBackground},
    };
    for (const Chain& test : chains) CheckChain(test);
}

TEST(PostEffectTest, AScriptEffectEndsAChainIntoTheWindow)
{
    // Alone, and after a shader effect, whose shader it must not draw with.
    const Chain chains[] = {
        {{"copy.lua"}, Box, Background},
        {{"invert.shader", "copy.lua"}, Inverted, InvertedBackground},
    };
    for (const Chain& test : chains) CheckChain(test);
}

TEST(PostEffectTest, ACameraWithoutDeferredLightingNeverRunsItsEffects)
{
    PostEffectScene scene;
    scene.Add("copy.lua");
    scene.Add("invert.shader");
    scene.camera->SetLightingMode(0);
    std::vector<unsigned char> pixels = scene.Render(true);
    EXPECT_EQ("0", Evaluate("#renders"));
    EXPECT_TRUE(NearColor({0, 0, 255, 255}, PixelAt(pixels, Width, 2, 2)));
    EXPECT_EQ(nullptr, scene.camera->posteffectbuffers[0]);
}

TEST(PostEffectTest, ReleasingTheBuffersReleasesThePostEffectBuffersToo)
{
    PostEffectScene scene;
    scene.Add("invert.shader");
    scene.Add("copy.lua");
    scene.Render(true);
    ASSERT_NE(nullptr, scene.camera->gbuffer);
    ASSERT_NE(nullptr, scene.camera->posteffectbuffers[0]);
    ASSERT_NE(nullptr, scene.camera->posteffectbuffers[1]);
    scene.camera->ReleaseBuffers();
    EXPECT_EQ(nullptr, scene.camera->gbuffer);
    EXPECT_EQ(nullptr, scene.camera->posteffectbuffers[0]);
    EXPECT_EQ(nullptr, scene.camera->posteffectbuffers[1]);

    // The next render makes them again, and the chain draws as before.
    std::vector<unsigned char> pixels = scene.Render(true);
    EXPECT_NE(nullptr, scene.camera->posteffectbuffers[1]);
    EXPECT_TRUE(NearColor(Inverted, PixelAt(pixels, Width, Width / 2, Height / 2)));
}
