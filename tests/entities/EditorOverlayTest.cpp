// The editor overlays of orthographic views, read back from a window: the
// background grid's thresholds (none, coarse, fine) with the axes through the
// origin, and handle points drawn at rounded pixels in their colours.
#include <string>
#include <vector>

#include "entities/LightingScene.h"

namespace {
using LightingSceneSize::Height;
using LightingSceneSize::Width;

const Rgba Black = {0, 0, 0, 255};

// An orthographic, unlit view of an empty world on black, its editor colours red (axes), green (major lines),
// white; the camera stands back from the plane through the origin that the grid lies in.
class EditorScene : public LightingScene
{
public:
    EditorScene()
    {
        camera->SetPosition(0, 0, -10);
        camera->SetProjectionMode(Camera::Orthographic);
        camera->SetLightingMode(0);
        camera->SetClearColor(0, 0, 0, 1);
        camera->editorcolors[0] = Vec4(1, 0, 0, 1);
        camera->editorcolors[1] = Vec4(0, 1, 0, 1);
        camera->editorcolors[2] = Vec4(1, 1, 1, 1);
    }
};

bool IsBlack(const Rgba& pixel)
{
    return pixel.r < 8 && pixel.g < 8 && pixel.b < 8;
}

// The columns of a row that hold anything but the black background.
int DrawnColumns(const std::vector<unsigned char>& pixels, int y)
{
    int drawn = 0;
    for (int x = 0; x < Width; ++x)
        if (!IsBlack(PixelAt(pixels, Width, x, y))) ++drawn;
    return drawn;
}
}

TEST(EditorOverlayTest, TheGridShowsCoarseOrFineByThePixelsOfItsCells)
{
    // Spacing 1 and 10 lines: major cells of 10 x zoom pixels, cells of zoom pixels.
    struct Case
    {
        float zoom;
        int fewest;  // drawn columns of a row away from the horizontal axis
        int most;
    };
    const Case cases[] = {
        {0.5f, 1, 1},    // major cells of 5 pixels: no grid, only the vertical axis
        {1, 15, 18},     // cells of 1 pixel: the coarse grid, a line every 10 pixels
        {8, 19, 22},     // cells of 8 pixels: the fine grid
    };
    for (const Case& test : cases)
    {
        EditorScene scene;
        scene.camera->SetGridMode(true);
        scene.camera->SetGrid(1, 10);
        scene.camera->SetZoom(test.zoom);
        std::vector<unsigned char> pixels = scene.Render(true);
        int drawn = DrawnColumns(pixels, Height / 2 + 3);
        EXPECT_GE(drawn, test.fewest) << test.zoom;
        EXPECT_LE(drawn, test.most) << test.zoom;
        // The vertical axis through the origin runs down the middle of the view (within a pixel), in the
        // first editor colour.
        bool axis = false;
        for (int x = Width / 2 - 1; x <= Width / 2 + 1; ++x)
            axis = axis || NearColor({255, 0, 0, 255}, PixelAt(pixels, Width, x, Height / 2 + 30));
        EXPECT_TRUE(axis) << test.zoom;
    }

    // Grid mode off: the clear colour alone.
    EditorScene scene;
    scene.camera->SetZoom(8);
    EXPECT_TRUE(AllPixels(scene.Render(true), Black));
}

TEST(EditorOverlayTest, SetGridKeepsTheSurfacesUntilTheLineCountChanges)
{
    EditorScene scene;
    scene.camera->SetGridMode(true);
    scene.Render(true);
    Surface* built = scene.camera->gridsurface;
    ASSERT_NE(nullptr, built);
    scene.camera->SetGrid(2, 10);
    EXPECT_EQ(built, scene.camera->gridsurface.Get());
    scene.camera->SetGrid(2, 4);
    EXPECT_EQ(nullptr, scene.camera->gridsurface.Get());
    EXPECT_EQ(nullptr, scene.camera->coarsegridsurface.Get());
    scene.Render(true);
    EXPECT_NE(nullptr, scene.camera->gridsurface.Get());
}

