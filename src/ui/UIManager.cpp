#include "ui/UIManager.h"

#include "platform/UI.h"
#include "ui/UIHelper.h"

namespace
{
// The kinds of field a panel shows and hides as a group.
enum class Kind
{
    Button,
    Text,
    RawImage,
    SceneObject
};

// Collects, in field order, the scene objects behind every live field of one kind of a panel
// record. It stays at the record's own level: nested records and lists (the graphics options
// of the settings screen) are not part of the panel's show/hide.
class KindCollector : public FieldVisitor
{
public:
    explicit KindCollector(Kind kind) : kind(kind) {}
    std::vector<GameObject*> objects;

    void Field(const char*, GameObject*& value) override
    {
        if (kind == Kind::SceneObject && IsLive(value))
            objects.push_back(value);
    }
    void ComponentField(const char*, Component*& value, bool (*)(const Component*)) override
    {
        if (!IsLive(value) || !IsOfKind(*value))
            return;
        objects.push_back(&value->gameObject());
    }
    bool BeginRecord(const char*) override { return false; }
    bool BeginList(const char*, size_t&) override { return false; }
    using FieldVisitor::Field;

private:
    bool IsOfKind(const Component& c) const
    {
        switch (kind)
        {
        case Kind::Button:
            return dynamic_cast<const Button*>(&c) != nullptr;
        case Kind::Text:
            return dynamic_cast<const Text*>(&c) != nullptr;
        case Kind::RawImage:
            return dynamic_cast<const RawImage*>(&c) != nullptr;
        case Kind::SceneObject:
            return false;
        }
        return false;
    }
    Kind kind;
};

template<class Record>
std::vector<GameObject*> ObjectsOfKind(Record& record, Kind kind)
{
    KindCollector collector(kind);
    record.Fields(collector);
    return collector.objects;
}

void ShowWithParents(GameObject* object)
{
    if (IsLive(object))
        UIHelper::EnableAllParents(*object);
}
void ShowWithParents(Component* widget)
{
    if (IsLive(widget))
        UIHelper::EnableAllParents(widget->gameObject());
}
void Hide(GameObject* object)
{
    if (IsLive(object))
        object->SetActive(false);
}
void Hide(Component* widget)
{
    if (IsLive(widget))
        widget->gameObject().SetActive(false);
}
// Sets the object active without touching its ancestors.
void ActivateSelf(GameObject* object)
{
    if (IsLive(object))
        object->SetActive(true);
}

template<class Record>
void ShowKinds(Record& record, std::initializer_list<Kind> kinds)
{
    for (Kind kind : kinds)
        for (GameObject* object : ObjectsOfKind(record, kind))
            ShowWithParents(object);
}
template<class Record>
void HideKinds(Record& record, std::initializer_list<Kind> kinds)
{
    for (Kind kind : kinds)
        for (GameObject* object : ObjectsOfKind(record, kind))
            Hide(object);
}
}   // namespace

// ---------------------------------------------------------------- GameUI

void GameUI::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("nitrometerArrow", nitrometerArrow);
    v.Field("speedometerArrow", speedometerArrow);
    v.Field("tachometerArrow", tachometerArrow);
    v.Field("roadPlaceholder", roadPlaceholder);
    v.Field("playerCarPlaceholder", playerCarPlaceholder);
    v.Field("opponentCarPlaceholder", opponentCarPlaceholder);
    v.Field("currentGearText", currentGearText);
    v.Field("countdownText", countdownText);
    v.Field("gamePopUp", gamePopUp);
    v.Field("nextGearButton", nextGearButton);
    v.Field("previousGearButton", previousGearButton);
    v.Field("useNitroButton", useNitroButton);
    v.Field("pauseButton", pauseButton);
    v.Field("gasButton", gasButton);
    v.Field("perfectStartRange", perfectStartRange);
    v.Field("perfectShiftRange", perfectShiftRange);
    v.Field("tachometerLimits", tachometerLimits);
    v.Field("speedometerLimits", speedometerLimits);
    v.Field("nitrometerLimits", nitrometerLimits);
    v.Field("maxSpeed", maxSpeed);
    v.Field("minSpeed", minSpeed);
}

void GameUI::ActivateAll()
{
    ShowKinds(*this, {Kind::Button, Kind::Text, Kind::RawImage});
    // The display's root is switched on by itself: its ancestors keep their own state.
    ActivateSelf(mainObject);
}

void GameUI::DisableAll()
{
    HideKinds(*this, {Kind::RawImage, Kind::Button, Kind::Text});
    Hide(mainObject);
}

// ---------------------------------------------------------------- GameOver

