#pragma once
// The garage: the one controller of the menu scene. It holds the designer lists of the game
// (player cars, opponent cars, levels, race scenes, upgrade stages, reward tables, avatars),
// shows one car on a display spot under a camera that glides between three views, switches the
// menu screens, keeps money, score, level, nickname, avatar and graphics quality in the saved
// progress, and hands everything to the race through the catalogue and the store.
//
// The operations live by screen: MenuManager.cpp (start-up, navigation, quality, name, launch),
// MenuManagerShowroom.cpp, MenuManagerUpgrades.cpp and MenuManagerProfile.cpp; the binding of
// the menu controls is UIHelper::AddListeners (MenuWiring.cpp).

#include "data/GameHelper.h"
#include "platform/Object.h"

#include <memory>
#include <string>
#include <vector>

class AudioSource;
class Button;
class CarController;
class GameAssets;
class GameObject;
class Text;
class Texture;
class UIManager;

class MenuManager : public ComponentOf<MenuManager>
{
public:
    static constexpr const char* kKindName = "MenuManager";

    // --- found when the controller is created ---
    GameAssets* gameAssets = nullptr;        // the packaged catalogue itself, not a copy
    UIManager* currentUIManager = nullptr;   // the scene's panel holder

    // --- designer fields, in order ---
    std::vector<GameHelper::Car> opponentCars;
    std::vector<GameHelper::Car> cars;                 // showroom order; the index is "CurrentCarIndex"
    std::vector<GameHelper::LevelParameters> levels;   // entry i is the score band of level index i
    std::vector<std::string> levelsNames;              // one entry per race scene; only the count is used
    GameHelper::AllUpgradeParameters upgradeParameters;
    // Shared with the catalogue after a launch: the race pays from these very records.
    std::shared_ptr<GameHelper::ScoreAndMoneyValues> scoreValues =
        std::make_shared<GameHelper::ScoreAndMoneyValues>();
    std::shared_ptr<GameHelper::ScoreAndMoneyValues> moneyValues =
        std::make_shared<GameHelper::ScoreAndMoneyValues>();
    GameHelper::UpgradesType upgradesType = GameHelper::UpgradesType::AddPercent;
    GameObject* carSpawnPoint = nullptr;   // where the shown car stands (position and rotation)
    GameObject* defaultCamera = nullptr;   // the object carrying the menu camera
    GameHelper::CameraPosition mainMenuPositions;
    GameHelper::CameraPosition carSelectionPositions;
    GameHelper::CameraPosition carUpgradePositions;
    bool randomOpponents = true;            // handed to the race
    std::vector<Texture*> defaultAvatars;   // the pictures the player can choose from
    GameEvent carPurchaseEvent;
    GameEvent carSelectEvent;
    GameEvent upgradeInstallEvent;
    GameEvent startRaceEvent;
    GameEvent resetAllDataEvent;
    // The garage's sounds (absent: not heard). The music plays by itself from the scene.
    AudioSource* clickSound = nullptr;      // every button pressed
    AudioSource* purchaseSound = nullptr;   // a car or an upgrade stage bought
    AudioSource* refusedSound = nullptr;    // a purchase refused: the money or the level fall short

    // --- run-time state (not designer fields; open so tests and the driver can read it) ---
    GameObject* currentCarInMenu = nullptr;              // the car instance now shown, or null
    GameHelper::CameraPosition currentCameraPositions;   // the view the camera glides to
    std::vector<Button*> allDefaultAvatars;              // one button per avatar picture, in picture order
    int currentQuality = 0;                              // the active graphics quality level
    int currentLevel = 0;                                // level index as stored (shown as this + 1)
    int _currentCarInMenuIndex = 0;                      // index in cars of the shown car; -1 = none
    int _currentAvatarIndex = 0;
    int _currentMoney = 0;
    int _currentScore = 0;
    int _currentUpgradeSlot = 0;   // 0 engine, 1 turbo, 2 transmission, 3 nitro, 4 weight

    void Fields(FieldVisitor& v) override;

    // Engine entry points.
    void OnCreate() override;
    void OnSceneStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    // Navigation, settings and the launch.
    // type: "menu", "cars", "profile", "avatars", "upgrade" or "settings"; anything else hides all.
    void OpenMenu(const std::string& type);
    // One screen back: the avatar picker to the profile, every other screen to the main menu;
    // nothing on the main menu. While the reset question is up it answers Cancel instead. The
    // escape (back) key calls it: in the garage that key is this controller's alone.
    void GoBack();
    void SetQuality(int index, bool resetButtons);
    void SetName(const std::string& name);
    void ManageValues();
    void ManageCars();
    void ManageAvatars();
    void StartRace();

