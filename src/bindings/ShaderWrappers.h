#pragma once
// The array forms of Shader:SetFloat, SetVec2, SetVec3 and SetVec4, included
// only by the generated bindings. A script hands over one number with the
// count; the engine reads count elements of one, two, three or four floats
// from it. A count that asks for more floats than the one given is refused
// (false) before the engine reads a byte past it. Named as the script knows
// them: the generated wrapper names its function in its errors.
#include <string>

#include "graphics/Shader.h"

inline bool SetFloat(Shader* self, std::string& name, float& value, int count)
{
    if (count > 1) return false;
    return self->SetFloat(name, &value, count);
}

// One float holds no vector: only counts of 0 or less, which the engine refuses, reach it.
inline bool SetVec2(Shader* self, std::string& name, float& value, int count)
{
    if (count > 0) return false;
    return self->SetVec2(name, &value, count);
}

inline bool SetVec3(Shader* self, std::string& name, float& value, int count)
{
    if (count > 0) return false;
    return self->SetVec3(name, &value, count);
}

inline bool SetVec4(Shader* self, std::string& name, float& value, int count)
{
    if (count > 0) return false;
    return self->SetVec4(name, &value, count);
}
