#pragma once
// The GL programs of the benchmarks' bare baselines.
#include <GL/glew.h>
#include <utility>

// A program of the two shaders, compiled and attached but not linked: the
// caller binds its attribute and output locations, then links it.
inline GLuint CreateBareProgram(const char* vertex, const char* fragment)
{
    GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}})
    {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Attached, it lives as long as the program.
        glDeleteShader(shader);
    }
    return program;
}
