/*
 * Describes the UI panels by constant tables of their fields, and drives both the visiting of
 * fields and the showing and hiding of widgets from them. A row holds a name, a kind deduced from
 * the member's type, a PanelShow rule, and two functions that visit the member and find its live
 * scene object. PanelRecord walks a panel's FieldTable: Fields visits every row, while ActivateAll
 * and DisableAll act only where the rule and a live object allow it. UIManager holds the race and
 * menu groups, can hide a whole group at once, and marks the chosen graphics option.
 */
#include "ui/UIManager.h"

#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"

#include <type_traits>

namespace
{
// Splits a pointer to member into the record it belongs to and the field's type.
template<class M>
struct MemberPointer;
// Matches pointers to data members only: for a Text* member of GameOver, Panel is GameOver and
// Type is Text*. The primary template stays undefined, so anything else given to Row fails to
// compile.
template<class Record, class T>
struct MemberPointer<T Record::*>
{
    using Panel = Record;
    using Type = T;
};

// Compares exact types, so a new widget class needs its own branch here as well as a WidgetKind.
// Until it has one, the assertion below stops the build.
template<class T>
constexpr WidgetKind KindOf()
{
    if constexpr (std::is_same_v<T, GameObject*>)
        return WidgetKind::SceneObject;
    else if constexpr (std::is_same_v<T, Button*>)
        return WidgetKind::Button;
    else if constexpr (std::is_same_v<T, Text*>)
        return WidgetKind::Text;
    else if constexpr (std::is_same_v<T, RawImage*>)
        return WidgetKind::RawImage;
    else if constexpr (std::is_same_v<T, Image*>)
        return WidgetKind::FilledImage;
    else if constexpr (std::is_same_v<T, InputField*>)
        return WidgetKind::InputField;
    else if constexpr (std::is_same_v<T, Dropdown*>)
        return WidgetKind::Dropdown;
    else if constexpr (std::is_same_v<T, Slider*>)
        return WidgetKind::Slider;
    else
    {
        // A component reference of another kind would silently be left out of show/hide.
        static_assert(!std::is_convertible_v<T, const Component*>,
                      "a panel field holds a widget kind the panels do not know");
        // Numbers, colours, vectors and nested records end up here. They are visited like other
        // fields but have no scene object to show or hide.
        return WidgetKind::Value;
    }
}

// The live scene object a field refers to (for a widget, the object carrying it), or nullptr.
template<class T>
GameObject* LiveObjectOf(const T& value)
{
    // The branches must be chosen at compile time: a GameObject* is itself the object, a widget
    // has to be asked for its own, and a plain value has no gameObject() to call. An empty or
    // destroyed reference gives nullptr, which the panel walks take as nothing to do.
    if constexpr (KindOf<T>() == WidgetKind::SceneObject)
        return IsLive(value) ? value : nullptr;
    else if constexpr (KindOf<T>() != WidgetKind::Value)
        return IsLive(value) ? &value->gameObject() : nullptr;
    else
        return nullptr;
}

// The table row of one member; its kind comes from the member's type.
template<auto Member>
constexpr PanelField<typename MemberPointer<decltype(Member)>::Panel> Row(const char* name, PanelShow show)
{
    using Panel = typename MemberPointer<decltype(Member)>::Panel;
    using Type = typename MemberPointer<decltype(Member)>::Type;
    // Member is a template argument, so the lambdas need no captures and the whole row can be a
    // compile-time constant.
    return {name, KindOf<Type>(), show,
            [](Panel& panel, FieldVisitor& v, const char* fieldName) { v.Field(fieldName, panel.*Member); },
            [](const Panel& panel)
            {
                return LiveObjectOf(panel.*Member);
            }};
}

// The row of a number or vector member with the range content may give it.
template<auto Member, Range range>
constexpr PanelField<typename MemberPointer<decltype(Member)>::Panel> Row(const char* name, PanelShow show)
{
    using Panel = typename MemberPointer<decltype(Member)>::Panel;
    // Starts from the plain row and replaces only its visit function, so kind, show rule and
    // object lookup cannot drift apart between the two overloads.
    PanelField<Panel> row = Row<Member>(name, show);
    row.visit = [](Panel& panel, FieldVisitor& v, const char* fieldName)
    {
        // The range goes to the visitor with the value; nothing is clamped here.
        v.Field(fieldName, panel.*Member, range);
    };
    return row;
}
}   // namespace

