// OpenGL2Camera: the editor overlays, the background grid with the world's
// border and axes, and the handle crosses and points.
#include <cmath>

#include "entities/opengl/OpenGL2Camera.h"
#include "graphics/Buffer.h"
#include "graphics/Material.h"
#include "graphics/Shader.h"
#include "graphics/Surface.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL2GraphicsDriver.h"
#include "math/Math.h"
#include "math/Transform.h"
#include "scene/World.h"

namespace {
// Below this many pixels a cell is drawn coarse (line-count times wider); below it a major cell is not drawn.
const float SmallestCell = 8;
// The perspective grid reaches twice the camera's height around it, at least this far.
const float SmallestReach = 10;
const float CoarseReach = 0.01f;
const float VisibleReach = 0.02f;
const float DefaultWorldSize = 1024;
// The driver levels that clip the orthographic grid with clip planes (the OpenGL 4 driver does not).
const int ClipPlaneLevel = 400;
// Clip distances 0 to 5 are switched on and off together around the orthographic tiles.
const int ClipPlanes = 6;
const float HandlePointSize = 3;
// A handle point's corner sits on the pixel that holds it.
const float HandlePointNudge = 0.375f;
const Vec4 White(1, 1, 1, 1);
const Vec4 Red(1, 0, 0, 1);

// A matrix whose rows carry 1 in their fourth components: the instance colour white.
void WhiteRows(Mat4& m)
{
    m.i.w = 1;
    m.j.w = 1;
    m.k.w = 1;
    m.t.w = 1;
}

// Lines at unit spacing over n cells in x and y, the second vertex of each line first.
Surface* GridLines(int n, const Vec4& axis, const Vec4& line)
{
    Surface* surface = Surface::Create();
    if (surface == nullptr) return nullptr;
    surface->primitivetype = Surface::Lines;
    auto add = [surface](const Vec3& a, const Vec3& b, const Vec4& color) {
        int first = surface->AddVertex(b, Vec3(0), Vec2(0), Vec2(0), color);
        int second = surface->AddVertex(a, Vec3(0), Vec2(0), Vec2(0), color);
        surface->AddIndice(first);
        surface->AddIndice(second);
    };
    float size = static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        add(Vec3(static_cast<float>(i), 0, 0), Vec3(static_cast<float>(i), size, 0), i == 0 ? axis : line);
    for (int i = 0; i < n; ++i)
        add(Vec3(0, static_cast<float>(i), 0), Vec3(size, static_cast<float>(i), 0), i == 0 ? axis : line);
    surface->UploadArrays();
    Material* material = Material::Create();
    surface->SetMaterial(material);
    // The surface holds its own reference to the material, so the one from Create is given up
    // here.
    if (material != nullptr) material->Release();
    return surface;
}

float Clamp(float value, float half)
{
    return value < -half ? -half : value > half ? half : value;
}
}

void OpenGL2Camera::BuildGridSurfaces()
{
    // Adopt takes over the reference that GridLines returns. Each line of the coarse grid falls
    // where the fine grid has a major line, so all of its lines take the colour the fine grid
    // gives only to its first ones.
    gridsurface = Ref<Surface>::Adopt(GridLines(gridlinecount, editorcolors[1], editorcolors[2]));
    coarsegridsurface = Ref<Surface>::Adopt(GridLines(gridlinecount, editorcolors[1], editorcolors[1]));
}

void OpenGL2Camera::DrawBackground()
{
    FlushDrawing();
    Buffer* target = Buffer::GetCurrent();
    if (target == nullptr || driver == nullptr) return;
    float width = static_cast<float>(target->GetWidth());
    float height = static_cast<float>(target->GetHeight());
    float size = world != nullptr ? world->GetSize() : DefaultWorldSize;
    // Forward shaders for whatever the grid's materials enable.
    int savedlightingmode = lightingmode;
    lightingmode = 0;
    // The world's origin seen from the camera; negated, it is the camera's position measured along
    // its own axes. An unrotated camera at (5, 3, -10) sees the origin at (-5, -3, 10) and gets
    // the offset (5, 3, -10).
    Vec3 origin = Transform::Point(0, 0, 0, nullptr, &mat);
    Vec3 offset(-origin.x, -origin.y, -origin.z);
    if (gridmode)
    {
        // Both surfaces are built together and dropped together by SetGrid, so testing one is
        // enough.
        if (gridsurface == nullptr) BuildGridSurfaces();
        Shader* shader = driver->GetBuiltInShader(GraphicsDriver::GridShader);
        if (projectionmode == Orthographic)
            DrawOrthographicGrid(shader, width, height, size, offset);
        else
            DrawPerspectiveGrid(shader);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        CheckGLError();
    }
    lightingmode = savedlightingmode;
}

