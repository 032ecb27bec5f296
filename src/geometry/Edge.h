#pragma once
#include <string>

#include "core/Object.h"

class Face;

// An edge of a convex hull: two vertex indices, in the order of the first face
// that has the edge, and the (at most two) faces that share it.
class Edge : public Object
{
public:
    Edge() = default;

    // A new edge with the same four values.
    virtual Edge* Copy();

    int vertex0 = 0;
    int vertex1 = 0;
    Face* face0 = nullptr;  // the first face, in face order, that has the edge; not owned
    Face* face1 = nullptr;  // the second one; null while only one face has the edge
};