// Visits the fields in table order under the names written in the rows. Those names are separate
// strings, so renaming a member does not change the name a visitor sees.
template<class Panel>
void PanelRecord<Panel>::Fields(FieldVisitor& v)
{
    // The cast is valid only because a panel derives from PanelRecord of its own type; deriving
    // from another panel's record would make it undefined behaviour.
    Panel& panel = static_cast<Panel&>(*this);
    for (const PanelField<Panel>& field : Panel::FieldTable())
        field.visit(panel, v, field.name);
}

// Switches on each widget of the panel and not just its root, because DisableAll turns them off
// one by one. Widgets hidden on purpose come back too, so a caller that wants one hidden must hide
// it after this call.
template<class Panel>
void PanelRecord<Panel>::ActivateAll()
{
    const Panel& panel = static_cast<const Panel&>(*this);
    for (const PanelField<Panel>& field : Panel::FieldTable())
    {
        GameObject* object = field.object(panel);
        // Optional widgets left empty, destroyed ones and plain values all arrive as nullptr.
        if (object == nullptr)
            continue;
        // An Untouched row matches neither branch, so its object keeps the state it had.
        if (field.show == PanelShow::WithParents)
            UIHelper::EnableAllParents(*object);
        else if (field.show == PanelShow::SelfOnly)
            object->SetActive(true);
    }
}

// The counterpart of ActivateAll, but not its exact reverse: SelfOnly and WithParents rows both
// lose only the widget's own active flag, and ancestors that ActivateAll switched on stay on
// unless they have a row themselves. Calling it twice does no harm.
template<class Panel>
void PanelRecord<Panel>::DisableAll()
{
    const Panel& panel = static_cast<const Panel&>(*this);
    // No null test is needed here, since UIHelper::Hide ignores an object that is not live.
    for (const PanelField<Panel>& field : Panel::FieldTable())
        if (field.show != PanelShow::Untouched)
            UIHelper::Hide(field.object(panel));
}

// ---------------------------------------------------------------- the race scene's panels

std::span<const PanelField<GameUI>> GameUI::FieldTable()
{
    using enum PanelShow;
    using P = GameUI;
    // The display's root is switched on by itself: its ancestors keep their own state.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", SelfOnly),
        Row<&P::nitrometerArrow>("nitrometerArrow", WithParents),
        Row<&P::speedometerArrow>("speedometerArrow", WithParents),
        Row<&P::tachometerArrow>("tachometerArrow", WithParents),
        Row<&P::roadPlaceholder>("roadPlaceholder", WithParents),
        Row<&P::playerCarPlaceholder>("playerCarPlaceholder", WithParents),
        Row<&P::opponentCarPlaceholder>("opponentCarPlaceholder", WithParents),
        Row<&P::currentGearText>("currentGearText", WithParents),
        Row<&P::countdownText>("countdownText", WithParents),
        Row<&P::gamePopUp>("gamePopUp", WithParents),
        Row<&P::nextGearButton>("nextGearButton", WithParents),
        Row<&P::previousGearButton>("previousGearButton", WithParents),
        Row<&P::useNitroButton>("useNitroButton", WithParents),
        Row<&P::pauseButton>("pauseButton", WithParents),
        Row<&P::gasButton>("gasButton", WithParents),
        Row<&P::shiftLight>("shiftLight", WithParents),
        // Arrow angles, folded into one turn; speeds within the cars' own range.
        Row<&P::perfectStartRange, Range{-180, 180}>("perfectStartRange", Untouched),
        Row<&P::perfectShiftRange, Range{-180, 180}>("perfectShiftRange", Untouched),
        Row<&P::tachometerLimits, Range{-180, 180}>("tachometerLimits", Untouched),
        Row<&P::speedometerLimits, Range{-180, 180}>("speedometerLimits", Untouched),
        Row<&P::nitrometerLimits, Range{-180, 180}>("nitrometerLimits", Untouched),
        Row<&P::maxSpeed, Range{0, 1000}>("maxSpeed", Untouched),
        Row<&P::minSpeed, Range{0, 1000}>("minSpeed", Untouched),
    };
    // The array is static, so the span stays valid after the return. The same holds for the other
    // tables.
    return rows;
}

