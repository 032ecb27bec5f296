#pragma once
#include "graphics/VertexArray.h"

// A vertex array with its OpenGL buffer object: the bank is copied into the
// buffer when it changed (modified flag, or a new size) and bound to the
// attribute's location for drawing. The base layer of the OpenGL 4 class.
class OpenGL2VertexArray : public VertexArray
{
public:
    OpenGL2VertexArray(int attribute, int datatype, int components, GraphicsDriver* driver);
    // Deletes the buffer object.
    ~OpenGL2VertexArray() override;

    // The same layout, dynamic flag, driver and a copy of the data; no buffer
    // object yet. A data type other than 2 or 8 is a fatal error.
    VertexArray* Copy() override;
    // Nothing for an empty bank. "Unknown vertex array variable type." for a
    // data type other than 2 or 8.
    void Upload() override;
    // Bone arrays are skipped below OpenGL 4; empty arrays always.
    void Enable() override;
    void Disable() override;

    unsigned int buffer = 0;  // GL name; 0 until the first upload
    int uploadedsize = 0;     // bytes at the last upload
};
