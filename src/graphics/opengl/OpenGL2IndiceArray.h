#pragma once
#include "graphics/IndiceArray.h"

// An index list with its OpenGL element buffer, uploaded when it changed and
// bound for drawing. The base layer of the OpenGL 4 class.
class OpenGL2IndiceArray : public IndiceArray
{
public:
    OpenGL2IndiceArray() = default;
    // Deletes the buffer object.
    ~OpenGL2IndiceArray() override;

    IndiceArray* Copy() override;
    // Nothing for an empty bank; the element buffer is unbound again afterwards.
    void Upload() override;
    void Enable() override;
    void Disable() override;

    unsigned int buffer = 0;  // GL name; 0 until the first upload
    int uploadedsize = 0;     // bytes at the last upload
    // Tells uploads apart for those who check what was uploaded: unique among
    // every index array's uploads; 0 before the first.
    unsigned long uploadstamp = 0;
};