std::span<const PanelField<GameOver>> GameOver::FieldTable()
{
    using enum PanelShow;
    using P = GameOver;
    // currentPlayerHighlight is Untouched, so neither opening nor closing the panel changes its
    // active flag; whoever uses it has to set it. The popups and bonus lines are switched on with
    // everything else, and those that do not apply must be hidden after ActivateAll.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::result>("result", WithParents),
        Row<&P::firstPlayerStats>("firstPlayerStats", WithParents),
        Row<&P::secondPlayerStats>("secondPlayerStats", WithParents),
        Row<&P::generalRaceProfit>("generalRaceProfit", WithParents),
        Row<&P::newLevelPopup>("newLevelPopup", WithParents),
        Row<&P::raceProfit>("raceProfit", WithParents),
        Row<&P::perfectStart>("perfectStart", WithParents),
        Row<&P::perfectShifts>("perfectShifts", WithParents),
        Row<&P::distanceBonus>("distanceBonus", WithParents),
        Row<&P::firstPlayerBackground>("firstPlayerBackground", WithParents),
        Row<&P::secondPlayerBackground>("secondPlayerBackground", WithParents),
        Row<&P::firstPlayerAvatarPlaceholder>("firstPlayerAvatarPlaceholder", WithParents),
        Row<&P::secondPlayerAvatarPlaceholder>("secondPlayerAvatarPlaceholder", WithParents),
        Row<&P::currentPlayerHighlight>("currentPlayerHighlight", Untouched),
        Row<&P::exit>("exit", WithParents),
        Row<&P::restart>("restart", WithParents),
        Row<&P::ladderComplete>("ladderComplete", WithParents),
        Row<&P::timeSlipButton>("timeSlipButton", WithParents),
    };
    return rows;
}

std::span<const PanelField<TimeSlipScreen>> TimeSlipScreen::FieldTable()
{
    using enum PanelShow;
    using P = TimeSlipScreen;
    // For the chart, only the object itself and its ancestors are switched on. Its children keep
    // their own flags, so surplus labels that ShowSlipChart has hidden stay hidden when the screen
    // opens.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::title>("title", WithParents),
        Row<&P::labels>("labels", WithParents),
        Row<&P::playerColumn>("playerColumn", WithParents),
        Row<&P::opponentColumn>("opponentColumn", WithParents),
        Row<&P::margin>("margin", WithParents),
        Row<&P::strip>("strip", WithParents),
        Row<&P::chart>("chart", WithParents),
        Row<&P::backButton>("backButton", WithParents),
    };
    return rows;
}

// Asks for the state in the hierarchy rather than the object's own flag: a root that is active
// under an inactive parent does not count as shown. The liveness test must come first, as the
// reference may be empty.
bool TimeSlipScreen::IsShown() const
{
    return IsLive(mainObject) && mainObject->ActiveInHierarchy();
}

std::span<const PanelField<Pause>> Pause::FieldTable()
{
    using enum PanelShow;
    using P = Pause;
    // All three rows are WithParents, so opening the pause menu also switches on any inactive
    // ancestor of its widgets.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::exitButton>("exitButton", WithParents),
        Row<&P::resumeButton>("resumeButton", WithParents),
    };
    return rows;
}

std::span<const PanelField<PreGameTimer>> PreGameTimer::FieldTable()
{
    using enum PanelShow;
    using P = PreGameTimer;
    // The exit button has a row of its own, so it is hidden and shown with the timer wherever it
    // sits in the scene.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::status>("status", WithParents),
        Row<&P::timer>("timer", WithParents),
        Row<&P::distance>("distance", WithParents),
        Row<&P::rival>("rival", WithParents),
        Row<&P::exitButton>("exitButton", WithParents),
    };
    return rows;
}

