#include "platform/SDLInput.h"

#include "platform/Ads.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "platform/UIRenderer.h"
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace
{
constexpr long long kControllerSource = 1LL << 40;   // keyboard sources are key codes, far below this

long long ControllerSource(int instance, int button)
{
    return kControllerSource + static_cast<long long>(instance) * 256 + button;
}

double Seconds()
{
    return double(SDL_GetTicks()) / 1000.0;
}

// Keys that still reach the game while an input field takes the keyboard. Enter is not one of
// them: it ends the edit, and must not also press the screen's main button.
bool PassesWhileTyping(Key key)
{
    return key == Key::Escape || key == Key::F11 || key == Key::F3 || key == Key::Up || key == Key::Down;
}
}   // namespace

#ifdef __EMSCRIPTEN__
namespace
{
// A phone shows its keyboard only for a focused element of the page: the page's script places a
// hidden text box over the field (in CSS pixels of the canvas) and hands what is typed into it to
// the two functions below.
EM_JS(void, ShowPageKeyboard, (int x, int y, int width, int height), {
    if (Module.showTextKeyboard)
        Module.showTextKeyboard(x, y, width, height);
});
EM_JS(void, HidePageKeyboard, (), {
    if (Module.hideTextKeyboard)
        Module.hideTextKeyboard();
});
}   // namespace

// What the page's text box took, as SDL's text events (at most SDL_TEXTINPUTEVENT_TEXT_SIZE - 1
// bytes each, cut between characters).
extern "C" EMSCRIPTEN_KEEPALIVE void dragstrip_page_text(const char* text)
{
    constexpr size_t kRoom = sizeof(SDL_TextInputEvent::text) - 1;
    for (size_t at = 0, length = std::strlen(text); at < length;)
    {
        size_t take = std::min(kRoom, length - at);
        while (take < length - at && take > 0 && (static_cast<unsigned char>(text[at + take]) & 0xC0) == 0x80)
            --take;
        SDL_Event event{};
        event.text.type = SDL_TEXTINPUT;
        event.text.timestamp = SDL_GetTicks();
        std::memcpy(event.text.text, text + at, take);
        SDL_PushEvent(&event);
        at += take;
    }
}

// A key the page's text box took (Backspace, Enter, Escape...): pressed and let go.
extern "C" EMSCRIPTEN_KEEPALIVE void dragstrip_page_key(int keycode)
{
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP})
    {
        SDL_Event event{};
        event.key.type = type;
        event.key.timestamp = SDL_GetTicks();
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = SDL_Keycode(keycode);
        event.key.keysym.scancode = SDL_GetScancodeFromKey(SDL_Keycode(keycode));
        SDL_PushEvent(&event);
    }
}
#endif

namespace
{
// Finds a device's button in a table of the keys it stands for.
template<class Code, size_t N>
bool Lookup(const std::pair<Code, Key> (&table)[N], Code code, Key& key)
{
    for (const auto& [from, to] : table)
        if (from == code)
        {
            key = to;
            return true;
        }
    return false;
}
}   // namespace

bool KeyForKeycode(SDL_Keycode code, Key& key)
{
    static constexpr std::pair<SDL_Keycode, Key> kKeys[] = {
        {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape}, {SDLK_SPACE, Key::Space},
        {SDLK_w, Key::W},           {SDLK_UP, Key::Up},          {SDLK_DOWN, Key::Down},
        {SDLK_e, Key::E},           {SDLK_q, Key::Q},            {SDLK_n, Key::N},
        {SDLK_RETURN, Key::Enter},  {SDLK_RETURN2, Key::Enter},  {SDLK_KP_ENTER, Key::Enter},
        {SDLK_F11, Key::F11},       {SDLK_F3, Key::F3},
    };
    return Lookup(kKeys, code, key);
}

bool KeyForScancode(SDL_Scancode code, Key& key)
{
    // A phone's back key may come without a key code.
    static constexpr std::pair<SDL_Scancode, Key> kKeys[] = {{SDL_SCANCODE_AC_BACK, Key::Escape}};
    return Lookup(kKeys, code, key);
}

