/*
 * Converts between numbers and text for the math types. Format prints into a fixed stack buffer,
 * while Parse splits at commas and fills an array of doubles.
 */
#include "math/MathText.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/String.h"

namespace {
const int TextBufferSize = 1024;
}

std::string MathText::Format(const char* format, ...)
{
    char text[TextBufferSize];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut to 1023 characters and still terminated, so the string built below is
    // bounded.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

void MathText::Parse(const std::string& text, double* values, int count, bool repeat)
{
    std::vector<std::string> parts = String::Split(text, ",");
    for (int n = 0; n < count; ++n)
    {
        if (static_cast<size_t>(n) < parts.size())
            // strtod rather than String::Float: dVec3 keeps the full double.
            values[n] = std::strtod(parts[static_cast<size_t>(n)].c_str(), nullptr);
        else if (repeat)
            values[n] = n > 0 ? values[n - 1] : 0.0;
    }
}
