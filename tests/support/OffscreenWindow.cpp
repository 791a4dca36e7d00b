/*
 * Opens a hidden window through SDL's off-screen driver and turns a failure into a readable
 * reason.
 */
#include "support/OffscreenWindow.h"

#include <SDL.h>

std::unique_ptr<Window> OpenOffscreenWindow(int width, int height, std::string& why)
{
    // Set before the window is opened, and with override priority so that an SDL_VIDEODRIVER in
    // the environment does not win.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    WindowFailure failure = WindowFailure::None;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(options, failure, error);
    if (!window)
        why = "no OpenGL 3.3 context off screen: " + WindowFailureMessage(failure, error, "the tests");
    return window;
}
