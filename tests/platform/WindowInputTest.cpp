// What the window backend decides without a window: which key or button is which game key, where
// a pointer lands on the reference canvas for any window shape and pixel density, where an open
// drop-down's options are, and what the refusal without a display says.
#include "platform/SDLInput.h"
#include "platform/UIRenderer.h"
#include "platform/Window.h"

#include "support/TestWorld.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Both components may differ by up to 0.001, which absorbs rounding in the scaling and in expected
// values such as -213.333. A failure inside this helper is reported at the helper's own lines, so
// the text in what is what tells the failing case apart.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}
}   // namespace

TEST(WindowKeys, KeyboardKeysAndControllerButtonsMapOntoTheGameKeys)
{
    struct KeyCase
    {
        SDL_Keycode code;
        Key key;
    };
    // Several codes may share one game key: Escape and the platform's back key both give
    // Key::Escape, and both Enter keys give Key::Enter. The mapping therefore cannot be inverted
    // to a single code.
    for (const KeyCase c : {KeyCase{SDLK_ESCAPE, Key::Escape}, KeyCase{SDLK_AC_BACK, Key::Escape},
                            KeyCase{SDLK_SPACE, Key::Space}, KeyCase{SDLK_w, Key::W}, KeyCase{SDLK_UP, Key::Up},
                            KeyCase{SDLK_DOWN, Key::Down}, KeyCase{SDLK_e, Key::E}, KeyCase{SDLK_q, Key::Q},
                            KeyCase{SDLK_n, Key::N}, KeyCase{SDLK_RETURN, Key::Enter},
                            KeyCase{SDLK_KP_ENTER, Key::Enter}, KeyCase{SDLK_F11, Key::F11}})
    {
        // No row expects Key::Count, so a lookup that returns true without writing its result
        // still fails the comparison below.
        Key key = Key::Count;
        EXPECT_TRUE(KeyForKeycode(c.code, key)) << SDL_GetKeyName(c.code);
        EXPECT_EQ(key, c.key) << SDL_GetKeyName(c.code);
    }
    Key key = Key::Count;
    // A key the game does not use is reported by the return value alone; what the out parameter
    // holds afterwards is not checked.
    EXPECT_FALSE(KeyForKeycode(SDLK_x, key));
    EXPECT_FALSE(KeyForKeycode(SDLK_LSHIFT, key));
    // The back key is recognised by its physical scancode as well as by its keycode above, and
    // must give the same game key both ways.
    EXPECT_TRUE(KeyForScancode(SDL_SCANCODE_AC_BACK, key));
    EXPECT_EQ(key, Key::Escape);
    EXPECT_FALSE(KeyForScancode(SDL_SCANCODE_A, key));

    struct ButtonCase
    {
        SDL_GameControllerButton button;
        Key key;
    };
    // The controller feeds the same Key values as the keyboard, so game code needs no separate
    // path for it. Start and B both land on Escape, as the keyboard's two codes do.
    for (const ButtonCase c : {ButtonCase{SDL_CONTROLLER_BUTTON_A, Key::Space},
                               ButtonCase{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::E},
                               ButtonCase{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::Q},
                               ButtonCase{SDL_CONTROLLER_BUTTON_X, Key::N},
                               ButtonCase{SDL_CONTROLLER_BUTTON_START, Key::Escape},
                               ButtonCase{SDL_CONTROLLER_BUTTON_B, Key::Escape},
                               ButtonCase{SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
                               ButtonCase{SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down}})
    {
        Key k = Key::Count;
        EXPECT_TRUE(KeyForControllerButton(c.button, k)) << int(c.button);
        EXPECT_EQ(k, c.key) << int(c.button);
    }
    EXPECT_FALSE(KeyForControllerButton(SDL_CONTROLLER_BUTTON_Y, key));
    EXPECT_FALSE(KeyForControllerButton(SDL_CONTROLLER_BUTTON_GUIDE, key));
}

TEST(WindowLayout, TheCanvasKeepsItsProportionsAndIsCentred)
{
    struct Case
    {
        // The size is in pixels, scale is pixels per reference unit, and offset is the pixel
        // position of the canvas' origin.
        glm::ivec2 drawable;
        float scale;
        glm::vec2 offset;
    };
    // The scale is the smaller of width / 1280 and height / 720, and the space left over is split
    // in half. For 2560 x 1080 that is min(2, 1.5) = 1.5, so the canvas is 1920 wide and the
    // offset (2560 - 1920) / 2 = 320. For 1024 x 768 it is min(0.8, 1.067) = 0.8, the height 576
    // and the offset (768 - 576) / 2 = 96.
    const Case cases[] = {
        {{1280, 720}, 1.0f, {0, 0}},
        {{1920, 1080}, 1.5f, {0, 0}},
        {{2560, 1080}, 1.5f, {320, 0}},    // 21:9: scaled by height, bars of scene at the sides
        {{3840, 1080}, 1.5f, {960, 0}},    // 32:9
        {{1024, 768}, 0.8f, {0, 96}},      // 4:3: scaled by width, centred vertically
        {{640, 360}, 0.5f, {0, 0}},
    };
    for (const Case& c : cases)
    {
        const CanvasFit fit = CanvasFit::For(c.drawable);
        const std::string what = std::to_string(c.drawable.x) + " x " + std::to_string(c.drawable.y);
        EXPECT_FLOAT_EQ(fit.scale, c.scale) << what;
        ExpectNear(fit.offset, c.offset, what);
        // The canvas' corners land on the fitted area, and back.
        ExpectNear(fit.ToPixels(glm::vec2(1280, 720)), c.offset + glm::vec2(1280, 720) * c.scale, what);
        // The two conversions must undo each other, offset included. At 1024 x 768 the point (333,
        // 222) becomes (266.4, 273.6) in pixels and comes back.
        ExpectNear(fit.ToReference(fit.ToPixels(glm::vec2(333, 222))), {333, 222}, what);
        // A position is scaled and shifted, a size only scaled: at 2560 x 1080 x becomes 320 + 100
        // * 1.5 = 470 and the width 300.
        const Rect r = fit.ToPixelRect(Rect{100, 50, 200, 20});
        EXPECT_FLOAT_EQ(r.width, 200 * c.scale) << what;
        EXPECT_FLOAT_EQ(r.x, c.offset.x + 100 * c.scale) << what;
    }
}

TEST(WindowLayout, PointerPositionsLandOnTheReferenceCanvas)
{
    struct Case
    {
        // The pointer is given in window units, which differ from drawable pixels on a
        // high-density display; that is why both sizes are needed.
        glm::vec2 window;
        glm::ivec2 windowSize, drawable;
        glm::vec2 reference;
    };
    // The pointer is first scaled from window units to pixels, then the offset is removed and the
    // rest divided by the scale. In the last row (0 - 320) / 1.5 = -213.333: a pointer over a side
    // bar gets a coordinate outside the canvas and is not clamped to its edge.
    const Case cases[] = {
        {{640, 360}, {1280, 720}, {1280, 720}, {640, 360}},
        {{640, 360}, {1280, 720}, {2560, 1440}, {640, 360}},   // high density: twice the pixels, same place
        {{100, 50}, {640, 360}, {640, 360}, {200, 100}},
        {{1280, 540}, {2560, 1080}, {2560, 1080}, {640, 360}}, // ultra-wide: the middle is the middle
        {{320, 0}, {2560, 1080}, {2560, 1080}, {0, 0}},        // the canvas' left edge, beside it a bar
        {{0, 540}, {2560, 1080}, {2560, 1080}, {-213.333f, 360}},
    };
    for (const Case& c : cases)
        ExpectNear(WindowToReference(c.window, c.windowSize, c.drawable), c.reference,
                   std::to_string(c.window.x) + ", " + std::to_string(c.window.y) + " in " +
                       std::to_string(c.windowSize.x) + " x " + std::to_string(c.windowSize.y));
}

TEST(WindowLayout, AnOpenDropdownListsItsOptionsBelowItOrAboveWhenThereIsNoRoom)
{
    TestWorld tw;
    GameObject* object = tw.world.CreateObject("Regions");
    auto* rect = object->AddComponent<RectTransform>();
    // With anchors and pivot at zero, anchoredPosition is the control's corner with the smallest
    // coordinates, so the expected rows can be worked out directly from it.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0, 0};
    rect->sizeDelta = {200, 40};
    auto* dropdown = object->AddComponent<Dropdown>();
    dropdown->options = {"Europe", "Asia", "America"};

    rect->anchoredPosition = {100, 100};
    std::vector<Rect> rows = DropdownOptionRects(*dropdown);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_FLOAT_EQ(rows[i].x, 100.0f);
        // The list starts at the control's far edge, 100 + 40 = 140, and each option takes one
        // control height: 140, 180, 220.
        EXPECT_FLOAT_EQ(rows[i].y, 140.0f + 40.0f * float(i));
        EXPECT_FLOAT_EQ(rows[i].width, 200.0f);
        EXPECT_FLOAT_EQ(rows[i].height, 40.0f);
    }
    rect->anchoredPosition = {100, 640};   // 120 units of list would leave the canvas
    rows = DropdownOptionRects(*dropdown);
    ASSERT_EQ(rows.size(), 3u);
    // Below the control the list would run from 680 to 800, past the canvas height of 720. It
    // moves up by its whole length instead, 640 - 120 = 520, keeps its order, and its last row
    // ends where the control begins.
    EXPECT_FLOAT_EQ(rows[0].y, 520.0f);
    EXPECT_FLOAT_EQ(rows[2].y + rows[2].height, 640.0f);

    // Without options there are no rows at all, not even an empty one.
    dropdown->options.clear();
    EXPECT_TRUE(DropdownOptionRects(*dropdown).empty());
}