void OpenGL2Camera::DrawOrthographicGrid(Shader* shader, float width, float height, float size, const Vec3& c)
{
    bool clipped = driver->apilevel < ClipPlaneLevel;
    if (clipped)
        for (int plane = 0; plane < ClipPlanes; ++plane) glEnable(GL_CLIP_DISTANCE0 + static_cast<GLenum>(plane));
    float n = static_cast<float>(gridlinecount);
    float z = zoom;
    float s = gridspacing;
    // Zoom is pixels per unit, so s * z is a cell's width in pixels and s * z * n a major cell's.
    // With spacing 1 and 10 lines, zoom 10 draws the fine grid, zoom 2 the coarse one (cells of 2
    // pixels, major cells of 20) and zoom 0.5 none (major cells of 5).
    if (shader != nullptr && gridsurface != nullptr && s * z * n >= SmallestCell)
    {
        bool coarse = s * z < SmallestCell;
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        Mat4 m = mat;
        WhiteRows(m);
        // From here on s is the width of a coarse cell, so the scaling and the tile range below
        // both follow it.
        if (coarse) s *= n;
        Vec4 i = m.i * s;
        Vec4 j = m.j * s;
        Vec4 k = m.k * s;
        // The scaling multiplied the fourth components too; they are set back to 1 to keep the
        // instance colour white.
        m.i = Vec4(i.x, i.y, i.z, 1);
        m.j = Vec4(j.x, j.y, j.z, 1);
        m.k = Vec4(k.x, k.y, k.z, 1);
        Surface* surface = coarse ? coarsegridsurface.Get() : gridsurface.Get();
        surface->Enable();
        shader->Enable();
        shader->SetVec4("Color", White);
        shader->SetVec4("materialcolordiffuse", White);
        // Tile numbers that cover the view, a tile being n cells wide. With spacing 1, 10 lines,
        // c.x = 5, a width of 800 and zoom 10 the view runs from -35 to 45, which gives x0 = -4
        // and x1 = 5: tiles -4 to 4, covering -40 to 50.
        int x0 = static_cast<int>(std::floor(((c.x - width / (2 * z)) / n) / s) * s);
        int x1 = static_cast<int>(std::ceil(((c.x + width / (2 * z)) / n) / s) * s);
        int y0 = static_cast<int>(std::floor(((c.y - height / (2 * z)) / n) / s) * s);
        int y1 = static_cast<int>(std::ceil(((c.y + height / (2 * z)) / n) / s) * s);
        // Each tile lies in the camera's plane through the origin.
        for (int a = static_cast<int>(x0 / s); a < x1 / s; ++a)
            for (int b = static_cast<int>(y0 / s); b < y1 / s; ++b)
            {
                // The matrix rows already hold the cell size, so the shift is counted in cells:
                // tile -4 of 10 cells starts 40 cells back along the camera's x axis.
                float fa = static_cast<float>(a) * n;
                float fb = static_cast<float>(b) * n;
                m.t = Vec4(fa * m.i.x + fb * m.j.x, fa * m.i.y + fb * m.j.y, fa * m.i.z + fb * m.j.z, 1);
                shader->SetMat4("entitymatrix", m);
                surface->Draw();
            }
        surface->Disable();
    }
    // The clip planes serve the tiles alone; the border and axes below are kept inside the world
    // by the clamp in DrawGridLine.
    if (clipped)
        for (int plane = 0; plane < ClipPlanes; ++plane) glDisable(GL_CLIP_DISTANCE0 + static_cast<GLenum>(plane));
    auto* gl = dynamic_cast<OpenGL2GraphicsDriver*>(driver);
    if (gl == nullptr) return;
    // One line surface is made on first use and kept by the driver, to be shared by its cameras.
    if (gl->gridlinesurface == nullptr)
    {
        Surface* line = Surface::Create();
        if (line != nullptr)
        {
            line->primitivetype = Surface::Lines;
            // These positions only reserve the two vertices; DrawGridLine moves them before each
            // drawing.
            line->AddVertex(0, 0, 0);
            line->AddVertex(1, 0, 0);
            line->AddIndice(0);
            line->AddIndice(1);
        }
        gl->gridlinesurface = Ref<Surface>::Adopt(line);
    }
    if (shader == nullptr || gl->gridlinesurface == nullptr) return;
    float halfsize = size / 2;
    // Half the view's width and height in world units: 800 pixels at zoom 10 give 40.
    float w = width / (2 * z);
    float h = height / (2 * z);
    // Border and axes lie in the grid's plane, at the origin's depth: at the
    // camera's own depth the near range would clip them away.
    float d = -c.z;
    // The world's border.
    shader->Enable();
    shader->SetVec4("materialcolordiffuse", editorcolors[1]);
    // Subtracting c turns a place on the grid into camera space. In a world of size 1024 with c.x
    // = 5 the two upright border lines stand at 507 and -517.
    DrawGridLine(shader, Vec3(halfsize - c.x, -h, d), Vec3(halfsize - c.x, h, d), size);
    DrawGridLine(shader, Vec3(-halfsize - c.x, -h, d), Vec3(-halfsize - c.x, h, d), size);
    DrawGridLine(shader, Vec3(-w, halfsize - c.y, d), Vec3(w, halfsize - c.y, d), size);
    DrawGridLine(shader, Vec3(-w, -halfsize - c.y, d), Vec3(w, -halfsize - c.y, d), size);
    // The axes through the origin.
    shader->Enable();
    shader->SetVec4("materialcolordiffuse", editorcolors[0]);
    // In camera space the world's origin lies at (-c.x, -c.y), and both axes pass through that
    // point.
    DrawGridLine(shader, Vec3(-2 * w, -c.y, d), Vec3(2 * w, -c.y, d), size);
    DrawGridLine(shader, Vec3(-c.x, -2 * h, d), Vec3(-c.x, 2 * h, d), size);
}

