/*
 * Sends values to the uniforms of a shader program after checking them against the type and array
 * size the uniform was declared with. A setter that finds a mismatch prints an error with the
 * uniform's name and answers false, leaving GL untouched; otherwise it writes to the uniform's
 * location. GL applies such writes to the program in use, so the program that owns the uniform has
 * to be current. Single floats are cached to skip repeated writes, and the other setters drop that
 * cache when they write. The integer setter is shared by two uniform classes, which differ in the
 * sampler types they accept.
 */
#include "graphics/opengl/OpenGL2Uniform.h"

#include <algorithm>

#include "core/System.h"
#include "graphics/opengl/OpenGL.h"
#include "graphics/opengl/OpenGL4Uniform.h"
#include "math/Mat3.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace {
// Each ending completes a message that starts with the quoted uniform name, hence the leading
// space.
const char* const IntEnding = " is not an integer value.";
const char* const FloatEnding = " is not a float value.";
const char* const Vec2Ending = " is not a vec2 value.";
const char* const Vec3Ending = " is not a vec3 value.";
const char* const Vec4Ending = " is not a vec4 value.";
const char* const Mat3Ending = " is not a mat3 value.";
const char* const Mat4Ending = " is not a mat4 value.";
const char* const SizeEnding = " does not have a size of 1.";
const char* const UnitEnding = " is not given a texture unit the adapter has.";

// Texture units a sampler may read; GL refuses any other.
int CombinedTextureUnits()
{
    // Asked once, on the first call, and kept; that call needs a current GL context.
    static int units = GetGLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    return units;
}

bool IsIntType(unsigned int type, bool opengl4)
{
    // Samplers count as integers because their value is a texture unit number. The second group is
    // accepted for the OpenGL4 class and refused for the other; types in neither group, such as
    // 3-D samplers, are refused for both.
    switch (type)
    {
    case GL_INT:
    case GL_BOOL:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_CUBE: return true;
    case GL_SAMPLER_1D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_SAMPLER_2D_ARRAY: return opengl4;
    default: return false;
    }
}

// The nine floats of rows i, j, k; sixteen of rows i, j, k, t: the engine's
// rows are the columns GL expects.
void Floats(const Mat3& m, float* out)
{
    // Row r starts at element r * 3, so j.x lands in out[3]. GL reads these three floats as one
    // column, which is why no transpose is asked for when they are sent.
    const Vec3* rows[] = {&m.i, &m.j, &m.k};
    for (int r = 0; r < 3; ++r)
    {
        out[r * 3] = rows[r]->x;
        out[r * 3 + 1] = rows[r]->y;
        out[r * 3 + 2] = rows[r]->z;
    }
}

void Floats(const Mat4& m, float* out)
{
    // Row t fills elements 12 to 15, the fourth column in GL's order.
    const Vec4* rows[] = {&m.i, &m.j, &m.k, &m.t};
    for (int r = 0; r < 4; ++r)
    {
        out[r * 4] = rows[r]->x;
        out[r * 4 + 1] = rows[r]->y;
        out[r * 4 + 2] = rows[r]->z;
        out[r * 4 + 3] = rows[r]->w;
    }
}

// The integer setter of either layer.
bool SetInteger(OpenGL2Uniform& uniform, int value, bool opengl4)
{
    if (!IsIntType(static_cast<unsigned int>(uniform.type), opengl4))
    {
        System::Print("Error: Uniform \"" + uniform.name + "\"" + IntEnding);
        return false;
    }
    if (uniform.size != 1)
    {
        System::Print("Error: Uniform \"" + uniform.name + "\"" + SizeEnding);
        return false;
    }
    // GL_INT and GL_BOOL have no sampler target, so they take any value. A sampler's value must be
    // an existing unit: with 32 units, 31 passes and 32 is refused.
    bool sampler = OpenGL2Uniform::SamplerTarget(static_cast<unsigned int>(uniform.type)) != 0;
    if (sampler && (value < 0 || value >= CombinedTextureUnits()))
    {
        System::Print("Error: Uniform \"" + uniform.name + "\"" + UnitEnding);
        return false;
    }
    uniform.floatcached = false;
    // Keeps the unit on the uniform itself, so that it can be known later without asking GL.
    if (sampler) uniform.unit = value;
    // Catches an error left by earlier calls, so that the check after the write reports on this
    // write alone. The other setters do the same.
    CheckGLError();
    glUniform1i(uniform.location, value);
    CheckGLError();
    return true;
}
}

