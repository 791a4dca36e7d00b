// UI widgets without a window: placement, hit testing, pointer events, listeners, template copies,
// typing into input fields.
#include "platform/UI.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Accepts pointer hits left of a canvas x only (a non-rectangular button, say).
class LeftOfFilter : public ComponentOf<LeftOfFilter>, public PointerHitFilter
{
public:
    static constexpr const char* kKindName = "LeftOfFilter";
    float limitX = 0.0f;
    bool IsHitValid(glm::vec2 screenPoint) const override { return screenPoint.x < limitX; }
};

class UITest : public ::testing::Test
{
protected:
    World world;
    Input input;
    UISystem ui;
    std::vector<std::string> log;   // what the widgets raised, in order

    void SetUp() override
    {
        world.input = &input;
        InstallUISystem(world, ui);
    }

    // An object placed by its top-left corner relative to its parent's rectangle.
    GameObject* Place(const std::string& name, GameObject* parent, float x, float y, float w, float h)
    {
        GameObject* o = world.CreateObject(name, parent);
        RectTransform* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {w, h};
        return o;
    }

    Button* MakeButton(const std::string& name, GameObject* parent, float x, float y, float w, float h)
    {
        GameObject* o = Place(name, parent, x, y, w, h);
        Image* image = o->AddComponent<Image>();
        Button* b = o->AddComponent<Button>();
        b->targetGraphic = image;
        b->onClick.AddListener([this, name] { log.push_back(name + " click"); });
        return b;
    }

    EventTrigger* AddTrigger(GameObject* o)
    {
        EventTrigger* t = o->AddComponent<EventTrigger>();
        const std::string name = o->name;
        t->onPointerDown.AddListener([this, name] { log.push_back(name + " down"); });
        t->onPointerUp.AddListener([this, name] { log.push_back(name + " up"); });
        return t;
    }

    void Frame() { world.RunFrame(1.0f / 60.0f); }
    void Press(glm::vec2 p)
    {
        input.SetPointer(p, true);
        Frame();
    }
    void Release(glm::vec2 p)
    {
        input.SetPointer(p, false);
        Frame();
    }
    void Tap(glm::vec2 p)
    {
        Press(p);
        Release(p);
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
};

using Log = std::vector<std::string>;
}   // namespace

TEST_F(UITest, RectTransformPlacesThroughTheParentChain)
{
    // A panel stretched over the canvas with a 40 px margin, a child anchored to its bottom-right
    // corner, a centred grandchild, and an object without RectTransform that fills its parent.
    GameObject* panel = world.CreateObject("panel");
    RectTransform* p = panel->AddComponent<RectTransform>();
    p->anchorMin = {0, 0};
    p->anchorMax = {1, 1};
    p->sizeDelta = {-80, -80};

    GameObject* corner = world.CreateObject("corner", panel);
    RectTransform* c = corner->AddComponent<RectTransform>();
    c->anchorMin = c->anchorMax = {1, 1};
    c->pivot = {1, 1};
    c->anchoredPosition = {-10, -20};
    c->sizeDelta = {200, 100};

    GameObject* centred = world.CreateObject("centred", corner);
    centred->AddComponent<RectTransform>()->sizeDelta = {50, 40};   // default anchors and pivot: the centre

    GameObject* filler = world.CreateObject("filler", corner);
    GameObject* loose = world.CreateObject("loose");

    struct Case
    {
        GameObject* object;
        Rect expected;
    };
    for (Case k : {Case{panel, {40, 40, 1200, 640}}, Case{corner, {1030, 560, 200, 100}},
                   Case{centred, {1105, 590, 50, 40}}, Case{filler, {1030, 560, 200, 100}}})
    {
        Rect r;
        ASSERT_TRUE(UIScreenRect(*k.object, r)) << k.object->name;
        EXPECT_FLOAT_EQ(r.x, k.expected.x) << k.object->name;
        EXPECT_FLOAT_EQ(r.y, k.expected.y) << k.object->name;
        EXPECT_FLOAT_EQ(r.width, k.expected.width) << k.object->name;
        EXPECT_FLOAT_EQ(r.height, k.expected.height) << k.object->name;
    }
    Rect none;
    EXPECT_FALSE(UIScreenRect(*loose, none)) << "an object with no RectTransform in its chain is not UI";

    // Edges: left/top inside, right/bottom outside.
    const Rect r{10, 10, 20, 20};
    EXPECT_TRUE(r.Contains({10, 10}));
    EXPECT_FALSE(r.Contains({30, 15}));
    EXPECT_FALSE(r.Contains({15, 30}));
}

