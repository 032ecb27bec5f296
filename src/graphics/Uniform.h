#pragma once
#include <string>

#include "core/Object.h"

class Mat3;
class Mat4;
class Vec2;
class Vec3;
class Vec4;

// One active uniform of a linked shader program. The driver's class hands
// values to the graphics API; each setter first checks that the value fits
// the uniform's declared type and size, prints an error line when it does not
// and returns false, leaving the uniform as it was. Setters work on the
// program that is current: the caller makes the right one current first.
class Uniform : public Object
{
public:
    std::string GetClassName() const override { return "Uniform"; }

    // True when the value was set (or, for the single float, was already set).
    virtual bool SetInt(int value) = 0;
    // Array forms: count elements of packed floats (1, 2, 3, 4 or 16 floats
    // each), at most the uniform's array size of them; false for a count below 1.
    virtual bool SetFloat(const float* values, int count) = 0;
    // Skips the call when the uniform already holds the value.
    virtual bool SetFloat(float value) = 0;
    virtual bool SetVec2(const float* values, int count) = 0;
    virtual bool SetVec2(const Vec2& value) = 0;
    virtual bool SetVec3(const float* values, int count) = 0;
    virtual bool SetVec3(const Vec3& value) = 0;
    virtual bool SetVec4(const float* values, int count) = 0;
    virtual bool SetVec4(const Vec4& value) = 0;
    virtual bool SetMat3(const Mat3& value) = 0;
    virtual bool SetMat4(const float* values, int count) = 0;
    virtual bool SetMat4(const Mat4& value) = 0;

    int location = -1;   // in the program
    int type = 0;        // the graphics API's type of the uniform, as the program reports it
    int size = 0;        // array elements; 1 for a plain uniform
    std::string name;    // as the program reports it: arrays end in "[0]"
    bool floatcached = false;  // cachedfloat holds what the program holds
    float cachedfloat = 0;     // the last value of the single-float setter
};
