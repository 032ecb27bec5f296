#pragma once
#include "core/Ref.h"
#include "entities/Camera.h"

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
    // LATER(renderer): the background grid (grid mode) draws here.
    void DrawBackground() override {}
    // LATER(renderer): the editor handle points draw here.
    void DrawDebug() override {}
    // Through the box or wire-box surface's instance batch. While the gathering
    // runs the box joins the batch and the main pass draws it (the clear that
    // follows the gathering would wipe it); otherwise it is drawn at once.
    void DrawBox(const AABB& box, bool outline) override;
    void RenderOcclusionQueries() override;

    Ref<Surface> gridsurface;        // lines at grid spacing, made by the first grid drawing
    Ref<Surface> coarsegridsurface;  // the same lines, drawn at line-count times the spacing

protected:
    bool gathering = false;  // the render's CollectVisibleEntities is running
};
