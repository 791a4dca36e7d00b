// The garage's sounds and the two volume settings: a click for every button pressed, a chime for
// a purchase, a buzz for a purchase refused (a press on a buy button out of reach, or a purchase
// that checks and finds the money or the level short), and the music and effects volumes, kept in
// the store and applied to the audio groups at once.

#include "menu/MenuManager.h"

#include "data/SaveKeys.h"
#include "data/SoundSettings.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <cmath>
#include <string>

namespace
{
void PlayFromStart(AudioSource* source)
{
    if (IsLive(source))
        source->Play();
}

std::string PercentText(float volume)
{
    return std::to_string(int(std::lround(volume * 100.0f))) + "%";
}
}   // namespace

void MenuManager::PlayClick()
{
    PlayFromStart(clickSound);
}

void MenuManager::PlayPurchase()
{
    PlayFromStart(purchaseSound);
}

void MenuManager::PlayRefused()
{
    PlayFromStart(refusedSound);
}

void MenuManager::WireSounds()
{
    // Every button that clicks while the garage is up clicks aloud, whatever its own actions are
    // and whenever it was made. Taken down with the controller (OnDestroy).
    if (UISystem* ui = TheUISystem())
        ui->onButtonClicked = [this](Button&)
        {
            PlayClick();
        };

    // A buy button out of reach is disabled and so never clicks: a press on it says no instead.
    MenuUI& ui = currentUIManager->menuUI;
    for (Button* buy : {ui.selectCarMenu.selectCarButton, ui.upgradeMenu.buyButton})
    {
        if (!IsLive(buy))
            continue;
        EventTrigger* trigger = buy->gameObject().GetComponent<EventTrigger>();
        if (trigger == nullptr)
            trigger = buy->gameObject().AddComponent<EventTrigger>();
        trigger->onPointerDown.AddListener(
            [this, buy]
            {
                if (IsLive(buy) && !buy->interactable && PurchaseOutOfReach(buy))
                    PlayRefused();
            });
    }
}

void MenuManager::OnDestroy()
{
    if (UISystem* ui = TheUISystem())
        ui->onButtonClicked = nullptr;
}

bool MenuManager::PurchaseOutOfReach(const Button* buy) const
{
    const CarController* shown = ShownCar();
    if (shown == nullptr)
        return false;
    MenuUI& ui = currentUIManager->menuUI;
    if (buy == ui.selectCarMenu.selectCarButton)
        return ShownCarOutOfReach();
    if (buy == ui.upgradeMenu.buyButton)
        return StageOutOfReach();
    return false;
}

void MenuManager::ShowVolumes()
{
    SettingsMenu& settings = currentUIManager->menuUI.settingsMenu;
    const Store& store = TheStore();
    const float music = SoundSettings::StoredVolume(store, SaveKeys::kMusicVolume);
    const float effects = SoundSettings::StoredVolume(store, SaveKeys::kEffectsVolume);
    if (IsLive(settings.musicVolumeSlider))
        settings.musicVolumeSlider->SetValueWithoutNotify(music);
    if (IsLive(settings.effectsVolumeSlider))
        settings.effectsVolumeSlider->SetValueWithoutNotify(effects);
    UIHelper::SetText(settings.musicVolumeText, PercentText(music));
    UIHelper::SetText(settings.effectsVolumeText, PercentText(effects));
}

void MenuManager::SetVolume(const std::string& key, float volume)
{
    Store& store = TheStore();
    SoundSettings::StoreVolume(store, key, volume);
    if (AudioDevice* audio = TheWorld().audio)
        SoundSettings::ApplyStoredVolumes(store, *audio);
    ShowVolumes();
}
