#pragma once
class Surface;
class Vec3;

// One face of a shape drawn into its two debug surfaces: every corner is
// added to both (in lockstep, so it has the same number in each) with the
// normal of the first three corners (zero for fewer), the triangles fan out
// from the first corner into the triangle surface, and each edge, the
// closing one last, goes into the line surface as a pair of indices.
void AddDebugPolygon(Surface* triangles, Surface* lines, const Vec3* corners, int count);
