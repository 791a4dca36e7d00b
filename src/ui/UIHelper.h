#pragma once
// Stateless widget helpers shared by the panels, the cars and the controllers: showing a widget
// with its parents, hiding one, setting a label's text or a button's interactable flag (each a
// no-op on an empty or destroyed reference, as optional widgets are everywhere), a button's
// normal look, the gas pedal's pointer events, and the upgrade shop's previews.
//
// A namespace rather than a class so that the one function that needs the menu controller,
// AddListeners, can sit with the menu (menu/MenuWiring.h): the panels come before the menu in
// the folder order (docs/architecture.md).

#include "data/CarInfo.h"
#include "data/GameHelper.h"
#include "platform/Fields.h"
#include "platform/UI.h"

#include <functional>
#include <string>

class GameObject;
class RawImage;
class Texture;
class UIManager;

namespace UIHelper
{
// Makes the object active, then each ancestor up to the root. Siblings are left alone.
void EnableAllParents(GameObject& childObject);
// Sets the widget's own object inactive; its ancestors keep their state.
void Hide(Component* widget);
void Hide(GameObject* object);
void SetText(Text* label, const std::string& text);
void SetInteractable(Button* button, bool interactable);
// Adds a run-time action to a button's click; the actions a designer attached stay and run first.
void AddClick(Button* button, std::function<void()> action);

// Gives a button a new normal look: with a colour tint the normal colour becomes color (the
// other colours, multiplier and fade stay); with sprite swap the button's image shows sprite
// when one is given; with any other transition nothing changes.
void ChangeButtonColor(Button& button, const Color& color, Texture* sprite);

// The rev counter's shift light: dark, green while lit in the perfect-shift window, red for the
// flashing warning at the top of the gear.
void ShowShiftLight(RawImage& lamp, bool lit, bool atTop);

// Makes the object a gas pedal: a pointer-event trigger is added whose pointer-down holds the
// race controller's gas (PressGas("+")) and whose pointer-up releases it (PressGas("-")). A
// template over the controller so the panels' folder needs nothing of the race's.
template <class RaceController>
void setButtonEvent(GameObject& button, RaceController& gameManager)
{
    EventTrigger* trigger = button.AddComponent<EventTrigger>();
    trigger->onPointerDown.AddListener([&gameManager] { gameManager.PressGas("+"); });
    trigger->onPointerUp.AddListener([&gameManager] { gameManager.PressGas("-"); });
}

// --- the upgrade shop's previews ---
// Fills the five preview labels of the upgrade shop for a stage, given the car's statistics,
// then shows them.
void SetUpgradeValues(UIManager& currentUIManager, const GameHelper::UpgradeParameter& upgradeParameter,
                      const CarInfo& currentParameters, GameHelper::UpgradesType upgradesType);
// One signed preview value: "+N" green, "0" white, "-N" red (green and red swap with inverseColor).
void SetValue(Text& text, int value, bool inverseColor);
// The same for a stage value, taken as a percentage of currentValue with AddPercent.
void SetValue(Text& text, int upgradeValue, float currentValue, bool inverseColor,
              GameHelper::UpgradesType upgradesType);
// Shows each preview label with its parents / hides each preview label itself.
void EnableAllAdditionalTexts(UIManager& currentUIManager);
void DisableAllAdditionalTexts(UIManager& currentUIManager);
}   // namespace UIHelper