TEST_F(UITest, TopmostOfOverlappingWidgetsTakesTheClick)
{
    // a: 0..200 x 0..100; its child label and child button; b, a later sibling, overlaps a from x=100.
    GameObject* canvas = world.CreateObject("canvas");
    Button* a = MakeButton("a", canvas, 0, 0, 200, 100);
    GameObject* label = Place("a label", &a->gameObject(), 0, 0, 60, 100);
    label->AddComponent<Text>()->text = "A";
    MakeButton("a child", &a->gameObject(), 60, 0, 140, 50);   // drawn above a, below b
    MakeButton("b", canvas, 100, 0, 200, 100);

    struct Case
    {
        glm::vec2 point;
        Log expected;
    };
    for (const Case& c :
         {Case{{30, 50}, {"a click"}},                                 // on a's label: the hit passes up to a
          Case{{80, 25}, {"a child click"}},                           // a's child over a
          Case{{80, 75}, {"a click"}}, Case{{150, 25}, {"b click"}},   // b is drawn after all of a
          Case{{250, 50}, {"b click"}}, Case{{400, 50}, {}}})
    {
        Tap(c.point);
        EXPECT_EQ(TakeLog(), c.expected) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(ui.HitTest(world, {30, 50}), label->GetComponent<Text>());
}

TEST_F(UITest, InactiveParentHidesItsWidgetsFromThePointer)
{
    GameObject* canvas = world.CreateObject("canvas");
    MakeButton("below", canvas, 0, 0, 200, 100);
    GameObject* popup = Place("popup", canvas, 0, 0, 200, 100);
    Button* above = MakeButton("above", popup, 0, 0, 200, 100);

    popup->SetActive(false);
    Tap({50, 50});
    EXPECT_EQ(TakeLog(), Log{"below click"});
    EXPECT_FALSE(ui.Click(*above));
    EXPECT_EQ(TakeLog(), Log{});

    popup->SetActive(true);
    Tap({50, 50});
    EXPECT_EQ(TakeLog(), Log{"above click"});
    EXPECT_TRUE(ui.Click(*above));
    EXPECT_EQ(TakeLog(), Log{"above click"});
}

TEST_F(UITest, HoverFollowsThePointerAndWhatAppearsMovesOrHidesUnderIt)
{
    GameObject* canvas = world.CreateObject("canvas");
    Button* below = MakeButton("below", canvas, 0, 0, 200, 100);
    GameObject* popup = Place("popup", canvas, 0, 0, 200, 100);
    MakeButton("above", popup, 0, 0, 200, 100);
    popup->SetActive(false);
    MakeButton("side", canvas, 300, 0, 100, 100);
    const auto hovered = [this] { return ui.HoveredObject() ? ui.HoveredObject()->name : std::string("nothing"); };

    input.SetPointer({50, 50}, false);
    Frame();
    EXPECT_EQ(hovered(), "below");
    // The pointer stands still while the widgets under it change.
    popup->SetActive(true);
    Frame();
    EXPECT_EQ(hovered(), "above");
    popup->SetActive(false);
    below->gameObject().GetComponent<RectTransform>()->anchoredPosition = {500, 0};
    Frame();
    EXPECT_EQ(hovered(), "nothing");
    below->gameObject().GetComponent<RectTransform>()->anchoredPosition = {0, 0};
    Frame();
    EXPECT_EQ(hovered(), "below");
    // The pointer moves; asked twice in a frame, the same answer.
    input.SetPointer({350, 50}, false);
    Frame();
    EXPECT_EQ(hovered(), "side");
    EXPECT_EQ(hovered(), "side");
    // A press over one widget hovers it too, and a release elsewhere what is there.
    Press({50, 50});
    EXPECT_EQ(hovered(), "below");
    Release({450, 50});
    EXPECT_EQ(hovered(), "nothing");
    EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(UITest, NonInteractableButtonBlocksButDoesNotClick)
{
    GameObject* canvas = world.CreateObject("canvas");
    Button* below = MakeButton("below", canvas, 0, 0, 200, 100);
    Button* above = MakeButton("above", canvas, 0, 0, 200, 100);
    above->interactable = false;

    Tap({50, 50});
    EXPECT_EQ(TakeLog(), Log{});
    EXPECT_EQ(above->CurrentState(), Button::State::Disabled);
    EXPECT_FALSE(ui.Click(*below)) << "the pointer on below's centre lands on above";
    EXPECT_EQ(TakeLog(), Log{});

    // A graphic that is not a raycast target lets the pointer through.
    above->image()->raycastTarget = false;
    Tap({50, 50});
    EXPECT_EQ(TakeLog(), Log{"below click"});
}

TEST_F(UITest, PointerHitFilterRejectsAndThePointerReachesWhatIsBelow)
{
    GameObject* canvas = world.CreateObject("canvas");
    MakeButton("below", canvas, 0, 0, 300, 100);
    Button* above = MakeButton("above", canvas, 0, 0, 300, 100);
    LeftOfFilter* filter = above->gameObject().AddComponent<LeftOfFilter>();
    filter->limitX = 100;

    Tap({50, 50});
    EXPECT_EQ(TakeLog(), Log{"above click"});
    Tap({200, 50});
    EXPECT_EQ(TakeLog(), Log{"below click"});
    EXPECT_FALSE(ui.Click(*above)) << "above's centre (150, 50) is filtered out";
    EXPECT_EQ(TakeLog(), Log{"below click"});

    filter->enabled = false;   // a disabled filter filters nothing
    Tap({200, 50});
    EXPECT_EQ(TakeLog(), Log{"above click"});
}

TEST_F(UITest, PressOnOneButtonAndReleaseOnAnotherClicksNeither)
{
    GameObject* canvas = world.CreateObject("canvas");
    Button* first = MakeButton("first", canvas, 0, 0, 100, 100);
    AddTrigger(&first->gameObject());
    Button* second = MakeButton("second", canvas, 200, 0, 100, 100);
    AddTrigger(&second->gameObject());

    Press({50, 50});
    EXPECT_EQ(first->CurrentState(), Button::State::Pressed);
    input.SetPointer({250, 50}, true);
    Frame();
    Release({250, 50});
    // The up goes to the trigger that got the down; no click anywhere.
    EXPECT_EQ(TakeLog(), (Log{"first down", "first up"}));

    // The helpers do the same.
    ui.PointerDown(*second);
    ui.PointerUp(*first);
    EXPECT_EQ(TakeLog(), (Log{"second down", "second up"}));
    EXPECT_TRUE(ui.Click(*second));
    EXPECT_EQ(TakeLog(), (Log{"second down", "second up", "second click"}));
}

// A phone is played with two thumbs: the gas held by one finger while the other shifts.
TEST_F(UITest, EveryFingerIsAPointerOfItsOwn)
{
    GameObject* canvas = world.CreateObject("canvas");
    GameObject* gas = Place("gas", canvas, 1000, 500, 200, 200);
    gas->AddComponent<Image>();
    AddTrigger(gas);
    MakeButton("shift", canvas, 0, 500, 200, 200);
    MakeButton("nitro", canvas, 300, 500, 200, 200);

    const auto finger = [this](long long id, glm::vec2 p, bool held)
    {
        input.SetOtherTouch(id, p, held);
        Frame();
    };

    // Gas held by the primary pointer; a second finger taps shift, then slides from shift onto
    // nitro (which clicks neither), then taps nitro.
    Press({1100, 600});
    finger(2, {100, 600}, true);
    finger(2, {100, 600}, false);
    finger(3, {100, 600}, true);
    finger(3, {400, 600}, true);
    finger(3, {400, 600}, false);
    finger(4, {400, 600}, true);
    finger(4, {400, 600}, false);
    EXPECT_EQ(TakeLog(), (Log{"gas down", "shift click", "nitro click"}));
    EXPECT_EQ(ui.PressedObject(), gas) << "the other fingers leave the primary pointer's press alone";

    // The gas finger lifts while another finger holds the gas too: each up belongs to its own down.
    finger(5, {1050, 550}, true);
    Release({1100, 600});
    EXPECT_EQ(TakeLog(), (Log{"gas down", "gas up"}));
    finger(5, {1050, 550}, false);
    EXPECT_EQ(TakeLog(), Log{"gas up"});

    // A tap shorter than a frame is a press and a release; a lifted finger is forgotten.
    input.SetOtherTouch(6, {100, 600}, true);
    input.SetOtherTouch(6, {100, 600}, false);
    Frame();
    EXPECT_EQ(TakeLog(), Log{"shift click"});
    EXPECT_TRUE(input.otherTouches.empty());

    // Fingers let go all at once (an advert came up) lift from their widgets.
    finger(7, {1100, 600}, true);
    input.ReleaseOtherTouches();
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"gas down", "gas up"}));
}

