// The player's side of the garage: the avatar choice, the profile screen with its level bar, and
// the full reset of progress and purchases with the question that guards it.

#include "menu/MenuManager.h"

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/SaveKeys.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/MathUtil.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/DatosMenu.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <string>

using UIHelper::SetText;

namespace
{
bool Inside(int index, size_t count)
{
    return index >= 0 && index < static_cast<int>(count);
}
}   // namespace

void MenuManager::SetAvatar(int index)
{
    if (allDefaultAvatars.empty())
        return;
    if (!Inside(index, allDefaultAvatars.size()))
    {
        // A saved choice from a longer avatar list: the first avatar takes its place, and the
        // store is corrected with it so the race shows a picture that exists.
        LogWarning("Avatar index " + std::to_string(index) + " is outside the " +
                   std::to_string(allDefaultAvatars.size()) + " avatars: avatar 0 is used");
        index = 0;
    }

    if (Inside(_currentAvatarIndex, allDefaultAvatars.size()))
        if (Button* previous = allDefaultAvatars[static_cast<size_t>(_currentAvatarIndex)]; IsLive(previous))
            previous->interactable = true;

    _currentAvatarIndex = index;
    TheStore().SetInt(SaveKeys::kAvatarIndex, index);

    Button* chosen = allDefaultAvatars[static_cast<size_t>(index)];
    if (!IsLive(chosen))
        return;
    chosen->interactable = false;

    if (RawImage* indicator = currentUIManager->menuUI.avatarsMenu.avatarSelectionIndicator;
        IsLive(indicator))
    {
        indicator->gameObject().SetParent(&chosen->gameObject(), true);
        indicator->transform().localPosition = glm::vec3(0.0f);
    }
}

void MenuManager::UpdateProfileMenu()
{
    ManageValues();
    GameHelper::CalculateLevel(*gameAssets);
    RepairStoredLevel();
    currentLevel = TheStore().GetInt(SaveKeys::kCurrentLevel);

    ProfileMenu& profile = currentUIManager->menuUI.profileMenu;
    if (IsLive(profile.changeAvatar))
        if (RawImage* picture = profile.changeAvatar->gameObject().GetComponent<RawImage>())
            if (Inside(_currentAvatarIndex, defaultAvatars.size()) &&
                defaultAvatars[static_cast<size_t>(_currentAvatarIndex)] != nullptr)
                picture->texture = defaultAvatars[static_cast<size_t>(_currentAvatarIndex)];

    SetText(profile.currentMoney, std::to_string(_currentMoney) + " $");
    SetText(profile.currentScore, std::to_string(_currentScore));

    if (levels.empty())
        return;
    const int count = static_cast<int>(levels.size());
    const glm::vec2 limits = levels[static_cast<size_t>(currentLevel)].limits;
    const float x = limits.x;
    const float y = limits.y;

    if (IsLive(profile.currentLevelFill))
    {
        float fill = 1.0f;
        // A band without width has nothing to fill towards; it counts as full.
        if (currentLevel != count - 1 && y > x)
            fill = Clamp01((static_cast<float>(_currentScore) - x) / (y - x));
        profile.currentLevelFill->fillAmount = fill;
    }

    SetText(profile.currentLevel, "lvl " + std::to_string(currentLevel + 1) + "\n(" + FormatG(x) + ")");
    SetText(profile.nextLevel, currentLevel + 2 <= count
                                   ? "lvl " + std::to_string(currentLevel + 2) + "\n(" + FormatG(y) + ")"
                                   : std::string());
}

void MenuManager::ResetAllData()
{
    Store& store = TheStore();
    store.SetInt(SaveKeys::kCurrentMoney, 1000);
    store.SetInt(SaveKeys::kCurrentScore, 0);
    store.SetInt(SaveKeys::kCurrentLevel, 0);
    store.SetInt(SaveKeys::kCurrentOpponent, 0);

    currentLevel = 0;
    _currentMoney = 1000;
    _currentScore = 0;

    ManageValues();
    resetAllDataEvent.Invoke();

    store.SetInt(SaveKeys::kCurrentCarIndex, -1);
    _currentCarInMenuIndex = -1;
    DestroyShownCar();

    for (const GameHelper::Car& entry : cars)
    {
        if (!IsLive(entry.carController))
            continue;
        const std::string& carId = entry.carController->carId;
        for (const char* suffix : SaveKeys::kStageSuffixes)
            store.SetInt(SaveKeys::CarStageKey(carId, suffix), SaveKeys::kNoStage);
        store.SetInt(SaveKeys::CarOwnedKey(carId), 0);
    }

    Log("All player's data and purchases have been reset.");
}

void MenuManager::AskResetAllData()
{
    ResetQuestion& question = currentUIManager->menuUI.settingsMenu.resetQuestion;
    if (!IsLive(question.mainObject) || !IsLive(question.confirmButton))
    {
        // Panels made without the question (a scene's own): the button does what it always did.
        LogWarning("The settings screen has no reset question: progress is reset without asking");
        ConfirmResetAllData();
        return;
    }
    question.ActivateAll();
}

void MenuManager::CancelResetAllData()
{
    currentUIManager->menuUI.settingsMenu.resetQuestion.DisableAll();
}

void MenuManager::ConfirmResetAllData()
{
    CancelResetAllData();
    ResetAllData();
    ShowResetValues();
}

void MenuManager::ShowResetValues()
{
    // The header reads the level once per scene start; money and nickname it reads every frame.
    if (DatosMenu* header = TheWorld().FindObjectOfType<DatosMenu>())
        header->ReadLevel();
    UpdateProfileMenu();
    ShowShopWithoutCar();
    // The showroom shows the first car again, now to be bought, against the new money and level.
    const GameObject* showroom = currentUIManager->menuUI.selectCarMenu.mainObject;
    if (IsLive(showroom) && showroom->ActiveInHierarchy())
        OpenMenu("cars");
}
