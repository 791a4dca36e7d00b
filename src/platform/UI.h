#pragma once
// User-interface widgets: components on scene objects that carry a RectTransform.
//
// Placement is in reference pixels of a 1280 x 720 canvas, origin top-left, y down. Widgets work the
// same with or without a window: hit testing and events need no drawing, so a headless run, the
// script driver and tests press buttons exactly as a player's pointer would.
//
// Event delivery follows the pointer: the topmost raycast target under the pointer is hit (drawn last
// = on top: a later sibling or a deeper child), and the event goes to the first object from the hit
// up its parent chain that handles pointer events (Button, InputField, Dropdown, EventTrigger). So a
// label inside a button passes its hit on to the button, and an inactive button is never reached.
// Widgets below a WorldSpaceCanvas are drawn in the 3D scene and are never hit.

#include "platform/Object.h"
#include "platform/RichText.h"

#include <glm/glm.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

class Texture;
class World;
class Input;

inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;

struct Rect
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // Left and top edges inside, right and bottom edges outside, so neighbours never share a point.
    bool Contains(glm::vec2 point) const;
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Placement relative to the parent's rectangle (the canvas for a root): the anchors are fractions
// of the parent rectangle ((0,0) its top-left corner, (1,1) its bottom-right); the pivot is a
// fraction of this rectangle; anchoredPosition moves the pivot away from the anchor point and
// sizeDelta is the size beyond the distance between the anchors.
class RectTransform : public ComponentOf<RectTransform>
{
public:
    static constexpr const char* kKindName = "RectTransform";
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 30.0f};
    glm::vec2 pivot{0.5f, 0.5f};

    // This rectangle within a given parent rectangle.
    Rect RectIn(const Rect& parent) const;
    // On the canvas, through the parent chain.
    Rect ScreenRect() const;
    void Fields(FieldVisitor& v) override;
};

// The canvas rectangle (0, 0, 1280, 720).
Rect CanvasRect();
// The on-canvas rectangle of any object: its RectTransform's, or, without one, its parent's (an object
// without RectTransform fills its parent). False when neither the object nor an ancestor has a
// RectTransform: such an object is not part of the UI and is never hit.
bool UIScreenRect(const GameObject& object, Rect& out);

// ---------------------------------------------------------------- events

// Listeners come in two kinds. Persistent ones are set with the scene (builders, content) and are
// part of the widget's designer data: they are copied with a template and survive RemoveAllListeners.
// Run-time ones are added by code while the game runs: RemoveAllListeners drops them and a copy of
// the widget does not carry them (they may point at objects of the original's scene).
template<class... Args>
class UIEventBase
{
public:
    using Action = std::function<void(Args...)>;

    UIEventBase() = default;
    UIEventBase(const UIEventBase& other) : persistent(other.persistent) {}
    UIEventBase& operator=(const UIEventBase& other)
    {
        persistent = other.persistent;
        runtime.clear();
        return *this;
    }
    // Moving is the same event changing place, not a copy: it keeps everything.
    UIEventBase(UIEventBase&&) = default;
    UIEventBase& operator=(UIEventBase&&) = default;

    void AddListener(Action action) { runtime.push_back(std::move(action)); }
    void AddPersistentListener(Action action) { persistent.push_back(std::move(action)); }
    void RemoveAllListeners() { runtime.clear(); }
    // Persistent first, then run-time, each in the order added. A listener may add or remove
    // listeners (or destroy the widget): the call goes on with the lists as they were.
    void Invoke(Args... args) const
    {
        const std::vector<Action> calls = Snapshot();
        for (const Action& call : calls)
            if (call)
                call(args...);
    }
    size_t ListenerCount() const { return persistent.size() + runtime.size(); }
    size_t PersistentListenerCount() const { return persistent.size(); }

private:
    std::vector<Action> Snapshot() const
    {
        std::vector<Action> all = persistent;
        all.insert(all.end(), runtime.begin(), runtime.end());
        return all;
    }
    std::vector<Action> persistent;
    std::vector<Action> runtime;
};

class UIEvent : public UIEventBase<>
{
};
class UIStringEvent : public UIEventBase<const std::string&>
{
};
class UIIntEvent : public UIEventBase<int>
{
};
class UIFloatEvent : public UIEventBase<float>
{
};

// ---------------------------------------------------------------- drawable widgets

enum class Transition
{
    None,
    ColorTint,
    SpriteSwap
};

struct ColorBlock
{
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
    void Fields(FieldVisitor& v);
    bool operator==(const ColorBlock&) const = default;
};

