#pragma once

// Whether bytes from outside (a scene file's tile record) are a Detour tile
// the mesh can take and answer queries on without reading outside them: the
// header's magic and version, the tile position (x, y, layer 0), the counts
// against the size (the sections of each count fill the bytes exactly), at
// most maxpolygons polygons, every number inside that names a vertex,
// polygon, detail vertex or triangle or tree node within its section, every
// vertex within the tile's bounds, a boundary edge among each polygon's
// detail triangles (queries clamp to them), convex polygons wound as the
// builder winds them, inner edges shared both ways and edges to the next tile
// on the tile's side (so walks from polygon to polygon end). Tiles with
// off-mesh connections (which the engine never builds) are refused too.
bool IsSoundTileData(const unsigned char* data, int size, int tilex, int tiley, int maxpolygons);
