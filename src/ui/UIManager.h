#pragma once
// The panel records of the ten screens and their holder, UIManager. A panel record holds
// references only; every reference may be empty or point at a destroyed object, and every
// operation here skips such a reference silently.
//
// Each panel lists its fields once, in field order, in a table (FieldTable) that gives every
// field's name, what it holds and how the panel's show/hide treats it; Fields, ActivateAll and
// DisableAll all walk that table.

#include "platform/Fields.h"
#include "platform/Object.h"

#include <glm/glm.hpp>

#include <span>
#include <vector>

class Button;
class Dropdown;
class GameObject;
class Image;
class InputField;
class RawImage;
class Slider;
class Text;
class Texture;

// How a panel's ActivateAll and DisableAll treat one of its fields.
enum class PanelShow
{
    WithParents,   // shown with its chain of parents; hidden by itself
    SelfOnly,      // set active by itself, its ancestors keep their state; hidden by itself
    Untouched,     // left as it is by both
};

// What a panel field holds, read off the member's type.
enum class WidgetKind
{
    SceneObject,
    Button,
    Text,
    RawImage,
    FilledImage,   // an Image, such as a progress fill
    InputField,
    Dropdown,
    Slider,
    // Anything that is not a widget reference: numbers, vectors, colours, lists.
    Value,
};

// One row of a panel's field table.
template<class Panel>
struct PanelField
{
    const char* name;
    WidgetKind kind;
    PanelShow show;
    // Hands the field to a visitor under the given name (the row's).
    void (*visit)(Panel& panel, FieldVisitor& v, const char* name);
    // The scene object behind the field when it holds a live widget or object, else nullptr.
    GameObject* (*object)(const Panel& panel);
};

// The three operations every panel has, all read from Panel::FieldTable().
template<class Panel>
struct PanelRecord
{
    void Fields(FieldVisitor& v);
    // Shows the screen: each field as its row says.
    void ActivateAll();
    // Hides the screen: every field that ActivateAll shows.
    void DisableAll();
};

// The race display. Angles are arrow rotations about the axis out of the screen, in degrees.
struct GameUI : PanelRecord<GameUI>
{
    GameObject* mainObject = nullptr;
    RawImage* nitrometerArrow = nullptr;
    RawImage* speedometerArrow = nullptr;
    RawImage* tachometerArrow = nullptr;
    RawImage* roadPlaceholder = nullptr;
    RawImage* playerCarPlaceholder = nullptr;
    RawImage* opponentCarPlaceholder = nullptr;
    Text* currentGearText = nullptr;
    Text* countdownText = nullptr;
    Text* gamePopUp = nullptr;
    Button* nextGearButton = nullptr;
    Button* previousGearButton = nullptr;
    Button* useNitroButton = nullptr;
    Button* pauseButton = nullptr;
    Button* gasButton = nullptr;
    // The lamp on the rev counter: lit while the needle is in the perfect-shift window, flashing
    // near the top of the gear (CarModel::ShiftLightAt).
    RawImage* shiftLight = nullptr;
    glm::vec2 perfectStartRange{-50.0f, 50.0f};
    glm::vec2 perfectShiftRange{-50.0f, 50.0f};
    glm::vec2 tachometerLimits{-100.0f, 100.0f};
    glm::vec2 speedometerLimits{-100.0f, 100.0f};
    glm::vec2 nitrometerLimits{-100.0f, 100.0f};
    float maxSpeed = 280.0f;
    float minSpeed = 20.0f;

    static std::span<const PanelField<GameUI>> FieldTable();
};

// The results screen.
struct GameOver : PanelRecord<GameOver>
{
    GameObject* mainObject = nullptr;
    Text* result = nullptr;
    Text* firstPlayerStats = nullptr;
    Text* secondPlayerStats = nullptr;
    Text* generalRaceProfit = nullptr;
    Text* newLevelPopup = nullptr;
    Text* raceProfit = nullptr;
    Text* perfectStart = nullptr;
    Text* perfectShifts = nullptr;
    Text* distanceBonus = nullptr;
    RawImage* firstPlayerBackground = nullptr;
    RawImage* secondPlayerBackground = nullptr;
    RawImage* firstPlayerAvatarPlaceholder = nullptr;
    RawImage* secondPlayerAvatarPlaceholder = nullptr;
    Color currentPlayerHighlight{0.0f, 0.0f, 0.0f, 0.0f};
    Button* exit = nullptr;
    Button* restart = nullptr;
    Text* ladderComplete = nullptr;   // shown after beating the last rival of the ladder
    Button* timeSlipButton = nullptr;   // opens the time slip; the race hides it when the race was not timed

