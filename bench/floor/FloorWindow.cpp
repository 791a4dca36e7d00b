// The floor of the windowed figures: the least a windowed OpenGL program can do. It opens an SDL
// window with an OpenGL 3.3 core context the way the game does (same size, same attributes, same
// swap interval), clears it and shows it, and says when that first frame was on the screen.
//
// Without options it exits after that frame. With --frames N it then keeps clearing and showing frames, paced
// to the display's rate like the game's own loop, and reports the processor time per frame of the whole
// process (a software OpenGL works on several threads). The benchmark table compares the game against these
// figures.
//
// It links SDL2 and libepoxy only, nothing of the game: whatever the game does beyond this is
// the game's own cost.
#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{
const auto kStarted = std::chrono::steady_clock::now();

double MsSinceStart()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStarted).count();
}

void ClearFrame()
{
    glClearColor(0.10f, 0.12f, 0.16f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}
}   // namespace

int main(int argc, char** argv)
{
    long frames = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else
        {
            std::fprintf(stderr, "usage: %s [--frames N]\n", argv[0]);
            return 2;
        }
    }

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        std::fprintf(stderr, "floor: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow(
        "dragstrip floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        std::fprintf(stderr, "floor: no OpenGL 3.3 core context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);

    ClearFrame();
    SDL_GL_SwapWindow(window);
    std::fprintf(stderr, "[floor] first frame drawn %.0f ms after start\n", MsSinceStart());
    std::fflush(stderr);

    if (frames > 0)
    {
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window);
        const int rate =
            display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                ? mode.refresh_rate
                : 60;
        const double frameSeconds = 1.0 / double(rate);
        const double frequency = double(SDL_GetPerformanceFrequency());
        double busySeconds = 0.0;
        const std::clock_t cpuStart = std::clock();
        bool quit = false;
        long drawn = 0;
        while (drawn < frames && !quit)
        {
            const uint64_t start = SDL_GetPerformanceCounter();
            for (SDL_Event event; SDL_PollEvent(&event);)
                quit = quit || event.type == SDL_QUIT;
            ClearFrame();
            SDL_GL_SwapWindow(window);
            ++drawn;
            const double busy = double(SDL_GetPerformanceCounter() - start) / frequency;
            busySeconds += busy;
            if (busy < frameSeconds)
                SDL_Delay(uint32_t((frameSeconds - busy) * 1000.0));
        }
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        std::fprintf(stderr,
                     "[floor] drew %ld frames: %.3f ms busy per frame, %.3f ms of processor time per frame, "
                     "0 draw calls in the last frame\n",
                     drawn, busySeconds / double(drawn) * 1000.0, cpu / double(drawn) * 1000.0);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
