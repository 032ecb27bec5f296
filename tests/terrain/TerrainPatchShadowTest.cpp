// What a terrain patch gives a projected shadow to fall on: a grid over its
// own samples under the shadow camera's box, at the terrain's heights.
#include <cmath>
#include <limits>

#include "entities/EntityProjectedShadow.h"
#include "entities/Light.h"
#include "entities/Model.h"
#include "graphics/Surface.h"
#include "support/MathExpectations.h"
#include "terrain/TerrainFixture.h"

namespace {
// The world position of a sample of a terrain of size 256 scaled (2, 50, 3), at height 0.
Vec3 SamplePosition(float x, float z)
{
    return Vec3((x - 128) * 2, 0, (z - 128) * 3);
}
}

TEST_F(TerrainTest, APatchAddsAGridOfItsOwnCellsUnderTheBox)
{
    Terrain* terrain = Make(256);
    ASSERT_NE(nullptr, terrain);
    terrain->SetScale(2, 50, 3);
    terrain->SetHeight(72, 131, 0.5f, true);
    terrain->SetHeight(62, 132, 0.25f, true);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        int gridx, gridz;
        Vec3 min, max;    // the box
        int x0, z0, x1, z1;  // the samples expected (x1 < x0: none)
    };
    const Case cases[] = {
        {"inside one patch", 1, 2, SamplePosition(70, 130), SamplePosition(75.5f, 133.2f), 70, 130, 76, 134},
        {"the left patch's share", 0, 2, SamplePosition(60, 130), SamplePosition(70, 134), 60, 130, 64, 134},
        {"the right patch's share", 1, 2, SamplePosition(60, 130), SamplePosition(70, 134), 64, 130, 70, 134},
        {"beside the patch", 3, 3, SamplePosition(60, 130), SamplePosition(70, 134), 1, 0, 0, 0},
        {"an endless box: the whole patch", 1, 2, Vec3(-inf, -inf, -inf), Vec3(inf, inf, inf), 64, 128, 128, 192},
        {"an endless box at the terrain's edge", 3, 3, Vec3(-inf, -inf, -inf), Vec3(inf, inf, inf), 192, 192, 255,
         255},
        {"a broken box", 1, 2, Vec3(nan, nan, nan), Vec3(nan, nan, nan), 1, 0, 0, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Ref<Surface> surface = Ref<Surface>::Adopt(Surface::Create());
        ASSERT_NE(nullptr, surface);
        AABB box;
        box.min = test.min;
        box.max = test.max;
        ShadowReceiver receiver{surface, box, Vec3(0, -1, 0)};
        terrain->GetPatch(test.gridx, test.gridz)->AddShadowReceiverGeometry(receiver);
        if (test.x1 < test.x0)
        {
            EXPECT_EQ(0, surface->CountVertices());
            continue;
        }
        int columns = test.x1 - test.x0 + 1;
        int rows = test.z1 - test.z0 + 1;
        ASSERT_EQ(columns * rows, surface->CountVertices());
        EXPECT_EQ(2 * (columns - 1) * (rows - 1), surface->CountTriangles());
        // Row by row from the box's low corner, each vertex at its sample's height, in white.
        for (int z = test.z0; z <= test.z1; z += test.z1 - test.z0)
            for (int x = test.x0; x <= test.x1; ++x)
            {
                int v = (z - test.z0) * columns + (x - test.x0);
                Vec3 expected = SamplePosition(static_cast<float>(x), static_cast<float>(z));
                expected.y = terrain->GetHeight(x, z) * 50;
                ExpectVec3Near(expected, surface->GetVertexPosition(v), 1e-3f);
            }
        ExpectVec4Near(Vec4(1, 1, 1, 1), surface->GetVertexColor(0), 1e-2f);
        // The triangles face up.
        EXPECT_GT(surface->GetTriangleNormal(0).y, 0.5f);
    }
    EXPECT_NEAR(25, terrain->GetHeight(72, 131) * 50, 1e-2f) << "a raised sample is among the grid's";
}

TEST_F(TerrainTest, AProjectedShadowFallsOnThePatchesUnderItsCaster)
{
    graphics.driver->projectedshadows = true;
    Terrain* terrain = Make(256);
    ASSERT_NE(nullptr, terrain);
    terrain->SetScale(2, 50, 3);
    for (int x = 60; x < 70; ++x)
        for (int z = 125; z < 135; ++z) terrain->SetHeight(x, z, 0.1f, true);
    Model* caster = Model::Box(2);
    caster->SetPosition(SamplePosition(64, 128) + Vec3(0, 8, 0), true);
    world->SetShadowDirection(Vec3(0, -1, 0));
    caster->SetShadowMode(Light::Dynamic);
    auto* shadow = static_cast<EntityProjectedShadow*>(caster->projectedshadow.get());
    ASSERT_NE(nullptr, shadow);
    caster->UpdateProjectedShadow();
    Surface* surface = shadow->surface;
    ASSERT_GT(surface->CountTriangles(), 0);
    // The four patches around sample (64, 128) each add their share; every vertex lies on the terrain.
    for (int v = 0; v < surface->CountVertices(); ++v)
    {
        Vec3 p = surface->GetVertexPosition(v);
        EXPECT_NEAR(terrain->GetElevation(p.x, p.z), p.y, 1e-2f) << v;
    }
    caster->Release();
}
