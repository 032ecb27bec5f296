#pragma once
#include "core/Ref.h"
#include "entities/Camera.h"

class Shader;
class Surface;

// The OpenGL camera's shared layer: its construction settings (range 0.1 to
// 1000, colour and depth cleared to transparent black), the grid settings and
// the occlusion-query pass, which draws each queued query's box with the
// occlusion-query shader, colour writes off, depth tested but not written.
class OpenGL2Camera : public Camera
{
public:
    OpenGL2Camera();
    ~OpenGL2Camera() override;

    // Spacing and line count; a new count drops the grid surfaces.
    void SetGrid(float spacing, int count) override;
    // With grid mode on: in orthographic mode tiles of the grid in the view's
    // plane through the origin (the coarse grid when cells are under 8 pixels,
    // none when major cells are), the world's border and the axes; in
    // perspective mode tiles on the ground around the camera.
    void DrawBackground() override;
    // Draws the editor handle crosses and points at rounded pixels and empties their lists.
    void DrawDebug() override;
    // Through the box or wire-box surface's instance batch. While the gathering
    // runs the box joins the batch and the main pass draws it (the clear that
    // follows the gathering would wipe it); otherwise it is drawn at once.
    void DrawBox(const AABB& box, bool outline) override;
    void RenderOcclusionQueries() override;

    // The tiles of the perspective grid around a camera at a global position: it
    // reaches twice the height around it (at least 10, also below the ground),
    // goes coarse when a hundredth of the reach exceeds the spacing and is not
    // drawn when a fiftieth of the reach over the line count does not stay under it.
    struct PerspectiveGridTiles
    {
        float reach;
        bool coarse;
        bool drawn;
        int x0, x1, z0, z1;  // tile numbers, end exclusive, in tiles of line count (squared when coarse) cells
    };
    static PerspectiveGridTiles GetPerspectiveGridTiles(const Vec3& position, float spacing, int linecount);

    Ref<Surface> gridsurface;        // lines at grid spacing, made by the first grid drawing
    Ref<Surface> coarsegridsurface;  // the same lines, drawn at line-count times the spacing

private:
    void BuildGridSurfaces();
    void DrawOrthographicGrid(Shader* shader, float width, float height, float size, const Vec3& offset);
    void DrawPerspectiveGrid(Shader* shader);
    // One line of the border or the axes between two points of the camera's space, clamped to the world.
    void DrawGridLine(Shader* shader, Vec3 a, Vec3 b, float size);

protected:
    bool gathering = false;  // the render's CollectVisibleEntities is running
};
