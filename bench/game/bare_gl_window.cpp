// The start-up benchmark's floors: a bare SDL window with an OpenGL 3.3 core context, the game's
// size, that clears once, swaps once and ends. With "--picture" it also shows one picture the way
// any program must on this context: it builds one program, makes one texture of the size the
// sample's first logo is rounded to (2048 x 1024), draws it over the window and swaps. It prints
// no ratio of its own because it is itself a floor: startup_bench runs it beside the game and
// prints the ratio; run alone, its time is a plain figure, what any window, context and first
// picture cost on this machine.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;

GLuint Shader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void DrawPicture() {
    const char* vertex = "#version 330 core\n"
                         "layout(location = 0) in vec2 corner;\n"
                         "out vec2 uv;\n"
                         "void main() { uv = corner * 0.5 + 0.5; gl_Position = vec4(corner, 0.0, 1.0); }\n";
    const char* fragment = "#version 330 core\n"
                           "uniform sampler2D picture;\n"
                           "in vec2 uv;\n"
                           "out vec4 result;\n"
                           "void main() { result = texture(picture, uv); }\n";
    GLuint program = glCreateProgram();
    GLuint vs = Shader(GL_VERTEX_SHADER, vertex);
    GLuint fs = Shader(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glUseProgram(program);
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const float corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    const std::vector<uint32_t> texels(size_t{2048} * 1024, 0xFF336699u);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2048, 1024, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glViewport(0, 0, kWidth, kHeight);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace

int main(int argc, char** argv) {
    const bool picture = argc > 1 && std::strcmp(argv[1], "--picture") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                          kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    int status = 1;
    if (context != nullptr) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (picture) {
            DrawPicture();
            glFlush(); // the swap of an offscreen surface sends nothing
        }
        SDL_GL_SwapWindow(window);
        SDL_GL_DeleteContext(context);
        status = 0;
    }
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
