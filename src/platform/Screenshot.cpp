#include "platform/Screenshot.h"

#include "platform/GL.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <vector>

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
    // What the player sees is opaque, whatever alpha the drawing left behind: the colour alone is read.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // OpenGL's rows run bottom to top, a picture's top to bottom: a negative stride says so.
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), -width * 3, nullptr) != 0;
    if (!ok)
        error = image.message[0] ? image.message : "libpng could not write the file";
    png_image_free(&image);
    return ok;
#endif
}
