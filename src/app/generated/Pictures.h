#pragma once
// The game's pictures, drawn by code: avatars, progress-bar markers and road, dials, buttons, and
// the textures of the strip, the stands, the boards and the three skies.

#include "platform/Render.h"

#include <functional>
#include <memory>
#include <optional>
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

// What the tachometer's face shows besides its scale. Angles are the arrow's, in degrees
// counter-clockwise from straight up, as the race display turns it (x and y of a window in either
// order). The scale runs from the rest angle to the full-revs angle. The perfect-shift window is a
// green arc in the outer band, with red past it up to full revs; the perfect-start window is an
// amber arc in the inner band, so the two stay apart even where they overlap. Parts of a window
// beyond the scale, where the arrow never goes, are not drawn.
struct TachometerMarks
{
    glm::vec2 limits{-100.0f, 100.0f};   // x: full revs, y: rest
    std::optional<glm::vec2> shiftWindow;
    std::optional<glm::vec2> startWindow;
};
std::unique_ptr<Texture> TachometerFace(const TachometerMarks& marks);

// A speedometer's face in one unit, its numbers where the race display's arrow points at them:
// `arrowAngle` turns a reading into the arrow's angle (degrees counter-clockwise from straight up),
// and the scale runs from `lowest` to `highest`, the readings at the two ends of the arrow's travel.
// A tick marks every multiple of `tick`, a long one every multiple of `longTick`, and a number
// every multiple of `number`. Without an arrowAngle the face has no scale.
struct SpeedometerScale
{
    std::function<float(float reading)> arrowAngle;
    float lowest = 0.0f, highest = 0.0f;
    int tick = 10, longTick = 50, number = 100;
};
std::unique_ptr<Texture> SpeedometerFace(const SpeedometerScale& scale);

// The face's bands (radii in pixels from the middle of its 256 x 256 picture) and the colours of
// the window arcs, for reading a face back. Every tick of a scale crosses the tick band.
inline constexpr float kDialCentre = 128.0f;
inline constexpr float kTickBandInner = 94.0f, kTickBandOuter = 104.0f;
inline constexpr float kShiftBandInner = 88.0f, kShiftBandOuter = 104.0f;
inline constexpr float kStartBandInner = 77.0f, kStartBandOuter = 84.0f;
inline constexpr Color kShiftArcColor{0.12f, 0.78f, 0.28f, 0.95f};
inline constexpr Color kStartArcColor{1.0f, 0.72f, 0.08f, 0.95f};
}   // namespace Generated
