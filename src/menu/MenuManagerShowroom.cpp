// The car showroom: one car on the display spot, browsing with wrap-around, buying and selecting.

#include "menu/MenuManager.h"

#include "car/CarController.h"
#include "data/Saturating.h"
#include "data/SaveKeys.h"
#include "effects/CarCustomization.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <string>

using UIHelper::SetText;

void MenuManager::LoadCar(int index)
{
    if (cars.empty())
        return;
    if (index < 0 || index >= static_cast<int>(cars.size()))
    {
        // Callers inside the garage always pass an index of the list; a stale saved one is
        // repaired at start-up. Anything else leaves the shown car as it is.
        LogWarning("No car at index " + std::to_string(index) + " of the " + std::to_string(cars.size()) +
                   " garage cars: the shown car stays");
        return;
    }
    const GameHelper::Car& entry = cars[static_cast<size_t>(index)];
    if (!IsLive(entry.carController) || index == _currentCarInMenuIndex || !IsLive(carSpawnPoint))
        return;

    _currentCarInMenuIndex = index;
    DestroyShownCar();

    // The car would stand on the ground below the spot (a downward ray, lifted by 0.01). The
    // engine has no physics ray cast and its scenes no colliders, so the ray always misses and
    // the car stands exactly at the spot.
    const glm::vec3 position = carSpawnPoint->transform.Position();
    const glm::quat rotation = carSpawnPoint->transform.Rotation();
    const GameObject& carTemplate = entry.carController->gameObject();
    currentCarInMenu = TheWorld().Instantiate(carTemplate, position, rotation);
    currentCarInMenu->name = carTemplate.name;

    CarController& car = *currentCarInMenu->GetComponent<CarController>();
    if (CarCustomization* paint = currentCarInMenu->GetComponent<CarCustomization>())
        paint->ShowStoredPaint();
    UIHelper::Hide(car.avatarPlaceholder);
    UIHelper::Hide(car.nicknamePlaceholder);

    SelectCarMenu& showroom = currentUIManager->menuUI.selectCarMenu;
    SetText(showroom.nameText, currentCarInMenu->name);

    GameHelper::LoadCarParameters(car, upgradeParameters, upgradesType);
    GameHelper::CheckCarParameters(car);

    const CarHelper::CarInfo& info = car.carInfo;
    SetText(showroom.maxSpeedText, "Max Speed: " + std::to_string(info.MaxSpeed));
    SetText(showroom.accelerationText, "Acceleration: " + std::to_string(info.Acceleration));
    SetText(showroom.powerText, "Power: " + std::to_string(info.Power));
    SetText(showroom.nitroTimeText, "Nitro Time: " + std::to_string(info.nitroTime));
    SetText(showroom.massText, "Mass: " + std::to_string(info.Mass));
}

void MenuManager::ChangeCar(const std::string& type)
{
    const int i = _currentCarInMenuIndex;
    const int n = static_cast<int>(cars.size());
    int next = 0;
    if (type == "+")
        next = i + 1 > n - 1 ? 0 : i + 1;
    else
        next = i - 1 < 0 ? n - 1 : i - 1;
    LoadCar(next);
    UpdateCarMenu();
}

void MenuManager::UpdateCarMenu()
{
    CarController* shown = ShownCar();
    if (shown == nullptr)
        return;
    Log("Showroom car: " + shown->carId);

    Store& store = TheStore();
    const std::string ownedKey = SaveKeys::CarOwnedKey(shown->carId);
    if (!store.HasKey(ownedKey))
        store.SetInt(ownedKey, 0);

    SelectCarMenu& showroom = currentUIManager->menuUI.selectCarMenu;
    Button* action = IsLive(showroom.selectCarButton) ? showroom.selectCarButton : nullptr;

    if (store.GetInt(ownedKey) != 0)
    {
        const bool selected = store.GetInt(SaveKeys::kCurrentCarIndex) == _currentCarInMenuIndex;
        SetText(showroom.carStatus, "Purchased");
        if (action)
            action->interactable = !selected;
        SetText(showroom.selectButtonText, selected ? "Selected" : "Select");
        if (action)
        {
            action->onClick.RemoveAllListeners();
            action->onClick.AddListener([this] { SelectCar(); });
        }
        return;
    }

    SetText(showroom.selectButtonText, "Buy");
    if (action)
    {
        action->onClick.RemoveAllListeners();
        action->onClick.AddListener([this] { BuyCar(); });
    }
    const GameHelper::Car& entry = cars[static_cast<size_t>(_currentCarInMenuIndex)];
    SetText(showroom.carStatus, RequirementText(entry.level, entry.price));
    if (action)
        action->interactable = CanAfford(entry.level, entry.price);
}

void MenuManager::BuyCar()
{
    CarController* shown = ShownCar();
    if (shown == nullptr)
        return;
    const GameHelper::Car& entry = cars[static_cast<size_t>(_currentCarInMenuIndex)];
    Store& store = TheStore();
    const std::string ownedKey = SaveKeys::CarOwnedKey(shown->carId);
    // The action button offers Buy only while the car is for sale and is disabled while it is out
    // of reach, but a press may meet a button drawn for another car (in the garage's first
    // frame): the purchase checks for itself, and a car is paid for once.
    if (store.GetInt(ownedKey) != 0 || !CanAfford(entry.level, entry.price))
    {
        Log(shown->carId + " is not bought: " +
            (store.GetInt(ownedKey) != 0 ? "it is bought already" : ShortfallText(entry.level, entry.price)));
        if (store.GetInt(ownedKey) == 0)
            PlayRefused();
        UpdateCarMenu();
        return;
    }
    _currentMoney = SaturatingSub(_currentMoney, entry.price);
    store.SetInt(ownedKey, 1);
    store.SetInt(SaveKeys::kCurrentMoney, _currentMoney);
    carPurchaseEvent.Invoke();
    PlayPurchase();
    SelectCar();
}

bool MenuManager::ShownCarOutOfReach() const
{
    const CarController* shown = ShownCar();
    if (shown == nullptr || TheStore().GetInt(SaveKeys::CarOwnedKey(shown->carId)) != 0)
        return false;
    const GameHelper::Car& entry = cars[static_cast<size_t>(_currentCarInMenuIndex)];
    return !CanAfford(entry.level, entry.price);
}

void MenuManager::SelectCar()
{
    TheStore().SetInt(SaveKeys::kCurrentCarIndex, _currentCarInMenuIndex);
    carSelectEvent.Invoke();
    UpdateCarMenu();
}
