#include "ui/UIHelper.h"

#include "platform/Object.h"
#include "platform/UI.h"
#include "race/GameManager.h"

void UIHelper::EnableAllParents(GameObject& childObject)
{
    for (GameObject* object = &childObject; object != nullptr; object = object->Parent())
        object->SetActive(true);
}

void UIHelper::ChangeButtonColor(Button& button, const Color& color, Texture* sprite)
{
    switch (button.transition)
    {
    case Transition::ColorTint:
        button.colors.normalColor = color;
        break;
    case Transition::SpriteSwap:
        if (sprite != nullptr)
            if (Image* image = button.image(); IsLive(image))
                image->sprite = sprite;
        break;
    default:
        break;
    }
}

void UIHelper::setButtonEvent(GameObject& button, GameManager& gameManager)
{
    EventTrigger* trigger = button.AddComponent<EventTrigger>();
    trigger->onPointerDown.AddListener([&gameManager] { gameManager.PressGas("+"); });
    trigger->onPointerUp.AddListener([&gameManager] { gameManager.PressGas("-"); });
}
