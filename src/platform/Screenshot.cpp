#include "platform/Screenshot.h"

#include "platform/GL.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include <algorithm>

void FlipRows(std::vector<unsigned char>& rgba, int width, int height)
{
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + long(size_t(y) * row), rgba.begin() + long(size_t(y + 1) * row),
                         rgba.begin() + long(size_t(height - 1 - y) * row));
}

bool SaveScreenshot(const std::string& path, int width, int height, std::string& error)
{
#ifdef __EMSCRIPTEN__
    // The page's picture is the browser's to take (its screenshot tools, or a test's).
    (void)path, (void)width, (void)height;
    error = "the browser build writes no screenshot files";
    return false;
#else
    if (width <= 0 || height <= 0)
    {
        error = "the window has no pixels to save";
        return false;
    }
    std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    FlipRows(rgba, width, height);
    // What the player sees is opaque, whatever alpha the drawing left behind.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3)
    {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), width, height, 24, width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface)
    {
        error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        error = SDL_GetError();
    SDL_FreeSurface(surface);
    return ok;
#endif
}