void OpenGL2Camera::DrawGridLine(Shader* shader, Vec3 a, Vec3 b, float size)
{
    // Unchecked: the caller must have made sure that the driver is of this type and that its line
    // surface exists.
    auto* gl = static_cast<OpenGL2GraphicsDriver*>(driver);
    Surface* line = gl->gridlinesurface;
    float half = size / 2;
    // The ends are turned into global space first, because the world's limits are measured along
    // the global axes. With a world of 1024 an end at 600 is pulled back to 512.
    Vec3 points[2] = {Transform::Point(a, &mat, nullptr), Transform::Point(b, &mat, nullptr)};
    for (int v = 0; v < 2; ++v)
        line->SetVertexPosition(v, Clamp(points[v].x, half), Clamp(points[v].y, half), Clamp(points[v].z, half));
    // The vertices are already global, so the matrix moves nothing and only carries the white
    // colour.
    Mat4 m;
    WhiteRows(m);
    line->Enable();
    // The surface's enable may have chosen another shader: the grid shader draws.
    shader->Enable();
    shader->SetVec4("Color", White);
    shader->SetMat4("entitymatrix", m);
    line->Draw();
    line->Disable();
}

OpenGL2Camera::PerspectiveGridTiles OpenGL2Camera::GetPerspectiveGridTiles(const Vec3& p, float s, int linecount)
{
    float n = static_cast<float>(linecount);
    PerspectiveGridTiles tiles{};
    // A camera 30 above the ground reaches 60; one at height 3, or below the ground, reaches 10.
    tiles.reach = std::max(2 * p.y, SmallestReach);
    float r = tiles.reach;
    // With spacing 1 and 10 lines, a reach of 60 draws the fine grid, 200 the coarse one (2 is
    // over 1) and 600 nothing (12 / 10 is over 1).
    tiles.coarse = r * CoarseReach > s;
    tiles.drawn = s > r * VisibleReach / n;
    // The tile numbers are still zero here, so a caller that looped over them would draw nothing.
    if (!tiles.drawn) return tiles;
    // Width of a tile in spacings. At p.x = 25 with reach 60, spacing 1 and 10 lines, x runs from
    // -35 to 85, so x0 = -4 and x1 = 9; the coarse grid divides by 100 instead of 10.
    float cells = tiles.coarse ? n * n : n;
    tiles.x0 = static_cast<int>(std::floor((p.x - r) / cells / s));
    tiles.x1 = static_cast<int>(std::ceil((p.x + r) / cells / s));
    tiles.z0 = static_cast<int>(std::floor((p.z - r) / cells / s));
    tiles.z1 = static_cast<int>(std::ceil((p.z + r) / cells / s));
    return tiles;
}