struct SpriteState
{
    Texture* highlightedSprite = nullptr;
    Texture* pressedSprite = nullptr;
    Texture* selectedSprite = nullptr;
    Texture* disabledSprite = nullptr;
    void Fields(FieldVisitor& v);
};

// Base of drawable widgets. A raycast target takes pointer hits over its rectangle.
class Graphic : public Component
{
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    void Fields(FieldVisitor& v) override;
};

// Gives a drawable widget kind its copy and its name, as ComponentOf does for other components.
template<class T>
class GraphicOf : public Graphic
{
public:
    std::unique_ptr<Component> Clone() const override
    {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    const char* KindName() const override { return T::kKindName; }
    unsigned EntryPoints() const override { return EntryPointsOf<T>(); }
};

class Image : public GraphicOf<Image>
{
public:
    static constexpr const char* kKindName = "Image";
    enum class Type
    {
        Simple,
        Filled   // shows the fraction fillAmount of the picture, from the left
    };
    Texture* sprite = nullptr;
    Type type = Type::Simple;
    float fillAmount = 1.0f;   // [0, 1], used by Filled
    void Fields(FieldVisitor& v) override;
};

class RawImage : public GraphicOf<RawImage>
{
public:
    static constexpr const char* kKindName = "RawImage";
    Texture* texture = nullptr;
    void Fields(FieldVisitor& v) override;
};

class Text : public GraphicOf<Text>
{
public:
    static constexpr const char* kKindName = "Text";
    enum class Align
    {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    std::string text;
    int fontSize = 24;
    bool richText = true;
    Align alignment = Align::UpperLeft;

    // What the player reads: the text without its tags when richText is on.
    std::string DisplayedText() const;
    void Fields(FieldVisitor& v) override;
};

// ---------------------------------------------------------------- interactive widgets

class Button : public ComponentOf<Button>
{
public:
    static constexpr const char* kKindName = "Button";
    enum class State
    {
        Normal,
        Highlighted,
        Pressed,
        Selected,
        Disabled
    };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    Graphic* targetGraphic = nullptr;   // usually the Image on the same object
    UIEvent onClick;

    // The targetGraphic as Image, or else the Image on the same object (null without either).
    Image* image() const;
    // Disabled when not interactable; Pressed while the pointer that went down on it is held;
    // Selected after it was pressed until a press elsewhere; Highlighted while the pointer is over it.
    State CurrentState() const;
    // The tint multiplied onto the target graphic: the state's colour times colorMultiplier with
    // ColorTint, white with the other transitions.
    Color CurrentTint() const;
    // The picture shown: with SpriteSwap the state's sprite when it has one, else the image's own.
    Texture* CurrentSprite() const;
    void Fields(FieldVisitor& v) override;
};

class InputField : public ComponentOf<InputField>
{
public:
    static constexpr const char* kKindName = "InputField";
    std::string text;                // UTF-8
    int characterLimit = 0;          // in characters (code points); 0 = no limit
    Text* textComponent = nullptr;   // shows the text
    Text* placeholder = nullptr;     // shown while the text is empty
    bool interactable = true;
    UIStringEvent onValueChanged;
    UIStringEvent onEndEdit;

    // Sets the text (cut to characterLimit) and raises onValueChanged when it changed.
    void SetText(const std::string& value);
    // As a player typing: appends character by character, a multi-byte UTF-8 sequence as one
    // character, one onValueChanged per character taken. Characters past characterLimit, control
    // characters and broken UTF-8 bytes are dropped; a newline ends the edit (onEndEdit). Nothing
    // happens when the field is not interactable.
    void TypeText(const std::string& utf8);
    // Removes the last character (all of its bytes) and raises onValueChanged.
    void Backspace();
    // Raises onEndEdit with the current text.
    void EndEdit();
    // Shows the text and placeholder as the fields stand when the object is created.
    void OnCreate() override;
    void Fields(FieldVisitor& v) override;

private:
    void Refresh();
};

class Dropdown : public ComponentOf<Dropdown>
{
public:
    static constexpr const char* kKindName = "Dropdown";
    std::vector<std::string> options;
    int value = 0;
    bool interactable = true;
    Text* captionText = nullptr;   // shows the chosen option
    UIIntEvent onValueChanged;

