#pragma once

// The colour slots that entities and materials index: diffuse and specular
// (a third slot is kept, nothing names it).
class Color
{
public:
    static constexpr int Diffuse = 0;
    static constexpr int Specular = 1;
};
