/*
 * Duplicates an edge; the copy points at the same faces.
 */
#include "geometry/Edge.h"

Edge* Edge::Copy()
{
    Edge* copy = new Edge;
    copy->vertex0 = vertex0;
    copy->vertex1 = vertex1;
    copy->face0 = face0;
    copy->face1 = face1;
    return copy;
}