    // Clamps to the options, and raises onValueChanged when the value changed.
    void SetValue(int newValue);
    void SetValueWithoutNotify(int newValue);
    void Fields(FieldVisitor& v) override;
};

// A horizontal slider: a value between minValue and maxValue, set by pressing on its rectangle or
// dragging along it (left is minValue), and shown by a filled image whose fill follows the value.
// Its object needs a raycast target (a track image, say) to take the pointer.
class Slider : public ComponentOf<Slider>
{
public:
    static constexpr const char* kKindName = "Slider";
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 1.0f;
    bool interactable = true;
    Image* fillImage = nullptr;   // its fillAmount shows where the value stands
    UIFloatEvent onValueChanged;

    // Clamps between the ends, shows it, and raises onValueChanged when it changed.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    // Where the value stands between the ends, in [0, 1].
    float NormalizedValue() const;
    // The value under a canvas point on the slider's rectangle (as SetValue).
    void SetValueAt(glm::vec2 canvasPoint);
    void OnCreate() override;
    void Fields(FieldVisitor& v) override;
};

// Pointer-down and pointer-up hooks. The up goes to the trigger that got the down, wherever the
// pointer is released.
class EventTrigger : public ComponentOf<EventTrigger>
{
public:
    static constexpr const char* kKindName = "EventTrigger";
    UIEvent onPointerDown;
    UIEvent onPointerUp;
};

// A component that also derives from this filters the pointer hits on its object: where it answers
// false the object is not hit and the pointer reaches what lies below.
class PointerHitFilter
{
public:
    virtual ~PointerHitFilter() = default;
    virtual bool IsHitValid(glm::vec2 screenPoint) const = 0;
};

// UTF-8 helpers used by the input field.
size_t Utf8CharacterCount(const std::string& text);

// ---------------------------------------------------------------- the system

class UISystem
{
public:
    // Called at frame start: pointer-down, pointer-up and click on the widgets under the pointer, and
    // the hover state. A frame without a press or a release only notes where the pointer is: the
    // widget under it is looked for when HoveredObject asks, so the tree is walked only for a
    // question, and the answer still follows a widget that moved or appeared under a still pointer.
    void ProcessPointer(World& world, const Input& input);
    // Topmost raycast target under a canvas point, or null. Raycast targets are enabled Graphics with
    // raycastTarget on, and interactive widgets on objects without a Graphic; an object must be
    // active in hierarchy and every enabled PointerHitFilter on it must accept the point.
    Component* HitTest(World& world, glm::vec2 point) const;

    // Driver and test helpers acting like the pointer on the centre of the widget's rectangle (what
    // covers the widget there takes the pointer, as it would a player's). True when the pointer
    // reached the widget's own object.
    bool Click(Component& widget);
    bool PointerDown(Component& widget);
    bool PointerUp(Component& widget);

    // The pointer acting at a canvas point, as ProcessPointer does.
    void PointerDownAt(World& world, glm::vec2 point);
    void PointerUpAt(World& world, glm::vec2 point);
    void PointerMoveTo(World& world, glm::vec2 point);
    // A finger besides the primary pointer's (Input::otherTouches) going down and up.
    void OtherTouchDownAt(World& world, long long id, glm::vec2 point);
    void OtherTouchUpAt(World& world, long long id, glm::vec2 point);

    // Widget state (null when none or no longer live).
    GameObject* PressedObject() const;    // got the down of the pointer now held
    GameObject* HoveredObject() const;    // under the pointer (of the current world)
    GameObject* SelectedObject() const;   // last pressed interactive widget
    InputField* FocusedInputField() const;
    // Forgets pressed, hovered and selected widgets.
    void Reset();

    // Called with every button that clicks, before the button's own listeners: one place for a
    // scene to give all its buttons a sound. Empty by default; whoever sets it clears it again.
    std::function<void(Button&)> onButtonClicked;

private:
    GameObject* HandlerAt(World& world, glm::vec2 point) const;
    // Moves the slider on the held object, if it has one, to the point.
    void DragSlider(GameObject* held, glm::vec2 point);
    GameObject* pressed = nullptr;
    mutable GameObject* hovered = nullptr;
    mutable bool hoverPending = false;   // hovered is to be found at hoverPoint
    glm::vec2 hoverPoint{0.0f};
    GameObject* selected = nullptr;
    std::map<long long, GameObject*> otherPressed;   // what each other finger went down on
};

// The current world's UI system (World::ui), or null when it has none.
UISystem* TheUISystem();
// Makes ui the world's UI system and hooks it into the world's frame start (pointer events from
// world.input when set). Call once per world; ui must outlive the world's frames.
void InstallUISystem(World& world, UISystem& ui);
