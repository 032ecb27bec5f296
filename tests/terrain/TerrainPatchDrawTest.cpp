// A patch's draw: one instance of the shared mesh of its detail level, with
// the terrain's scale in its matrix and the material of the camera's render mode.
#include "entities/Camera.h"
#include "graphics/Batch.h"
#include "terrain/TerrainFixture.h"

TEST_F(TerrainTest, APatchDrawsOneInstanceOfItsLevelsMeshWithTheRenderModesMaterial)
{
    Terrain* terrain = Make(256);
    ASSERT_NE(nullptr, terrain);
    terrain->SetScale(2, 50, 3);
    Camera* camera = Camera::Create();
    ASSERT_NE(nullptr, camera);
    TerrainPatch* patch = terrain->GetPatch(1, 2);
    patch->SetColor(0.5f, 0.25f, 1, 1, 2);

    struct Case
    {
        int rendermode;
        int material;
    };
    const Case cases[] = {{Camera::NormalRender, Terrain::TerrainMaterial},
                          {Camera::TexturedRender, Terrain::TexturedMaterial},
                          {Camera::SolidRender, Terrain::SolidMaterial},
                          {Camera::WireframeRender, Terrain::WireframeMaterial}};
    // Next to the patch: level 0.
    camera->SetPosition(patch->GetAABB().center, true);
    for (const Case& test : cases)
    {
        camera->rendermode = test.rendermode;
        Surface* mesh = terrain->GetLodSurface(0);
        mesh->batch->Clear();
        patch->Draw(camera, false, false);
        ASSERT_EQ(1, mesh->batch->instancecount) << test.rendermode;
        EXPECT_EQ(terrain->GetMaterial(test.material), mesh->material) << test.rendermode;
        EXPECT_EQ(nullptr, mesh->batch->entities[0]);
        const float* record = mesh->batch->instancedata.data();
        // Rows i, j, k, t with the third colour in their fourth floats; the corner at (-64, 0) scaled.
        const float expected[Batch::RecordFloats] = {2, 0, 0, 0.5f, 0, 50, 0, 0.25f, 0, 0, 3, 1, -128, 0, 0, 1};
        for (int i = 0; i < Batch::RecordFloats; ++i) EXPECT_FLOAT_EQ(expected[i], record[i]) << i;
        for (int level = 1; level < Terrain::LodCount; ++level)
            EXPECT_EQ(0, terrain->GetLodSurface(level)->batch->instancecount) << level;
    }

    // Far away: the coarsest level.
    camera->rendermode = Camera::NormalRender;
    camera->SetPosition(patch->GetAABB().center + Vec3(0, 448 * 2, 0), true);
    patch->Draw(camera, false, false);
    EXPECT_EQ(1, terrain->GetLodSurface(4)->batch->instancecount);
    camera->Release();
}