// ---------------------------------------------------------------- the menu scene's panels

std::span<const PanelField<MainMenu>> MainMenu::FieldTable()
{
    using enum PanelShow;
    using P = MainMenu;
    // The online mode's two widgets are shown with the screen; the menu hides them at start.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::selectCarButton>("selectCarButton", WithParents),
        Row<&P::startGameButton>("startGameButton", WithParents),
        Row<&P::profileButton>("profileButton", WithParents),
        Row<&P::upgradeButton>("upgradeButton", WithParents),
        Row<&P::settingsButton>("settingsButton", WithParents),
        Row<&P::connectionStatus>("connectionStatus", WithParents),
        Row<&P::regionsDropdown>("regionsDropdown", WithParents),
    };
    return rows;
}

std::span<const PanelField<SelectCarMenu>> SelectCarMenu::FieldTable()
{
    using enum PanelShow;
    using P = SelectCarMenu;
    // As for the race display, the root alone is switched on.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", SelfOnly),
        Row<&P::previousCar>("previousCar", WithParents),
        Row<&P::nextCar>("nextCar", WithParents),
        Row<&P::exitButton>("exitButton", WithParents),
        Row<&P::selectCarButton>("selectCarButton", WithParents),
        Row<&P::carStatus>("carStatus", WithParents),
        Row<&P::nameText>("nameText", WithParents),
        Row<&P::selectButtonText>("selectButtonText", WithParents),
        Row<&P::maxSpeedText>("maxSpeedText", WithParents),
        Row<&P::accelerationText>("accelerationText", WithParents),
        Row<&P::powerText>("powerText", WithParents),
        Row<&P::nitroTimeText>("nitroTimeText", WithParents),
        Row<&P::massText>("massText", WithParents),
    };
    return rows;
}

std::span<const PanelField<ProfileMenu>> ProfileMenu::FieldTable()
{
    using enum PanelShow;
    using P = ProfileMenu;
    // The rows for bests follow the same rule as the rest; their texts are not set here, so
    // opening the panel shows whatever they last held.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::currentMoney>("currentMoney", WithParents),
        Row<&P::currentScore>("currentScore", WithParents),
        Row<&P::currentLevel>("currentLevel", WithParents),
        Row<&P::nextLevel>("nextLevel", WithParents),
        Row<&P::currentLevelFill>("currentLevelFill", WithParents),
        Row<&P::nickname>("nickname", WithParents),
        Row<&P::backButton>("backButton", WithParents),
        Row<&P::changeAvatar>("changeAvatar", WithParents),
        Row<&P::bestsCars>("bestsCars", WithParents),
        Row<&P::bestsStrip>("bestsStrip", WithParents),
    };
    return rows;
}

// An option is a plain record without a show rule, so it lists its fields by hand. normColor and
// normSprite keep the button's unmarked look, which ResetGraphicsButtons needs because marking
// overwrites the look on the button itself.
void GraphicsButtons::Fields(FieldVisitor& v)
{
    v.Field("button", button);
    v.Field("qualityIndex", qualityIndex, {0, 2});   // Low, Medium, High
    v.Field("normColor", normColor);
    v.Field("normSprite", normSprite);
}

std::span<const PanelField<SettingsMenu>> SettingsMenu::FieldTable()
{
    using enum PanelShow;
    using P = SettingsMenu;
    // The option buttons inside graphicsButtons are left alone: they follow their parents'
    // visibility. The reset question is not part of the screen's showing: it comes up only when
    // asked (and HideAllMenuUI hides it).
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::resetButton>("resetButton", WithParents),
        Row<&P::backButton>("backButton", WithParents),
        Row<&P::currentSelectedGraphicButton>("currentSelectedGraphicButton", WithParents),
        Row<&P::graphicsButtons>("graphicsButtons", Untouched),
        Row<&P::resetQuestion>("resetQuestion", Untouched),
        Row<&P::musicVolumeSlider>("musicVolumeSlider", Untouched),
        Row<&P::effectsVolumeSlider>("effectsVolumeSlider", Untouched),
        Row<&P::musicVolumeText>("musicVolumeText", Untouched),
        Row<&P::effectsVolumeText>("effectsVolumeText", Untouched),
    };
    // resetQuestion is a nested record and so of kind Value. Changing its rule from Untouched
    // would still not show or hide it, because LiveObjectOf finds no object for it; the question
    // has to be driven through its own ActivateAll and DisableAll.
    return rows;
}

