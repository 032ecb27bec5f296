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
