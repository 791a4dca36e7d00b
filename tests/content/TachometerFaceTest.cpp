// The tachometer face shows the player where the windows are: a green arc over the perfect-shift
// window and an amber one over the perfect-start window, each under the arrow at the angles the
// race judges by, and the face the packaged game draws is marked with the packaged windows.
#include "app/GeneratedAssets.h"
#include "app/generated/Pictures.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "support/DialFace.h"
#include "support/PackagedContent.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace
{
// Radii halfway through each band: past the numbers, clear of the short ticks of the outer band.
constexpr float kShiftRadius = 90.0f;
constexpr float kStartRadius = (Generated::kStartBandInner + Generated::kStartBandOuter) * 0.5f;

bool Near(const Color& seen, const Color& painted)
{
    return std::abs(seen.r - painted.r) < 0.12f && std::abs(seen.g - painted.g) < 0.12f &&
           std::abs(seen.b - painted.b) < 0.12f;
}

bool Red(const Color& c)
{
    return c.r > 0.6f && c.g < 0.4f && c.b < 0.4f;
}

bool Inside(float degrees, glm::vec2 window)
{
    return degrees >= std::min(window.x, window.y) && degrees <= std::max(window.x, window.y);
}

struct Coverage
{
    int inside = 0, insideMarked = 0;   // whole degrees within the window, and those showing the colour
    int outsideMarked = 0;              // degrees clear of the window (by 2) that show it anyway
};

// Walks the scale a degree at a time. The major ticks cross the outer band, so a window is
// covered when most of its degrees show the colour; outside it none may.
Coverage Walk(const Texture& face, glm::vec2 limits, std::optional<glm::vec2> window, float radius,
              const Color& color)
{
    Coverage c;
    const int from = int(std::ceil(std::min(limits.x, limits.y))), to = int(std::floor(std::max(limits.x, limits.y)));
    for (int d = from; d <= to; ++d)
    {
        const bool marked = Near(PixelUnderArrow(face, float(d), radius), color);
        // The arcs' edges are soft: a degree at either end of a window may go either way.
        if (window && Inside(float(d) + 1.0f, *window) && Inside(float(d) - 1.0f, *window))
        {
            ++c.inside;
            c.insideMarked += marked;
        }
        else if (!window || (!Inside(float(d) + 2.0f, *window) && !Inside(float(d) - 2.0f, *window)))
            c.outsideMarked += marked;
    }
    return c;
}

void ExpectFaceShows(const Texture& face, const Generated::TachometerMarks& marks)
{
    ASSERT_EQ(face.width, 256);
    ASSERT_EQ(face.pixels.size(), size_t(256) * 256 * 4);
    // Only the part of a window the arrow can reach is on the face.
    const auto onScale = [&](std::optional<glm::vec2> window) -> std::optional<glm::vec2>
    {
        if (!window)
            return std::nullopt;
        const float low = std::max(std::min(window->x, window->y), std::min(marks.limits.x, marks.limits.y));
        const float high = std::min(std::max(window->x, window->y), std::max(marks.limits.x, marks.limits.y));
        return glm::vec2(low, high);
    };
    const Coverage shift = Walk(face, marks.limits, onScale(marks.shiftWindow), kShiftRadius, Generated::kShiftArcColor);
    const Coverage start = Walk(face, marks.limits, onScale(marks.startWindow), kStartRadius, Generated::kStartArcColor);
    EXPECT_GE(shift.insideMarked, shift.inside * 8 / 10) << "of " << shift.inside << " degrees of the shift window";
    EXPECT_EQ(shift.outsideMarked, 0) << "degrees outside the shift window painted green";
    EXPECT_EQ(start.insideMarked, start.inside) << "of " << start.inside << " degrees of the start window";
    EXPECT_EQ(start.outsideMarked, 0) << "degrees outside the start window painted amber";
}
}   // namespace

