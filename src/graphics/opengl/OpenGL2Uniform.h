#pragma once
#include <string>

#include "graphics/Uniform.h"

// A uniform of a linked GL program. Values of the wrong type or size print
// "Error: Uniform" with the name and what was wrong, and change nothing.
// Named after the OpenGL2GraphicsDriver layer it belongs to, not after OpenGL 2.
class OpenGL2Uniform : public Uniform
{
public:
    // Integers, booleans and the 2-D and cube samplers.
    bool SetInt(int value) override;
    bool SetFloat(const float* values, int count) override;
    bool SetFloat(float value) override;
    bool SetVec2(const float* values, int count) override;
    bool SetVec2(const Vec2& value) override;
    bool SetVec3(const float* values, int count) override;
    bool SetVec3(const Vec3& value) override;
    bool SetVec4(const float* values, int count) override;
    bool SetVec4(const Vec4& value) override;
    bool SetMat3(const Mat3& value) override;
    bool SetMat4(const float* values, int count) override;
    bool SetMat4(const Mat4& value) override;

    // The texture target a sampler type reads (GL_TEXTURE_2D for sampler2D and
    // sampler2DShadow alike); 0 for a type that is no sampler.
    static unsigned int SamplerTarget(unsigned int type);

    int unit = 0;  // the texture unit a sampler reads; GL starts every sampler at 0

protected:
    // The checks of a single value: its type, then a size of 1. Every value
    // that passes replaces what the float cache knew.
    bool AcceptsSingle(unsigned int accepted, const char* ending);
    // The checks of an array: a count of at least 1 (silently), then the type.
    bool AcceptsArray(unsigned int accepted, const char* ending, int count);
    // Prints the error line; false.
    bool Refuse(const std::string& ending);
    // Elements an array setter hands over: the count, at most the uniform's size.
    int Elements(int count) const;
};
