// The menu controls carry no behaviour of their own in the scene: one call binds every control of
// the six menu panels to the menu controller, and remembers how the quality buttons look before
// any of them is highlighted.

#include "menu/MenuWiring.h"

#include "menu/MenuManager.h"
#include "platform/UI.h"
#include "ui/UIManager.h"

#include <functional>
#include <utility>

namespace
{
// Adds a run-time action; actions a designer attached in the scene stay and run first.
void Bind(Button* button, std::function<void()> action)
{
    if (IsLive(button))
        button->onClick.AddListener(std::move(action));
}
}   // namespace

void UIHelper::AddListeners(UIManager& currentUIManager, MenuManager& menuManager)
{
    MenuManager* menu = &menuManager;
    MenuUI& ui = currentUIManager.menuUI;

    if (IsLive(ui.profileMenu.nickname))
        ui.profileMenu.nickname->onValueChanged.AddListener([menu](const std::string& text)
                                                            { menu->SetName(text); });
    // The avatar picker returns to the profile; every other back or exit button to the main menu.
    Bind(ui.avatarsMenu.backButton, [menu] { menu->OpenMenu("profile"); });
    Bind(ui.selectCarMenu.exitButton, [menu] { menu->OpenMenu("menu"); });
    Bind(ui.selectCarMenu.nextCar, [menu] { menu->ChangeCar("+"); });
    Bind(ui.selectCarMenu.previousCar, [menu] { menu->ChangeCar("-"); });
    Bind(ui.mainMenu.startGameButton, [menu] { menu->StartRace(); });
    Bind(ui.mainMenu.profileButton, [menu] { menu->OpenMenu("profile"); });
    Bind(ui.mainMenu.settingsButton, [menu] { menu->OpenMenu("settings"); });
    Bind(ui.mainMenu.upgradeButton, [menu] { menu->OpenMenu("upgrade"); });
    Bind(ui.mainMenu.selectCarButton, [menu] { menu->OpenMenu("cars"); });
    Bind(ui.profileMenu.backButton, [menu] { menu->OpenMenu("menu"); });
    Bind(ui.profileMenu.changeAvatar, [menu] { menu->OpenMenu("avatars"); });
    Bind(ui.upgradeMenu.backButton, [menu] { menu->OpenMenu("menu"); });
    Bind(ui.upgradeMenu.engineButton, [menu] { menu->ChooseUpgrade("engine", true); });
    Bind(ui.upgradeMenu.turboButton, [menu] { menu->ChooseUpgrade("turbo", true); });
    Bind(ui.upgradeMenu.transmissionButton, [menu] { menu->ChooseUpgrade("transmission", true); });
    Bind(ui.upgradeMenu.nitroButton, [menu] { menu->ChooseUpgrade("nitro", true); });
    Bind(ui.upgradeMenu.weightButton, [menu] { menu->ChooseUpgrade("weight", true); });
    Bind(ui.upgradeMenu.buyButton, [menu] { menu->BuyUpgrade(); });
    Bind(ui.settingsMenu.backButton, [menu] { menu->OpenMenu("menu"); });
    Bind(ui.settingsMenu.resetButton, [menu] { menu->ResetAllData(); });

    for (GraphicsButtons& option : ui.settingsMenu.graphicsButtons)
    {
        Button* button = option.button;
        if (!IsLive(button))
            continue;
        const int quality = option.qualityIndex;
        button->onClick.AddListener([menu, quality] { menu->SetQuality(quality, true); });

        // The normal look, for ResetGraphicsButtons to restore once another option was marked.
        if (button->transition == Transition::ColorTint)
            option.normColor = button->colors.normalColor;
        else if (button->transition == Transition::SpriteSwap)
            if (const Image* image = button->image(); IsLive(image))
                option.normSprite = image->sprite;
    }
}
