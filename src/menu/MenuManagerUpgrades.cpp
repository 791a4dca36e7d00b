// The upgrade shop: five kinds of stages bought strictly in order for the shown car, each with a
// preview of what the next stage changes and its price and required level.

#include "menu/MenuManager.h"

#include "car/CarController.h"
#include "data/Saturating.h"
#include "data/SaveKeys.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <iterator>
#include <string>

using UIHelper::SetText;
using UIHelper::SetInteractable;

namespace
{
struct UpgradeKind
{
    const char* word;            // what ChooseUpgrade is given
    Button* UpgradeMenu::*tab;   // the tab button that opens it
    std::vector<GameHelper::UpgradeParameter> GameHelper::AllUpgradeParameters::*stages;
    const char* keySuffix;
    const char* displayName;
};

// Indexed by the shop's slot.
constexpr UpgradeKind kKinds[] = {
    {"engine", &UpgradeMenu::engineButton, &GameHelper::AllUpgradeParameters::engineUpgrades,
     SaveKeys::kEngineStage, "Engine"},
    {"turbo", &UpgradeMenu::turboButton, &GameHelper::AllUpgradeParameters::turboUpgrades,
     SaveKeys::kTurboStage, "Turbo"},
    {"transmission", &UpgradeMenu::transmissionButton,
     &GameHelper::AllUpgradeParameters::transmissionUpgrades, SaveKeys::kTransmissionStage, "Transmission"},
    {"nitro", &UpgradeMenu::nitroButton, &GameHelper::AllUpgradeParameters::nitroUpgrades,
     SaveKeys::kNitroStage, "Nitro"},
    {"weight", &UpgradeMenu::weightButton, &GameHelper::AllUpgradeParameters::weightUpgrades,
     SaveKeys::kWeightStage, "Weight"},
};

// The entry bought next for a stored stage number, or -1 when every stage is installed. A stage
// stored beyond the list (the designer shortened it after it was bought) counts as all installed.
int NextStage(int stored, size_t stageCount)
{
    // A stage stored at the limit of int stays there instead of wrapping to the first entry.
    const int next = stored < 0 ? 0 : SaturatingAdd(stored, 1);
    return next < static_cast<int>(stageCount) ? next : -1;
}
}   // namespace

void MenuManager::ChooseUpgrade(const std::string& type, bool showMenu)
{
    UpgradeMenu& shop = currentUIManager->menuUI.upgradeMenu;
    for (const UpgradeKind& kind : kKinds)
        SetInteractable(shop.*kind.tab, true);
    for (size_t slot = 0; slot < std::size(kKinds); ++slot)
    {
        if (type != kKinds[slot].word)
            continue;
        // The open tab cannot be pressed again.
        SetInteractable(shop.*kKinds[slot].tab, false);
        _currentUpgradeSlot = static_cast<int>(slot);
        break;
    }
    if (showMenu)
        UpdateUpgradeMenu();
}

void MenuManager::UpdateUpgradeMenu()
{
    CarController* shown = ShownCar();
    if (shown == nullptr)
        return;

    UpgradeMenu& shop = currentUIManager->menuUI.upgradeMenu;
    const CarHelper::CarInfo& info = shown->carInfo;
    SetText(shop.maxSpeedText, "Max Speed: " + std::to_string(info.MaxSpeed));
    SetText(shop.accelerationText, "Acceleration: " + std::to_string(info.Acceleration));
    SetText(shop.powerText, "Power: " + std::to_string(info.Power));
    SetText(shop.nitroTimeText, "Nitro Time: " + std::to_string(info.nitroTime));
    SetText(shop.massText, "Mass: " + std::to_string(info.Mass));

    const UpgradeKind& kind = kKinds[static_cast<size_t>(_currentUpgradeSlot)];
    SetStage(kind.displayName, SaveKeys::CarStageKey(shown->carId, kind.keySuffix),
             upgradeParameters.*kind.stages);
}

