#pragma once
#include "entities/Camera.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/opengl/OpenGL.h"
#include "scene/World.h"

// A window's context, a world with a camera, and a render target of the
// test's size to draw into and read back. After every test the driver's
// rendering camera and shader are cleared, the window's context is current
// again and no GL error is pending.
class CameraDrawTest : public ::testing::Test
{
protected:
    CameraDrawTest(int width, int height) : targetwidth(width), targetheight(height) {}

    void SetUp() override
    {
        ASSERT_NE(nullptr, window.context);
        driver = GraphicsDriver::GetCurrent();
        world = World::Create();
        camera = Camera::Create();
        target = Ref<Buffer>::Adopt(Buffer::Create(targetwidth, targetheight, 1, 0));
        ASSERT_NE(nullptr, target);
    }
    void TearDown() override
    {
        driver->renderingcamera = nullptr;
        driver->SetShader(nullptr);
        window.context->Enable();
        CheckGLError();
        camera->Release();
        world->Release();
        World::SetCurrent(nullptr);
    }

    WindowContext window{64, 64};
    GraphicsDriver* driver = nullptr;
    World* world = nullptr;
    Camera* camera = nullptr;
    Ref<Buffer> target;

private:
    int targetwidth;
    int targetheight;
};
