#include "platform/Screenshot.h"

#include "platform/GL.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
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
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
    if (!ok)
        error = image.message[0] ? image.message : "libpng could not write the file";
    png_image_free(&image);
    return ok;
#endif
}