TEST(TachometerFace, MarksEachWindowUnderTheArrowAtItsAngles)
{
    struct Case
    {
        const char* what;
        Generated::TachometerMarks marks;
    };
    const Case cases[] = {
        {"a late shift window and a middle start window", {{-100, 100}, glm::vec2(-60, -100), glm::vec2(-50, 50)}},
        {"the ends given the other way round", {{-100, 100}, glm::vec2(-100, -60), glm::vec2(50, -50)}},
        {"overlapping windows, each in its own band", {{-100, 100}, glm::vec2(-40, 20), glm::vec2(-10, 40)}},
        {"a window reaching past full revs", {{-100, 100}, glm::vec2(-80, -150), glm::vec2(0, 30)}},
        {"a dial turning the other way", {{100, -100}, glm::vec2(60, 90), glm::vec2(-20, 30)}},
        {"a narrower scale", {{-80, 80}, glm::vec2(-50, -70), glm::vec2(-30, 30)}},
        {"no windows at all", {{-100, 100}, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto face = Generated::TachometerFace(c.marks);
        ExpectFaceShows(*face, c.marks);
    }
}

TEST(TachometerFace, RevsPastTheShiftWindowAreRedAndAWindowUpToFullRevsLeavesNoRed)
{
    const auto late = Generated::TachometerFace({{-100, 100}, glm::vec2(-40, -80), glm::vec2(-50, 50)});
    for (const float degrees : {-85.0f, -92.0f, -98.0f})
        EXPECT_TRUE(Red(PixelUnderArrow(*late, degrees, kShiftRadius))) << degrees;
    for (const float degrees : {-30.0f, 0.0f, 60.0f})   // before the window: plain face
        EXPECT_FALSE(Red(PixelUnderArrow(*late, degrees, kShiftRadius))) << degrees;

    const auto full = Generated::TachometerFace({{-100, 100}, glm::vec2(-60, -100), glm::vec2(-50, 50)});
    for (int degrees = -98; degrees <= 98; ++degrees)
        EXPECT_FALSE(Red(PixelUnderArrow(*full, float(degrees), kShiftRadius))) << degrees;
}

TEST(TachometerFace, LimitsTooFarApartToSubtractStillGiveAFaceWithItsScale)
{
    // 3e38 - (-3e38) overflows a float: the scale's ends are weighed as the arrow's are, so the
    // face has finite angles to draw at, and its ticks and numbers are drawn.
    const auto face = Generated::TachometerFace({{-3e38f, 3e38f}, glm::vec2(-60, -100), glm::vec2(-50, 50)});
    ASSERT_EQ(face->width, 256);
    int drawn = 0;
    for (size_t i = 0; i + 3 < face->pixels.size(); i += 4)
        drawn += face->pixels[i] > 200 && face->pixels[i + 1] > 200 && face->pixels[i + 2] > 200 ? 1 : 0;
    EXPECT_GT(drawn, 50) << "the scale's light ticks and numbers";
}

using PackagedTachometerFace = PackagedContent;

TEST_F(PackagedTachometerFace, ShowsTheWindowsTheRaceJudgesBy)
{
    // A designer who moves a window in the UI Manager template sees the face follow it.
    const GameObject* panels = TheResources().FindTemplate(UIManager::kTemplateName);
    ASSERT_NE(panels, nullptr);
    const GameUI& display = panels->GetComponent<UIManager>()->inGameUI.gameUI;
    const Texture* face = TheResources().Find<Texture>(GeneratedAssets::kDialFaces[0]);
    ASSERT_NE(face, nullptr);
    ExpectFaceShows(*face, {display.tachometerLimits, display.perfectShiftRange, display.perfectStartRange});

    // The race display shows this very picture behind the tachometer's arrow.
    const RawImage* dial = nullptr;
    if (IsLive(display.tachometerArrow) && display.tachometerArrow->gameObject().Parent())
        dial = display.tachometerArrow->gameObject().Parent()->GetComponent<RawImage>();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(dial->texture, face);
}
