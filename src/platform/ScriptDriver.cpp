#include "platform/ScriptDriver.h"

#include "platform/Ads.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Store.h"
#include "platform/UI.h"

#include <cstdio>

namespace
{
// Follows a dotted field path through one component's designer fields. The visitor is told about
// every field in order; it descends only into records and list elements on the path and notes the
// reference at its end.
class PathVisitor : public FieldVisitor
{
public:
    explicit PathVisitor(const std::vector<WidgetPathStep>& steps) : steps(steps) {}

    using FieldVisitor::Field;

    void Field(const char* name, GameObject*& value) override
    {
        if (TakesLeaf(name))
            Note(value, nullptr);
    }
    void ComponentField(const char* name, Component*& value, bool (*)(const Component*)) override
    {
        if (TakesLeaf(name))
            Note(nullptr, value);
    }

    bool BeginRecord(const char* name) override
    {
        if (skipping > 0 || done)
            return false;
        if (elementPending)
        {
            // The selected list element, visited under the list's own name.
            elementPending = false;
            if (depth + 1 >= steps.size())
                return false;
            ++depth;
            return true;
        }
        if (depth + 1 < steps.size() && steps[depth].index < 0 && steps[depth].name == name)
        {
            ++depth;
            return true;
        }
        return false;
    }
    void EndRecord() override { --depth; }

    bool BeginList(const char* name, size_t& count) override
    {
        if (skipping > 0 || done || elementPending)
        {
            elementPending = false;
            return false;
        }
        const WidgetPathStep& step = steps[depth];
        if (step.index < 0 || step.name != name || size_t(step.index) >= count)
            return false;
        selected.push_back(size_t(step.index));
        return true;
    }
    void EndList() override { selected.pop_back(); }
    void BeginElement(size_t index) override
    {
        if (!selected.empty() && index == selected.back() && skipping == 0)
            elementPending = true;
        else
            ++skipping;
        elementStack.push_back(elementPending);
    }
    void EndElement() override
    {
        if (!elementStack.back())
            --skipping;
        elementStack.pop_back();
        elementPending = false;
    }

    bool matched = false;   // the path exists in this component
    GameObject* object = nullptr;
    Component* component = nullptr;

private:
    // A reference field is the end of the path: the last step by name, or the selected element
    // of a list named by the last step.
    bool TakesLeaf(const char* name)
    {
        if (skipping > 0 || done)
            return false;
        if (elementPending)
        {
            elementPending = false;
            return depth + 1 == steps.size();
        }
        return depth + 1 == steps.size() && steps[depth].index < 0 && steps[depth].name == name;
    }
    // A reference may point at something destroyed (a field nobody cleared): liveness is asked
    // before the reference is followed.
    void Note(GameObject* o, Component* c)
    {
        matched = true;
        done = true;
        if (c ? IsLive(c) : IsLive(o))
        {
            component = c;
            object = c ? &c->gameObject() : o;
        }
    }

    const std::vector<WidgetPathStep>& steps;
    size_t depth = 0;
    int skipping = 0;
    bool elementPending = false;
    bool done = false;
    std::vector<size_t> selected;
    std::vector<bool> elementStack;
};

WidgetTarget ResolveObjectPath(const World& world, const WidgetPath& path)
{
    std::string below;
    for (size_t i = 1; i < path.steps.size(); ++i)
        below += (i > 1 ? "/" : "") + path.steps[i].name;
    for (GameObject* o : world.Objects())
    {
        if (o->Parent() || o->IsDestroyed() || o->name != path.steps[0].name)
            continue;
        GameObject* found = below.empty() ? o : o->FindDescendant(below);
        if (found && !found->IsDestroyed())
            return {nullptr, found, false};
    }
    return {};
}

// The widget of an object that the pointer acts on: the interactive one, else what takes hits.
Component* PointerWidget(GameObject& object)
{
    if (Component* c = object.GetComponent<Button>())
        return c;
    if (Component* c = object.GetComponent<InputField>())
        return c;
    if (Component* c = object.GetComponent<Dropdown>())
        return c;
    if (Component* c = object.GetComponent<EventTrigger>())
        return c;
    if (Component* c = object.GetComponent<Graphic>())
        return c;
    if (Component* c = object.GetComponent<RectTransform>())
        return c;
    return object.Components().empty() ? nullptr : object.Components().front().get();
}

bool IsVisible(const WidgetTarget& t)
{
    return t.object->ActiveInHierarchy() && (!t.component || t.component->enabled);
}

// Game code that asks whether the pointer is held (rather than listening to a widget) sees a
// pressed widget as a player's held finger. Only the held state is written, not this frame's
// edges: the UI system has already delivered the press, and an edge would deliver it twice.
void HoldPointer(World& world, Component& widget, bool held)
{
    if (!world.input)
        return;
    Rect rect;
    if (UIScreenRect(widget.gameObject(), rect))
        world.input->pointerPosition = rect.Center();
    world.input->pointerHeld = held;
}

std::string FormatSeconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

std::string Quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

// What a pointer that missed its widget hit instead, for the failure message.
std::string CoveredBy(const UISystem& ui)
{
    const GameObject* hit = ui.PressedObject() ? ui.PressedObject() : ui.HoveredObject();
    return hit ? "it covered by \"" + hit->name + "\"" : "it covered (nothing there took the pointer)";
}
}   // namespace

