/*
 * Places widgets on the reference canvas, keeps their values in step with what displays them, and
 * turns pointer input into widget events. InstallUISystem hooks ProcessPointer into the world's
 * frame start; from there presses and releases go through HandlerAt, which hit-tests the tree from
 * its roots and climbs from the hit to an object that handles pointers. The system remembers the
 * pressed, hovered and selected objects as raw pointers between frames, so its accessors check
 * that they are still live before handing them out. Button derives its state, tint and sprite from
 * those accessors on demand and stores none of them. The text field, drop-down and slider update
 * their display first and raise their change event afterwards, so a listener sees both in
 * agreement.
 */
#include "platform/UI.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/WorldSpaceCanvas.h"

#include <algorithm>
#include <memory>

// ---------------------------------------------------------------- placement

bool Rect::Contains(glm::vec2 point) const
{
    return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
}

Rect CanvasRect()
{
    return Rect{0.0f, 0.0f, kReferenceWidth, kReferenceHeight};
}

Rect RectTransform::RectIn(const Rect& parent) const
{
    // With the default anchors, pivot and 100 x 30 sizeDelta on the 1280 x 720 canvas, both anchor
    // points are (640, 360), so the result is (590, 345, 100, 30). With anchors (0,0) and (1,1)
    // and a sizeDelta of (-20, -20) the rectangle stretches with its parent: the size is 1260 x
    // 700, the pivot point stays at (640, 360) and the corner lands at (10, 10).
    const glm::vec2 parentMin{parent.x, parent.y};
    const glm::vec2 parentSize{parent.width, parent.height};
    const glm::vec2 anchorLow = parentMin + anchorMin * parentSize;
    const glm::vec2 anchorHigh = parentMin + anchorMax * parentSize;
    const glm::vec2 size = anchorHigh - anchorLow + sizeDelta;
    const glm::vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    const glm::vec2 min = pivotPoint - size * pivot;
    return Rect{min.x, min.y, size.x, size.y};
}

static Rect ParentRectOf(const GameObject& object)
{
    // Recurses with UIScreenRect and RectTransform::ScreenRect, one step up the parent chain at a
    // time. The canvas stands in both for a root object and for a chain of ancestors that has no
    // RectTransform at all.
    Rect parent;
    if (object.Parent() && UIScreenRect(*object.Parent(), parent))
        return parent;
    return CanvasRect();
}

Rect RectTransform::ScreenRect() const
{
    if (!HasOwner())
        return RectIn(CanvasRect());
    return RectIn(ParentRectOf(gameObject()));
}

bool UIScreenRect(const GameObject& object, Rect& out)
{
    if (const RectTransform* rt = object.GetComponent<RectTransform>())
    {
        out = rt->ScreenRect();
        return true;
    }
    if (object.Parent())
        return UIScreenRect(*object.Parent(), out);
    return false;
}

void RectTransform::Fields(FieldVisitor& v)
{
    // Fractions of a rectangle, and reference pixels (the canvas is 1280 x 720).
    v.Field("anchorMin", anchorMin, {0, 1});
    v.Field("anchorMax", anchorMax, {0, 1});
    v.Field("anchoredPosition", anchoredPosition, {-10000, 10000});
    v.Field("sizeDelta", sizeDelta, {-10000, 10000});
    v.Field("pivot", pivot, {0, 1});
}

// ---------------------------------------------------------------- drawable widgets

void ColorBlock::Fields(FieldVisitor& v)
{
    v.Field("normalColor", normalColor);
    v.Field("highlightedColor", highlightedColor);
    v.Field("pressedColor", pressedColor);
    v.Field("selectedColor", selectedColor);
    v.Field("disabledColor", disabledColor);
    v.Field("colorMultiplier", colorMultiplier, {1, 5});
    v.Field("fadeDuration", fadeDuration, {0, 10});
}

void SpriteState::Fields(FieldVisitor& v)
{
    v.Field("highlightedSprite", highlightedSprite);
    v.Field("pressedSprite", pressedSprite);
    v.Field("selectedSprite", selectedSprite);
    v.Field("disabledSprite", disabledSprite);
}

void Graphic::Fields(FieldVisitor& v)
{
    v.Field("color", color);
    v.Field("raycastTarget", raycastTarget);
}