void GameOver::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("result", result);
    v.Field("firstPlayerStats", firstPlayerStats);
    v.Field("secondPlayerStats", secondPlayerStats);
    v.Field("generalRaceProfit", generalRaceProfit);
    v.Field("newLevelPopup", newLevelPopup);
    v.Field("raceProfit", raceProfit);
    v.Field("perfectStart", perfectStart);
    v.Field("perfectShifts", perfectShifts);
    v.Field("distanceBonus", distanceBonus);
    v.Field("firstPlayerBackground", firstPlayerBackground);
    v.Field("secondPlayerBackground", secondPlayerBackground);
    v.Field("firstPlayerAvatarPlaceholder", firstPlayerAvatarPlaceholder);
    v.Field("secondPlayerAvatarPlaceholder", secondPlayerAvatarPlaceholder);
    v.Field("currentPlayerHighlight", currentPlayerHighlight);
    v.Field("exit", exit);
    v.Field("restart", restart);
}

void GameOver::ActivateAll()
{
    ShowKinds(*this, {Kind::Button, Kind::Text, Kind::RawImage, Kind::SceneObject});
}

void GameOver::DisableAll()
{
    HideKinds(*this, {Kind::Button, Kind::Text, Kind::RawImage, Kind::SceneObject});
}

// ---------------------------------------------------------------- Pause

void Pause::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("exitButton", exitButton);
    v.Field("resumeButton", resumeButton);
}

void Pause::ActivateAll()
{
    ShowWithParents(mainObject);
    ShowWithParents(exitButton);
    ShowWithParents(resumeButton);
}

void Pause::DisableAll()
{
    Hide(mainObject);
    Hide(exitButton);
    Hide(resumeButton);
}

// ---------------------------------------------------------------- PreGameTimer

void PreGameTimer::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("status", status);
    v.Field("timer", timer);
    v.Field("exitButton", exitButton);
}

void PreGameTimer::ActivateAll()
{
    ShowWithParents(mainObject);
    ShowWithParents(status);
    ShowWithParents(timer);
    ShowWithParents(exitButton);
}

void PreGameTimer::DisableAll()
{
    Hide(mainObject);
    Hide(status);
    Hide(timer);
    Hide(exitButton);
}

// ---------------------------------------------------------------- MainMenu

void MainMenu::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("selectCarButton", selectCarButton);
    v.Field("startGameButton", startGameButton);
    v.Field("profileButton", profileButton);
    v.Field("upgradeButton", upgradeButton);
    v.Field("settingsButton", settingsButton);
    v.Field("connectionStatus", connectionStatus);
    v.Field("regionsDropdown", regionsDropdown);
}

void MainMenu::ActivateAll()
{
    ShowKinds(*this, {Kind::Button});
    ShowWithParents(mainObject);
    ShowWithParents(connectionStatus);
    ShowWithParents(regionsDropdown);
}

void MainMenu::DisableAll()
{
    Hide(mainObject);
    Hide(connectionStatus);
    Hide(regionsDropdown);
    HideKinds(*this, {Kind::Button});
}

// ---------------------------------------------------------------- SelectCarMenu

void SelectCarMenu::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("previousCar", previousCar);
    v.Field("nextCar", nextCar);
    v.Field("exitButton", exitButton);
    v.Field("selectCarButton", selectCarButton);
    v.Field("carStatus", carStatus);
    v.Field("nameText", nameText);
    v.Field("selectButtonText", selectButtonText);
    v.Field("maxSpeedText", maxSpeedText);
    v.Field("accelerationText", accelerationText);
    v.Field("powerText", powerText);
    v.Field("nitroTimeText", nitroTimeText);
    v.Field("massText", massText);
}

void SelectCarMenu::ActivateAll()
{
    ShowKinds(*this, {Kind::Button, Kind::Text});
    // As for the race display, the root alone is switched on.
    ActivateSelf(mainObject);
}

void SelectCarMenu::DisableAll()
{
    HideKinds(*this, {Kind::Button, Kind::Text});
    Hide(mainObject);
}

// ---------------------------------------------------------------- ProfileMenu

void ProfileMenu::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("currentMoney", currentMoney);
    v.Field("currentScore", currentScore);
    v.Field("currentLevel", currentLevel);
    v.Field("nextLevel", nextLevel);
    v.Field("currentLevelFill", currentLevelFill);
    v.Field("nickname", nickname);
    v.Field("backButton", backButton);
    v.Field("changeAvatar", changeAvatar);
}

void ProfileMenu::ActivateAll()
{
    ShowKinds(*this, {Kind::Button, Kind::Text});
    ShowWithParents(mainObject);
    ShowWithParents(currentLevelFill);
    ShowWithParents(nickname);
}

void ProfileMenu::DisableAll()
{
    Hide(mainObject);
    Hide(currentLevelFill);
    Hide(nickname);
    HideKinds(*this, {Kind::Button, Kind::Text});
}

// ---------------------------------------------------------------- SettingsMenu

void GraphicsButtons::Fields(FieldVisitor& v)
{
    v.Field("button", button);
    v.Field("qualityIndex", qualityIndex);
    v.Field("normColor", normColor);
    v.Field("normSprite", normSprite);
}

void SettingsMenu::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("resetButton", resetButton);
    v.Field("backButton", backButton);
    v.Field("currentSelectedGraphicButton", currentSelectedGraphicButton);
    v.Field("graphicsButtons", graphicsButtons);
}

