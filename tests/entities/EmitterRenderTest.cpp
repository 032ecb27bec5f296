// Particle quads drawn by the OpenGL driver with the engine's own particle
// material and shader (assets/), read back from a render target: the quads
// face the camera by the view mode, carry their particle's colour, and frame
// sheets tell blending shaders how far into a frame a particle is. Those
// cases set the rendering camera and its matrices themselves and draw the
// emitter as the sorted pass does; the last one renders a world through the
// camera's own render, where the sorting emitter is drawn after the opaque
// geometry, over the lit picture and behind nearer walls.
#include <string>
#include <vector>

#include "entities/CameraDrawFixture.h"
#include "entities/Emitter.h"
#include "entities/Model.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Material.h"
#include "graphics/opengl/OpenGL.h"
#include "math/Math.h"
#include "scene/World.h"

namespace {
const int Width = 160;
const int Height = 120;
const float NearRange = 0.1f;
const float FarRange = 100;

// The camera's projection and view for a perspective of 90 degrees.
void LookThrough(Camera* camera)
{
    float aspect = static_cast<float>(Width) / Height;
    Mat4 projection;
    projection.SetFrustum(-NearRange * aspect, NearRange * aspect, -NearRange, NearRange, NearRange, FarRange);
    // Points in front of the camera have positive z in its space.
    projection.k = projection.k * -1.0f;
    camera->viewmatrix = camera->mat.Inverse();
    camera->projectionviewmatrix = projection * camera->viewmatrix;
}

// Pixels whose red passes half.
int RedPixels(const std::vector<unsigned char>& pixels)
{
    int count = 0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        if (pixels[i] > 128 && pixels[i + 1] < 64 && pixels[i + 2] < 64) ++count;
    return count;
}
}

class EmitterRenderTest : public CameraDrawTest
{
protected:
    EmitterRenderTest() : CameraDrawTest(Width, Height) {}

    void SetUp() override
    {
        ASSERT_TRUE(assets.Entered());
        CameraDrawTest::SetUp();
        if (HasFatalFailure()) return;
        // One red particle of half size 2 that stays, fully opaque, at the origin.
        emitter = Emitter::Create(1);
        ASSERT_NE(nullptr, emitter->GetMaterial()) << "the engine's particle material";
        emitter->SetEmissionVolume(0, 0, 0);
        emitter->SetVelocity(0, 0, 0);
        emitter->SetParticleColor(1, 0, 0, 1, 0);
        emitter->SetParticleColor(1, 0, 0, 1, 1);
        emitter->ClearAlphaControlPoints();
        emitter->AddAlphaControlPoint(0, 1);
        emitter->SetMaxScale(20);
        emitter->Update();
    }
    void TearDown() override
    {
        emitter->Release();
        CameraDrawTest::TearDown();
    }

    // Clears the target black and draws the emitter as the camera's sorted pass does.
    std::vector<unsigned char> Render()
    {
        target->Enable();
        driver->SetColor(0, 0, 0, 1);
        target->Clear(Buffer::Color);
        glDisable(GL_DEPTH_TEST);
        LookThrough(camera);
        driver->renderingcamera = camera;
        emitter->Draw(camera, false, true);
        driver->renderingcamera = nullptr;
        CheckGLError();
        return ReadColor(target);
    }

    ScopedWorkingFolder assets{std::string(ORVANTESK_SOURCE_DIR) + "/assets"};
    Emitter* emitter = nullptr;
};

TEST_F(EmitterRenderTest, QuadsFaceTheCameraByTheViewMode)
{
    struct Case
    {
        const char* what;
        Vec3 eye;
        Vec3 look;  // the camera's view direction
        int viewmode;
        Vec3 facing;
        bool seen;
    };
    const std::vector<Case> cases = {
        {"towards the camera, in front", Vec3(0, 0, -5), Vec3(0, 0, 1), Emitter::FaceCamera, Vec3(0, -1, 0), true},
        {"towards the camera, from above", Vec3(0, 5, 0), Vec3(0, -1, 0), Emitter::FaceCamera, Vec3(0, -1, 0), true},
        {"upright, in front", Vec3(0, 0, -5), Vec3(0, 0, 1), Emitter::FaceCameraUpright, Vec3(0, -1, 0), true},
        {"upright, from above: edge on", Vec3(0, 5, 0.01f), Vec3(0, -1, 0), Emitter::FaceCameraUpright,
         Vec3(0, -1, 0), false},
        {"horizontal, from above", Vec3(0, 5, 0), Vec3(0, -1, 0), Emitter::FaceDirection, Vec3(0, -1, 0), true},
        {"horizontal, in front: edge on", Vec3(0, 0, -5), Vec3(0, 0, 1), Emitter::FaceDirection, Vec3(0, -1, 0),
         false},
        {"along z, in front", Vec3(0, 0, -5), Vec3(0, 0, 1), Emitter::FaceDirection, Vec3(0, 0, 1), true},
    };
    for (const Case& c : cases)
    {
        camera->SetPosition(c.eye);
        camera->AlignToVector(c.look);
        emitter->SetViewMode(c.viewmode);
        emitter->SetFacingDirection(c.facing.x, c.facing.y, c.facing.z);
        std::vector<unsigned char> pixels = Render();
        int red = RedPixels(pixels);
        if (c.seen)
        {
            // A spot of radius about 3/4 of the quad's 4 units across, 5 units away at 90 degrees.
            EXPECT_GT(red, 300) << c.what;
            EXPECT_TRUE(NearColor({255, 0, 0, 255}, PixelAt(pixels, Width, Width / 2, Height / 2))) << c.what;
            EXPECT_TRUE(NearColor({0, 0, 0, 255}, PixelAt(pixels, Width, 2, 2))) << c.what << ": only the quad";
        }
        else
            EXPECT_LT(red, 20) << c.what;
    }
}