bool KeyForControllerButton(SDL_GameControllerButton button, Key& key)
{
    static constexpr std::pair<SDL_GameControllerButton, Key> kKeys[] = {
        {SDL_CONTROLLER_BUTTON_A, Key::Space},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::E},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::Q},
        {SDL_CONTROLLER_BUTTON_X, Key::N},
        {SDL_CONTROLLER_BUTTON_START, Key::Escape},
        {SDL_CONTROLLER_BUTTON_B, Key::Escape},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
    };
    return Lookup(kKeys, button, key);
}

glm::vec2 WindowToReference(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawableSize)
{
    const glm::vec2 ratio =
        glm::vec2(glm::max(drawableSize, glm::ivec2(1))) / glm::vec2(glm::max(windowSize, glm::ivec2(1)));
    return CanvasFit::For(drawableSize).ToReference(windowPoint * ratio);
}

SDLInput::SDLInput(Window& window, Input& input, UIOverlayState* overlay, Controllers controllers)
    : window(window), input(input), overlay(overlay)
{
    // A click that brings the window to the front is a click too.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (controllers == Controllers::Now)
        StartControllers();
    // SDL starts with text input on; it belongs to input fields only.
    SDL_StopTextInput();
}

void SDLInput::StartControllers()
{
    if (controllersTried)
        return;
    controllersTried = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        controllersStarted = true;
    else
        LogWarning(std::string("game controllers are not available: ") + SDL_GetError());
}

SDLInput::~SDLInput()
{
    for (auto& [id, controller] : controllers)
        SDL_GameControllerClose(controller);
    if (controllersStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SDLInput::SetSource(Key key, long long source, bool held)
{
    std::set<long long>& who = holders[int(key)];
    if (held)
        who.insert(source);
    else
        who.erase(source);
    input.SetKey(key, !who.empty());
}

void SDLInput::ReleaseAll()
{
    for (int k = 0; k < int(Key::Count); ++k)
        if (!holders[k].empty())
        {
            holders[k].clear();
            input.SetKey(Key(k), false);
        }
}

void SDLInput::FollowFocus()
{
    const UISystem* ui = TheUISystem();
    InputField* field = ui ? ui->FocusedInputField() : nullptr;
    if (field && !(IsLive(field) && field->interactable && field->IsActiveAndEnabled()))
        field = nullptr;
    if (field == focused)
        return;
    focused = field;
    if (field)
    {
        // An input method shows its candidates next to the field, in window coordinates.
        if (Rect box; UIScreenRect(field->gameObject(), box))
        {
            const Rect pixels = CanvasFit::For(window.DrawableSize()).ToPixelRect(box);
            const glm::vec2 ratio = window.PixelRatio();
            SDL_Rect area{int(pixels.x / ratio.x), int(pixels.y / ratio.y), int(pixels.width / ratio.x),
                          int(pixels.height / ratio.y)};
            SDL_SetTextInputRect(&area);
#ifdef __EMSCRIPTEN__
            ShowPageKeyboard(area.x, area.y, area.w, area.h);
#endif
        }
        SDL_StartTextInput();
        if (overlay)
        {
            overlay->selectedAllIn = field->text.empty() ? nullptr : field;
            overlay->caretPhaseStart = Seconds();
        }
    }
    else
    {
        SDL_StopTextInput();
#ifdef __EMSCRIPTEN__
        HidePageKeyboard();
#endif
        if (overlay)
            overlay->selectedAllIn = nullptr;
    }
}

void SDLInput::OpenClickedDropdown(World& world)
{
    if (!releaseToCheck)
        return;
    releaseToCheck = false;
    if (!overlay)
        return;
    const UISystem* ui = world.ui;
    GameObject* selected = ui ? ui->SelectedObject() : nullptr;
    Dropdown* dropdown = selected ? selected->GetComponent<Dropdown>() : nullptr;
    if (!dropdown || !dropdown->interactable || !dropdown->IsActiveAndEnabled() || dropdown->options.empty())
        return;
    // A click: the press made it the selected widget, and the release was over it as well.
    const Component* hit = ui->HitTest(world, releasePoint);
    for (const GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->Parent())
        if (o == selected)
        {
            overlay->openDropdown = dropdown;
            overlay->hoveredOption = -1;
            return;
        }
}

// Far off the canvas: a release there reaches no widget, so it ends a press without a click.
constexpr glm::vec2 kNowhere{-1.0e5f, -1.0e5f};

bool SDLInput::AdvertTakesPointer(glm::vec2 point, bool held)
{
    if (!AdvertShowing() && !pressOnAdvert)
        return false;
    const bool onClose = AdvertCloseButtonRect().Contains(point);
    if (overlay)
        overlay->advertCloseHovered = onClose;
    if (held && !pressOnAdvert)
        pressOnAdvert = true;
    else if (!held && pressOnAdvert)
    {
        pressOnAdvert = false;
        if (onClose)
            CloseShowingAdvert();
    }
    return true;
}

void SDLInput::Pointer(glm::vec2 windowPoint, bool held)
{
    const glm::vec2 point = WindowToReference(windowPoint, window.Size(), window.DrawableSize());
    if (AdvertTakesPointer(point, held))
        return;
    Dropdown* open = overlay && IsLive(overlay->openDropdown) ? overlay->openDropdown : nullptr;
    if (overlay && !open)
        overlay->openDropdown = nullptr;
    if (open || pressOnList)
    {
        int hovered = -1;
        if (open)
        {
            const std::vector<Rect> rows = DropdownOptionRects(*open);
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].Contains(point))
                    hovered = int(i);
            overlay->hoveredOption = hovered;
        }
        if (held && !input.pointerHeld && !pressOnList)
        {
            pressOnList = true;   // taken by the list
            return;
        }
        if (pressOnList)
        {
            if (!held)
            {
                pressOnList = false;
                if (open && hovered >= 0)
                    open->SetValue(hovered);
                overlay->openDropdown = nullptr;
                overlay->hoveredOption = -1;
            }
            return;
        }
    }
    if (held && !input.pointerHeld && overlay && focused)
        overlay->selectedAllIn = nullptr;   // a press in or out of the field places the caret
    if (!held && input.pointerHeld)
    {
        releaseToCheck = true;
        releasePoint = point;
    }
    input.SetPointer(point, held);
}

