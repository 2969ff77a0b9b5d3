// A plain GL program from the source of its two shaders, for the floors that draw in plain GL.
#pragma once

#include <epoxy/gl.h>

namespace bench {

// The linked program (its link status to be asked by the caller where it matters).
inline GLuint LinkGlProgram(const char* vertexSource, const char* fragmentSource) {
    const auto compile = [](GLenum kind, const char* source) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

} // namespace bench
