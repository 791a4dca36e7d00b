#include "platform/Window.h"

#include "platform/GL.h"
#include "platform/WindowManager.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <dlfcn.h>
#endif

namespace
{
// Drivers that open "windows" nobody can see. Asked for by name they are fine (tests, screenshots
// without a display server); picked by SDL as the last resort they mean there is no display.
bool IsInvisibleDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool DriverAskedFor(const char* driver)
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && driver && SDL_strcasecmp(asked, driver) == 0;
}

std::string GLString(GLenum name)
{
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "?";
}

#ifdef __EMSCRIPTEN__
// WebGL names itself "WebKit WebGL" whatever draws; the browser tells the device behind it
// (a graphics card, or its software rasteriser) through this extension, where it allows it.
// clang-format off
EM_JS(char*, UnmaskedWebGLRenderer, (), {
    const ext = GLctx && GLctx.getExtension("WEBGL_debug_renderer_info");
    const name = ext ? String(GLctx.getParameter(ext.UNMASKED_RENDERER_WEBGL) || "") : "";
    const bytes = lengthBytesUTF8(name) + 1;
    const text = _malloc(bytes);
    stringToUTF8(name, text, bytes);
    return text;
});
// clang-format on

std::string RendererName()
{
    char* unmasked = UnmaskedWebGLRenderer();
    std::string name = unmasked ? unmasked : "";
    std::free(unmasked);
    return name.empty() ? GLString(GL_RENDERER) : name;
}
#else
std::string RendererName()
{
    return GLString(GL_RENDERER);
}
#endif
}   // namespace

std::string WindowFailureMessage(WindowFailure failure, const std::string& detail, const std::string& command)
{
    const std::string why = detail.empty() ? "" : " (" + detail + ")";
    switch (failure)
    {
    case WindowFailure::NoDisplay:
        return "no display to open the game window on" + why +
               ". Run with --headless to play without a window, or start the game under a virtual "
               "display: xvfb-run -a " +
               command + " ...";
    case WindowFailure::NoOpenGL33:
#ifdef __EMSCRIPTEN__
        return "this browser offers no WebGL 2" + why +
               ". Try another browser, or switch on hardware acceleration in its settings";
#endif
        return "the display offers no OpenGL 3.3 core context" + why +
               ". Run with --headless to play without a window, or try Mesa's software renderer "
               "with LIBGL_ALWAYS_SOFTWARE=1";
    case WindowFailure::None:
        break;
    }
    return "the game window could not be opened" + why;
}

namespace
{
bool videoStarted = false;   // by StartVideo, for the next window to take over

#ifndef __EMSCRIPTEN__
// Loading the OpenGL driver is most of a window's opening on X11: Mesa's is tens of megabytes with
// its shader compiler, mapped and relocated before the first context. The driver only loads once
// the display has been asked for its OpenGL configurations, which SDL does after it has started its
// video; so while SDL starts, a connection of our own asks for them on a thread of its own, and the
// window finds the driver the display names already loaded. It loads nothing the window would not:
// the display chooses the driver either way. Best effort: without the libraries or the display the
// window loads its driver itself, as it always did.
class DriverPreload
{
public:
    void Start()
    {
        // Once a process: the driver stays loaded for the windows after the first.
        if (tried || !std::getenv("DISPLAY"))
            return;
        tried = true;
        if (const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); asked && std::strncmp(asked, "x11", 3) != 0)
            return;   // SDL is told to use another driver (tests ask for "dummy")
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);   // the library SDL loads for its windows
        using InitThreads = int (*)();
        const auto initThreads = x11 ? reinterpret_cast<InitThreads>(dlsym(x11, "XInitThreads")) : nullptr;
        openDisplay = x11 ? reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay")) : nullptr;
        closeDisplay = x11 ? reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay")) : nullptr;
        defaultScreen = x11 ? reinterpret_cast<DefaultScreen>(dlsym(x11, "XDefaultScreen")) : nullptr;
        freeData = x11 ? reinterpret_cast<FreeData>(dlsym(x11, "XFree")) : nullptr;
        configs = gl ? reinterpret_cast<Configs>(dlsym(gl, "glXGetFBConfigs")) : nullptr;
        // Xlib is made safe for threads before any connection is opened (SDL asks for the same).
        if (!initThreads || !openDisplay || !closeDisplay || !defaultScreen || !freeData || !configs ||
            !initThreads())
            return;
        helper = std::thread(
            [this]
            {
                display = openDisplay(nullptr);
                if (!display)
                    return;
                int count = 0;
                if (void* list = configs(display, defaultScreen(display), &count))
                    freeData(list);
            });
    }

    // Once the window's own context is made, the second connection goes, and with it the
    // driver's reference from it.
    void Finish()
    {
        if (helper.joinable())
            helper.join();
        if (display)
            closeDisplay(display);
        display = nullptr;
        if (gl)
            dlclose(gl);
        if (x11)
            dlclose(x11);
        gl = x11 = nullptr;
    }

    // A start that never opened its window: the connection and the libraries go with the process.
    ~DriverPreload()
    {
        if (helper.joinable())
            helper.join();
    }