TEST_F(UITest, EventTriggerPairsDownAndUpOverHeldFrames)
{
    // A gas pedal: a trigger on an image, with a label inside it taking the actual hit.
    GameObject* canvas = world.CreateObject("canvas");
    GameObject* gas = Place("gas", canvas, 1000, 500, 200, 200);
    gas->AddComponent<Image>();
    AddTrigger(gas);
    Place("gas label", gas, 0, 0, 200, 200)->AddComponent<Text>()->text = "GAS";

    Press({1100, 600});
    EXPECT_EQ(TakeLog(), Log{"gas down"});
    for (int i = 0; i < 5; ++i)
        Frame();   // held: nothing repeats
    input.SetPointer({10, 10}, true);
    Frame();   // slid off the pedal, still held
    EXPECT_EQ(TakeLog(), Log{});
    Release({10, 10});
    EXPECT_EQ(TakeLog(), Log{"gas up"});
    Release({10, 10});
    EXPECT_EQ(TakeLog(), Log{}) << "no second up without a down";

    // A tap shorter than a frame still pairs down and up.
    input.SetPointer({1100, 600}, true);
    input.SetPointer({1100, 600}, false);
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"gas down", "gas up"}));

    // Hidden while held: an inactive object receives no up.
    Press({1100, 600});
    gas->SetActive(false);
    Release({1100, 600});
    EXPECT_EQ(TakeLog(), Log{"gas down"});
    EXPECT_EQ(ui.PressedObject(), nullptr);
}

