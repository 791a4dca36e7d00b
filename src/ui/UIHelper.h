#pragma once
// Stateless widget helpers shared by the panels and the controllers.

#include "platform/Fields.h"

class Button;
class GameManager;
class GameObject;
class Texture;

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
};