    static std::span<const PanelField<GameOver>> FieldTable();
};

// The time slip, shown over the results: both cars' figures side by side and the chart of the
// run. The results stay as they were beneath it (their root is hidden while it shows).
struct TimeSlipScreen : PanelRecord<TimeSlipScreen>
{
    GameObject* mainObject = nullptr;
    Text* title = nullptr;
    Text* labels = nullptr;           // the row names, one a line
    Text* playerColumn = nullptr;     // the player's figures, one a line
    Text* opponentColumn = nullptr;   // the opponent's
    Text* margin = nullptr;           // the margin of victory
    Text* strip = nullptr;            // the strip's name and length
    GameObject* chart = nullptr;      // where the chart is drawn (a Shape and its labels)
    Button* backButton = nullptr;

    static std::span<const PanelField<TimeSlipScreen>> FieldTable();
    bool IsShown() const;
};

struct Pause : PanelRecord<Pause>
{
    GameObject* mainObject = nullptr;
    Button* exitButton = nullptr;
    Button* resumeButton = nullptr;

    static std::span<const PanelField<Pause>> FieldTable();
};

// The wait before the race.
struct PreGameTimer : PanelRecord<PreGameTimer>
{
    GameObject* mainObject = nullptr;
    Text* status = nullptr;
    Text* timer = nullptr;
    Text* distance = nullptr;   // the strip's length ("1/4 mile")
    Text* rival = nullptr;      // which rival of the ladder ("Rival 3 of 7")
    Button* exitButton = nullptr;

    static std::span<const PanelField<PreGameTimer>> FieldTable();
};

struct MainMenu : PanelRecord<MainMenu>
{
    GameObject* mainObject = nullptr;
    Button* selectCarButton = nullptr;
    Button* startGameButton = nullptr;
    Button* profileButton = nullptr;
    Button* upgradeButton = nullptr;
    Button* settingsButton = nullptr;
    Text* connectionStatus = nullptr;      // online mode, hidden by the menu at start
    Dropdown* regionsDropdown = nullptr;   // online mode, hidden by the menu at start

    static std::span<const PanelField<MainMenu>> FieldTable();
};

// The car showroom.
struct SelectCarMenu : PanelRecord<SelectCarMenu>
{
    GameObject* mainObject = nullptr;
    Button* previousCar = nullptr;
    Button* nextCar = nullptr;
    Button* exitButton = nullptr;
    Button* selectCarButton = nullptr;
    Text* carStatus = nullptr;
    Text* nameText = nullptr;
    Text* selectButtonText = nullptr;
    Text* maxSpeedText = nullptr;
    Text* accelerationText = nullptr;
    Text* powerText = nullptr;
    Text* nitroTimeText = nullptr;
    Text* massText = nullptr;

    static std::span<const PanelField<SelectCarMenu>> FieldTable();
};

struct ProfileMenu : PanelRecord<ProfileMenu>
{
    GameObject* mainObject = nullptr;
    Text* currentMoney = nullptr;
    Text* currentScore = nullptr;
    Text* currentLevel = nullptr;
    Text* nextLevel = nullptr;
    Image* currentLevelFill = nullptr;   // progress towards the next level
    InputField* nickname = nullptr;
    Button* backButton = nullptr;
    Button* changeAvatar = nullptr;
    // The player's bests as a table: the car names, and the first strip's column, which is copied
    // beside itself for each further strip.
    Text* bestsCars = nullptr;
    Text* bestsStrip = nullptr;

    static std::span<const PanelField<ProfileMenu>> FieldTable();
};

// One graphics-quality option of the settings screen.
struct GraphicsButtons
{
    Button* button = nullptr;
    int qualityIndex = 0;                      // the engine quality level this button selects
    Color normColor{0.0f, 0.0f, 0.0f, 0.0f};   // the button's normal tint, captured when the menu is wired
    Texture* normSprite = nullptr;             // the button's normal picture, captured likewise

    void Fields(FieldVisitor& v);
};

