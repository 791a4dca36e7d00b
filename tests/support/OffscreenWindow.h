#pragma once
// A hidden window on SDL's off-screen video driver, for tests that draw with OpenGL without a
// display.

#include "platform/Window.h"

#include <memory>
#include <string>

// Null, with what is missing in `why`, when the machine gives no OpenGL 3.3 context that way:
// the caller skips its test.
std::unique_ptr<Window> OpenOffscreenWindow(int width, int height, std::string& why);
