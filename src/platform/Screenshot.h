#pragma once
// Screenshots: the window's back buffer as a PNG file.

#include <string>

// Reads the bound framebuffer's colour (width x height pixels, after the frame is drawn and before
// the swap) and writes it as an 8-bit RGB PNG with libpng. False with `error` on failure.
bool SaveScreenshot(const std::string& path, int width, int height, std::string& error);
