// The start-up benchmark's floors: a bare SDL window with an OpenGL 3.3 core context that clears
// once, swaps once and ends; with "--picture FILE" it shows that picture the way any program must
// that shows it and nothing else.
//
// The window has the size of the desktop, which is what the game fills when it starts full screen
// (on SDL's offscreen driver, whose desktop is 1024 x 768, it always does), and only the colour
// buffer a picture needs. The picture is the game's first logo: libpng decodes the file into
// zeroed memory of the size the game's texture loader rounds it up to (each side to a power of two,
// the picture at the top left), one texture takes it as the game's device uploads (BGRA bytes into
// an unsized RGBA texture, one level, linear filtering), one program draws the picture's part of
// it over the window, and one swap shows it. That is the least work that puts this logo on this
// screen; the game does it, and whatever else it needs to start, before its first frame.
//
// It prints no ratio of its own because it is itself a floor: startup_bench runs it beside the game
// and prints the ratio; run alone, its time is a plain figure.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

GLuint Shader(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

uint32_t PowerOfTwoAbove(uint32_t n) {
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The picture's file decoded into a texture of the rounded-up size; false when it does not read.
bool LoadPicture(const char* path, float* extentU, float* extentV) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_BGRA;
    const uint32_t width = PowerOfTwoAbove(image.width);
    const uint32_t height = PowerOfTwoAbove(image.height);
    std::vector<uint8_t> texels(size_t{width} * height * 4);
    if (!png_image_finish_read(&image, nullptr, texels.data(), static_cast<png_int_32>(width * 4), nullptr))
        return false;
    *extentU = static_cast<float>(image.width) / static_cast<float>(width);
    *extentV = static_cast<float>(image.height) / static_cast<float>(height);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return true;
}

bool DrawPicture(const char* path, int width, int height) {
    float extentU = 1.0f;
    float extentV = 1.0f;
    if (!LoadPicture(path, &extentU, &extentV)) return false;
    const char* vertex = "#version 330 core\n"
                         "layout(location = 0) in vec2 corner;\n"
                         "uniform vec2 extent;\n"
                         "out vec2 uv;\n"
                         "void main() {\n"
                         "    uv = vec2(corner.x * 0.5 + 0.5, 0.5 - corner.y * 0.5) * extent;\n"
                         "    gl_Position = vec4(corner, 0.0, 1.0);\n"
                         "}\n";
    const char* fragment = "#version 330 core\n"
                           "uniform sampler2D picture;\n"
                           "in vec2 uv;\n"
                           "out vec4 result;\n"
                           "void main() { result = texture(picture, uv); }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, Shader(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, Shader(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "extent"), extentU, extentV);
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
    glViewport(0, 0, width, height);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const char* picture = argc > 2 && std::strcmp(argv[1], "--picture") == 0 ? argv[2] : nullptr;
    if (argc > 1 && picture == nullptr) {
        std::fprintf(stderr, "usage: bare_gl_window [--picture FILE]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) desktop = SDL_DisplayMode{0, 1366, 768, 0, nullptr};
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desktop.w,
                                          desktop.h, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    int status = 1;
    if (context != nullptr) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        status = 0;
        if (picture != nullptr && !DrawPicture(picture, desktop.w, desktop.h)) status = 1;
        glFlush(); // the swap of an offscreen surface sends nothing; the game's present sends its frame
        SDL_GL_SwapWindow(window);
        SDL_GL_DeleteContext(context);
    }
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