    // Car showroom.
    void LoadCar(int index);
    // "+" for the next car, anything else for the previous one; both wrap around.
    void ChangeCar(const std::string& type);
    void UpdateCarMenu();
    void BuyCar();
    void SelectCar();

    // Upgrade shop.
    // type: "engine", "turbo", "transmission", "nitro" or "weight".
    void ChooseUpgrade(const std::string& type, bool showMenu);
    void UpdateUpgradeMenu();
    void SetStage(const std::string& name, const std::string& key,
                  const std::vector<GameHelper::UpgradeParameter>& parameters);
    void AddValues(const std::string& key, const std::vector<GameHelper::UpgradeParameter>& parameters);
    void BuyUpgrade();

    // Profile, avatars and the full reset.
    void SetAvatar(int index);
    void UpdateProfileMenu();
    void ResetAllData();
    // The settings screen's reset button: puts up the question "Reset all progress? This cannot
    // be undone." Only its confirming button resets; Cancel (the default, also Enter and Escape)
    // takes it down with nothing changed. A settings screen without the question resets at once.
    void AskResetAllData();
    void CancelResetAllData();
    // Takes the question down, resets, and shows the reset values on every readout at once.
    void ConfirmResetAllData();

    // Sounds and volumes (MenuManagerSounds.cpp).
    void PlayClick();
    void PlayPurchase();
    void PlayRefused();
    // A volume setting, "MusicVolume" or "EffectsVolume", from 0 to 1: kept, heard, shown.
    void SetVolume(const std::string& key, float volume);
    // The settings' sliders and readouts as the store holds them.
    void ShowVolumes();

    // The car component of the shown car, or null when none is shown.
    CarController* ShownCar() const;

private:
    void MakeAvatarButtons();
    // Gives every button its click while the garage is up, and the buy buttons their refusal.
    void WireSounds();
    // Whether a press on this buy button asks for something the player cannot afford yet.
    bool PurchaseOutOfReach(const Button* buy) const;
    // The shown car is for sale and out of reach; the shop's next stage likewise.
    bool ShownCarOutOfReach() const;
    bool StageOutOfReach() const;
    void DestroyShownCar();
    // Repairs saved indexes that no longer fit the designer lists (after a content update).
    void RepairStoredCarIndex();
    void RepairStoredLevel();
    // "Required level N (current M)\n$P ($money)" with each bracket green when met, red when not.
    std::string RequirementText(int requiredLevel, int price) const;
    // Redraws what a reset changed but the reset itself leaves on screen: the header's level, the
    // profile, the shop and, if it is open, the showroom.
    void ShowResetValues();
    // The shop without a car to upgrade (after a reset): no statistics, stage, price or preview of
    // the car that is gone, and nothing to buy, until a car is chosen and shown again. Nothing
    // while a car is shown.
    void ShowShopWithoutCar();
    bool CanAfford(int requiredLevel, int price) const;
    // "it costs $P and needs level N, with $money at level M": why a purchase is refused.
    std::string ShortfallText(int requiredLevel, int price) const;
    // The entry of parameters that the shown car would get next under the stage key, or -1 when
    // there is none, no car is shown, or the money or level fall short (then the refusal is
    // logged and the shop redrawn).
    int StageForSale(const std::string& key, const std::vector<GameHelper::UpgradeParameter>& parameters);
    // Opens again the showroom or the shop when a press of the scene's first frame opened it
    // before the scene start showed the chosen car.
    void ReopenScreenOfFirstFrame();
    // The profile's table of bests: one row per car with records, one column per strip, figures
    // in the speed unit the player chose (MenuManagerProfile.cpp).
    void ShowBests();

    // The copies of the profile's strip column, one for each strip after the first.
    std::vector<Text*> bestsColumns;
    // The unit the table was drawn in (0 km/h, 1 mph; -1 not drawn): it is drawn again when the
    // player changes it while the profile is open.
    int bestsUnit = -1;

    // True while the creation step fills the nickname field from the store, so that the fill
    // (which raises the field's change event) is not taken for a player's edit.
    bool fillingNicknameField = false;
};