std::span<const PanelField<ResetQuestion>> ResetQuestion::FieldTable()
{
    using enum PanelShow;
    using P = ResetQuestion;
    // A panel in its own right with a table of its own, though it is stored inside SettingsMenu.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::message>("message", WithParents),
        Row<&P::cancelButton>("cancelButton", WithParents),
        Row<&P::confirmButton>("confirmButton", WithParents),
    };
    return rows;
}

// Tests the question's own root, so it can be false while the settings screen around it is
// showing.
bool ResetQuestion::IsShown() const
{
    return IsLive(mainObject) && mainObject->ActiveInHierarchy();
}

// Returns borrowed pointers in option order and leaves out empty or destroyed buttons. Positions
// therefore need not match graphicsButtons: with the second of three buttons gone, index 1 is the
// third option's button.
std::vector<Button*> SettingsMenu::GetAllOptionButtons() const
{
    std::vector<Button*> buttons;
    for (const GraphicsButtons& option : graphicsButtons)
        if (IsLive(option.button))
            buttons.push_back(option.button);
    return buttons;
}

std::span<const PanelField<UpgradeMenu>> UpgradeMenu::FieldTable()
{
    using enum PanelShow;
    using P = UpgradeMenu;
    // The five additional texts are ordinary WithParents rows, so ActivateAll shows the upgrade
    // previews too. To open the shop without them, call UIHelper::DisableAllAdditionalTexts after
    // ActivateAll; called before, its effect is undone.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::backButton>("backButton", WithParents),
        Row<&P::buyButton>("buyButton", WithParents),
        Row<&P::engineButton>("engineButton", WithParents),
        Row<&P::turboButton>("turboButton", WithParents),
        Row<&P::transmissionButton>("transmissionButton", WithParents),
        Row<&P::nitroButton>("nitroButton", WithParents),
        Row<&P::weightButton>("weightButton", WithParents),
        Row<&P::priceAndLevelText>("priceAndLevelText", WithParents),
        Row<&P::nameText>("nameText", WithParents),
        Row<&P::maxSpeedText>("maxSpeedText", WithParents),
        Row<&P::accelerationText>("accelerationText", WithParents),
        Row<&P::powerText>("powerText", WithParents),
        Row<&P::nitroTimeText>("nitroTimeText", WithParents),
        Row<&P::massText>("massText", WithParents),
        Row<&P::maxSpeedAdditionalText>("maxSpeedAdditionalText", WithParents),
        Row<&P::accelerationAdditionalText>("accelerationAdditionalText", WithParents),
        Row<&P::powerAdditionalText>("powerAdditionalText", WithParents),
        Row<&P::nitroTimeAdditionalText>("nitroTimeAdditionalText", WithParents),
        Row<&P::massAdditionalText>("massAdditionalText", WithParents),
        Row<&P::normButtonsColors>("normButtonsColors", Untouched),
        Row<&P::normButtonsSprites>("normButtonsSprites", Untouched),
    };
    return rows;
}

std::span<const PanelField<AvatarsMenu>> AvatarsMenu::FieldTable()
{
    using enum PanelShow;
    using P = AvatarsMenu;
    // The selection frame is left where the menu put it.
    static constexpr PanelField<P> rows[] = {
        Row<&P::mainObject>("mainObject", WithParents),
        Row<&P::backButton>("backButton", WithParents),
        Row<&P::avatarPlaceholder>("avatarPlaceholder", WithParents),
        Row<&P::avatarSelectionIndicator>("avatarSelectionIndicator", Untouched),
        Row<&P::content>("content", WithParents),
    };
    // content is switched on as one object; the state of the items under it is not changed by this
    // table.
    return rows;
}