WidgetTarget ResolveWidgetPath(const World& world, const WidgetPath& path)
{
    if (path.steps.empty())
        return {};
    if (path.objectPath)
        return ResolveObjectPath(world, path);
    bool sawEmpty = false;
    for (GameObject* o : world.Objects())
    {
        if (o->IsDestroyed())
            continue;
        for (const auto& c : o->Components())
        {
            PathVisitor visitor(path.steps);
            c->Fields(visitor);
            if (visitor.object)
                return {visitor.component, visitor.object, false};
            sawEmpty = sawEmpty || visitor.matched;
        }
    }
    WidgetTarget none;
    none.emptyField = sawEmpty;
    return none;
}

ScriptDriver::ScriptDriver(World& world, UISystem& ui, Script script)
    : world(world), ui(ui), script(std::move(script))
{
    if (this->script.commands.empty())
        state = State::Finished;
}

void ScriptDriver::Install()
{
    world.frameStartHooks.push_back([this] { Step(); });
}

void ScriptDriver::Step()
{
    if (releaseKey)
    {
        if (world.input)
            world.input->SetKey(heldKey, false);
        releaseKey = false;
    }
    if (state != State::Running)
        return;
    const double now = world.time.unscaledTime;
    while (next < script.commands.size())
    {
        if (!commandStarted)
        {
            commandStarted = true;
            commandStart = now;
        }
        const Outcome outcome = Run(script.commands[next], now - commandStart);
        if (outcome == Outcome::Wait)
            return;
        if (outcome == Outcome::Failed)
        {
            state = State::Failed;
            return;
        }
        commandStarted = false;
        ++next;
        if (outcome == Outcome::EndTurn)
            break;
    }
    if (next >= script.commands.size())
        state = State::Finished;
}

ScriptDriver::Outcome ScriptDriver::Fail(const ScriptCommand& c, const std::string& expected,
                                         const std::string& found)
{
    failure = "script " + script.name + " line " + std::to_string(c.line) + ": " + c.source + ": expected " +
              expected + ", found " + found;
    return Outcome::Failed;
}

Component* ScriptDriver::PointerTarget(const ScriptCommand& c, bool mustBeVisible, Outcome& outcome)
{
    const WidgetTarget t = ResolveWidgetPath(world, c.path);
    if (!t.Found())
    {
        outcome = Fail(c, "a widget at " + c.path.text, t.emptyField ? "the field empty" : "no such widget");
        return nullptr;
    }
    if (mustBeVisible && !IsVisible(t))
    {
        outcome = Fail(c, c.path.text + " visible", "it not visible");
        return nullptr;
    }
    Component* widget = t.component ? t.component : PointerWidget(*t.object);
    if (!widget)
        outcome = Fail(c, "a widget at " + c.path.text, "an object with no components");
    return widget;
}