TEST(WindowFailures, TheRefusalSaysWhatIsMissingAndHowToRunWithoutAWindow)
{
    const std::string noDisplay =
        WindowFailureMessage(WindowFailure::NoDisplay, "SDL found only \"offscreen\"", "/opt/game/bin/game");
    EXPECT_NE(noDisplay.find("no display"), std::string::npos) << noDisplay;
    EXPECT_NE(noDisplay.find("--headless"), std::string::npos) << noDisplay;
    EXPECT_NE(noDisplay.find("xvfb-run"), std::string::npos) << noDisplay;
    // The reason passed in must reach the player inside the message, not be replaced by the
    // general advice.
    EXPECT_NE(noDisplay.find("offscreen"), std::string::npos) << noDisplay;
    EXPECT_NE(noDisplay.find("xvfb-run -a /opt/game/bin/game"), std::string::npos) << "the command as started: " << noDisplay;
    // This failure names the OpenGL version needed and keeps the underlying reason; running
    // headless is offered here too.
    const std::string noGL = WindowFailureMessage(WindowFailure::NoOpenGL33, "GLX is missing", "game");
    EXPECT_NE(noGL.find("OpenGL 3.3"), std::string::npos) << noGL;
    EXPECT_NE(noGL.find("--headless"), std::string::npos) << noGL;
    EXPECT_NE(noGL.find("GLX is missing"), std::string::npos) << noGL;
}