void MenuManager::SetStage(const std::string& name, const std::string& key,
                           const std::vector<GameHelper::UpgradeParameter>& parameters)
{
    UpgradeMenu& shop = currentUIManager->menuUI.upgradeMenu;
    Text* priceLine = IsLive(shop.priceAndLevelText) ? shop.priceAndLevelText : nullptr;

    if (parameters.empty())
    {
        SetText(shop.nameText, "No upgrades available");
        if (priceLine)
            priceLine->gameObject().SetActive(false);
        SetInteractable(shop.buyButton, false);
        UIHelper::DisableAllAdditionalTexts(*currentUIManager);
        return;
    }

    Store& store = TheStore();
    if (!store.HasKey(key))
        store.SetInt(key, SaveKeys::kNoStage);
    const int stored = store.GetInt(key);
    const int count = static_cast<int>(parameters.size());
    const int next = NextStage(stored, parameters.size());

    if (next < 0)
    {
        SetText(shop.nameText, name + " - Stage " + std::to_string(SaturatingAdd(stored, 1)) + " | " +
                                   std::to_string(count));
        if (priceLine)
            UIHelper::EnableAllParents(priceLine->gameObject());
        SetText(priceLine, "All stages are installed");
        SetInteractable(shop.buyButton, false);
        UIHelper::DisableAllAdditionalTexts(*currentUIManager);
        return;
    }

    const GameHelper::UpgradeParameter& stage = parameters[static_cast<size_t>(next)];
    if (const CarController* shown = ShownCar())
        UIHelper::SetUpgradeValues(*currentUIManager, stage, shown->carInfo, upgradesType);
    if (priceLine)
        UIHelper::EnableAllParents(priceLine->gameObject());
    // Stage numbers count from 1: the entry bought next is shown as its index plus one.
    SetText(shop.nameText, name + " - Stage " + std::to_string(next + 1) + " | " + std::to_string(count));
    SetText(priceLine, RequirementText(stage.level, stage.price));
    SetInteractable(shop.buyButton, CanAfford(stage.level, stage.price));
}

void MenuManager::AddValues(const std::string& key,
                            const std::vector<GameHelper::UpgradeParameter>& parameters)
{
    const int next = StageForSale(key, parameters);
    if (next < 0)
        return;
    CarController& shown = *ShownCar();
    const GameHelper::UpgradeParameter& stage = parameters[static_cast<size_t>(next)];

    Store& store = TheStore();
    store.SetInt(key, next);
    GameHelper::ApplyUpgrade(shown.carInfo, stage, upgradesType);
    GameHelper::CheckCarParameters(shown);

    _currentMoney = SaturatingSub(_currentMoney, stage.price);
    store.SetInt(SaveKeys::kCurrentMoney, _currentMoney);
    UpdateUpgradeMenu();
}

void MenuManager::BuyUpgrade()
{
    CarController* shown = ShownCar();
    if (shown == nullptr)
        return;
    const UpgradeKind& kind = kKinds[static_cast<size_t>(_currentUpgradeSlot)];
    const std::string key = SaveKeys::CarStageKey(shown->carId, kind.keySuffix);
    const std::vector<GameHelper::UpgradeParameter>& stages = upgradeParameters.*kind.stages;
    // The hook announces an installation, so it stays quiet when nothing is installed.
    if (StageForSale(key, stages) < 0)
        return;
    upgradeInstallEvent.Invoke();
    AddValues(key, stages);
    PlayPurchase();
}

int MenuManager::StageForSale(const std::string& key,
                              const std::vector<GameHelper::UpgradeParameter>& parameters)
{
    const int next = NextStage(TheStore().GetInt(key, SaveKeys::kNoStage), parameters.size());
    // Nothing left to install, or no car to install it on.
    if (ShownCar() == nullptr || next < 0)
        return -1;
    const GameHelper::UpgradeParameter& stage = parameters[static_cast<size_t>(next)];
    // The buy button is disabled while the stage is out of reach, but a press may meet a button
    // drawn for another car or none (in the garage's first frame): the purchase checks for itself.
    if (!CanAfford(stage.level, stage.price))
    {
        Log("Stage " + std::to_string(next + 1) + " under " + key +
            " is not bought: " + ShortfallText(stage.level, stage.price));
        PlayRefused();
        UpdateUpgradeMenu();
        return -1;
    }
    return next;
}

bool MenuManager::StageOutOfReach() const
{
    if (ShownCar() == nullptr)
        return false;
    const UpgradeKind& kind = kKinds[static_cast<size_t>(_currentUpgradeSlot)];
    const std::string key = SaveKeys::CarStageKey(ShownCar()->carId, kind.keySuffix);
    const std::vector<GameHelper::UpgradeParameter>& stages = upgradeParameters.*kind.stages;
    const int next = NextStage(TheStore().GetInt(key, SaveKeys::kNoStage), stages.size());
    return next >= 0 &&
           !CanAfford(stages[static_cast<size_t>(next)].level, stages[static_cast<size_t>(next)].price);
}

void MenuManager::ShowShopWithoutCar()
{
    if (ShownCar() != nullptr)
        return;
    // Emptied rather than hidden: opening the screen shows every label again, and the shop draws
    // nothing while no car is shown, so what is written here is what the player finds.
    UpgradeMenu& shop = currentUIManager->menuUI.upgradeMenu;
    for (Text* label :
         {shop.maxSpeedText, shop.accelerationText, shop.powerText, shop.nitroTimeText, shop.massText,
          shop.maxSpeedAdditionalText, shop.accelerationAdditionalText, shop.powerAdditionalText,
          shop.nitroTimeAdditionalText, shop.massAdditionalText, shop.priceAndLevelText})
        SetText(label, std::string());
    SetText(shop.nameText, "Choose a car in the showroom first");
    SetInteractable(shop.buyButton, false);
}