unsigned int OpenGL2Uniform::SamplerTarget(unsigned int type)
{
    // Shadow, integer and unsigned variants share the target of their shape, since they differ in
    // how texels are read and not in what is bound. The answer 0 doubles as the test for "not a
    // sampler".
    switch (type)
    {
    case GL_SAMPLER_1D:
    case GL_SAMPLER_1D_SHADOW:
    case GL_INT_SAMPLER_1D:
    case GL_UNSIGNED_INT_SAMPLER_1D: return GL_TEXTURE_1D;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D: return GL_TEXTURE_2D;
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_3D: return GL_TEXTURE_3D;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_CUBE: return GL_TEXTURE_CUBE_MAP;
    case GL_SAMPLER_1D_ARRAY:
    case GL_SAMPLER_1D_ARRAY_SHADOW:
    case GL_INT_SAMPLER_1D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY: return GL_TEXTURE_1D_ARRAY;
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: return GL_TEXTURE_2D_ARRAY;
    case GL_SAMPLER_CUBE_MAP_ARRAY:
    case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW:
    case GL_INT_SAMPLER_CUBE_MAP_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY: return GL_TEXTURE_CUBE_MAP_ARRAY;
    case GL_SAMPLER_2D_MULTISAMPLE:
    case GL_INT_SAMPLER_2D_MULTISAMPLE:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE: return GL_TEXTURE_2D_MULTISAMPLE;
    case GL_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY: return GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
    case GL_SAMPLER_BUFFER:
    case GL_INT_SAMPLER_BUFFER:
    case GL_UNSIGNED_INT_SAMPLER_BUFFER: return GL_TEXTURE_BUFFER;
    case GL_SAMPLER_2D_RECT:
    case GL_SAMPLER_2D_RECT_SHADOW:
    case GL_INT_SAMPLER_2D_RECT:
    case GL_UNSIGNED_INT_SAMPLER_2D_RECT: return GL_TEXTURE_RECTANGLE;
    default: return 0;
    }
}

bool OpenGL2Uniform::Refuse(const std::string& ending)
{
    // The result is always false, so that a check can print and fail in one return statement.
    System::Print("Error: Uniform \"" + name + "\"" + ending);
    return false;
}

bool OpenGL2Uniform::AcceptsSingle(unsigned int accepted, const char* ending)
{
    // The type is tested before the size, so a uniform wrong in both is reported by its type.
    if (static_cast<unsigned int>(type) != accepted) return Refuse(ending);
    if (size != 1) return Refuse(SizeEnding);
    return true;
}

bool OpenGL2Uniform::AcceptsArray(unsigned int accepted, const char* ending, int count)
{
    // A count below 1 is refused without a message. The size is not a reason to refuse here,
    // because Elements cuts the count down to it.
    if (count < 1) return false;
    if (static_cast<unsigned int>(type) != accepted) return Refuse(ending);
    return true;
}

int OpenGL2Uniform::Elements(int count) const
{
    // Ten values for an array of four send four. It also keeps the count at 1 for a uniform that
    // is not an array, where GL raises an error for more.
    return std::min(count, size);
}

bool OpenGL2Uniform::SetInt(int value)
{
    // Uses the narrower set of sampler types; the OpenGL4 version below passes true for the wider
    // one.
    return SetInteger(*this, value, false);
}

