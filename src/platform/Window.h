#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context.
//
// Sizes come in two units. The window size is in the desktop's screen coordinates (what mouse
// events report); the drawable size is in pixels (what OpenGL draws into). On a high-density
// display the drawable is larger than the window, so every pointer position is scaled by their
// ratio before it means anything to the UI.

#include <glm/glm.hpp>

#include <memory>
#include <string>

struct SDL_Window;

struct WindowOptions
{
    std::string title = "dragstrip";
    int width = 1280;   // screen coordinates
    int height = 720;
    bool resizable = true;
    bool hidden = false;   // for tests: a window nobody sees
    bool vsync = true;
};

// What was wrong when no window could be had, for a message that says what is missing.
enum class WindowFailure
{
    None,
    NoDisplay,   // no video driver with a display (no DISPLAY, the dummy driver, ...)
    NoOpenGL33   // a display, but no OpenGL 3.3 core context on it
};

class Window
{
public:
    // Opens the window, makes its OpenGL context current and checks for OpenGL 3.3 core. On failure
    // returns null with `failure` and `error` telling why (SDL's own words included).
    static std::unique_ptr<Window> Open(const WindowOptions& options, WindowFailure& failure, std::string& error);
    // Starts SDL's video and events ahead of Open, which then uses them. SDL may start a helper
    // process while doing so (the D-Bus session bus's autolaunch); a child forked while another
    // thread holds the allocator's lock can hang, so a program that runs threads beside the
    // window's opening calls this before starting them. False with the reason, as Open.
    static bool StartVideo(WindowFailure& failure, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    glm::ivec2 Size() const;           // screen coordinates
    glm::ivec2 DrawableSize() const;   // pixels
    // Drawable pixels per screen coordinate along each axis (2 on a typical high-density display).
    glm::vec2 PixelRatio() const;

    // Borderless full screen on the current display, and back to the window it was: through the
    // window manager when there is one, by covering the display when there is none.
    void ToggleFullscreen();

    void Swap();
    // Frames per second of the display the window is on (60 when the display does not say). The
    // frame loop keeps to it even where swapping does not wait for the display (a virtual one).
    int RefreshRate() const;

    SDL_Window* Handle() const { return window; }
    // "vendor, renderer, version" of the context, for the log.
    const std::string& GLDescription() const { return glDescription; }
    // The context's GL_RENDERER alone ("llvmpipe (LLVM 15.0.6, 256 bits)", a card's name, ...).
    const std::string& GLRendererName() const { return glRendererName; }
    const std::string& VideoDriver() const { return videoDriver; }

private:
    Window() = default;
    SDL_Window* window = nullptr;
    void* context = nullptr;   // SDL_GLContext
    bool fullscreen = false;
    // Where and how large the window was before it covered the display itself.
    struct
    {
        int x = 0, y = 0, w = 0, h = 0;
    } windowed;
    std::string glDescription;
    std::string glRendererName;
    std::string videoDriver;
};

// The one-line refusal for a failure, saying what is missing and how to run without a window;
// command is how the program was started, for the suggestion to start it under a virtual display.
std::string WindowFailureMessage(WindowFailure failure, const std::string& detail, const std::string& command);