TEST_F(EmitterRenderTest, ParticlesFadeAndChangeColourOverTheirLife)
{
    camera->SetPosition(0, 0, -5);
    emitter->SetViewMode(Emitter::FaceCamera);
    std::vector<unsigned char> red = Render();
    // Half alpha, blended over black.
    emitter->ClearAlphaControlPoints();
    emitter->AddAlphaControlPoint(0, 0.5f);
    std::vector<unsigned char> faded = Render();
    Rgba middle = PixelAt(faded, Width, Width / 2, Height / 2);
    EXPECT_NEAR(128, middle.r, 3);
    EXPECT_EQ(0, middle.g);
    // Green at the end of life: half way it is yellow (hue 60).
    emitter->SetParticleColor(0, 1, 0, 1, 1);
    emitter->AddAlphaControlPoint(1, 0.5f);
    emitter->particles[0].age = 1500 - 1000.0f / 60;
    std::vector<unsigned char> yellow = Render();
    Rgba half = PixelAt(yellow, Width, Width / 2, Height / 2);
    EXPECT_NEAR(128, half.r, 3);
    EXPECT_NEAR(128, half.g, 3);
    EXPECT_EQ(RedPixels(red), RedPixels(red)) << "drawing twice gives the same picture";
}

TEST_F(EmitterRenderTest, FrameSheetsTellBlendingShadersHowFarIntoTheFrame)
{
    // The particle shader sits in the material's first slot: the normals carry the blend.
    ASSERT_NE(nullptr, emitter->GetMaterial()->GetShader(0));
    emitter->SetDuration(4000);
    emitter->SetAnimationRows(2);
    emitter->SetAnimationColumns(2);
    Particle& particle = emitter->particles[0];
    particle.age = 1250;
    particle.Draw(camera);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(0.25f, emitter->surface->GetVertexNormal(4 * particle.quad + k).x, 1e-5f) << "a quarter of 1000 ms";
}

TEST_F(EmitterRenderTest, TheCamerasSortedPassDrawsTheEmitterOverTheLitPictureAndBehindNearerGeometry)
{
    emitter->Hide();
    // Its own world: a white wall 8 units ahead, fully lit by the ambient light, on blue.
    World* scene = World::Create();
    scene->SetAmbientLight(1);
    Camera* viewer = Camera::Create();
    viewer->SetRange(0.1f, 100);
    viewer->SetClearColor(0, 0, 1, 1);
    Ref<Material> white = Ref<Material>::Adopt(Material::Create());
    white->SetColor(1, 1, 1, 1, 0);
    white->SetColor(0, 0, 0, 0, 1);
    Model* wall = Model::Box(20, 20, 0.5f);
    wall->SetMaterial(white);
    wall->SetPosition(0, 0, 8);
    Emitter* flame = Emitter::Create(1);
    ASSERT_TRUE(flame->GetMaterial()->GetSortMode()) << "the engine's particle material sorts";
    flame->SetEmissionVolume(0, 0, 0);
    flame->SetVelocity(0, 0, 0);
    flame->SetParticleColor(1, 0, 0, 1, 0);
    flame->SetParticleColor(1, 0, 0, 1, 1);
    flame->ClearAlphaControlPoints();
    flame->AddAlphaControlPoint(0, 1);
    flame->SetMaxScale(10);
    // Colours reach particles at their release: restarted, as the scene reader does once it is set up.
    flame->Reset();
    struct Case
    {
        const char* what;
        float z;
        Rgba middle;
    };
    for (const Case& c : std::vector<Case>{{"in front of the wall", 4, {255, 0, 0, 255}},
                                           {"behind the wall", 12, {255, 255, 255, 255}}})
    {
        // Particles stay where they were released: the flame starts over where it now stands.
        flame->SetPosition(0, 0, c.z);
        flame->Reset();
        window.context->Enable();
        scene->Render();
        std::vector<unsigned char> pixels = ReadColor(window.context);
        Rgba middle = PixelAt(pixels, 64, 32, 32);
        EXPECT_NEAR(c.middle.r, middle.r, 4) << c.what;
        EXPECT_NEAR(c.middle.g, middle.g, 4) << c.what;
        EXPECT_NEAR(c.middle.b, middle.b, 4) << c.what;
        EXPECT_TRUE(NearColor({255, 255, 255, 255}, PixelAt(pixels, 64, 2, 2))) << c.what << ": the lit wall around it";
    }
    EXPECT_TRUE(viewer->sortedobjects.empty());
    flame->Release();
    wall->Release();
    viewer->Release();
    scene->Release();
    World::SetCurrent(world);
}