private:
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using DefaultScreen = int (*)(void*);
    using FreeData = int (*)(void*);
    using Configs = void* (*)(void*, int, int*);
    void* x11 = nullptr;
    void* gl = nullptr;
    OpenDisplay openDisplay = nullptr;
    CloseDisplay closeDisplay = nullptr;
    DefaultScreen defaultScreen = nullptr;
    FreeData freeData = nullptr;
    Configs configs = nullptr;
    void* display = nullptr;
    std::thread helper;
    bool tried = false;
};
#else
// In the browser there is no driver to load.
struct DriverPreload
{
    void Start() {}
    void Finish() {}
};
#endif
DriverPreload driverPreload;
}   // namespace

bool Window::StartVideo(WindowFailure& failure, std::string& error)
{
    failure = WindowFailure::None;
    error.clear();
    if (videoStarted)
        return true;
    // Without a Wayland compositor to reach (no WAYLAND_DISPLAY, no XDG_RUNTIME_DIR) SDL's Wayland
    // driver can only fail, and its library prints its own line about it on the way: leave it out
    // of the drivers tried, so a machine without a display gets our one message only.
#ifndef __EMSCRIPTEN__
    if (!SDL_GetHint(SDL_HINT_VIDEODRIVER) && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("XDG_RUNTIME_DIR"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
#endif
    driverPreload.Start();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        failure = WindowFailure::NoDisplay;
        error = SDL_GetError();
        return false;
    }
    videoStarted = true;
    return true;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, WindowFailure& failure, std::string& error)
{
    if (!StartVideo(failure, error))
        return nullptr;
    // However the opening ends, the driver is loaded by then or not needed.
    struct PreloadDone
    {
        ~PreloadDone() { driverPreload.Finish(); }
    } preloadDone;
    videoStarted = false;   // the window's destructor stops the video again
    std::unique_ptr<Window> w(new Window());
    const char* driver = SDL_GetCurrentVideoDriver();
    w->videoDriver = driver ? driver : "";
    if (!driver || (IsInvisibleDriver(driver) && !DriverAskedFor(driver)) ||
        std::strcmp(driver, "dummy") == 0)
    {
        failure = WindowFailure::NoDisplay;
        error = std::string("SDL found only the \"") + (driver ? driver : "none") + "\" video driver";
        return nullptr;   // the destructor closes the video subsystem again
    }

#ifdef __EMSCRIPTEN__
    // WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The scene is drawn off-screen with its own depth buffer; the window only receives the
    // finished picture and the UI, so its own framebuffer needs neither depth nor samples.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

#ifdef __EMSCRIPTEN__
    // Swap waits for the browser's next animation frame itself; SDL's own yield in its swap would
    // add a timer's wait to every frame.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
#endif
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.resizable ? SDL_WINDOW_RESIZABLE : 0;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.width, options.height, flags);
    if (!w->window)
    {
        // A driver that exists but cannot make OpenGL windows is as good as no OpenGL.
        failure = WindowFailure::NoOpenGL33;
        error = SDL_GetError();
        return nullptr;
    }
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context)
    {
        failure = WindowFailure::NoOpenGL33;
        error = SDL_GetError();
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    if (GLString(GL_VERSION).rfind("OpenGL ES 3", 0) != 0)
#else
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33)
#endif
    {
        failure = WindowFailure::NoOpenGL33;
        error = "the context is " + GLString(GL_VERSION) + " on " + GLString(GL_RENDERER);
        return nullptr;
    }
    w->glRendererName = RendererName();
    w->glDescription = GLString(GL_VENDOR) + ", " + w->glRendererName + ", " + GLString(GL_VERSION);
    if (options.vsync)
        SDL_GL_SetSwapInterval(1);
    return w;
}

Window::~Window()
{
    if (context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

glm::ivec2 Window::Size() const
{
    glm::ivec2 s{1, 1};
    SDL_GetWindowSize(window, &s.x, &s.y);
    return glm::max(s, glm::ivec2(1));
}

glm::ivec2 Window::DrawableSize() const
{
    glm::ivec2 s{1, 1};
    SDL_GL_GetDrawableSize(window, &s.x, &s.y);
    return glm::max(s, glm::ivec2(1));
}

glm::vec2 Window::PixelRatio() const
{
    return glm::vec2(DrawableSize()) / glm::vec2(Size());
}

void Window::ToggleFullscreen()
{
    const bool next = !fullscreen;
    if (WindowManagerKeepsFullscreen(window))
    {
        if (SDL_SetWindowFullscreen(window, next ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
            fullscreen = next;
        return;
    }
    // Nobody else will: the window itself covers its display, then goes back to its place and size.
    if (next)
    {
        SDL_Rect display;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0)
            return;
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
    }
    else
    {
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, windowed.w, windowed.h);
        SDL_SetWindowPosition(window, windowed.x, windowed.y);
    }
    fullscreen = next;
}

#ifdef __EMSCRIPTEN__
namespace
{
// The page shows what was drawn once control returns to the browser; the frame loop goes on at
// its next animation frame, so the browser sets the pace (and stops it while the page is hidden).
// clang-format off
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});
// clang-format on
}   // namespace
#endif

void Window::Swap()
{
    SDL_GL_SwapWindow(window);
#ifdef __EMSCRIPTEN__
    WaitForAnimationFrame();
#endif
}

int Window::RefreshRate() const
{
#ifdef __EMSCRIPTEN__
    // Swap already waits for the browser's next frame: a rate no frame reaches keeps the loop
    // from waiting again on top of it.
    return 1000;
#endif
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}
