#pragma once

// The shadow-mode bits that lights, entities and materials test. They are
// script-writable (the Light table's Static, Dynamic and Buffered), so every
// test reads them here rather than from a constant. Light derives from this
// set; the graphics layer and the scene, which sit below lights, read it
// directly.
struct LightModes
{
    static inline int Static = 1;
    static inline int Dynamic = 2;
    static inline int Buffered = 4;
};
