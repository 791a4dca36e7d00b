#include "app/KeyControls.h"

#include "platform/Engine.h"
#include "platform/Script.h"
#include "platform/ScriptDriver.h"
#include "platform/UI.h"
#include "services/UserConsent.h"

namespace KeyControlsTable
{
const std::vector<Shortcut>& RaceShortcuts()
{
    static const std::vector<Shortcut> table{
        {Key::Up, "inGameUI.gameUI.nextGearButton"},       {Key::E, "inGameUI.gameUI.nextGearButton"},
        {Key::Down, "inGameUI.gameUI.previousGearButton"}, {Key::Q, "inGameUI.gameUI.previousGearButton"},
        {Key::N, "inGameUI.gameUI.useNitroButton"},
    };
    return table;
}

const std::vector<const char*>& MainButtons()
{
    // The reset question's default is Cancel: Enter never wipes the progress.
    static const std::vector<const char*> table{
        "inGameUI.pauseMenu.resumeButton",
        "inGameUI.timeSlip.backButton",
        "inGameUI.gameOver.restart",
        "menuUI.settingsMenu.resetQuestion.cancelButton",
        "menuUI.selectCarMenu.selectCarButton",
        "menuUI.upgradeMenu.buyButton",
        "menuUI.profileMenu.backButton",
        "menuUI.avatarsMenu.backButton",
        "menuUI.settingsMenu.backButton",
        "menuUI.mainMenu.startGameButton",
    };
    return table;
}
}   // namespace KeyControlsTable

Button* ButtonAt(const World& world, const std::string& path)
{
    WidgetPath parsed;
    std::string error;
    if (!ParseWidgetPath(path, parsed, error))
        return nullptr;
    const WidgetTarget target = ResolveWidgetPath(world, parsed);
    if (Button* b = dynamic_cast<Button*>(target.component))
        return b;
    return target.object ? target.object->GetComponent<Button>() : nullptr;
}

bool ReachableByPointer(World& world, const Component& widget)
{
    if (!IsLive(&widget) || !widget.IsActiveAndEnabled())
        return false;
    Rect rect;
    if (!UIScreenRect(widget.gameObject(), rect))
        return false;
    const Component* hit = world.ui ? world.ui->HitTest(world, rect.Center()) : nullptr;
    for (const GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->Parent())
        if (o == &widget.gameObject())
            return true;
    return false;
}

namespace
{
// Clicks the button when a player could: shown, reachable and interactable.
bool ClickIfShown(World& world, Button* button)
{
    if (!button || !button->interactable || !ReachableByPointer(world, *button))
        return false;
    button->onClick.Invoke();
    return true;
}

bool ClickFirstShown(World& world, const std::vector<const char*>& paths)
{
    for (const char* path : paths)
        if (ClickIfShown(world, ButtonAt(world, path)))
            return true;
    return false;
}

// The first screen's "No, thank you". Escape answers the advert question with it, as closing a
// dialog declines; personalised adverts are only ever chosen by their own button.
Button* ConsentDeclineButton(const World& world)
{
    const UserConsent* consent = world.FindObjectOfType<UserConsent>();
    if (!IsLive(consent) || !IsLive(consent->privacyPolicyCanvas))
        return nullptr;
    GameObject* decline = consent->privacyPolicyCanvas->FindDescendant("Non Personalized Button");
    return decline ? decline->GetComponent<Button>() : nullptr;
}

std::vector<EventTrigger*> TriggersOn(GameObject& object)
{
    std::vector<EventTrigger*> triggers;
    for (const auto& c : object.Components())
        if (auto* t = dynamic_cast<EventTrigger*>(c.get()); t && t->enabled)
            triggers.push_back(t);
    return triggers;
}
}   // namespace

KeyControls::KeyControls(World& world) : world(world) {}

void KeyControls::Install()
{
    world.frameStartHooks.push_back([this] { Step(); });
}

void KeyControls::Gas(bool held)
{
    if (held && !gasHeldOn)
    {
        Button* gas = ButtonAt(world, "inGameUI.gameUI.gasButton");
        if (!gas || !gas->interactable || !ReachableByPointer(world, *gas))
            return;
        gasHeldOn = &gas->gameObject();
        for (EventTrigger* t : TriggersOn(*gasHeldOn))
            if (IsLive(t) && t->IsActiveAndEnabled())
                t->onPointerDown.Invoke();
    }
    else if (!held && gasHeldOn)
    {
        // As with the pointer: the release goes to what got the press, while it is still there.
        GameObject* object = gasHeldOn;
        gasHeldOn = nullptr;
        if (!IsLive(object) || !object->ActiveInHierarchy())
            return;
        for (EventTrigger* t : TriggersOn(*object))
            if (IsLive(t) && t->IsActiveAndEnabled())
                t->onPointerUp.Invoke();
    }
}

void KeyControls::Step()
{
    const Input* input = world.input;
    if (!input)
        return;
    if (gasHeldOn && !IsLive(gasHeldOn))
        gasHeldOn = nullptr;   // the scene changed under the held key
    Gas(input->KeyHeld(Key::Space) || input->KeyHeld(Key::W));
    for (const KeyControlsTable::Shortcut& s : KeyControlsTable::RaceShortcuts())
        if (input->KeyDown(s.key))
            ClickIfShown(world, ButtonAt(world, s.button));
    if (input->KeyDown(Key::Enter))
        ClickFirstShown(world, KeyControlsTable::MainButtons());
    // In a race Escape belongs to the race controller (pause) and in the garage to the garage
    // controller (one screen back): a click here as well would step back twice.
    if (input->KeyDown(Key::Escape))
        ClickIfShown(world, ConsentDeclineButton(world));
}
