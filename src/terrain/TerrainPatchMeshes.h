#pragma once

class Surface;

// Fills five fresh, empty surfaces with the flat meshes that every patch of a
// terrain draws: detail level k into surfaces[k], level 0 the full grid of
// 65 x 65 vertices over 64 x 64 sample steps, each further level an inner
// grid of twice the spacing joined by fans to all 65 border points of every
// edge, so that neighbouring patches meet without cracks whatever levels they
// draw. Positions are in sample steps, x and z from 0 to 64, y 0; every
// triangle faces +y. The order of vertices and triangles is fixed: shaders
// and tools that read the meshes rely on it.
void BuildTerrainPatchMeshes(Surface* const surfaces[5]);
