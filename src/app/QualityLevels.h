#pragma once
// The game's graphics quality levels and the one a new player starts on. The renderer takes the
// levels as data (Renderer::qualityLevels); what they are and where to start is the game's choice.

#include "platform/Render.h"

#include <string>
#include <vector>

// The quality levels of the game, cheapest first. Each name says what it costs:
//   "Low"     three quarters of the window's resolution, no multisampling, no shadows, no motion blur
//   "Medium"  full resolution, 2x multisampling, shadows to 60 units in two 1024-texel maps
//   "High"    full resolution, 4x multisampling, shadows to 120 units in three 2048-texel maps
std::vector<QualityLevel> StandardQualityLevels();
inline constexpr int kStandardQualityIndex =
    2;   // the top level: where a new player starts on a graphics card
// Where a new player starts on a software rasteriser: without shadows and multisampling at three
// quarters of the resolution the race keeps a steady frame rate on the processor alone.
inline constexpr int kSoftwareQualityIndex = 0;

// The level to start on while the player has chosen none, with the reason for the log.
struct QualityChoice
{
    int index = 0;
    std::string reason;
};
// For a context's GL_RENDERER and the number of levels offered: kSoftwareQualityIndex on a
// software rasteriser (IsSoftwareRasterizer), else the top level. Always an index of the levels
// (0 when there are none).
QualityChoice ChooseStartingQuality(const std::string& glRenderer, int levelCount);
