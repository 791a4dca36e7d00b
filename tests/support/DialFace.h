#pragma once
// Reads a dial face the game paints (app/generated/Pictures.h) as the race display shows it: the
// pixel under the arrow turned to an angle, at a distance from the face's middle.

#include "app/generated/Pictures.h"
#include "platform/Render.h"

#include <cmath>
#include <numbers>

// The face's pixel under an arrow turned `degrees` counter-clockwise from straight up, at a radius
// in pixels of the 256 x 256 picture.
inline Color PixelUnderArrow(const Texture& face, float degrees, float radius)
{
    const float a = -degrees * std::numbers::pi_v<float> / 180.0f;   // clockwise on the picture
    const int x = int(std::floor(Generated::kDialCentre + std::sin(a) * radius));
    const int y = int(std::floor(Generated::kDialCentre - std::cos(a) * radius));
    const unsigned char* p = &face.pixels[(size_t(y) * size_t(face.width) + size_t(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}
