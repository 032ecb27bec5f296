#pragma once
#include <memory>

#include "core/Bank.h"

class Stream;

// The index list of a surface in a bank on the processor side, 2 or 4 bytes
// per index (the surface knows which); the driver's class uploads it and binds
// it for drawing. Made only by the graphics driver's CreateIndiceArray; the
// surface that holds it owns it.
class IndiceArray
{
public:
    IndiceArray();
    virtual ~IndiceArray();
    IndiceArray(const IndiceArray&) = delete;
    IndiceArray& operator=(const IndiceArray&) = delete;

    // A new array of the same class with a copy of the data, modified.
    virtual IndiceArray* Copy() = 0;
    // Empties the data.
    virtual void Clear();
    // The surface record carries the indices itself (Surface::Write): these
    // write and read nothing.
    virtual void Write(Stream*) {}
    virtual void Read(Stream*) {}
    // Copies the data to the adapter.
    virtual void Upload() = 0;
    virtual void SetModified() { modified = true; }
    // Uploads when needed and binds the index buffer.
    virtual void Enable() = 0;
    virtual void Disable() = 0;

    std::unique_ptr<Bank> data;  // never null
    bool dynamic = false;
    bool modified = true;
};
