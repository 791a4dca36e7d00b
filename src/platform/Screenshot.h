#pragma once
// Screenshots: the window's back buffer as a PNG file.

#include <string>
#include <vector>

// Reads the bound framebuffer's colour (width x height pixels, after the frame is drawn and before
// the swap) and writes it as an 8-bit RGB PNG with SDL2_image. False with `error` on failure.
bool SaveScreenshot(const std::string& path, int width, int height, std::string& error);

// OpenGL's rows run bottom to top, a picture's top to bottom: the rows of a packed RGBA buffer in
// the other order.
void FlipRows(std::vector<unsigned char>& rgba, int width, int height);
