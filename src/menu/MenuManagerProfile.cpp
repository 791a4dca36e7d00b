// The player's side of the garage: the avatar choice, the profile screen with its level bar and
// the player's bests, and the full reset of progress and purchases with the question that guards it.

#include "menu/MenuManager.h"

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/SaveKeys.h"
#include "data/SpeedUnits.h"
#include "data/StripRecords.h"
#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/MathUtil.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/DatosMenu.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using UIHelper::SetText;

namespace
{
bool Inside(int index, size_t count)
{
    return index >= 0 && index < static_cast<int>(count);
}

// The table's colours: headings as the profile's captions, the ET bright, the trap speed gold.
const std::string kCaption = "<color=#B8BFCCFF>";
const std::string kGold = "<color=#FFD940FF>";
const std::string kEnd = "</color>";
const std::string kNoFigure = "\u2013";   // an en dash

std::string Tenths(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// "12.345 s  180.2 km/h  RT 0.412", each figure as the slip prints it.
std::string BestsCell(const StripRecord& record, bool mph)
{
    const std::string et = record.et ? SlipSeconds(*record.et) + " s" : kNoFigure;
    std::string trap = kNoFigure;
    if (record.trapKmh)
        trap = mph ? Tenths(*record.trapKmh / kKmPerMile) + " mph" : Tenths(*record.trapKmh) + " km/h";
    const std::string reaction = record.reaction ? SlipSeconds(*record.reaction) : kNoFigure;
    return et + "  " + kGold + trap + kEnd + "  " + kCaption + "RT " + reaction + kEnd;
}

// How many columns as wide as the first fit side by side in the box it stands in (no limit when
// either has no place on the screen).
size_t ColumnsThatFit(const Text& first)
{
    Rect column, box;
    const GameObject* parent = first.gameObject().Parent();
    if (!parent || !UIScreenRect(first.gameObject(), column) || !UIScreenRect(*parent, box) ||
        column.width <= 0.0f)
        return std::numeric_limits<size_t>::max();
    const float room = box.x + box.width - (column.x + column.width);
    return 1 + static_cast<size_t>(std::max(0.0f, std::floor(room / column.width + 0.001f)));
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
    ShowBests();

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

void MenuManager::ShowBests()
{
    ProfileMenu& profile = currentUIManager->menuUI.profileMenu;
    const Store& store = TheStore();
    const bool mph = store.GetInt(SaveKeys::kIsKmhOrMph) == 1;
    bestsUnit = mph ? 1 : 0;

    struct Row
    {
        std::string car;
        CarRecords records;
    };
    std::vector<Row> rows;
    for (const GameHelper::Car& entry : cars)
    {
        if (!IsLive(entry.carController) || entry.carController->carId.empty())
            continue;
        const std::string key = SaveKeys::CarRecordsKey(entry.carController->carId);
        std::vector<std::string> problems;
        CarRecords records = ParseCarRecords(store.GetString(key), problems);
        for (const std::string& problem : problems)
            LogWarning("'" + key + "' in the saved progress: " + problem);
        if (!records.empty())
            rows.push_back(
                {entry.name.empty() ? entry.carController->carId : entry.name, std::move(records)});
    }
    std::vector<const CarRecords*> all;
    for (const Row& row : rows)
        all.push_back(&row.records);
    std::vector<std::string> strips = StripsByLength(all);

    // The strip columns: the panel's own, then its copies placed beside it, as many as fit.
    std::vector<Text*> columns;
    if (IsLive(profile.bestsStrip))
    {
        strips.resize(std::min(strips.size(), ColumnsThatFit(*profile.bestsStrip)));
        columns.push_back(profile.bestsStrip);
        std::erase_if(bestsColumns, [](Text* copy) { return !IsLive(copy); });
        GameObject& original = profile.bestsStrip->gameObject();
        while (bestsColumns.size() + 1 < strips.size())
        {
            GameObject* copy = TheWorld().Instantiate(original, original.Parent());
            copy->name = original.name + " " + std::to_string(bestsColumns.size() + 2);
            if (RectTransform* place = copy->GetComponent<RectTransform>())
                place->anchoredPosition.x += place->sizeDelta.x * static_cast<float>(bestsColumns.size() + 1);
            bestsColumns.push_back(copy->GetComponent<Text>());
        }
        for (size_t i = 0; i < bestsColumns.size(); ++i)
        {
            bestsColumns[i]->gameObject().SetActive(i + 1 < strips.size());
            columns.push_back(bestsColumns[i]);
        }
    }
    else
        strips.clear();

    if (rows.empty())
    {
        SetText(profile.bestsCars, kCaption + "No bests yet: finish a race to set them." + kEnd);
        for (Text* column : columns)
            SetText(column, "");
        return;
    }
    std::string carsText = kCaption + "Car" + kEnd;
    for (const Row& row : rows)
        carsText += "\n" + row.car;
    SetText(profile.bestsCars, carsText);
    for (size_t i = 0; i < columns.size(); ++i)
    {
        if (i >= strips.size())
        {
            SetText(columns[i], "");
            continue;
        }
        std::string text = kCaption + strips[i] + kEnd;
        for (const Row& row : rows)
        {
            const auto found = row.records.find(strips[i]);
            text += "\n" + (found != row.records.end() ? BestsCell(found->second, mph) : kNoFigure);
        }
        SetText(columns[i], text);
    }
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
        // The bests of the career that is wiped go with it (an empty set of records; nothing is
        // ever deleted from the store).
        if (store.HasKey(SaveKeys::CarRecordsKey(carId)))
            store.SetString(SaveKeys::CarRecordsKey(carId), "{}");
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