TEST_F(UITest, RemoveAllListenersKeepsPersistentActions)
{
    UIEvent event;
    Log calls;
    event.AddListener([&] { calls.push_back("run-time 1"); });
    event.AddPersistentListener([&] { calls.push_back("persistent 1"); });
    event.AddListener([&] { calls.push_back("run-time 2"); });
    event.AddPersistentListener([&] { calls.push_back("persistent 2"); });
    EXPECT_EQ(event.ListenerCount(), 4u);
    event.Invoke();
    EXPECT_EQ(calls, (Log{"persistent 1", "persistent 2", "run-time 1", "run-time 2"}));

    calls.clear();
    event.RemoveAllListeners();
    EXPECT_EQ(event.ListenerCount(), 2u);
    event.Invoke();
    EXPECT_EQ(calls, (Log{"persistent 1", "persistent 2"}));

    // A handler that rewires its own event (as a button handler swapping its action does): the
    // current call completes as it began, the next one sees the new wiring.
    UIStringEvent rewired;
    Log seen;
    rewired.AddListener(
        [&](const std::string& s)
        {
            seen.push_back("old " + s);
            rewired.RemoveAllListeners();
            rewired.AddListener([&](const std::string& t) { seen.push_back("new " + t); });
        });
    rewired.AddListener([&](const std::string& s) { seen.push_back("old second " + s); });
    rewired.Invoke("1");
    rewired.Invoke("2");
    EXPECT_EQ(seen, (Log{"old 1", "old second 1", "new 2"}));

    UIIntEvent numbers;
    int total = 0;
    numbers.AddPersistentListener([&](int v) { total += v; });
    numbers.AddListener([&](int v) { total += 10 * v; });
    numbers.RemoveAllListeners();
    numbers.Invoke(3);
    EXPECT_EQ(total, 3);
}

TEST_F(UITest, TemplateCopyOfButtonKeepsPersistentListenersOnly)
{
    GameObject* prefab = Templates().CreateTemplate("UITest button template");
    RectTransform* rt = prefab->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {100, 50};
    Image* image = prefab->AddComponent<Image>();
    Button* button = prefab->AddComponent<Button>();
    button->targetGraphic = image;
    button->interactable = true;
    button->colors.pressedColor = {0.1f, 0.2f, 0.3f, 1};
    int persistentCalls = 0, runtimeCalls = 0;
    button->onClick.AddPersistentListener([&] { ++persistentCalls; });
    button->onClick.AddListener([&] { ++runtimeCalls; });

    GameObject* copy = world.Instantiate(*prefab);
    Button* copied = copy->GetComponent<Button>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->onClick.ListenerCount(), 1u);
    EXPECT_EQ(button->onClick.ListenerCount(), 2u) << "the template keeps its own listeners";
    EXPECT_EQ(copied->targetGraphic, copy->GetComponent<Image>()) << "points into the copy";
    EXPECT_EQ(copied->image(), copy->GetComponent<Image>());
    EXPECT_EQ(copied->colors, button->colors);

    EXPECT_TRUE(ui.Click(*copied));
    EXPECT_EQ(persistentCalls, 1);
    EXPECT_EQ(runtimeCalls, 0);
}