void SDLInput::OtherFinger(const SDL_Event& event, bool held)
{
    const long long id = static_cast<long long>(event.tfinger.fingerId);
    const bool known = std::any_of(input.otherTouches.begin(), input.otherTouches.end(),
                                   [id](const TouchPointer& touch) { return touch.id == id && touch.held; });
    // A finger that comes down while an advert or an open list takes the pointer goes nowhere;
    // one already down still lifts.
    if (held && !known &&
        (AdvertShowing() || pressOnAdvert || pressOnList || (overlay && IsLive(overlay->openDropdown))))
        return;
    if (!held && !known)
        return;
    const glm::vec2 windowPoint = glm::vec2(event.tfinger.x, event.tfinger.y) * glm::vec2(window.Size());
    input.SetOtherTouch(id, WindowToReference(windowPoint, window.Size(), window.DrawableSize()), held);
}

void SDLInput::PumpEvents(World& world)
{
    // What the last frame did with the pointer: a drop-down clicked, a field given the keyboard.
    OpenClickedDropdown(world);
    FollowFocus();
    // An advert that has just come up takes over: the game lets go of every key and the pointer.
    const bool advert = AdvertShowing();
    if (advert && !advertSeen)
    {
        ReleaseAll();
        if (input.pointerHeld)
            input.SetPointer(kNowhere, false);
        input.ReleaseOtherTouches();
    }
    advertSeen = advert;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(world, event);
}

