#pragma once
// The game's pictures, drawn by code: avatars, progress-bar markers and road, dials, buttons, and
// the textures of the strip, the stands, the boards and the three skies.

#include "platform/Render.h"

#include <memory>
#include <string>
#include <vector>

namespace Generated
{
// Every picture this file draws, by name (the avatars and markers included).
std::vector<std::string> PictureNames();
// The picture of that name, or null for a name this file does not draw.
std::unique_ptr<Texture> MakePicture(const std::string& name);

// The body paints in the order of GeneratedAssets::kPaints.
Color PaintColor(int index);
}   // namespace Generated