// One case per command of the script language, so what each line does reads in one place.
ScriptDriver::Outcome ScriptDriver::Run(const ScriptCommand& c, double elapsed)
{
    // Frame times are sums of floats; a hair of slack keeps "wait 1" at exactly 60 frames.
    constexpr double kSlack = 1e-6;
    Outcome outcome = Outcome::Next;
    switch (c.op)
    {
    case ScriptOp::Wait:
        return elapsed + kSlack >= c.seconds ? Outcome::Next : Outcome::Wait;

    case ScriptOp::WaitScene:
    {
        const bool there =
            c.sceneIndex >= 0 ? world.ActiveSceneIndex() == c.sceneIndex : world.ActiveSceneName() == c.scene;
        if (there)
            return Outcome::Next;
        if (elapsed + kSlack >= c.seconds)
        {
            const std::string found = world.ActiveSceneName().empty()
                                          ? "no scene"
                                          : "scene " + Quoted(world.ActiveSceneName()) + " (build index " +
                                                std::to_string(world.ActiveSceneIndex()) + ")";
            return Fail(c,
                        "scene " + (c.sceneIndex >= 0 ? c.scene : Quoted(c.scene)) + " within " +
                            FormatSeconds(c.seconds),
                        found);
        }
        return Outcome::Wait;
    }

    case ScriptOp::WaitVisible:
    {
        const WidgetTarget t = ResolveWidgetPath(world, c.path);
        if (t.Found() && IsVisible(t))
            return Outcome::Next;
        if (elapsed + kSlack >= c.seconds)
            return Fail(c, c.path.text + " visible within " + FormatSeconds(c.seconds),
                        !t.Found() ? (t.emptyField ? "the field empty" : "no such widget")
                                   : "it not visible");
        return Outcome::Wait;
    }

    case ScriptOp::Click:
    case ScriptOp::Press:
    {
        Component* widget = PointerTarget(c, true, outcome);
        if (!widget)
            return outcome;
        // An interstitial advert lies over the whole window and takes every press, as it does
        // for a player; the back key closes it.
        if (AdvertShowing())
            return Fail(c, c.path.text + " to take the pointer",
                        "it covered by the interstitial advert (\"key escape\" closes it)");
        const bool reached = c.op == ScriptOp::Click ? ui.Click(*widget) : ui.PointerDown(*widget);
        if (!reached)
            return Fail(c, c.path.text + " to take the pointer", CoveredBy(ui));
        if (c.op == ScriptOp::Press)
            HoldPointer(world, *widget, true);
        return Outcome::EndTurn;
    }

    case ScriptOp::Release:
    {
        // The release goes to whatever took the press, even if it has been hidden meanwhile.
        Component* widget = PointerTarget(c, false, outcome);
        if (!widget)
            return outcome;
        ui.PointerUp(*widget);
        HoldPointer(world, *widget, false);
        return Outcome::EndTurn;
    }

    case ScriptOp::Key:
        if (!world.input)
            return Fail(c, "an input device", "none in this run");
        // While an advert covers the window the back key closes it and nothing reaches the game.
        if (AdvertShowing())
        {
            if (c.key == Key::Escape)
                CloseShowingAdvert();
            return Outcome::EndTurn;
        }
        world.input->SetKey(c.key, true);
        heldKey = c.key;
        releaseKey = true;
        return Outcome::EndTurn;

    case ScriptOp::Type:
    {
        const WidgetTarget t = ResolveWidgetPath(world, c.path);
        InputField* field = t.Found() ? dynamic_cast<InputField*>(t.component) : nullptr;
        if (t.Found() && !field)
            field = t.object->GetComponent<InputField>();
        if (!field)
            return Fail(c, "an input field at " + c.path.text,
                        t.Found() ? "no input field there"
                                  : (t.emptyField ? "the field empty" : "no such widget"));
        if (!IsVisible(t))
            return Fail(c, c.path.text + " visible", "it not visible");
        if (!field->interactable)
            return Fail(c, c.path.text + " interactable", "it not interactable");
        field->TypeText(c.text);
        return Outcome::EndTurn;
    }

    case ScriptOp::ExpectText:
    {
        const WidgetTarget t = ResolveWidgetPath(world, c.path);
        if (!t.Found())
            return Fail(c, "text " + Quoted(c.text) + " at " + c.path.text,
                        t.emptyField ? "the field empty" : "no such widget");
        // A label or an input field named directly, else the one on the object, else the label
        // inside it (a button's caption).
        const std::string* text = nullptr;
        if (auto* label = dynamic_cast<Text*>(t.component))
            text = &label->text;
        else if (auto* field = dynamic_cast<InputField*>(t.component))
            text = &field->text;
        else if (Text* own = t.object->GetComponent<Text>())
            text = &own->text;
        else if (InputField* ownField = t.object->GetComponent<InputField>())
            text = &ownField->text;
        else if (Text* inner = t.object->GetComponentInChildren<Text>())
            text = &inner->text;
        if (!text)
            return Fail(c, "text " + Quoted(c.text) + " at " + c.path.text, "no label there");
        if (*text != c.text)
            return Fail(c, Quoted(c.text), Quoted(*text));
        return Outcome::Next;
    }

    case ScriptOp::ExpectStore:
    {
        const std::string expected = c.valueIsInt ? std::to_string(c.intValue) : Quoted(c.text);
        if (!world.store)
            return Fail(c, expected, "no store in this run");
        if (!world.store->HasKey(c.storeKey))
            return Fail(c, expected, "no key " + Quoted(c.storeKey));
        // An integer reads back the same whatever the default; a string reads as the default.
        const bool holdsInt = world.store->GetInt(c.storeKey, 0) == world.store->GetInt(c.storeKey, 1);
        const std::string found = holdsInt ? std::to_string(world.store->GetInt(c.storeKey))
                                           : Quoted(world.store->GetString(c.storeKey));
        if (c.valueIsInt ? !holdsInt || world.store->GetInt(c.storeKey) != c.intValue
                         : holdsInt || world.store->GetString(c.storeKey) != c.text)
            return Fail(c, expected, found);
        return Outcome::Next;
    }
    }
    return outcome;
}
