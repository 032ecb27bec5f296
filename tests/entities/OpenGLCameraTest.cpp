// The OpenGL camera's render as far as it goes: its script function and
// native hooks in order, the projection and the driver's matrices it leaves,
// the picture mirrored into frame buffers and upright into windows, the
// rendering camera only while it renders, the 2-D state afterwards, and a
// window's finished frame shown before the next render draws over it.
#include <array>
#include <string>
#include <vector>

#include "entities/Camera.h"
#include "graphics/GraphicsTestSupport.h"
#include "math/Math.h"
#include "platform/SDLPlatform.h"
#include "support/ShownPixels.h"
#include "support/MathExpectations.h"
#include "scene/World.h"

namespace {
std::vector<std::string> events;
GraphicsDriver* renderdriver = nullptr;

void BeforeGathering(Camera* camera)
{
    events.push_back(std::string("102 rendering ") + (renderdriver->renderingcamera == camera ? "yes" : "no"));
}

void AfterDrawing(Camera*)
{
    events.push_back("101");
}
}

TEST(OpenGLCameraTest, ARenderSetsTheMatricesAndLeavesTheTwoDimensionalState)
{
    ShaderFolder shaders;
    WindowContext window(64, 32);
    ASSERT_NE(nullptr, window.context);
    GraphicsDriver* driver = GraphicsDriver::GetCurrent();
    renderdriver = driver;
    World* world = World::Create();
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(Camera::ClearColor | Camera::ClearDepth, camera->GetClearMode());
    EXPECT_TRUE(camera->GetClearColor() == Vec4(0, 0, 0, 0));
    camera->SetPosition(1, 2, 3);
    camera->SetRange(1, 100);
    events.clear();
    camera->AddHook(Object::CameraBeginRenderHook, reinterpret_cast<HookFunction>(BeforeGathering));
    camera->AddHook(Object::CameraRenderHook, reinterpret_cast<HookFunction>(AfterDrawing));

    struct Case
    {
        const char* target;
        bool window;
        GLint frontface;  // left for 2-D drawing
        float up;         // sign of the projection's y scale
    };
    Ref<Buffer> buffer = Ref<Buffer>::Adopt(Buffer::Create(64, 32, 1, 1));
    ASSERT_NE(nullptr, buffer);
    const Case cases[] = {{"window", true, GL_CW, 1}, {"frame buffer", false, GL_CCW, -1}};
    for (const Case& test : cases)
    {
        if (test.window)
            window.context->Enable();
        else
            buffer->Enable();
        Mat4 previous = camera->projectionviewmatrix;
        world->Render();
        EXPECT_FLOAT_EQ(2.0f, camera->aspect) << test.target;
        EXPECT_EQ(test.up, Math::Sgn(camera->projectionmatrix.j.y)) << test.target;
        // Points in front of the camera have positive z in its space: the projection's z row is negated.
        EXPECT_GT(camera->projectionmatrix.k.w, 0) << test.target;
        ExpectMat4Near(camera->projectionmatrix * camera->mat.Inverse(), camera->projectionviewmatrix);
        ExpectMat4Near(camera->projectionviewmatrix, driver->projectioncameramatrix);
        ExpectMat4Near(previous, camera->previousprojectionviewmatrix);
        EXPECT_EQ(nullptr, driver->renderingcamera) << test.target;
        GLint frontface = 0;
        glGetIntegerv(GL_FRONT_FACE, &frontface);
        EXPECT_EQ(test.frontface, frontface) << test.target;
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << test.target;
        // The 2-D projection of the target: pixel (0, 0) is the top-left corner of a
        // window, and the first row of a frame buffer (which reads upright as a texture).
        Vec3 corner = driver->projectionmatrix * Vec3(0, 0, 0);
        EXPECT_NEAR(-1, corner.x, 1e-5f) << test.target;
        EXPECT_NEAR(test.window ? 1 : -1, corner.y, 1e-5f) << test.target;
    }
    EXPECT_EQ((std::vector<std::string>{"102 rendering yes", "101", "102 rendering yes", "101"}), events);

    // A hidden camera is not rendered.
    camera->Hide();
    world->Render();
    EXPECT_EQ(4u, events.size());
    window.context->Enable();
    camera->Release();
    world->Release();
    World::SetCurrent(nullptr);
}

TEST(OpenGLCameraTest, ARenderShowsTheFinishedFrameBeforeItDraws)
{
    ShaderFolder shaders;
    Window* window = Window::Create("shown", ShownWindowX, ShownWindowY, ShownWindowSize, ShownWindowSize);
    ASSERT_NE(nullptr, window);
    Context* context = Context::Create(window);
    ASSERT_NE(nullptr, context);
    World* world = World::Create();
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);

    camera->SetClearColor(1, 0, 0);
    world->Render();
    context->Sync(false);
    camera->SetClearColor(0, 0, 1);
    world->Render();
    // The window shows the first frame; the second is drawn and waits for its Sync.
    EXPECT_EQ((std::array<int, 3>{255, 0, 0}), ShownPixel(SDLPlatform::ToSDL(window), 8, 8));
    EXPECT_TRUE(AllPixels(ReadColor(context), {0, 0, 255, 255}));

    camera->Release();
    world->Release();
    World::SetCurrent(nullptr);
    context->Release();
    window->Release();
}