void Image::Fields(FieldVisitor& v)
{
    // The override replaces the base version, so the base has to be called by name; without it
    // color and raycastTarget would not be visited for this kind.
    Graphic::Fields(v);
    v.Field("sprite", sprite);
    v.Field("type", type, Between(Type::Simple, Type::Filled));
    v.Field("fillAmount", fillAmount, {0, 1});
}

void RawImage::Fields(FieldVisitor& v)
{
    Graphic::Fields(v);
    v.Field("texture", texture);
}

std::string Text::DisplayedText() const
{
    return richText ? StripRichText(text) : text;
}

void Text::Fields(FieldVisitor& v)
{
    Graphic::Fields(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize, {1, 300});   // pixels of the reference canvas
    v.Field("richText", richText);
    v.Field("alignment", alignment, Between(Align::UpperLeft, Align::LowerRight));
}

// ---------------------------------------------------------------- button

Image* Button::image() const
{
    // targetGraphic may be any Graphic, a Text for instance, so the cast can fail; a graphic that
    // is gone or is not an Image falls back to the Image on the button's own object.
    if (IsLive(targetGraphic))
        if (Image* img = dynamic_cast<Image*>(targetGraphic))
            return img;
    return HasOwner() ? gameObject().GetComponent<Image>() : nullptr;
}

Button::State Button::CurrentState() const
{
    // The order of the tests is the priority. A button just pressed is usually pressed, selected
    // and hovered at once and reports Pressed; after the release it reports Selected even with the
    // pointer still over it.
    if (!interactable)
        return State::Disabled;
    if (!HasOwner())
        return State::Normal;
    const UISystem* ui = TheUISystem();
    const GameObject* self = &gameObject();
    if (ui->PressedObject() == self)
        return State::Pressed;
    if (ui->SelectedObject() == self)
        return State::Selected;
    if (ui->HoveredObject() == self)
        return State::Highlighted;
    return State::Normal;
}

Color Button::CurrentTint() const
{
    if (transition != Transition::ColorTint)
        return Color{1, 1, 1, 1};
    Color c = colors.normalColor;
    switch (CurrentState())
    {
    case State::Normal:
        break;
    case State::Highlighted:
        c = colors.highlightedColor;
        break;
    case State::Pressed:
        c = colors.pressedColor;
        break;
    case State::Selected:
        c = colors.selectedColor;
        break;
    case State::Disabled:
        c = colors.disabledColor;
        break;
    }
    // Alpha is scaled along with the colour and nothing is clamped: a multiplier of 2 turns the
    // default disabled colour (0.78, 0.78, 0.78, 0.5) into (1.56, 1.56, 1.56, 1).
    const float m = colors.colorMultiplier;
    return Color{c.r * m, c.g * m, c.b * m, c.a * m};
}

Texture* Button::CurrentSprite() const
{
    const Image* img = image();
    Texture* own = img ? img->sprite : nullptr;
    if (transition != Transition::SpriteSwap)
        return own;
    Texture* swapped = nullptr;
    switch (CurrentState())
    {
    case State::Normal:
        break;
    case State::Highlighted:
        swapped = spriteState.highlightedSprite;
        break;
    case State::Pressed:
        swapped = spriteState.pressedSprite;
        break;
    case State::Selected:
        swapped = spriteState.selectedSprite;
        break;
    case State::Disabled:
        swapped = spriteState.disabledSprite;
        break;
    }
    // A state without a sprite of its own keeps the image's picture. The result is still null when
    // there is no image, or when the image has no sprite.
    return swapped ? swapped : own;
}

void Button::Fields(FieldVisitor& v)
{
    v.Field("interactable", interactable);
    v.Field("transition", transition, Between(Transition::None, Transition::SpriteSwap));
    v.Field("colors", colors);
    v.Field("spriteState", spriteState);
    v.Field("targetGraphic", targetGraphic);
}

// ---------------------------------------------------------------- UTF-8