// One case per kind of SDL event: the window's, the pointer's and touch's, the keyboard's and text
// entry's, the game controllers'. Each is short; together they read as the input map, which is
// why they stay in one switch.
void SDLInput::Handle(World& world, const SDL_Event& event)
{
    const glm::vec2 windowSize(window.Size());
    Key key;
    switch (event.type)
    {
    case SDL_QUIT:
        world.Quit();
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            ReleaseAll();   // keys let go of elsewhere never send their release here
        break;

    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID && touchFinger < 0)
            Pointer({float(event.motion.x), float(event.motion.y)},
                    input.pointerHeld || pressOnList || pressOnAdvert);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
            touchFinger < 0)
            Pointer({float(event.button.x), float(event.button.y)}, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_FINGERDOWN:
        if (touchFinger < 0)
        {
            touchFinger = long(event.tfinger.fingerId);
            Pointer(glm::vec2(event.tfinger.x, event.tfinger.y) * windowSize, true);
        }
        else
            OtherFinger(event, true);
        break;
    case SDL_FINGERMOTION:
        if (long(event.tfinger.fingerId) == touchFinger)
            Pointer(glm::vec2(event.tfinger.x, event.tfinger.y) * windowSize, true);
        else
            OtherFinger(event, true);
        break;
    case SDL_FINGERUP:
        if (long(event.tfinger.fingerId) == touchFinger)
        {
            touchFinger = -1;
            Pointer(glm::vec2(event.tfinger.x, event.tfinger.y) * windowSize, false);
        }
        else
            OtherFinger(event, false);
        break;

    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Keycode code = event.key.keysym.sym;
        if (down && focused && IsLive(focused))
        {
            const bool selectAll = overlay && overlay->selectedAllIn == focused;
            if (code == SDLK_BACKSPACE)
            {
                if (selectAll)
                    focused->SetText("");
                else
                    focused->Backspace();
                if (overlay)
                {
                    overlay->selectedAllIn = nullptr;
                    overlay->caretPhaseStart = Seconds();
                }
            }
            else if ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && !event.key.repeat)
                focused->TypeText("\n");
            else if (code == SDLK_a && (event.key.keysym.mod & KMOD_CTRL) && overlay &&
                     !focused->text.empty())
                overlay->selectedAllIn = focused;
        }
        if (event.key.repeat)
            break;
        if (!KeyForKeycode(code, key) && !KeyForScancode(event.key.keysym.scancode, key))
            break;
        if (down && focused && !PassesWhileTyping(key))
            break;
        // The advert covers the game: the back key closes it, and nothing else reaches the game.
        if (down && AdvertShowing())
        {
            if (key == Key::Escape)
                CloseShowingAdvert();
            break;
        }
        if (down && key == Key::Escape && overlay && overlay->openDropdown)
            overlay->openDropdown = nullptr;
        SetSource(key, static_cast<long long>(code), down);
        break;
    }
    case SDL_TEXTINPUT:
        if (focused && IsLive(focused))
        {
            if (overlay && overlay->selectedAllIn == focused)
            {
                focused->SetText("");
                overlay->selectedAllIn = nullptr;
            }
            focused->TypeText(event.text.text);
            if (overlay)
                overlay->caretPhaseStart = Seconds();
        }
        break;

    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_IsGameController(event.cdevice.which))
            if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which))
            {
                const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (controllers.count(id))
                    SDL_GameControllerClose(c);
                else
                {
                    controllers[id] = c;
                    const char* name = SDL_GameControllerName(c);
                    Log(std::string("game controller connected: ") + (name ? name : "unnamed"));
                }
            }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers.find(event.cdevice.which); it != controllers.end())
        {
            SDL_GameControllerClose(it->second);
            controllers.erase(it);
            for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
                if (KeyForControllerButton(SDL_GameControllerButton(b), key))
                    SetSource(key, ControllerSource(event.cdevice.which, b), false);
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (KeyForControllerButton(SDL_GameControllerButton(event.cbutton.button), key))
        {
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            if (down && AdvertShowing())
            {
                if (key == Key::Escape)
                    CloseShowingAdvert();
                break;
            }
            if (down && key == Key::Escape && overlay && overlay->openDropdown)
                overlay->openDropdown = nullptr;
            SetSource(key, ControllerSource(event.cbutton.which, event.cbutton.button), down);
        }
        break;
    default:
        break;
    }
}