void SettingsMenu::ActivateAll()
{
    // The option buttons inside graphicsButtons are not fields of this record: they follow
    // their parents' visibility.
    ShowKinds(*this, {Kind::Button});
    ShowWithParents(mainObject);
}

void SettingsMenu::DisableAll()
{
    Hide(mainObject);
    HideKinds(*this, {Kind::Button});
}

std::vector<Button*> SettingsMenu::GetAllOptionButtons() const
{
    std::vector<Button*> buttons;
    for (const GraphicsButtons& option : graphicsButtons)
        if (IsLive(option.button))
            buttons.push_back(option.button);
    return buttons;
}

// ---------------------------------------------------------------- UpgradeMenu

void UpgradeMenu::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("backButton", backButton);
    v.Field("buyButton", buyButton);
    v.Field("engineButton", engineButton);
    v.Field("turboButton", turboButton);
    v.Field("transmissionButton", transmissionButton);
    v.Field("nitroButton", nitroButton);
    v.Field("weightButton", weightButton);
    v.Field("priceAndLevelText", priceAndLevelText);
    v.Field("nameText", nameText);
    v.Field("maxSpeedText", maxSpeedText);
    v.Field("accelerationText", accelerationText);
    v.Field("powerText", powerText);
    v.Field("nitroTimeText", nitroTimeText);
    v.Field("massText", massText);
    v.Field("maxSpeedAdditionalText", maxSpeedAdditionalText);
    v.Field("accelerationAdditionalText", accelerationAdditionalText);
    v.Field("powerAdditionalText", powerAdditionalText);
    v.Field("nitroTimeAdditionalText", nitroTimeAdditionalText);
    v.Field("massAdditionalText", massAdditionalText);
    v.Field("normButtonsColors", normButtonsColors);
    v.Field("normButtonsSprites", normButtonsSprites);
}

void UpgradeMenu::ActivateAll()
{
    ShowKinds(*this, {Kind::Button, Kind::Text});
    ShowWithParents(mainObject);
}

void UpgradeMenu::DisableAll()
{
    Hide(mainObject);
    HideKinds(*this, {Kind::Button, Kind::Text});
}

// ---------------------------------------------------------------- AvatarsMenu

void AvatarsMenu::Fields(FieldVisitor& v)
{
    v.Field("mainObject", mainObject);
    v.Field("backButton", backButton);
    v.Field("avatarPlaceholder", avatarPlaceholder);
    v.Field("avatarSelectionIndicator", avatarSelectionIndicator);
    v.Field("content", content);
}

void AvatarsMenu::ActivateAll()
{
    ShowWithParents(mainObject);
    ShowWithParents(backButton);
    ShowWithParents(avatarPlaceholder);
    ShowWithParents(content);
}

void AvatarsMenu::DisableAll()
{
    Hide(mainObject);
    Hide(backButton);
    Hide(avatarPlaceholder);
    Hide(content);
}

// ---------------------------------------------------------------- groups and holder

void InGameUI::Fields(FieldVisitor& v)
{
    v.Field("gameUI", gameUI);
    v.Field("gameOver", gameOver);
    v.Field("pauseMenu", pauseMenu);
    v.Field("preGameTimer", preGameTimer);
}

void MenuUI::Fields(FieldVisitor& v)
{
    v.Field("mainMenu", mainMenu);
    v.Field("selectCarMenu", selectCarMenu);
    v.Field("profileMenu", profileMenu);
    v.Field("settingsMenu", settingsMenu);
    v.Field("upgradeMenu", upgradeMenu);
    v.Field("avatarsMenu", avatarsMenu);
}

void UIManager::Fields(FieldVisitor& v)
{
    v.Field("inGameUI", inGameUI);
    v.Field("menuUI", menuUI);
}

void UIManager::HideAllInGameUI()
{
    inGameUI.gameUI.DisableAll();
    inGameUI.preGameTimer.DisableAll();
    inGameUI.pauseMenu.DisableAll();
    inGameUI.gameOver.DisableAll();
}

void UIManager::HideAllMenuUI()
{
    menuUI.mainMenu.DisableAll();
    menuUI.selectCarMenu.DisableAll();
    menuUI.profileMenu.DisableAll();
    menuUI.settingsMenu.DisableAll();
    menuUI.upgradeMenu.DisableAll();
    menuUI.avatarsMenu.DisableAll();
}

void UIManager::ResetGraphicsButtons(int currentQualityIndex)
{
    const std::vector<GraphicsButtons>& options = menuUI.settingsMenu.graphicsButtons;
    Button* marked = nullptr;
    // The walk goes on past a match: with several options of the same index the last one wins.
    for (const GraphicsButtons& option : options)
    {
        if (!IsLive(option.button))
            continue;
        UIHelper::ChangeButtonColor(*option.button, option.normColor, option.normSprite);
        if (option.qualityIndex == currentQualityIndex)
            marked = option.button;
    }
    if (!options.empty() && marked != nullptr)
        UIHelper::ChangeButtonColor(*marked, marked->colors.pressedColor, marked->spriteState.pressedSprite);
}
