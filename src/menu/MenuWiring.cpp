// The menu controls carry no behaviour of their own in the scene: one call binds every control of
// the six menu panels to the menu controller, and remembers how the quality buttons look before
// any of them is highlighted.

#include "menu/MenuWiring.h"

#include "data/SaveKeys.h"
#include "menu/MenuManager.h"
#include "platform/UI.h"
#include "ui/UIManager.h"

#include <utility>

using UIHelper::AddClick;

void UIHelper::AddListeners(UIManager& currentUIManager, MenuManager& menuManager)
{
    MenuManager* menu = &menuManager;
    MenuUI& ui = currentUIManager.menuUI;

    if (IsLive(ui.profileMenu.nickname))
        ui.profileMenu.nickname->onValueChanged.AddListener([menu](const std::string& text)
                                                            { menu->SetName(text); });
    // The avatar picker returns to the profile; every other back or exit button to the main menu.
    AddClick(ui.avatarsMenu.backButton, [menu] { menu->OpenMenu("profile"); });
    AddClick(ui.selectCarMenu.exitButton, [menu] { menu->OpenMenu("menu"); });
    AddClick(ui.selectCarMenu.nextCar, [menu] { menu->ChangeCar("+"); });
    AddClick(ui.selectCarMenu.previousCar, [menu] { menu->ChangeCar("-"); });
    AddClick(ui.mainMenu.startGameButton, [menu] { menu->StartRace(); });
    AddClick(ui.mainMenu.profileButton, [menu] { menu->OpenMenu("profile"); });
    AddClick(ui.mainMenu.settingsButton, [menu] { menu->OpenMenu("settings"); });
    AddClick(ui.mainMenu.upgradeButton, [menu] { menu->OpenMenu("upgrade"); });
    AddClick(ui.mainMenu.selectCarButton, [menu] { menu->OpenMenu("cars"); });
    AddClick(ui.profileMenu.backButton, [menu] { menu->OpenMenu("menu"); });
    AddClick(ui.profileMenu.changeAvatar, [menu] { menu->OpenMenu("avatars"); });
    AddClick(ui.upgradeMenu.backButton, [menu] { menu->OpenMenu("menu"); });
    AddClick(ui.upgradeMenu.engineButton, [menu] { menu->ChooseUpgrade("engine", true); });
    AddClick(ui.upgradeMenu.turboButton, [menu] { menu->ChooseUpgrade("turbo", true); });
    AddClick(ui.upgradeMenu.transmissionButton, [menu] { menu->ChooseUpgrade("transmission", true); });
    AddClick(ui.upgradeMenu.nitroButton, [menu] { menu->ChooseUpgrade("nitro", true); });
    AddClick(ui.upgradeMenu.weightButton, [menu] { menu->ChooseUpgrade("weight", true); });
    AddClick(ui.upgradeMenu.buyButton, [menu] { menu->BuyUpgrade(); });
    AddClick(ui.settingsMenu.backButton, [menu] { menu->OpenMenu("menu"); });
    // The reset button asks first; only the question's confirming button resets.
    AddClick(ui.settingsMenu.resetButton, [menu] { menu->AskResetAllData(); });
    AddClick(ui.settingsMenu.resetQuestion.cancelButton, [menu] { menu->CancelResetAllData(); });
    AddClick(ui.settingsMenu.resetQuestion.confirmButton, [menu] { menu->ConfirmResetAllData(); });

    for (const auto& [slider, storeKey] :
         {std::pair{ui.settingsMenu.musicVolumeSlider, SaveKeys::kMusicVolume},
          std::pair{ui.settingsMenu.effectsVolumeSlider, SaveKeys::kEffectsVolume}})
    {
        // A copy: clang before 16 cannot capture a structured binding.
        const char* key = storeKey;
        if (IsLive(slider))
            slider->onValueChanged.AddListener([menu, key](float volume) { menu->SetVolume(key, volume); });
    }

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