// Length of the well-formed UTF-8 sequence at pos, or 0 for a broken one (bad lead or continuation
// byte, cut short, overlong form, surrogate, past U+10FFFF).
static size_t Utf8SequenceLength(const std::string& s, size_t pos)
{
    const auto byte = [&](size_t i)
    {
        return static_cast<unsigned char>(s[i]);
    };
    const unsigned char lead = byte(pos);
    size_t length = 0;
    // Only the second byte needs a narrower range, and only after four leads. After E0 a byte
    // below A0 would encode less than U+0800 (overlong), and after ED a byte above 9F would give a
    // surrogate, as ED A0 80 is U+D800. After F0 a byte below 90 would be overlong again, and
    // after F4 a byte above 8F would pass U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;   // allowed range of the second byte
    if (lead < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. Continuation
    // bytes 80 to BF match no branch and end in the final 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    // Must come before the reads of the following bytes, which would otherwise run past the end of
    // the text. A text ending in E2 82 fails here, and Utf8Step then counts those two bytes as two
    // characters.
    if (pos + length > s.size())
        return 0;
    if (byte(pos + 1) < low || byte(pos + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
    return length;
}

// A broken byte counts as one character of its own, so counting and cutting never split a sequence.
static size_t Utf8Step(const std::string& s, size_t pos)
{
    const size_t length = Utf8SequenceLength(s, pos);
    return length == 0 ? 1 : length;
}

size_t Utf8CharacterCount(const std::string& text)
{
    size_t count = 0;
    // Utf8Step returns at least 1, so the loop ends on malformed text too.
    for (size_t i = 0; i < text.size(); i += Utf8Step(text, i))
        ++count;
    return count;
}

static std::string Utf8Prefix(const std::string& text, size_t characters)
{
    // The cut is measured in bytes but counted in characters: for "aéb" and a limit of 2 the end
    // moves from 0 to 1 to 3, keeping "aé". A text shorter than the limit comes back whole.
    size_t end = 0;
    for (size_t n = 0; n < characters && end < text.size(); ++n)
        end += Utf8Step(text, end);
    return text.substr(0, end);
}

// ---------------------------------------------------------------- input field

void InputField::Refresh()
{
    // Both references are optional and may point to widgets destroyed since, hence the checks. The
    // placeholder is switched through its enabled flag, so its object stays active.
    if (IsLive(textComponent))
        textComponent->text = text;
    if (IsLive(placeholder))
        placeholder->enabled = text.empty();
}

void InputField::SetText(const std::string& value)
{
    // The comparison is made after the cut, so with a limit of 3 setting "abcd" over "abc" raises
    // no event. Listeners get the local copy, which stays unchanged even if one of them sets the
    // text again. Unlike TypeText, this works on a field that is not interactable.
    const std::string next = characterLimit > 0 ? Utf8Prefix(value, size_t(characterLimit)) : value;
    const bool changed = next != text;
    text = next;
    Refresh();
    if (changed)
        onValueChanged.Invoke(next);
}

void InputField::TypeText(const std::string& utf8)
{
    if (!interactable)
        return;
    size_t i = 0;
    while (i < utf8.size())
    {
        const size_t length = Utf8SequenceLength(utf8, i);
        if (length == 0)
        {
            ++i;   // a broken byte is not a character a keyboard sends
            continue;
        }
        const std::string character = utf8.substr(i, length);
        i += length;
        const unsigned char first = static_cast<unsigned char>(character[0]);
        // Tested ahead of the control characters, since a newline is below 0x20 and would be
        // dropped there. Typing goes on after it: the rest of the string is still appended.
        if (character == "\n")
        {
            EndEdit();
            continue;
        }
        if (length == 1 && (first < 0x20 || first == 0x7F))
            continue;
        // Counted afresh for each character, because a listener may have changed the text in
        // between. With a limit of 3 and the text "ab", typing "cd" and a newline takes the c,
        // drops the d and then raises onEndEdit with "abc".
        if (characterLimit > 0 && Utf8CharacterCount(text) >= size_t(characterLimit))
            continue;
        text += character;
        Refresh();
        // The event passes its argument by reference, so a copy is handed over; a listener that
        // changes the field would otherwise change the value under the listeners after it.
        const std::string now = text;
        onValueChanged.Invoke(now);
    }
}

void InputField::Backspace()
{
    if (!interactable || text.empty())
        return;
    // Walks from the front, because the start of the last character depends on how the bytes
    // before it were grouped. For "aé" (61 C3 A9) last ends at 1, and erasing from there leaves
    // "a".
    size_t last = 0;
    for (size_t i = 0; i < text.size(); i += Utf8Step(text, i))
        last = i;
    text.erase(last);
    Refresh();
    const std::string now = text;
    onValueChanged.Invoke(now);
}

void InputField::EndEdit()
{
    const std::string now = text;
    onEndEdit.Invoke(now);
}

void InputField::OnCreate()
{
    Refresh();
}

void InputField::Fields(FieldVisitor& v)
{
    v.Field("text", text);
    v.Field("characterLimit", characterLimit, {0, 1000});
    v.Field("textComponent", textComponent);
    v.Field("placeholder", placeholder);
    v.Field("interactable", interactable);
}

// ---------------------------------------------------------------- drop-down

static int ClampOption(int value, size_t optionCount)
{
    // An empty list needs its own answer: the upper bound would be -1, and std::clamp requires the
    // lower bound not to exceed the upper. With three options, 7 becomes 2 and -4 becomes 0.
    if (optionCount == 0)
        return 0;
    return std::clamp(value, 0, int(optionCount) - 1);
}

void Dropdown::SetValueWithoutNotify(int newValue)
{
    value = ClampOption(newValue, options.size());
    // With no options the value is 0, which is not below the size of 0, so the caption is emptied
    // rather than an option read out of range.
    if (IsLive(captionText))
        captionText->text = value < int(options.size()) ? options[size_t(value)] : std::string();
}

void Dropdown::SetValue(int newValue)
{
    const int before = value;
    SetValueWithoutNotify(newValue);
    // Compared after clamping: asking for 7 while the last of three options is already chosen
    // raises nothing.
    if (value != before)
        onValueChanged.Invoke(value);
}

void Dropdown::Fields(FieldVisitor& v)
{
    v.Field("options", options);
    v.Field("value", value, {0, double(kMaxContentListLength - 1)});   // an index into the options
    v.Field("interactable", interactable);
    v.Field("captionText", captionText);
}

void Slider::SetValueWithoutNotify(float newValue)
{
    // The ends may be given in reverse, which makes the slider run from high to low, while
    // std::clamp needs them in order. An infinite or NaN input becomes the lower bound, so it
    // never reaches the stored value or the fill.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value = std::isfinite(newValue) ? std::clamp(newValue, lo, hi) : lo;
    if (IsLive(fillImage))
        fillImage->fillAmount = NormalizedValue();
}

void Slider::SetValue(float newValue)
{
    const float before = value;
    SetValueWithoutNotify(newValue);
    if (value != before)
        onValueChanged.Invoke(value);
}

float Slider::NormalizedValue() const
{
    // Works for reversed ends as well: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75. Equal
    // ends give 0 instead of a division by zero.
    return maxValue != minValue ? std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f) : 0.0f;
}

void Slider::SetValueAt(glm::vec2 canvasPoint)
{
    Rect rect;
    // A rectangle without width has no left-to-right position to measure, and the division below
    // would fail on it, so the value is left alone.
    if (!UIScreenRect(gameObject(), rect) || rect.width <= 0.0f)
        return;
    // Only x counts, and a point beyond either end is held at that end, so a drag may leave the
    // rectangle. On a slider at x 100 with width 200 and ends 0 and 10, a point at x 150 gives
    // 0.25 and sets 2.5.
    const float t = std::clamp((canvasPoint.x - rect.x) / rect.width, 0.0f, 1.0f);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::OnCreate()
{
    // Brings the initial value within the ends and sets the fill to match, without raising
    // onValueChanged for a change nobody made.
    SetValueWithoutNotify(value);
}

void Slider::Fields(FieldVisitor& v)
{
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("value", value);
    v.Field("interactable", interactable);
    v.Field("fillImage", fillImage);
}

// ---------------------------------------------------------------- hit testing

namespace
{
bool HandlesPointer(const Component* c)
{
    // Interactability is not asked here: a disabled button still takes the pointer, which
    // therefore does not pass on to a handler further up the chain.
    return dynamic_cast<const Button*>(c) || dynamic_cast<const InputField*>(c) ||
           dynamic_cast<const Dropdown*>(c) || dynamic_cast<const EventTrigger*>(c) ||
           dynamic_cast<const Slider*>(c);
}

// Widgets that stay selected after a press (the input field then takes the keyboard).
bool IsInteractableSelectable(const Component* c)
{
    // EventTrigger and Slider are absent, so pressing an object that has only those leaves nothing
    // selected.
    if (const Button* b = dynamic_cast<const Button*>(c))
        return b->interactable;
    if (const InputField* f = dynamic_cast<const InputField*>(c))
        return f->interactable;
    if (const Dropdown* d = dynamic_cast<const Dropdown*>(c))
        return d->interactable;
    return false;
}

bool HasPointerHandler(const GameObject& object)
{
    for (const auto& c : object.Components())
        if (c->enabled && HandlesPointer(c.get()))
            return true;
    return false;
}

// The object's raycast target at a point inside its rectangle, or null.
Component* TargetOn(const GameObject& object, glm::vec2 point)
{
    // Among several eligible graphics the last in component order wins. hasGraphic is set even by
    // a graphic that is disabled or has raycastTarget off, so turning those off really stops the
    // object from being hit instead of opening the fallback for undrawn widgets.
    Component* target = nullptr;
    bool hasGraphic = false;
    for (const auto& c : object.Components())
        if (const Graphic* g = dynamic_cast<const Graphic*>(c.get()))
        {
            hasGraphic = true;
            if (g->enabled && g->raycastTarget)
                target = c.get();
        }
    // A widget drawn by nothing still takes the pointer over its rectangle.
    if (!hasGraphic)
        for (const auto& c : object.Components())
            if (c->enabled && HandlesPointer(c.get()))
                target = c.get();
    if (!target)
        return nullptr;
    // One refusal is enough to reject the point. FindTopmost then keeps its earlier target, which
    // is how the pointer reaches what lies below.
    for (const auto& c : object.Components())
        if (const PointerHitFilter* filter = dynamic_cast<const PointerHitFilter*>(c.get()))
            if (c->enabled && !filter->IsHitValid(point))
                return nullptr;
    return target;
}

// Walks the tree in drawing order (parent before children, children in order); the last target
// found is drawn on top.
void FindTopmost(const GameObject& object, const Rect& parentRect, bool parentIsUI, glm::vec2 point,
                 Component*& best)
{
    // Widgets drawn in the 3D scene are not under the pointer's canvas.
    if (object.IsDestroyed() || !object.ActiveSelf() || WorldCanvasOn(object))
        return;
    // Rectangles are passed down the walk rather than looked up through UIScreenRect, which would
    // climb the parent chain again for each object. An object without a RectTransform hands on its
    // parent's rectangle, and isUI stays false until the first RectTransform on the way down.
    Rect rect = parentRect;
    bool isUI = parentIsUI;
    if (const RectTransform* rt = object.GetComponent<RectTransform>())
    {
        rect = rt->RectIn(parentRect);
        isUI = true;
    }
    if (isUI && rect.Contains(point))
        if (Component* target = TargetOn(object, point))
            best = target;
    // Children are visited even when the point is outside this rectangle, since a child may extend
    // beyond its parent.
    for (const GameObject* child : object.Children())
        FindTopmost(*child, rect, isUI, point, best);
}

GameObject* Live(GameObject* object)
{
    return IsLive(object) ? object : nullptr;
}
}   // namespace

Component* UISystem::HitTest(World& world, glm::vec2 point) const
{
    Component* best = nullptr;
    // Starts at the roots only, as FindTopmost reaches the rest. All roots share best, so a hit in
    // a later root replaces one in an earlier root.
    for (const GameObject* object : world.Objects())
        if (!object->Parent())
            FindTopmost(*object, CanvasRect(), false, point, best);
    return best;
}

// The first object from the hit up its parent chain that handles pointer events.
GameObject* UISystem::HandlerAt(World& world, glm::vec2 point) const
{
    const Component* hit = HitTest(world, point);
    if (!hit)
        return nullptr;
    for (GameObject* o = &hit->gameObject(); o; o = o->Parent())
        if (HasPointerHandler(*o))
            return o;
    return nullptr;
}

namespace
{
// The pointer-down handlers of the object a pointer went down on.
void PressOn(GameObject& target)
{
    // Copied first: a handler may add components to the object.
    std::vector<EventTrigger*> triggers;
    for (const auto& c : target.Components())
        if (EventTrigger* t = dynamic_cast<EventTrigger*>(c.get()); t && t->enabled)
            triggers.push_back(t);
    // Checked again just before each call, because an earlier handler may have destroyed, disabled
    // or hidden this trigger.
    for (EventTrigger* t : triggers)
        if (IsLive(t) && t->IsActiveAndEnabled())
            t->onPointerDown.Invoke();
}

// A pointer that went down on `down` comes up over `target`: the pointer-up handlers of `down`,
// then its button's click when both are the same widget (heard first by `clicked`, when set).
void ReleaseOn(GameObject* down, GameObject* target, const std::function<void(Button&)>& clicked)
{
    // A widget hidden or destroyed while it was held gets neither its pointer-up handlers nor a
    // click.
    if (!down || !down->ActiveInHierarchy())
        return;

    std::vector<EventTrigger*> triggers;
    for (const auto& c : down->Components())
        if (EventTrigger* t = dynamic_cast<EventTrigger*>(c.get()); t && t->enabled)
            triggers.push_back(t);
    for (EventTrigger* t : triggers)
        if (IsLive(t) && t->IsActiveAndEnabled())
            t->onPointerUp.Invoke();

    // A click is a press and a release on the same widget; the up handlers may have hidden it.
    if (target != down || !IsLive(down) || !down->ActiveInHierarchy())
        return;
    if (Button* button = down->GetComponent<Button>();
        button && button->IsActiveAndEnabled() && button->interactable)
    {
        if (clicked)
            clicked(*button);
        button->onClick.Invoke();
    }
}
}   // namespace

void UISystem::PointerDownAt(World& world, glm::vec2 point)
{
    GameObject* target = HandlerAt(world, point);
    // The state is set before any handler runs, so a handler that asks for the pressed or selected
    // object already sees this press. Clearing the selection first is what lets a press on empty
    // space, or on a widget that cannot be selected, take the focus away from an input field.
    pressed = target;
    hovered = target;
    hoverPending = false;
    selected = nullptr;
    if (!target)
        return;
    for (const auto& c : target->Components())
        if (c->enabled && IsInteractableSelectable(c.get()))
            selected = target;
    PressOn(*target);
    // Pressing a slider moves it at once; PointerMoveTo is not called on a frame with a press, so
    // the jump to the pressed point happens here.
    DragSlider(target, point);
}

void UISystem::PointerUpAt(World& world, glm::vec2 point)
{
    // The pressed object is taken and cleared first, so handlers and click listeners already see
    // the pointer as lifted. The target is found before ReleaseOn runs, so the click is judged by
    // what lay under the pointer before the up handlers changed anything.
    GameObject* down = Live(pressed);
    pressed = nullptr;
    GameObject* target = HandlerAt(world, point);
    hovered = target;
    hoverPending = false;
    ReleaseOn(down, target, onButtonClicked);
}

void UISystem::OtherTouchDownAt(World& world, long long id, glm::vec2 point)
{
    GameObject* target = HandlerAt(world, point);
    // A press on nothing is stored as null, which also overwrites whatever an earlier touch with
    // the same id had left.
    otherPressed[id] = target;
    if (target)
        PressOn(*target);
}

void UISystem::OtherTouchUpAt(World& world, long long id, glm::vec2 point)
{
    const auto it = otherPressed.find(id);
    GameObject* down = it == otherPressed.end() ? nullptr : Live(it->second);
    // Erased before the handlers run, so the entry is gone even if they reset the system. A
    // release with no recorded press has a null down, and ReleaseOn ignores it.
    if (it != otherPressed.end())
        otherPressed.erase(it);
    ReleaseOn(down, HandlerAt(world, point), onButtonClicked);
}

void UISystem::PointerMoveTo(World&, glm::vec2 point)
{
    // The hover is looked for when it is asked for, at the pointer's last place.
    hoverPoint = point;
    hoverPending = true;
    // A slider held follows the pointer wherever it goes.
    DragSlider(Live(pressed), point);
}

void UISystem::DragSlider(GameObject* held, glm::vec2 point)
{
    if (!held || !held->ActiveInHierarchy())
        return;
    if (Slider* slider = held->GetComponent<Slider>();
        slider && slider->IsActiveAndEnabled() && slider->interactable)
        slider->SetValueAt(point);
}

void UISystem::ProcessPointer(World& world, const Input& input)
{
    const glm::vec2 p = input.pointerPosition;
    const bool wentDown = input.pointerPressedThisFrame;
    const bool wentUp = input.pointerReleasedThisFrame;
    // Both flags are set in two different cases, and pointerHeld tells them apart: still held
    // means the old press ended and a new one began, not held means a tap that started and
    // finished within the frame. In the wrong order, the first case would release the new press at
    // once and leave nothing held.
    if (wentDown && wentUp && input.pointerHeld)
    {
        // Released and pressed again within one frame.
        PointerUpAt(world, p);
        PointerDownAt(world, p);
    }
    else
    {
        // A tap shorter than a frame is a press then a release.
        if (wentDown)
            PointerDownAt(world, p);
        if (wentUp)
            PointerUpAt(world, p);
    }
    if (!wentDown && !wentUp)
        PointerMoveTo(world, p);

    // Every other finger acts on its own widget: the press and release handlers and the click,
    // without taking the hover or the selection, which follow the primary pointer.
    for (const TouchPointer& touch : input.otherTouches)
    {
        if (touch.pressedThisFrame && touch.releasedThisFrame && touch.held)
            OtherTouchUpAt(world, touch.id, touch.position);
        if (touch.pressedThisFrame)
            OtherTouchDownAt(world, touch.id, touch.position);
        if (touch.releasedThisFrame && !touch.held)
            OtherTouchUpAt(world, touch.id, touch.position);
    }
}

namespace
{
// Where a helper puts the pointer for a widget, and whether the pointer there reaches it.
struct HelperAim
{
    bool valid = false;
    glm::vec2 point{0.0f};
};

HelperAim AimAt(const Component& widget)
{
    HelperAim aim;
    if (!IsLive(&widget) || !HasWorld() || !widget.gameObject().ActiveInHierarchy())
        return aim;
    Rect rect;
    if (!UIScreenRect(widget.gameObject(), rect))
        return aim;
    aim.valid = true;
    aim.point = rect.Center();
    return aim;
}
}   // namespace

bool UISystem::PointerDown(Component& widget)
{
    const HelperAim aim = AimAt(widget);
    if (!aim.valid)
        return false;
    World& world = TheWorld();
    GameObject* self = &widget.gameObject();
    const Component* hit = HitTest(world, aim.point);
    // Worked out before PointerDownAt, whose handlers may move or hide widgets. The first test
    // also accepts a plain graphic that handles nothing itself, where HandlerAt would name an
    // ancestor. The press is delivered either way, to whatever covers the point.
    const bool reached = (hit && &hit->gameObject() == self) || HandlerAt(world, aim.point) == self;
    PointerDownAt(world, aim.point);
    return reached;
}

bool UISystem::PointerUp(Component& widget)
{
    const HelperAim aim = AimAt(widget);
    if (!aim.valid)
    {
        // The widget went away while held: the pointer still lifts.
        pressed = nullptr;
        return false;
    }
    World& world = TheWorld();
    GameObject* self = &widget.gameObject();
    const Component* hit = HitTest(world, aim.point);
    const bool reached = (hit && &hit->gameObject() == self) || HandlerAt(world, aim.point) == self;
    PointerUpAt(world, aim.point);
    return reached;
}

bool UISystem::Click(Component& widget)
{
    // The answer comes from the press alone, as a handler may well hide the widget before the
    // release.
    const bool reached = PointerDown(widget);
    PointerUp(widget);
    return reached;
}

GameObject* UISystem::PressedObject() const
{
    return Live(pressed);
}

GameObject* UISystem::HoveredObject() const
{
    // Resolved at most once after each PointerMoveTo, then kept; the members are mutable so that
    // this const query can store the answer. If this system does not belong to the current world,
    // the search stays pending and the last known object is returned, provided it is live.
    if (hoverPending && HasWorld() && TheWorld().ui == this)
    {
        hovered = HandlerAt(TheWorld(), hoverPoint);
        hoverPending = false;
    }
    return Live(hovered);
}

GameObject* UISystem::SelectedObject() const
{
    return Live(selected);
}

InputField* UISystem::FocusedInputField() const
{
    GameObject* s = SelectedObject();
    return s ? s->GetComponent<InputField>() : nullptr;
}

void UISystem::Reset()
{
    pressed = nullptr;
    hovered = nullptr;
    hoverPending = false;
    selected = nullptr;
    otherPressed.clear();
}

UISystem* TheUISystem()
{
    return HasWorld() ? TheWorld().ui : nullptr;
}

void InstallUISystem(World& world, UISystem& ui)
{
    // Drops pointers to objects of a world the system served before. Each call adds another hook,
    // so installing twice on one world would handle every pointer event twice.
    ui.Reset();
    world.ui = &ui;
    world.frameStartHooks.push_back(
        [&world, &ui]
        {
            // Read anew each frame, so the input may be attached or removed after the
            // installation.
            if (world.input)
                ui.ProcessPointer(world, *world.input);
        });
}