TEST_F(UITest, ButtonStatesDriveTintAndSprite)
{
    GameObject* canvas = world.CreateObject("canvas");
    Button* b = MakeButton("b", canvas, 0, 0, 100, 100);
    MakeButton("other", canvas, 200, 0, 100, 100);
    Texture normal, highlighted, pressed;
    b->image()->sprite = &normal;
    b->spriteState.highlightedSprite = &highlighted;
    b->spriteState.pressedSprite = &pressed;
    b->colors.colorMultiplier = 2.0f;

    input.SetPointer({500, 500}, false);
    Frame();
    EXPECT_EQ(b->CurrentState(), Button::State::Normal);
    EXPECT_EQ(b->CurrentTint(), (Color{2, 2, 2, 2}));
    input.SetPointer({50, 50}, false);
    Frame();
    EXPECT_EQ(b->CurrentState(), Button::State::Highlighted);
    Press({50, 50});
    EXPECT_EQ(b->CurrentState(), Button::State::Pressed);
    EXPECT_EQ(b->CurrentTint(), (Color{1.56f, 1.56f, 1.56f, 2}));
    EXPECT_EQ(b->CurrentSprite(), &normal) << "colour tint does not swap sprites";
    b->transition = Transition::SpriteSwap;
    EXPECT_EQ(b->CurrentSprite(), &pressed);
    EXPECT_EQ(b->CurrentTint(), (Color{1, 1, 1, 1}));
    Release({50, 50});
    EXPECT_EQ(b->CurrentState(), Button::State::Selected) << "a pressed button stays selected";
    EXPECT_EQ(b->CurrentSprite(), &normal) << "no selected sprite: the image's own";
    Tap({250, 50});
    EXPECT_EQ(b->CurrentState(), Button::State::Normal);
    b->interactable = false;
    EXPECT_EQ(b->CurrentState(), Button::State::Disabled);
}

TEST_F(UITest, InputFieldTypesWholeUtf8CharactersUpToTheLimit)
{
    GameObject* canvas = world.CreateObject("canvas");
    GameObject* o = Place("nickname", canvas, 0, 0, 300, 40);
    Text* shown = Place("text", o, 0, 0, 300, 40)->AddComponent<Text>();
    Text* hint = Place("placeholder", o, 0, 0, 300, 40)->AddComponent<Text>();
    InputField* field = o->AddComponent<InputField>();
    field->textComponent = shown;
    field->placeholder = hint;
    Log changes, ends;
    field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

    const std::string e = "\xC3\xA9";               // é
    const std::string smile = "\xF0\x9F\x98\x80";   // grinning face, four bytes
    field->TypeText("Z" + e + smile);
    EXPECT_EQ(changes, (Log{"Z", "Z" + e, "Z" + e + smile}));
    EXPECT_EQ(field->text, "Z" + e + smile);
    EXPECT_EQ(shown->text, field->text);
    EXPECT_FALSE(hint->enabled);

    // Backspace takes a whole character; broken bytes and control characters are not typed.
    changes.clear();
    field->Backspace();
    EXPECT_EQ(field->text, "Z" + e);
    field->TypeText("\xF0\x9F\x98");   // a four-byte sequence cut short
    field->TypeText("\xFF\x80\t");
    field->TypeText(std::string("\xC0\xAF"));   // overlong '/'
    EXPECT_EQ(changes, Log{"Z" + e});
    EXPECT_EQ(field->text, "Z" + e);

    // The limit counts characters, not bytes; what does not fit raises nothing.
    changes.clear();
    field->characterLimit = 4;
    field->TypeText(smile + "n" + e + "x");
    EXPECT_EQ(changes, (Log{"Z" + e + smile, "Z" + e + smile + "n"}));
    EXPECT_EQ(Utf8CharacterCount(field->text), 4u);

    // A newline ends the edit.
    field->TypeText("\n");
    EXPECT_EQ(ends, Log{"Z" + e + smile + "n"});

    // SetText cuts to the limit and raises once, and not at all when nothing changed.
    changes.clear();
    field->SetText(e + e + e + e + e + e);
    field->SetText(e + e + e + e);
    EXPECT_EQ(changes, Log{e + e + e + e});
    field->SetText("");
    EXPECT_TRUE(hint->enabled);

    // Not interactable: typing does nothing.
    changes.clear();
    field->interactable = false;
    field->TypeText("abc");
    field->Backspace();
    EXPECT_EQ(changes, Log{});
    EXPECT_EQ(field->text, "");
}