void OpenGL2Camera::DrawPerspectiveGrid(Shader* shader)
{
    float n = static_cast<float>(gridlinecount);
    float s = gridspacing;
    PerspectiveGridTiles tiles = GetPerspectiveGridTiles(Vec3(mat.t.x, mat.t.y, mat.t.z), s, gridlinecount);
    if (!tiles.drawn) return;
    bool coarse = tiles.coarse;
    // Must equal the tile width used in GetPerspectiveGridTiles, or the tiles would overlap or
    // leave gaps.
    float cells = coarse ? n * n : n;
    Surface* surface = coarse ? coarsegridsurface.Get() : gridsurface.Get();
    if (surface == nullptr) return;
    surface->Enable();
    if (shader != nullptr)
    {
        glEnable(GL_DEPTH_TEST);
        // Unlike the orthographic grid, the ground lines write depth, so they can hide things
        // drawn later behind them.
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        float scale = coarse ? s * n : s;
        // The grid's xy plane on the ground.
        Mat4 m;
        m.i = Vec4(scale, 0, 0, 1);
        m.j = Vec4(0, 0, scale, 1);
        // Points down because x cross z is -y: the turned axes keep their handedness.
        m.k = Vec4(0, -scale, 0, 1);
        shader->Enable();
        shader->SetVec4("Color", White);
        shader->SetVec4("materialcolordiffuse", White);
        for (int a = tiles.x0; a < tiles.x1; ++a)
            for (int b = tiles.z0; b < tiles.z1; ++b)
            {
                // The translation is in world units, so the spacing is multiplied in here: tile -4
                // of 10 cells at spacing 1 starts at -40.
                m.t = Vec4(static_cast<float>(a) * cells * s, 0, static_cast<float>(b) * cells * s, 1);
                shader->SetMat4("entitymatrix", m);
                surface->Draw();
            }
    }
    surface->Disable();
}

void OpenGL2Camera::DrawDebug()
{
    FlushDrawing();
    auto* gl = dynamic_cast<OpenGL2GraphicsDriver*>(driver);
    if (gl == nullptr) return;
    Shader* shader = driver->GetBuiltInShader(GraphicsDriver::DrawPrimitiveShader);
    if (shader != nullptr)
    {
        shader->Enable();
        shader->SetVec2("offset", Vec2(0.5f, 0.5f));
        shader->SetMat4("drawmatrix", Mat4());
    }
    // Indexed like the two handle lists: the first set takes the editor colour, the second red.
    const Vec4 colors[2] = {editorcolors[0], Red};
    if (shader != nullptr && gl->linesurface != nullptr)
    {
        gl->linesurface->Enable();
        for (int h = 0; h < 2; ++h)
        {
            shader->SetVec4("drawcolor", colors[h]);
            for (const Vec2& point : editorhandlecrosses[h])
            {
                float x = Math::Round(point.x);
                float y = Math::Round(point.y);
                // A small diagonal cross.
                float first[4] = {x - 2, y - 2, x + 3, y + 3};
                // The four numbers are the line's two ends. A point rounded to (10, 21) gives (8,
                // 19) to (13, 24); the far end is one pixel further out because OpenGL normally
                // leaves out a line's last pixel.
                shader->SetVec2("position", first, 2);
                gl->linesurface->Draw();
                float second[4] = {x - 2, y + 2, x + 3, y - 3};
                shader->SetVec2("position", second, 2);
                gl->linesurface->Draw();
            }
        }
        gl->linesurface->Disable();
    }
    // Emptied even when the shader or the surface was missing, so that undrawn crosses do not pile
    // up.
    editorhandlecrosses[0].clear();
    editorhandlecrosses[1].clear();
    if (shader != nullptr && gl->pointsurface != nullptr)
    {
        glPointSize(HandlePointSize);
        float corner[2] = {0, 0};
        // The crosses left their line ends in this uniform; with a zero position the matrix alone
        // places each point.
        shader->SetVec2("position", corner, 1);
        gl->pointsurface->Enable();
        for (int h = 0; h < 2; ++h)
        {
            shader->SetVec4("drawcolor", colors[h]);
            for (const Vec2& point : editorhandlepoints[h])
            {
                Mat4 place;
                // A point rounded to (10, 21) is placed at (9.625, 21.375).
                place.t = Vec4(Math::Round(point.x) - HandlePointNudge, Math::Round(point.y) + HandlePointNudge, 0, 1);
                shader->SetMat4("drawmatrix", place);
                gl->pointsurface->Draw();
            }
            editorhandlepoints[h].clear();
        }
        gl->pointsurface->Disable();
        driver->SetShader(nullptr);
        // Point size is context-wide state, so it goes back to OpenGL's default for whatever draws
        // points next.
        glPointSize(1);
    }
    driver->drawcolor = White;
    CheckGLError();
}