// The members of PanelRecord are defined in this file alone, so other files can link to them only
// through these instantiations. A new panel needs a line here, placed after the member definitions
// above, or calls to it from elsewhere fail to link.
template struct PanelRecord<GameUI>;
template struct PanelRecord<GameOver>;
template struct PanelRecord<Pause>;
template struct PanelRecord<PreGameTimer>;
template struct PanelRecord<TimeSlipScreen>;
template struct PanelRecord<MainMenu>;
template struct PanelRecord<SelectCarMenu>;
template struct PanelRecord<ProfileMenu>;
template struct PanelRecord<SettingsMenu>;
template struct PanelRecord<ResetQuestion>;
template struct PanelRecord<UpgradeMenu>;
template struct PanelRecord<AvatarsMenu>;

// ---------------------------------------------------------------- groups and holder

void InGameUI::Fields(FieldVisitor& v)
{
    // Each panel is passed on as a nested record under its own name. A panel added to the group
    // needs a line here to be visited and another in HideAllInGameUI to be hidden with the rest.
    v.Field("gameUI", gameUI);
    v.Field("gameOver", gameOver);
    v.Field("pauseMenu", pauseMenu);
    v.Field("preGameTimer", preGameTimer);
    v.Field("timeSlip", timeSlip);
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

// Hides the widgets of all five race panels whatever their current state, so it can serve as a
// clean start before one panel is activated. Untouched fields, such as the result screen's
// currentPlayerHighlight, keep their own flags.
void UIManager::HideAllInGameUI()
{
    inGameUI.gameUI.DisableAll();
    inGameUI.preGameTimer.DisableAll();
    inGameUI.pauseMenu.DisableAll();
    inGameUI.gameOver.DisableAll();
    inGameUI.timeSlip.DisableAll();
}

void UIManager::HideAllMenuUI()
{
    menuUI.mainMenu.DisableAll();
    menuUI.selectCarMenu.DisableAll();
    menuUI.profileMenu.DisableAll();
    menuUI.settingsMenu.DisableAll();
    // Needs its own call: the settings table leaves the question out, so without this line an open
    // question would keep its widgets active.
    menuUI.settingsMenu.resetQuestion.DisableAll();
    menuUI.upgradeMenu.DisableAll();
    menuUI.avatarsMenu.DisableAll();
}

// Gives every live option button its normal look, then marks the one for the current quality by
// making its pressed look the normal one. With options 0, 1 and 2 and a current index of 1, the
// middle button ends up marked and the others plain. An index that no live option has leaves all
// of them plain.
void UIManager::ResetGraphicsButtons(int currentQualityIndex)
{
    const std::vector<GraphicsButtons>& options = menuUI.settingsMenu.graphicsButtons;
    Button* marked = nullptr;
    // The walk goes on past a match: with several options of the same index the last one wins.
    for (const GraphicsButtons& option : options)
    {
        if (!IsLive(option.button))
            continue;
        // Restoring comes from the option's stored look, since the button's own normal colour may
        // still be the pressed one from an earlier marking.
        UIHelper::ChangeButtonColor(*option.button, option.normColor, option.normSprite);
        if (option.qualityIndex == currentQualityIndex)
            marked = option.button;
    }
    // Marking waits until the walk is over, so that just one button is marked even when options
    // share an index. Only the normal look is written and the pressed one is merely read, so
    // repeated calls give the same result.
    if (!options.empty() && marked != nullptr)
        UIHelper::ChangeButtonColor(*marked, marked->colors.pressedColor, marked->spriteState.pressedSprite);
}

// Prefers a manager already in the world and copies the UI template only when none is found, so a
// scene that brings its own UI does not get a second one. The result is nullptr when there is no
// template, the copy fails or the copy holds no UIManager, and callers must be ready for that.
UIManager* FindOrCopyUIManager()
{
    World& world = TheWorld();
    if (UIManager* found = world.FindObjectOfType<UIManager>())
        return found;
    if (const GameObject* uiTemplate = TheResources().FindTemplate(UIManager::kTemplateName))
        if (GameObject* copy = world.Instantiate(*uiTemplate))
            return copy->GetComponentInChildren<UIManager>();
    return nullptr;
}
