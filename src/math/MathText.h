#pragma once
#include <initializer_list>
#include <string>
#include <vector>

// Text forms shared by the math value types.
namespace MathText
{
// printf-style text formatted into a 1024-character buffer, which holds any
// "%f" form of the math types (a double's widest "%f" is about 317 characters).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads the comma-separated parts of text as decimal numbers (leading blanks
// skipped, the longest numeric prefix taken, 0 when there is none) into
// values[0..count). Parts beyond count are ignored. A missing part repeats the
// value before it when repeat is set and leaves its value untouched otherwise;
// a text with no part at all sets every value to 0 when repeat is set.
void Parse(const std::string& text, double* values, int count, bool repeat);

// Parse with repeat into a value type's components, in order: Vec3(text) is
// ParseComponents(text, {&x, &y, &z}). Each parsed double is converted once to
// the component's type (float, or double for dVec3).
template <class Number>
void ParseComponents(const std::string& text, std::initializer_list<Number*> components)
{
    std::vector<double> values(components.size());
    Parse(text, values.data(), static_cast<int>(values.size()), true);
    size_t n = 0;
    for (Number* component : components) *component = static_cast<Number>(values[n++]);
}
}
