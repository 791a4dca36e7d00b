#pragma once
// SDL2 events into the engine's Input and the UI, once before every frame.
//
// - The primary pointer is the left mouse button or the first finger on a touch screen (touches
//   are read as touches, not as the mouse events SDL makes of them), placed in reference UI pixels.
//   Every further finger is a pointer of its own (Input::otherTouches): one thumb holds GAS while
//   another presses the other buttons.
// - Keys of Input.h come from the keyboard by key (letters follow the keyboard layout) and from
//   every connected game controller (see KeyForControllerButton); a key is held while any of its
//   sources is. The platform's back key is Escape.
// - F11 switches the window between full screen and a window.
// - While an input field has the keyboard, SDL's text input is on: typed text (UTF-8, as the
//   keyboard layout and input method make it) goes into the field, Backspace removes a character,
//   Enter ends the edit. Right after the field takes the keyboard its whole text is selected and
//   the first typed character replaces it. Only Escape, F11, F3, Up and Down reach the game meanwhile.
// - A drop-down that is clicked opens its option list; a press on an option chooses it, a press
//   anywhere else closes the list. The list takes those presses: the widgets below never see them.
// - While an interstitial advert is showing (Ads.h), the house advert drawn over the game takes the
//   pointer and the keys: a click on its close button closes it, and so does Escape (the back key,
//   a controller's Start or B); the game gets nothing, and lets go of what was held as it came up.

#include "platform/Input.h"

#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>
#include <SDL_scancode.h>
#include <glm/glm.hpp>

#include <map>
#include <set>

class Window;
class World;
class InputField;
struct UIOverlayState;
union SDL_Event;

bool KeyForKeycode(SDL_Keycode code, Key& key);
// Keys known by their place only: the back key of phones and some keyboards.
bool KeyForScancode(SDL_Scancode code, Key& key);
// A -> Space (gas), right shoulder -> E (shift up), left shoulder -> Q (shift down), X -> N (nitro),
// Start and B -> Escape (pause, back), d-pad up and down -> Up and Down.
bool KeyForControllerButton(SDL_GameControllerButton button, Key& key);

// A point in window coordinates to reference UI pixels: scaled to the drawable's pixels (high-density
// displays) and then into the canvas as it is fitted into the drawable.
glm::vec2 WindowToReference(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize);

class SDLInput
{
public:
    // When game controllers start: at once, or when StartControllers is called. Starting them
    // reads the controller database and looks through the input devices (milliseconds), which a
    // program can leave until its first frame is on the screen.
    enum class Controllers
    {
        Now,
        Later,
    };
    // `overlay` may be null (no drop-down lists, no selection drawing).
    SDLInput(Window& window, Input& input, UIOverlayState* overlay,
             Controllers controllers = Controllers::Now);
    ~SDLInput();
    SDLInput(const SDLInput&) = delete;
    SDLInput& operator=(const SDLInput&) = delete;

    // Takes every waiting event. A closed window asks the world to quit.
    void PumpEvents(World& world);
    // Starts the game controllers, once; those already plugged in arrive as events of the next
    // PumpEvents.
    void StartControllers();
    // Handles one event (PumpEvents calls it; tests push their own).
    void Handle(World& world, const SDL_Event& event);

private:
    void FollowFocus();
    void OpenClickedDropdown(World& world);
    void Pointer(glm::vec2 windowPoint, bool held);
    // A finger other than the primary pointer's.
    void OtherFinger(const SDL_Event& event, bool held);
    // True when the advert overlay took the pointer.
    bool AdvertTakesPointer(glm::vec2 point, bool held);
    void SetSource(Key key, long long source, bool held);
    void ReleaseAll();

    Window& window;
    Input& input;
    UIOverlayState* overlay;
    bool controllersTried = false;
    bool controllersStarted = false;
    std::map<int, SDL_GameController*> controllers;   // by joystick instance id
    std::set<long long> holders[int(Key::Count)];

    long touchFinger = -1;         // the finger that is the pointer, -1 = none
    bool pressOnList = false;      // the held pointer went down while a drop-down list was open
    bool pressOnAdvert = false;    // the held pointer went down on the advert overlay
    bool advertSeen = false;       // an advert was showing at the last PumpEvents
    bool releaseToCheck = false;   // a release was passed on: did it click a drop-down?
    glm::vec2 releasePoint{0.0f};
    InputField* focused = nullptr;
};
