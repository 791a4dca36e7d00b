// The floor the browser build's start-up is measured against: a page that opens an SDL window with
// a WebGL 2 context, clears it and swaps on every animation frame, and nothing else. It notes
// when its first frame was drawn, as the time since navigation (performance.now()).
#include <SDL.h>
#include <SDL_opengles2.h>
#include <emscripten.h>

namespace
{
SDL_Window* window = nullptr;
bool first = true;

void Frame()
{
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (first)
    {
        first = false;
        EM_ASM({
            window.floorFirstFrame = performance.now();
            console.log("floor: first frame drawn " + window.floorFirstFrame.toFixed(0) +
                        " ms after navigation");
        });
    }
}
}   // namespace

int main()
{
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GL_CreateContext(window);
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}