// The question the settings screen asks before it wipes the player's progress. Its main object
// lies over the whole screen, so that nothing under it takes the pointer while it is up; it is
// shown on its own, never with the settings screen, and hidden with every menu screen.
struct ResetQuestion : PanelRecord<ResetQuestion>
{
    GameObject* mainObject = nullptr;
    Text* message = nullptr;
    Button* cancelButton = nullptr;    // the default answer
    Button* confirmButton = nullptr;   // the only way to the reset

    static std::span<const PanelField<ResetQuestion>> FieldTable();
    bool IsShown() const;
};

struct SettingsMenu : PanelRecord<SettingsMenu>
{
    GameObject* mainObject = nullptr;
    Button* resetButton = nullptr;   // asks resetQuestion
    Button* backButton = nullptr;
    Button* currentSelectedGraphicButton = nullptr;
    std::vector<GraphicsButtons> graphicsButtons;
    ResetQuestion resetQuestion;
    // The two volumes (0 to 1) and their readouts in percent; they show and hide with the card
    // they sit on.
    Slider* musicVolumeSlider = nullptr;
    Slider* effectsVolumeSlider = nullptr;
    Text* musicVolumeText = nullptr;
    Text* effectsVolumeText = nullptr;

    static std::span<const PanelField<SettingsMenu>> FieldTable();
    // The live button of every option, in list order.
    std::vector<Button*> GetAllOptionButtons() const;
};

// The upgrade shop.
struct UpgradeMenu : PanelRecord<UpgradeMenu>
{
    GameObject* mainObject = nullptr;
    Button* backButton = nullptr;
    Button* buyButton = nullptr;
    Button* engineButton = nullptr;
    Button* turboButton = nullptr;
    Button* transmissionButton = nullptr;
    Button* nitroButton = nullptr;
    Button* weightButton = nullptr;
    Text* priceAndLevelText = nullptr;
    Text* nameText = nullptr;
    Text* maxSpeedText = nullptr;
    Text* accelerationText = nullptr;
    Text* powerText = nullptr;
    Text* nitroTimeText = nullptr;
    Text* massText = nullptr;
    Text* maxSpeedAdditionalText = nullptr;
    Text* accelerationAdditionalText = nullptr;
    Text* powerAdditionalText = nullptr;
    Text* nitroTimeAdditionalText = nullptr;
    Text* massAdditionalText = nullptr;
    Color normButtonsColors[5] = {};
    Texture* normButtonsSprites[5] = {};

    static std::span<const PanelField<UpgradeMenu>> FieldTable();
};

struct AvatarsMenu : PanelRecord<AvatarsMenu>
{
    GameObject* mainObject = nullptr;
    Button* backButton = nullptr;
    RawImage* avatarPlaceholder = nullptr;          // cloned once per avatar, then destroyed by the menu
    RawImage* avatarSelectionIndicator = nullptr;   // the frame moved onto the chosen avatar
    GameObject* content = nullptr;                  // container of the avatar clones

    static std::span<const PanelField<AvatarsMenu>> FieldTable();
};

// The race scene's panels.
struct InGameUI
{
    GameUI gameUI;
    GameOver gameOver;
    Pause pauseMenu;
    PreGameTimer preGameTimer;
    TimeSlipScreen timeSlip;

    void Fields(FieldVisitor& v);
};

// The menu scene's panels.
struct MenuUI
{
    MainMenu mainMenu;
    SelectCarMenu selectCarMenu;
    ProfileMenu profileMenu;
    SettingsMenu settingsMenu;
    UpgradeMenu upgradeMenu;
    AvatarsMenu avatarsMenu;

    void Fields(FieldVisitor& v);
};

// The panel holder: one per scene. Both groups are always present; a scene that lacks one group
// leaves its references empty.
class UIManager : public ComponentOf<UIManager>
{
public:
    static constexpr const char* kKindName = "UIManager";
    // The packaged template used when a scene has no UIManager of its own.
    static constexpr const char* kTemplateName = "UI Manager";

    InGameUI inGameUI;
    MenuUI menuUI;

    void Fields(FieldVisitor& v) override;

    void HideAllInGameUI();
    void HideAllMenuUI();
    // Restores every graphics option to its normal look and marks the option of
    // currentQualityIndex (the last one in the list when several share it) as held down.
    void ResetGraphicsButtons(int currentQualityIndex);
};

// The scene's panel holder: the UIManager in the loaded scenes, else a copy of the packaged
// "UI Manager" template placed in the scene; null when there is neither.
UIManager* FindOrCopyUIManager();
