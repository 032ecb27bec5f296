// Instance batches without a graphics API: the instance records, the camera
// registration of the first instance, single instances drawn at once after
// the queued ones, and the statistics every draw counts (the CPU driver's
// batch records its draws and counts as the OpenGL batch does).
#include <gtest/gtest.h>

#include <vector>

#include "graphics/Batch.h"
#include "scene/World.h"
#include "support/CpuGraphicsDriver.h"
#include "support/ScopedCurrent.h"
#include "support/TestRenderingCamera.h"

namespace {
// The translation sits in the last row, which places x, y and z at floats 12, 13 and 14 of an
// instance record.
Mat4 Translation(float x, float y, float z)
{
    Mat4 m;
    m.t = Vec4(x, y, z, 1);
    return m;
}

// A surface of two triangles with its recording batch.
class BatchTest : public testing::Test
{
protected:
    BatchTest() : world(World::Create())
    {
        surface = Ref<Surface>::Adopt(Surface::Create());
        // The four vertices are the corners of a unit square: v % 2 gives x and v / 2 gives y, so
        // vertex 3 is (1, 1).
        for (int v = 0; v < 4; ++v) surface->AddVertex(static_cast<float>(v % 2), static_cast<float>(v / 2), 0);
        surface->AddTriangle(0, 1, 2);
        surface->AddTriangle(2, 1, 3);
        // The cast holds because the surface was created while the CPU driver was current.
        batch = static_cast<CpuBatch*>(surface->batch.get());
    }
    ~BatchTest() override
    {
        // The surface goes first and takes its batch with it, while the camera, the world and the
        // driver it may refer to still exist. The current world is then cleared so that the next
        // test does not find a released one.
        surface = nullptr;
        world->Release();
        World::SetCurrent(nullptr);
    }

    // The first member, so it is built before the constructor's body creates the surface and
    // destroyed after everything else here.
    ScopedCurrent<CpuGraphicsDriver> graphics;
    World* world;
    Ref<Surface> surface;
    CpuBatch* batch = nullptr;
    TestRenderingCamera camera;
    // Entities are only carried: any addresses serve.
    Entity* const first = reinterpret_cast<Entity*>(0x1000);
    Entity* const second = reinterpret_cast<Entity*>(0x2000);
};
}