TEST_F(UITest, ClickingAnInputFieldFocusesIt)
{
    GameObject* canvas = world.CreateObject("canvas");
    GameObject* o = Place("field", canvas, 0, 0, 300, 40);
    o->AddComponent<Image>();
    InputField* field = o->AddComponent<InputField>();
    MakeButton("elsewhere", canvas, 0, 100, 100, 100);

    Tap({10, 10});
    EXPECT_EQ(ui.FocusedInputField(), field);
    Tap({10, 150});
    EXPECT_EQ(ui.FocusedInputField(), nullptr);
}

TEST_F(UITest, DropdownClampsAndRaisesOnChangeOnly)
{
    GameObject* o = Place("regions", nullptr, 0, 0, 200, 40);
    Dropdown* d = o->AddComponent<Dropdown>();
    Text* caption = Place("caption", o, 0, 0, 200, 40)->AddComponent<Text>();
    d->captionText = caption;
    d->options = {"eu", "us", "asia"};
    std::vector<int> values;
    d->onValueChanged.AddListener([&](int v) { values.push_back(v); });

    d->SetValue(2);
    d->SetValue(2);
    d->SetValue(9);
    d->SetValue(-3);
    EXPECT_EQ(values, (std::vector<int>{2, 0}));
    EXPECT_EQ(caption->text, "eu");
    d->SetValueWithoutNotify(1);
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(caption->text, "us");
}

TEST_F(UITest, SliderFollowsAPressAndADragAlongItAndItsFillShowsTheValue)
{
    GameObject* o = Place("volume", nullptr, 100, 50, 200, 20);
    o->AddComponent<Image>();   // the track takes the pointer
    Slider* slider = o->AddComponent<Slider>();
    Image* fill = Place("fill", o, 0, 0, 200, 20)->AddComponent<Image>();
    fill->type = Image::Type::Filled;
    fill->raycastTarget = false;
    slider->fillImage = fill;
    slider->minValue = 0.0f;
    slider->maxValue = 2.0f;
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });

    Press({150, 60});   // a quarter of the way along
    EXPECT_FLOAT_EQ(slider->value, 0.5f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
    input.SetPointer({250, 90}, true);   // held and dragged, off the slider below it
    Frame();
    EXPECT_FLOAT_EQ(slider->value, 1.5f);
    input.SetPointer({500, 60}, true);   // past its right end: the end
    Frame();
    EXPECT_FLOAT_EQ(slider->value, 2.0f);
    Release({500, 60});
    input.SetPointer({100, 60}, false);   // moving without holding changes nothing
    Frame();
    EXPECT_FLOAT_EQ(slider->value, 2.0f);
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.5f, 2.0f})) << "raised on each change only";

    slider->interactable = false;
    Press({110, 60});
    Release({110, 60});
    EXPECT_FLOAT_EQ(slider->value, 2.0f) << "a slider out of use stays";
    slider->SetValueWithoutNotify(-4.0f);
    EXPECT_FLOAT_EQ(slider->value, 0.0f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);
    EXPECT_EQ(values.size(), 3u);
}

TEST_F(UITest, TheClickHookHearsEveryButtonThatClicksAndNoOther)
{
    GameObject* canvas = world.CreateObject("canvas");
    MakeButton("a", canvas, 0, 0, 100, 100);
    Button* b = MakeButton("b", canvas, 200, 0, 100, 100);
    std::vector<std::string> heard;
    ui.onButtonClicked = [&](Button& button)
    {
        heard.push_back(button.gameObject().name);
        log.push_back("hook");
    };
    Tap({50, 50});
    b->interactable = false;
    Tap({250, 50});
    EXPECT_EQ(heard, std::vector<std::string>{"a"});
    EXPECT_EQ(TakeLog(), (Log{"hook", "a click"})) << "before the button's own actions";
}
