#pragma once
#include "core/Ref.h"

class Buffer;
class Light;
class RenderingCamera;

// What the three lights' shadow renders share: the depth-only drawing state,
// the making of their depth maps and the common end of every pass.
namespace ShadowPass
{
// Colour writes off, depth tested and written (less-or-equal), back faces
// culled, filled polygons, counter-clockwise front faces (a frame buffer's).
void BeginDepthState();

// Makes count depth buffers of a light's map: one 2-D texture of width x height
// on buffer 0, or (cube) one cube map of edge width with face i on buffer i.
// A map the driver cannot make leaves every buffer null and prints a warning
// once per light and size: the light then casts no shadow.
bool MakeMaps(Light* light, Ref<Buffer>* buffers, int count, int width, int height, bool cube, int filter,
              bool clamp);

// Whether the light keeps a static cache: its shadow mode has Static, Dynamic and Buffered.
bool IsCached(Light* light);

// The size check and creation of a point or spot light's maps (count 6 for a
// cube, 1 for one 2-D map of edge x edge): maps of another size are released,
// missing ones made (the static cache only in cached mode). False when the
// live map cannot be made.
bool PrepareLightMaps(Light* light, int count, int edge);

// The perspective projection of a point or spot light looking along its own
// +z axis with its zoom, flipped for a frame buffer, as its projection-view matrix.
void SetPerspective(Light* light);

// Draws map i of a point or spot light for its current matrix: in cached
// mode the static casters into the static map when flagged, copied into the
// live map; then the dynamic casters (and, not cached, the static ones after
// a clear) into the live map. A live map that holds only its clear depth is
// left as it is while no caster meets its frustum.
void DrawLightMap(Light* light, int i, int edge, bool emptysorted);

// Restores what the pass changed, enables the buffer that was current at its
// start and clears both needs-update flags of the light.
void End(Light* light, Buffer* previousbuffer, RenderingCamera* previouscamera);
}