TEST_F(BatchTest, TheRecordIsTheMatrixWithTheColourInItsFourthColumn)
{
    float record[Batch::RecordFloats];
    Batch::WriteRecord(record, Mat4(), Vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ((std::vector<float>{1, 0, 0, 1, 0, 1, 0, 0.5f, 0, 0, 1, 0.25f, 0, 0, 0, 1}),
              std::vector<float>(record, record + Batch::RecordFloats));
    // The nines fill the matrix's fourth column: one that showed up in the record would reveal a
    // place where the colour had not replaced it.
    Mat4 m(2, 3, 4, 9, 5, 6, 7, 9, 8, 9, 10, 9, 11, 12, 13, 9);
    Batch::WriteRecord(record, m, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ((std::vector<float>{2, 3, 4, 0.1f, 5, 6, 7, 0.2f, 8, 9, 10, 0.3f, 11, 12, 13, 0.4f}),
              std::vector<float>(record, record + Batch::RecordFloats));
}

TEST_F(BatchTest, TheFirstInstanceRegistersTheBatchWithTheCamera)
{
    batch->AddInstance(&camera, Translation(1, 0, 0), Vec4(1, 0, 0, 1), first);
    batch->AddInstance(&camera, Translation(2, 0, 0), Vec4(0, 1, 0, 1), second);
    batch->AddInstance(&camera, Translation(3, 0, 0), Vec4(0, 0, 1, 1), first);
    EXPECT_EQ(std::vector<Batch*>{batch}, camera.batches) << "in the camera's list once";
    ASSERT_EQ(3, batch->instancecount);
    // Float 12 of a record is its x translation, and the instances were given 1, 2 and 3.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(n + 1, batch->instancedata[n * Batch::RecordFloats + 12]) << "call order";
    EXPECT_EQ((std::vector<Entity*>{first, second, first}), batch->entities);

    // Without a camera nothing registers; a cleared batch registers again with its next first instance.
    TestRenderingCamera other;
    Ref<Surface> plain = Ref<Surface>::Adopt(Surface::Create());
    plain->batch->AddInstance(nullptr, Mat4(), Vec4(1), first);
    // This call does pass a camera, but it adds the second instance, and registration happens with
    // the first.
    plain->batch->AddInstance(&other, Mat4(), Vec4(1), first);
    EXPECT_TRUE(other.batches.empty());
    // Clear both empties the queue and removes the batch from its camera's list, so the next
    // instance counts as a first one again.
    batch->Clear();
    EXPECT_TRUE(camera.batches.empty()) << "a cleared batch leaves the list";
    EXPECT_EQ(0, batch->instancecount);
    batch->AddInstance(&other, Mat4(), Vec4(1), first);
    EXPECT_EQ(std::vector<Batch*>{batch}, other.batches);

    // A batch that goes while registered leaves the list with it.
    surface = nullptr;
    EXPECT_TRUE(other.batches.empty());
}

TEST_F(BatchTest, ASingleInstanceDrawsAtOnceAfterTheQueuedOnes)
{
    batch->AddInstance(&camera, Translation(1, 0, 0), Vec4(1), first);
    batch->AddInstance(&camera, Translation(2, 0, 0), Vec4(1), first);
    batch->DrawInstance(&camera, Translation(7, 0, 0), Vec4(0, 1, 0, 1), second);
    ASSERT_EQ(1u, batch->draws.size());
    // The single instance takes the slot behind the two queued ones, number 2, is drawn from there
    // and is then dropped from the count.
    EXPECT_EQ(2, batch->draws[0].first);
    ASSERT_EQ(static_cast<size_t>(Batch::RecordFloats), batch->draws[0].records.size()) << "exactly one instance";
    EXPECT_EQ(7, batch->draws[0].records[12]);
    EXPECT_EQ(1, batch->draws[0].records[7]) << "its green";
    EXPECT_EQ(std::vector<Entity*>{second}, batch->draws[0].entities);
    EXPECT_EQ(2, batch->instancecount) << "the count is back";
    EXPECT_EQ(std::vector<Batch*>{batch}, camera.batches) << "registered by its first instance, not again";

    // The queued instances are drawn unchanged afterwards.
    batch->Draw(&camera, 0, -1);
    ASSERT_EQ(2u, batch->draws.size());
    ASSERT_EQ(2u * Batch::RecordFloats, batch->draws[1].records.size());
    EXPECT_EQ(1, batch->draws[1].records[12]);
    EXPECT_EQ(2, batch->draws[1].records[Batch::RecordFloats + 12]);

    // Alone, without a camera, nothing registers.
    batch->Clear();
    batch->DrawInstance(nullptr, Mat4(), Vec4(1), first);
    EXPECT_TRUE(camera.batches.empty());
    EXPECT_EQ(0, batch->instancecount);
}

TEST_F(BatchTest, EveryDrawCountsTheTrianglesOfEveryQueuedInstance)
{
    struct Case
    {
        const char* what;
        int queued;
        int first;  // -1: a single instance drawn at once
        bool light;
        int polygons;  // of the camera and of the world's counter
    };
    // The surface has two triangles, so five instances count 5 * 2 = 10. The single instance is
    // counted while it sits behind the three queued ones: (3 + 1) * 2 = 8.
    const Case cases[] = {
        {"five drawn", 5, 0, false, 10},
        {"a draw past the last instance draws nothing but counts them all", 5, 5, false, 10},
        {"a single instance counts the queued ones too", 3, -1, false, 8},
        {"a light's pass counts shadow polygons", 2, 0, true, 4},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Clear leaves the draw records alone, so they are emptied separately, and the counters
        // start again from zero for each case.
        batch->Clear();
        batch->draws.clear();
        world->polygons = 0;
        world->shadowpolygons = 0;
        world->batches = 0;
        camera.polygonsdrawn = 0;
        camera.light = test.light;
        for (int n = 0; n < test.queued; ++n) batch->AddInstance(&camera, Mat4(), Vec4(1), first);
        if (test.first < 0)
            batch->DrawInstance(&camera, Mat4(), Vec4(1), first);
        else
            batch->Draw(&camera, test.first, -1);
        EXPECT_EQ(test.polygons, camera.polygonsdrawn);
        // The camera's light flag decides which of the world's two counters grows; the other stays
        // at zero.
        EXPECT_EQ(test.light ? 0 : test.polygons, world->polygons);
        EXPECT_EQ(test.light ? test.polygons : 0, world->shadowpolygons);
        // One draw is one batch, however many instances it covers.
        EXPECT_EQ(1, world->batches);
    }
    batch->draws.clear();
    batch->Clear();
    batch->AddInstance(&camera, Mat4(), Vec4(1), first);
    // One instance is queued, as number 0, so a draw that starts at 1 is recorded with no
    // instances.
    batch->Draw(&camera, 1, -1);
    EXPECT_TRUE(batch->draws[0].records.empty());
}

TEST_F(BatchTest, AForgottenEntityLeavesItsRecord)
{
    batch->AddInstance(&camera, Translation(1, 0, 0), Vec4(1), first);
    batch->AddInstance(&camera, Translation(2, 0, 0), Vec4(1), second);
    // Forgetting blanks the entity's slot instead of removing it, so that the later entities still
    // line up with their instance records.
    batch->Forget(first);
    EXPECT_EQ((std::vector<Entity*>{nullptr, second}), batch->entities);
    EXPECT_EQ(2, batch->instancecount);
    EXPECT_EQ(1, batch->instancedata[12]);
}