TEST(EditorOverlayTest, HandlePointsDrawAtRoundedPixelsAndTheListsEmpty)
{
    EditorScene scene;
    scene.camera->editorhandlemode = true;
    scene.camera->editorhandlepoints[0].push_back(Vec2(20.4f, 30.6f));
    scene.camera->editorhandlepoints[1].push_back(Vec2(60.5f, 40.2f));
    std::vector<unsigned char> pixels = scene.Render(true);
    EXPECT_TRUE(NearColor({255, 0, 0, 255}, PixelAt(pixels, Width, 20, 31)));
    EXPECT_TRUE(NearColor({255, 0, 0, 255}, PixelAt(pixels, Width, 61, 40)));
    // Three pixels wide: nothing two pixels off.
    EXPECT_TRUE(IsBlack(PixelAt(pixels, Width, 23, 31)));
    EXPECT_TRUE(IsBlack(PixelAt(pixels, Width, 61, 43)));
    EXPECT_TRUE(scene.camera->editorhandlepoints[0].empty());
    EXPECT_TRUE(scene.camera->editorhandlepoints[1].empty());

    // Crosses: a small diagonal through the rounded pixel.
    scene.camera->editorhandlecrosses[0].push_back(Vec2(80, 60));
    pixels = scene.Render(true);
    EXPECT_FALSE(IsBlack(PixelAt(pixels, Width, 80, 60)));
    EXPECT_FALSE(IsBlack(PixelAt(pixels, Width, 82, 62)));
    EXPECT_TRUE(IsBlack(PixelAt(pixels, Width, 82, 60)));
    EXPECT_TRUE(scene.camera->editorhandlecrosses[0].empty());
}

TEST(EditorOverlayTest, ThePerspectiveGridReachesByTheCamerasHeightAndGoesCoarseFarUp)
{
    struct Case
    {
        Vec3 position;
        float spacing;
        OpenGL2Camera::PerspectiveGridTiles expected;
    };
    const Case cases[] = {
        // Height 100, spacing 1, 10 lines: reach 200, coarse (2 > 1), drawn (1 > 0.4); tiles of 100 units.
        {Vec3(0, 100, 0), 1, {200, true, true, -2, 2, -2, 2}},
        // Spacing 0.3 at that height: a fiftieth of the reach over the lines (0.4) is more; nothing drawn.
        {Vec3(0, 100, 0), 0.3f, {200, true, false, 0, 0, 0, 0}},
        // Low and below the ground: the reach of 10, fine tiles of 10 units around the camera.
        {Vec3(3, 2, -4), 1, {10, false, true, -1, 2, -2, 1}},
        {Vec3(0, -5, 0), 1, {10, false, true, -1, 1, -1, 1}},
    };
    for (const Case& test : cases)
    {
        OpenGL2Camera::PerspectiveGridTiles tiles =
            OpenGL2Camera::GetPerspectiveGridTiles(test.position, test.spacing, 10);
        std::string name = std::to_string(test.position.y) + " " + std::to_string(test.spacing);
        EXPECT_FLOAT_EQ(test.expected.reach, tiles.reach) << name;
        EXPECT_EQ(test.expected.coarse, tiles.coarse) << name;
        EXPECT_EQ(test.expected.drawn, tiles.drawn) << name;
        if (!tiles.drawn) continue;
        EXPECT_EQ(test.expected.x0, tiles.x0) << name;
        EXPECT_EQ(test.expected.x1, tiles.x1) << name;
        EXPECT_EQ(test.expected.z0, tiles.z0) << name;
        EXPECT_EQ(test.expected.z1, tiles.z1) << name;
    }

    // Drawn: looking down from height 100 the coarse lines show; looking up from below the ground the fine ones
    // do, the grid's faces drawn from both sides. At spacing 0.3 the view stays clear.
    struct View
    {
        float height;
        float spacing;
        bool shows;
    };
    const View views[] = {{100, 1, true}, {-5, 1, true}, {100, 0.3f, false}};
    for (const View& view : views)
    {
        EditorScene scene;
        scene.camera->SetProjectionMode(Camera::Perspective);
        scene.camera->SetGridMode(true);
        scene.camera->SetGrid(view.spacing, 10);
        scene.camera->SetPosition(0.5f, view.height, 0.5f);
        scene.camera->AlignToVector(0, view.height > 0 ? -1.0f : 1.0f, 0.01f);
        std::vector<unsigned char> pixels = scene.Render(true);
        int drawn = 0;
        for (int y = 0; y < Height; ++y) drawn += DrawnColumns(pixels, y);
        if (view.shows)
            EXPECT_GT(drawn, Width) << view.height << " " << view.spacing;
        else
            EXPECT_EQ(0, drawn) << view.height << " " << view.spacing;
    }
}
