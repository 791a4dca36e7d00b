// The menu controller's start-up, per-frame camera glide, screen navigation, graphics quality,
// nickname and the hand-over to the race.

#include "menu/MenuManager.h"

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/Saturating.h"
#include "data/SaveKeys.h"
#include "menu/MenuWiring.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/MathUtil.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <string>
#include <string_view>

using UIHelper::SetInteractable;
using UIHelper::Hide;

static_assert(std::string_view(CarController::kMenuControllerKind) == MenuManager::kKindName,
              "the cars find the menu controller by its kind's name");

namespace
{
// A view's rotation as a usable unit quaternion. The record's default is all zero, which is no
// rotation at all; such a view keeps the camera upright instead of collapsing its frame.
glm::quat UsableRotation(const glm::quat& rotation)
{
    const float length = glm::length(rotation);
    return length > 0.0f ? rotation / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

bool PanelShown(const GameObject* panel)
{
    return IsLive(panel) && panel->ActiveInHierarchy();
}

// Per-frame fractions of the camera glide: of the remaining distance and of the remaining turn.
constexpr float kCameraMoveFraction = 0.4f;
constexpr float kCameraTurnFraction = 0.3f;

// The nickname a first launch gets: "Player" and a number from 222 to 9998.
constexpr int kNicknameNumberMin = 222;
constexpr int kNicknameNumberMax = 9998;

// Money and points never fall below 0 in play (a purchase needs the price at hand, a race pays
// nothing negative): a negative figure was edited into the store, or left there by an older
// fault. The player keeps 0 instead, with a warning, as for the other repaired keys.
void RepairStoredNotNegative(Store& store, const char* key, const char* what)
{
    const int stored = store.GetInt(key);
    if (stored >= 0)
        return;
    LogWarning("Saved " + std::string(what) + " " + std::to_string(stored) + " is below 0: 0 is used");
    store.SetInt(key, 0);
}
}   // namespace

void MenuManager::Fields(FieldVisitor& v)
{
    v.Field("opponentCars", opponentCars);
    v.Field("cars", cars);
    v.Field("levels", levels);
    v.Field("levelsNames", levelsNames);
    v.Field("upgradeParameters", upgradeParameters);
    if (scoreValues)
        v.Field("scoreValues", *scoreValues);
    if (moneyValues)
        v.Field("moneyValues", *moneyValues);
    v.Field("upgradesType", upgradesType, GameHelper::kUpgradesTypeRange);
    v.Field("carSpawnPoint", carSpawnPoint);
    v.Field("defaultCamera", defaultCamera);
    v.Field("mainMenuPositions", mainMenuPositions);
    v.Field("carSelectionPositions", carSelectionPositions);
    v.Field("carUpgradePositions", carUpgradePositions);
    v.Field("randomOpponents", randomOpponents);
    v.Field("defaultAvatars", defaultAvatars);
    v.Field("carPurchaseEvent", carPurchaseEvent);
    v.Field("carSelectEvent", carSelectEvent);
    v.Field("upgradeInstallEvent", upgradeInstallEvent);
    v.Field("startRaceEvent", startRaceEvent);
    v.Field("resetAllDataEvent", resetAllDataEvent);
    v.Field("clickSound", clickSound);
    v.Field("purchaseSound", purchaseSound);
    v.Field("refusedSound", refusedSound);
}

// ---------------------------------------------------------------- creation and scene start

void MenuManager::OnCreate()
{
    World& world = TheWorld();
    Store& store = TheStore();

    currentUIManager = FindOrCopyUIManager();
    if (currentUIManager == nullptr)
    {
        // Every operation below reaches the widgets through the panel holder. An empty one (all
        // references unset) lets the garage run without a screen instead of reading through null.
        LogError("No UIManager in the menu scene and no \"UI Manager\" template: the menu has no screens");
        currentUIManager = world.CreateObject(UIManager::kTemplateName)->AddComponent<UIManager>();
    }

    gameAssets = FindGameAssets();
    if (gameAssets == nullptr)
    {
        // The menu refills the whole catalogue before every race, so an empty one registered
        // under the packaged name serves the race as well as a packaged one would.
        LogError("No \"GameAssets\" catalogue is packaged: the menu starts an empty one");
        gameAssets = TheResources().Add(GameAssets::kResourceName, std::make_unique<GameAssets>());
    }

    currentUIManager->HideAllInGameUI();
    currentUIManager->HideAllMenuUI();
    MenuUI& menuUI = currentUIManager->menuUI;
    menuUI.mainMenu.ActivateAll();

    UIHelper::AddListeners(*currentUIManager, *this);

    for (const char* key : {SaveKeys::kCurrentOpponent, SaveKeys::kCurrentMoney, SaveKeys::kCurrentScore,
                            SaveKeys::kCurrentLevel})
        if (!store.HasKey(key))
            store.SetInt(key, 0);
    RepairStoredLevel();
    RepairStoredCarIndex();
    RepairStoredNotNegative(store, SaveKeys::kCurrentMoney, "money");
    RepairStoredNotNegative(store, SaveKeys::kCurrentScore, "score");

    currentLevel = store.GetInt(SaveKeys::kCurrentLevel);
    _currentMoney = store.GetInt(SaveKeys::kCurrentMoney);
    _currentScore = store.GetInt(SaveKeys::kCurrentScore);

    ProfileMenu& profile = menuUI.profileMenu;
    if (IsLive(profile.currentMoney))
        profile.currentMoney->text = std::to_string(store.GetInt(SaveKeys::kCurrentMoney));
    if (IsLive(profile.currentScore))
        profile.currentScore->text = std::to_string(store.GetInt(SaveKeys::kCurrentScore));

    if (!store.HasKey(SaveKeys::kNickname))
    {
        const int number = TheRandom().Range(kNicknameNumberMin, kNicknameNumberMax + 1);
        store.SetString(SaveKeys::kNickname, "Player" + std::to_string(number));
    }
    else if (IsLive(profile.nickname))
    {
        fillingNicknameField = true;
        profile.nickname->SetText(store.GetString(SaveKeys::kNickname));
        fillingNicknameField = false;
    }

    MakeAvatarButtons();

    if (store.HasKey(SaveKeys::kGraphicIndex))
        SetQuality(store.GetInt(SaveKeys::kGraphicIndex), false);
    if (const Renderer* renderer = TheRenderer())
        currentQuality = renderer->QualityLevelIndex();

    SetInteractable(menuUI.mainMenu.startGameButton, store.GetInt(SaveKeys::kCurrentCarIndex) != -1);
}

// One button per avatar picture, cloned from the picker's placeholder, which then goes.
void MenuManager::MakeAvatarButtons()
{
    World& world = TheWorld();
    AvatarsMenu& avatarsMenu = currentUIManager->menuUI.avatarsMenu;
    for (size_t i = 0; i < defaultAvatars.size(); ++i)
    {
        if (defaultAvatars[i] == nullptr || !IsLive(avatarsMenu.avatarPlaceholder))
            continue;
        GameObject* parent = IsLive(avatarsMenu.content) ? avatarsMenu.content : nullptr;
        GameObject* copy = world.Instantiate(avatarsMenu.avatarPlaceholder->gameObject(), parent);
        // Numbered from 1 as the player counts them, so a script can name each face.
        copy->name = "Avatar " + std::to_string(i + 1);
        Button* button = copy->GetComponent<Button>();
        if (button == nullptr)
            button = copy->AddComponent<Button>();
        allDefaultAvatars.push_back(button);
        copy->SetActive(true);
        if (RawImage* picture = copy->GetComponent<RawImage>())
            picture->texture = defaultAvatars[i];
        const int index = static_cast<int>(i);
        button->onClick.AddListener([this, index] { SetAvatar(index); });
    }
    if (IsLive(avatarsMenu.avatarPlaceholder))
    {
        // Only the picture goes; the placeholder object stays. The reference is cleared with it,
        // so nothing later mistakes a reused address for the old picture.
        world.Destroy(avatarsMenu.avatarPlaceholder);
        avatarsMenu.avatarPlaceholder = nullptr;
    }
}

void MenuManager::OnSceneStart()
{
    Store& store = TheStore();
    if (!store.HasKey(SaveKeys::kCurrentCarIndex))
        store.SetInt(SaveKeys::kCurrentCarIndex, 0);
    if (!store.HasKey(SaveKeys::kAvatarIndex))
        store.SetInt(SaveKeys::kAvatarIndex, 0);

    // A car that a screen opened in this first frame put on the spot goes with its index: the
    // chosen car is shown now.
    _currentCarInMenuIndex = -1;
    DestroyShownCar();
    const int chosenCar = store.GetInt(SaveKeys::kCurrentCarIndex);
    if (chosenCar != -1)
        LoadCar(chosenCar);

    SetAvatar(store.GetInt(SaveKeys::kAvatarIndex));
    ChooseUpgrade("engine", false);
    // Every object of the scene is there by now, the header's buttons too.
    WireSounds();
    ShowVolumes();
    // With no car chosen (a reset in an earlier run) the shop says so instead of offering a stage.
    ShowShopWithoutCar();

    currentCameraPositions = mainMenuPositions;
    if (IsLive(defaultCamera))
    {
        defaultCamera->transform.SetPosition(currentCameraPositions.position);
        defaultCamera->transform.SetRotation(UsableRotation(currentCameraPositions.rotation));
    }

    // The online mode's widgets: the main menu's first showing at creation brought them up.
    MainMenu& mainMenu = currentUIManager->menuUI.mainMenu;
    Hide(mainMenu.connectionStatus);
    Hide(mainMenu.regionsDropdown);

    ReopenScreenOfFirstFrame();
}

void MenuManager::OnFrame()
{
    // The escape key (a phone's back key) steps back a screen, as the screens' back buttons do.
    if (const Input* input = TheInput(); input != nullptr && input->KeyDown(Key::Escape))
        GoBack();

    // The header's unit buttons stay live over the profile: its table of bests follows them.
    if (bestsUnit != -1 && PanelShown(currentUIManager->menuUI.profileMenu.mainObject) &&
        (TheStore().GetInt(SaveKeys::kIsKmhOrMph) == 1 ? 1 : 0) != bestsUnit)
        ShowBests();

    if (!IsLive(defaultCamera))
        return;
    // Fixed fractions per frame, not per second: the camera closes in geometrically and never jumps.
    Transform& camera = defaultCamera->transform;
    camera.SetPosition(Lerp(camera.Position(), currentCameraPositions.position, kCameraMoveFraction));
    camera.SetRotation(Nlerp(camera.Rotation(), currentCameraPositions.rotation, kCameraTurnFraction));
}

// ---------------------------------------------------------------- navigation

void MenuManager::ReopenScreenOfFirstFrame()
{
    // A press in the scene's first frame comes before its start: the showroom or the shop opened
    // then was drawn for no car, or for car 0 rather than the chosen one. Opened again now, its
    // buttons are right before the frame is drawn.
    const MenuUI& menuUI = currentUIManager->menuUI;
    if (PanelShown(menuUI.selectCarMenu.mainObject))
        OpenMenu("cars");
    else if (PanelShown(menuUI.upgradeMenu.mainObject))
        OpenMenu("upgrade");
}

void MenuManager::OpenMenu(const std::string& type)
{
    currentUIManager->HideAllMenuUI();
    MenuUI& menuUI = currentUIManager->menuUI;
    const Store& store = TheStore();

    if (type == "menu")
    {
        currentCameraPositions = mainMenuPositions;
        menuUI.mainMenu.ActivateAll();
        const int chosenCar = store.GetInt(SaveKeys::kCurrentCarIndex);
        if (chosenCar != -1)
        {
            if (chosenCar != _currentCarInMenuIndex)
                LoadCar(chosenCar);
            SetInteractable(menuUI.mainMenu.startGameButton, true);
        }
        else
        {
            // The index stays: the showroom sees that no car is shown and starts again at car 0.
            DestroyShownCar();
            SetInteractable(menuUI.mainMenu.startGameButton, false);
        }
    }
    else if (type == "cars")
    {
        currentCameraPositions = carSelectionPositions;
        menuUI.selectCarMenu.ActivateAll();
        if (ShownCar() == nullptr)
        {
            _currentCarInMenuIndex = -1;
            LoadCar(0);
        }
        UpdateCarMenu();
    }
    else if (type == "profile")
    {
        UpdateProfileMenu();
        menuUI.profileMenu.ActivateAll();
    }
    else if (type == "avatars")
    {
        menuUI.avatarsMenu.ActivateAll();
    }
    else if (type == "upgrade")
    {
        currentCameraPositions = carUpgradePositions;
        menuUI.upgradeMenu.ActivateAll();
        UpdateUpgradeMenu();
    }
    else if (type == "settings")
    {
        currentUIManager->ResetGraphicsButtons(currentQuality);
        menuUI.settingsMenu.ActivateAll();
    }
}

void MenuManager::GoBack()
{
    const MenuUI& menuUI = currentUIManager->menuUI;
    if (menuUI.settingsMenu.resetQuestion.IsShown())
    {
        CancelResetAllData();
        return;
    }
    if (PanelShown(menuUI.mainMenu.mainObject))
        return;
    OpenMenu(PanelShown(menuUI.avatarsMenu.mainObject) ? "profile" : "menu");
}

// ---------------------------------------------------------------- settings

void MenuManager::SetQuality(int index, bool resetButtons)
{
    if (Renderer* renderer = TheRenderer())
        renderer->SetQualityLevel(index);
    TheStore().SetInt(SaveKeys::kGraphicIndex, index);
    currentQuality = index;
    if (resetButtons)
        currentUIManager->ResetGraphicsButtons(index);
}

void MenuManager::SetName(const std::string& name)
{
    if (fillingNicknameField)
        return;
    if (name.empty())
    {
        Log("Player name is empty");
        return;
    }
    // Stored byte for byte as typed: accents, emoji and long names included.
    TheStore().SetString(SaveKeys::kNickname, name);
}

// ---------------------------------------------------------------- hand-over to the race

void MenuManager::ManageValues()
{
    gameAssets->scoreValues = scoreValues;
    gameAssets->moneyValues = moneyValues;
    gameAssets->levels = levels;
}

void MenuManager::ManageCars()
{
    gameAssets->carsList = cars;
    gameAssets->opponentCarsList = opponentCars;
    gameAssets->randomOpponents = randomOpponents;
    if (CarController* shown = ShownCar())
        GameHelper::SaveCarParameters(*shown);
}

void MenuManager::ManageAvatars()
{
    gameAssets->avatarsList = defaultAvatars;
}

void MenuManager::StartRace()
{
    // The race drives the car shown here with the statistics saved now. The start button is
    // disabled while no car is chosen; a launch without a shown car (a list entry without a
    // template) would hand the race statistics that were never computed, so it is refused.
    if (ShownCar() == nullptr)
    {
        LogWarning("No car is shown in the garage: the race is not started");
        return;
    }

    startRaceEvent.Invoke();
    ManageCars();
    ManageAvatars();
    ManageValues();

    // Build index 0 is the consent scene; the race scenes follow it.
    const int raceScenes = static_cast<int>(levelsNames.size());
    TheWorld().LoadScene(TheRandom().Range(1, raceScenes + 1));
}

// ---------------------------------------------------------------- shared helpers

CarController* MenuManager::ShownCar() const
{
    if (!IsLive(currentCarInMenu))
        return nullptr;
    return currentCarInMenu->GetComponent<CarController>();
}

void MenuManager::DestroyShownCar()
{
    if (IsLive(currentCarInMenu))
        TheWorld().Destroy(currentCarInMenu);
    // Cleared at once: the destroy takes effect at the end of the frame, but the car is gone
    // for the garage from now on.
    currentCarInMenu = nullptr;
}

void MenuManager::RepairStoredCarIndex()
{
    // A content update may have shortened the car list below the saved choice. The race would
    // index past its list; the player instead finds no car chosen and picks one again.
    Store& store = TheStore();
    if (!store.HasKey(SaveKeys::kCurrentCarIndex))
        return;
    const int stored = store.GetInt(SaveKeys::kCurrentCarIndex);
    if (stored == -1 || (stored >= 0 && stored < static_cast<int>(cars.size())))
        return;
    LogWarning("Saved car index " + std::to_string(stored) + " is outside the " +
               std::to_string(cars.size()) + " cars of the garage: no car is chosen");
    store.SetInt(SaveKeys::kCurrentCarIndex, -1);
}

void MenuManager::RepairStoredLevel()
{
    // A shortened level table leaves the saved level past its end: the player keeps the highest
    // level that still exists (a negative one becomes the first).
    if (levels.empty())
        return;
    Store& store = TheStore();
    const int stored = store.GetInt(SaveKeys::kCurrentLevel);
    const int last = static_cast<int>(levels.size()) - 1;
    if (stored >= 0 && stored <= last)
        return;
    const int repaired = Clamp(stored, 0, last);
    LogWarning("Saved level index " + std::to_string(stored) + " is outside the " +
               std::to_string(levels.size()) + " levels: level index " + std::to_string(repaired) +
               " is used");
    store.SetInt(SaveKeys::kCurrentLevel, repaired);
}

std::string MenuManager::RequirementText(int requiredLevel, int price) const
{
    const int shownLevel = SaturatingAdd(currentLevel, 1);
    std::string text = "Required level " + std::to_string(requiredLevel);
    text += shownLevel < requiredLevel ? " <color=red>(current " : " <color=#00FF21FF>(current ";
    text += std::to_string(shownLevel) + ")</color>";
    text += "\n$" + std::to_string(price);
    text += _currentMoney < price ? " <color=red>($" : " <color=#00FF21FF>($";
    text += std::to_string(_currentMoney) + ")</color>";
    return text;
}

std::string MenuManager::ShortfallText(int requiredLevel, int price) const
{
    return "it costs $" + std::to_string(price) + " and needs level " + std::to_string(requiredLevel) +
           ", with $" + std::to_string(_currentMoney) + " at level " +
           std::to_string(SaturatingAdd(currentLevel, 1));
}

bool MenuManager::CanAfford(int requiredLevel, int price) const
{
    return _currentMoney >= price && SaturatingAdd(currentLevel, 1) >= requiredLevel;
}
