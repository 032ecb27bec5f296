// A camera's debug view of the navigation mesh: it gathers the debug surfaces
// of the tiles its frustum touches into their batches, each surface in one
// colour (black for lines, the material's diffuse colour, else white), and a
// world without a built mesh gives it nothing.
#include "entities/Camera.h"
#include "graphics/Color.h"
#include "graphics/Material.h"
#include "navigation/NavFixture.h"
#include "navigation/NavMeshDebugger.h"
#include "navigation/NavTile.h"

class NavMeshDrawingTest : public NavWorldTest
{
};

TEST_F(NavMeshDrawingTest, CamerasGatherTheDebugSurfacesOfTheTilesTheySee)
{
    Camera* camera = Camera::Create();
    camera->SetPosition(0, 10, -10);
    camera->SetRotation(45, 0, 0);
    camera->DrawNavigationMesh();
    EXPECT_TRUE(camera->batches.empty()) << "no tiles were built";

    Floor(20, 20);
    ASSERT_TRUE(world->BuildNavMesh());
    NavTile* tile = mesh->GetTile(TileAt(0) * NavMesh::TileCount + TileAt(0));
    ASSERT_FALSE(tile->GetDebugger()->GetSurfaces().empty());
    camera->DrawNavigationMesh();
    ASSERT_FALSE(camera->batches.empty());
    // Every gathered surface holds one instance: the identity, in the colour of its kind.
    std::vector<Batch*> gathered = camera->batches;
    for (Batch* batch : gathered) EXPECT_EQ(1, batch->instancecount);
    camera->DrawBatches();
    for (Batch* batch : gathered)
    {
        const std::vector<CpuBatch::Drawn>& draws = static_cast<CpuBatch*>(batch)->draws;
        ASSERT_FALSE(draws.empty());
        const std::vector<float>& record = draws.back().records;
        ASSERT_EQ(16u, record.size());
        // The record is the matrix with the colour in the rows' fourth
        // components: black lines, polygons in the mesh material's colour.
        bool lines = batch->surface->primitivetype == Surface::Lines;
        Vec4 color = lines ? Vec4(0, 0, 0, 1) : batch->surface->material->GetColor(Color::Diffuse);
        EXPECT_FLOAT_EQ(color.x, record[3]) << "red";
        EXPECT_FLOAT_EQ(color.w, record[15]) << "alpha";
        EXPECT_FLOAT_EQ(1, record[0]);
        EXPECT_FLOAT_EQ(0, record[12]) << "no translation";
    }

    // Looking away, the camera sees no tile.
    camera->ClearBatches();
    camera->SetRotation(-90, 0, 0);
    camera->DrawNavigationMesh();
    EXPECT_TRUE(camera->batches.empty());
    camera->Release();
}
