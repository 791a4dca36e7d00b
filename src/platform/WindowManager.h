#pragma once
// What the desktop around the window can be relied on for. Kept apart from Window.cpp because the
// X11 headers this needs define names (Window, None, Success) that clash with the engine's own.

struct SDL_Window;

// Whether a window manager looks after the window's full-screen state. SDL leaves full screen to
// the window manager; on an X display without one (a bare Xvfb, a kiosk) it still reports the
// display's size while the window keeps its own, and the game would draw a frame larger than its
// window. True on every platform but such an X display.
bool WindowManagerKeepsFullscreen(SDL_Window* window);