bool OpenGL4Uniform::SetInt(int value)
{
    return SetInteger(*this, value, true);
}

bool OpenGL2Uniform::SetFloat(const float* values, int count)
{
    if (!AcceptsArray(GL_FLOAT, FloatEnding, count)) return false;
    // An array write also changes the first element, so a remembered single value could no longer
    // be relied on.
    floatcached = false;
    CheckGLError();
    glUniform1fv(location, Elements(count), values);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetFloat(float value)
{
    if (!AcceptsSingle(GL_FLOAT, FloatEnding)) return false;
    // A NaN never equals the cache, so it always reaches GL.
    if (floatcached && value == cachedfloat) return true;
    // The cache is valid as long as the uniform is written through this object, since a write made
    // elsewhere would go unnoticed.
    cachedfloat = value;
    floatcached = true;
    CheckGLError();
    glUniform1f(location, value);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetVec2(const float* values, int count)
{
    // Counts are in vectors, not floats: a count of 3 reads six floats from values.
    if (!AcceptsArray(GL_FLOAT_VEC2, Vec2Ending, count)) return false;
    floatcached = false;
    CheckGLError();
    glUniform2fv(location, Elements(count), values);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetVec2(const Vec2& value)
{
    if (!AcceptsSingle(GL_FLOAT_VEC2, Vec2Ending)) return false;
    // A single value needs a uniform of size 1, so an array uniform has to be set through the
    // pointer version.
    floatcached = false;
    CheckGLError();
    glUniform2f(location, value.x, value.y);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetVec3(const float* values, int count)
{
    // Three floats are read for each element, packed without padding.
    if (!AcceptsArray(GL_FLOAT_VEC3, Vec3Ending, count)) return false;
    floatcached = false;
    CheckGLError();
    glUniform3fv(location, Elements(count), values);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetVec3(const Vec3& value)
{
    if (!AcceptsSingle(GL_FLOAT_VEC3, Vec3Ending)) return false;
    floatcached = false;
    CheckGLError();
    glUniform3f(location, value.x, value.y, value.z);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetVec4(const float* values, int count)
{
    if (!AcceptsArray(GL_FLOAT_VEC4, Vec4Ending, count)) return false;
    floatcached = false;
    CheckGLError();
    glUniform4fv(location, Elements(count), values);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetVec4(const Vec4& value)
{
    // Type and size are both settled here, before the cache flag or GL is touched.
    if (!AcceptsSingle(GL_FLOAT_VEC4, Vec4Ending)) return false;
    floatcached = false;
    CheckGLError();
    glUniform4f(location, value.x, value.y, value.z, value.w);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetMat3(const Mat3& value)
{
    if (!AcceptsSingle(GL_FLOAT_MAT3, Mat3Ending)) return false;
    floatcached = false;
    float floats[9];
    // Unpacks the rows into one contiguous block, the form GL reads.
    Floats(value, floats);
    CheckGLError();
    glUniformMatrix3fv(location, 1, GL_FALSE, floats);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetMat4(const float* values, int count)
{
    if (!AcceptsArray(GL_FLOAT_MAT4, Mat4Ending, count)) return false;
    floatcached = false;
    CheckGLError();
    // The floats go out as they are, sixteen to a matrix, so the caller must already have them in
    // GL's column order; two matrices read 32 floats.
    glUniformMatrix4fv(location, Elements(count), GL_FALSE, values);
    CheckGLError();
    return true;
}

bool OpenGL2Uniform::SetMat4(const Mat4& value)
{
    if (!AcceptsSingle(GL_FLOAT_MAT4, Mat4Ending)) return false;
    floatcached = false;
    float floats[16];
    // Unlike the pointer version, this one arranges the floats itself from the matrix's rows.
    Floats(value, floats);
    CheckGLError();
    glUniformMatrix4fv(location, 1, GL_FALSE, floats);
    CheckGLError();
    return true;
}
