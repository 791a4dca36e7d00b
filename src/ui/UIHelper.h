#pragma once
// Stateless widget helpers shared by the panels and the controllers.

#include "data/GameHelper.h"
#include "platform/Fields.h"

class Button;
class GameManager;
class GameObject;
class MenuManager;
class Text;
class Texture;
class UIManager;

class UIHelper
{
public:
    // Makes the object active, then each ancestor up to the root. Siblings are left alone.
    static void EnableAllParents(GameObject& childObject);
    // Gives a button a new normal look: with a colour tint the normal colour becomes color (the
    // other colours, multiplier and fade stay); with sprite swap the button's image shows sprite
    // when one is given; with any other transition nothing changes.
    static void ChangeButtonColor(Button& button, const Color& color, Texture* sprite);
    // Makes the object a gas pedal: a pointer-event trigger is added whose pointer-down holds the
    // race controller's gas (PressGas("+")) and whose pointer-up releases it (PressGas("-")).
    static void setButtonEvent(GameObject& button, GameManager& gameManager);

    // --- the menu's controls and upgrade previews (src/menu/) ---
    // Binds every control of the six menu panels to the menu controller and records the normal
    // look of each graphics-quality button. Called once per menu scene, when the controller is created.
    static void AddListeners(UIManager& currentUIManager, MenuManager& menuManager);
    // Fills the five preview labels of the upgrade shop for a stage, given the car's statistics,
    // then shows them.
    static void SetUpgradeValues(UIManager& currentUIManager, const GameHelper::UpgradeParameter& upgradeParameter,
                                 const CarHelper::CarInfo& currentParameters, GameHelper::UpgradesType upgradesType);
    // One signed preview value: "+N" green, "0" white, "-N" red (green and red swap with inverseColor).
    static void SetValue(Text& text, int value, bool inverseColor);
    // The same for a stage value, taken as a percentage of currentValue with AddPercent.
    static void SetValue(Text& text, int upgradeValue, float currentValue, bool inverseColor,
                         GameHelper::UpgradesType upgradesType);
    // Shows each preview label with its parents / hides each preview label itself.
    static void EnableAllAdditionalTexts(UIManager& currentUIManager);
    static void DisableAllAdditionalTexts(UIManager& currentUIManager);
};
