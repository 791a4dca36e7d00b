// The results screen: the winner, the two result rows, the avatars, the itemised rewards, the
// payment into the saved progress, the opponent ladder and the level pop-up. What the race pays
// is worked out by ComputeReward (data/RaceReward.h); this file formats it and pays it.

#include "race/GameManager.h"

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/RaceReward.h"
#include "data/Saturating.h"
#include "data/SaveKeys.h"
#include "data/SpeedUnits.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <string>

using UIHelper::Hide;
using UIHelper::SetText;

namespace
{
// Amounts are green, separators white.
const std::string kGreen = "<color=#00FF21FF>";
const std::string kWhite = "<color=#FFFFFFFF>";
const std::string kEnd = "</color>";

// "<points> points | $<money>" with the amounts in green and the bar in white.
std::string Amounts(const std::string& points, const std::string& money)
{
    return kGreen + points + " points" + kEnd + kWhite + " | " + kEnd + kGreen + "$" + money + kEnd;
}

std::string Amounts(const Reward& reward)
{
    return Amounts(std::to_string(reward.points), std::to_string(reward.money));
}

std::string StartLabel(StartQuality start, const Reward& reward)
{
    switch (start)
    {
    case StartQuality::Perfect: return "Perfect Start: " + Amounts(reward);
    case StartQuality::Good: return "Good Start: " + Amounts(reward);
    case StartQuality::None: break;
    }
    return "Perfect Start: 0 points | $0";
}

std::string ShiftsLabel(int perfectShifts, const Reward& reward)
{
    if (perfectShifts < 1)
        return "Perfect Shifts: 0 points | $0";
    return "Perfect Shifts: " + kGreen + "x" + std::to_string(perfectShifts) + kEnd + kWhite + " - " + kEnd +
           Amounts(reward);
}

// The label rounds the bonus ("00"); the payment has dropped its fraction.
std::string DistanceLabel(bool won, const RaceReward& reward)
{
    if (!won)
        return "Distance Bonus: 0 points | $0";
    return "Distance Bonus: " + Amounts(Format00(reward.distancePoints), Format00(reward.distanceMoney));
}

std::string TotalLabel(const Reward& total)
{
    return kGreen + "+ " + std::to_string(total.points) + " points" + kEnd + kWhite + " | " + kEnd + kGreen + "$" +
           std::to_string(total.money) + kEnd;
}

// Puts the two avatars on the results screen. SetAvatars leaves the player's slot alone when
// "AvatarIndex" is outside the list (the menu keeps it inside; a damaged store may not): the
// slot then shows the first avatar, with a line in the log.
void PutAvatars(UIManager& ui, Texture* opponentAvatar, const std::vector<Texture*>& avatars, bool playerWon)
{
    GameHelper::SetAvatars(&ui, opponentAvatar, avatars, playerWon);
    GameOver& r = ui.inGameUI.gameOver;
    RawImage* playerSlot = playerWon ? r.firstPlayerAvatarPlaceholder : r.secondPlayerAvatarPlaceholder;
    const int index = TheStore().GetInt(SaveKeys::kAvatarIndex);
    const int count = static_cast<int>(avatars.size());
    if (!IsLive(playerSlot) || (index >= 0 && index < count))
        return;
    LogWarning("\"AvatarIndex\" " + std::to_string(index) + " is outside the list of " +
               std::to_string(count) + " avatars; the results show the first avatar");
    if (count > 0)
        playerSlot->texture = avatars.front();
}

// The reward tables, all zero where the catalogue lacks one.
RewardTables TablesOf(const GameAssets* assets)
{
    RewardTables tables;
    if (assets != nullptr && assets->scoreValues)
        tables.score = *assets->scoreValues;
    if (assets != nullptr && assets->moneyValues)
        tables.money = *assets->moneyValues;
    return tables;
}
}   // namespace

Sequence GameManager::ShowGameOverMenu()
{
    if (IsLive(currentUIManager))
        currentUIManager->HideAllInGameUI();
    // Once an opponent has been placed its clock is no longer -1.
    while (opponentTime == -1.0f)
        co_await NextFrame{};
    ShowMenu(playerWon);
}

std::string GameManager::PlayerTimeText() const
{
    return slipTimed ? SlipSeconds(slip.player.elapsed) : FormatG(playerTime);
}

std::string GameManager::OpponentTimeText() const
{
    if (slipTimed && slip.opponent.finished)
        return SlipSeconds(slip.opponent.elapsed);
    return FormatG(opponentTime);
}

void GameManager::ShowMenu(bool isLocalPlayerWinner)
{
    Store& store = TheStore();
    GameOver& gameOver = currentUIManager->inGameUI.gameOver;

    gameOver.ActivateAll();
    // The slip needs a race timed from the start signal.
    if (!slipTimed)
        Hide(gameOver.timeSlipButton);

    gameOver.result->text = isLocalPlayerWinner ? "Victory" : "Defeat";
    if (isLocalPlayerWinner)
        victoryEvent.Invoke();
    else
        lossEvent.Invoke();

    if (IsLive(opponentController))
    {
        Hide(opponentController->avatarPlaceholder);
        Hide(opponentController->nicknamePlaceholder);
    }

    // The rows, with the avatars and the ladder, need both row labels.
    if (IsLive(gameOver.firstPlayerStats) && IsLive(gameOver.secondPlayerStats))
        FillResultRows(isLocalPlayerWinner);

    RaceOutcome outcome;
    outcome.won = isLocalPlayerWinner;
    outcome.start = playerPerfectStart ? StartQuality::Perfect
                    : playerGoodStart  ? StartQuality::Good
                                       : StartQuality::None;
    outcome.perfectShifts = perfectShifts;
    // How far the player leads: along the strip at the instant it crossed, in the world's units (a
    // dead heat leads by nothing). Untimed, the distance between the cars at this moment.
    if (isLocalPlayerWinner && slipTimed)
        outcome.lead = slip.marginMetres / kMetresPerWorldUnit;
    else if (isLocalPlayerWinner && IsLive(playerCar) && IsLive(opponentCar))
        outcome.lead = glm::distance(playerCar->transform.Position(), opponentCar->transform.Position());
    const RaceReward reward = ComputeReward(outcome, TablesOf(gameAssets));

    SetText(gameOver.raceProfit, "Race Profit: " + Amounts(reward.race));
    SetText(gameOver.perfectStart, StartLabel(outcome.start, reward.start));
    SetText(gameOver.perfectShifts, ShiftsLabel(outcome.perfectShifts, reward.shifts));
    SetText(gameOver.distanceBonus, DistanceLabel(outcome.won, reward));

    // Score and money stop at the limits of int: a fortune that large stays a fortune.
    store.SetInt(SaveKeys::kCurrentScore,
                 SaturatingAdd(store.GetInt(SaveKeys::kCurrentScore), reward.total.points));
    store.SetInt(SaveKeys::kCurrentMoney,
                 SaturatingAdd(store.GetInt(SaveKeys::kCurrentMoney), reward.total.money));
    store.SetInt(SaveKeys::kGeneralMoneyFinal, reward.total.money);
    SetText(gameOver.generalRaceProfit, TotalLabel(reward.total));

    // The level moves forward when the score has passed the current level's upper limit and a
    // next level exists. A stored level outside the list (a damaged store) moves nothing.
    const int level = store.GetInt(SaveKeys::kCurrentLevel);
    static const std::vector<GameHelper::LevelParameters> kNoLevels;
    const std::vector<GameHelper::LevelParameters>& levels = gameAssets != nullptr ? gameAssets->levels : kNoLevels;
    if (level < 0 || level >= static_cast<int>(levels.size()))
        LogWarning("\"CurrentLevel\" " + std::to_string(level) + " is outside the list of " +
                   std::to_string(levels.size()) + " levels; the level is left as it is");
    if (!PassesLevel(levels, level, store.GetInt(SaveKeys::kCurrentScore)))
    {
        Hide(gameOver.newLevelPopup);
        return;
    }
    GameHelper::CalculateLevel(*gameAssets);
    if (IsLive(gameOver.newLevelPopup))
    {
        UIHelper::EnableAllParents(gameOver.newLevelPopup->gameObject());
        gameOver.newLevelPopup->text =
            "New Level - " + std::to_string(SaturatingAdd(store.GetInt(SaveKeys::kCurrentLevel), 1)) + "!";
    }
}

// The last rival of the ladder beaten: a line on the results and a moment in the pop-up.
void GameManager::CelebrateTheLadder(int rivals)
{
    GameUI& gameUI = currentUIManager->inGameUI.gameUI;
    Text* line = currentUIManager->inGameUI.gameOver.ladderComplete;
    if (IsLive(line))
    {
        UIHelper::EnableAllParents(line->gameObject());
        line->text = "All " + std::to_string(rivals) + " rivals beaten - the ladder is yours!";
    }
    if (IsLive(gameUI.gamePopUp))
    {
        UIHelper::EnableAllParents(gameUI.gamePopUp->gameObject());
        gameUI.gamePopUp->text = "Ladder Champion!";
        StartSequence(DisableGamePopup());
    }
}

// The winner's row is always the first: name and time of each driver, the player's highlighted,
// the avatars; a victory also brings the next opponent of the ladder.
void GameManager::FillResultRows(bool isLocalPlayerWinner)
{
    Store& store = TheStore();
    GameOver& gameOver = currentUIManager->inGameUI.gameOver;
    static const std::vector<Texture*> kNoAvatars;
    const std::vector<Texture*>& avatars = gameAssets != nullptr ? gameAssets->avatarsList : kNoAvatars;
    const std::string playerRow = store.GetString(SaveKeys::kNickname) + " |  Time - " + PlayerTimeText();
    if (isLocalPlayerWinner)
    {
        if (IsLive(gameOver.firstPlayerBackground))
            gameOver.firstPlayerBackground->color = gameOver.currentPlayerHighlight;
        if (gameAssets != nullptr && !gameAssets->randomOpponents)
        {
            const int count = static_cast<int>(gameAssets->opponentCarsList.size());
            if (BeatsTheLadder(store.GetInt(SaveKeys::kCurrentOpponent), count))
                CelebrateTheLadder(count);
        }
        if (gameAssets != nullptr && !gameAssets->randomOpponents)
            store.SetInt(SaveKeys::kCurrentOpponent,
                         NextOpponentIndex(store.GetInt(SaveKeys::kCurrentOpponent),
                                           static_cast<int>(gameAssets->opponentCarsList.size())));
        PutAvatars(*currentUIManager, opponentAvatar, avatars, true);
        gameOver.firstPlayerStats->text = playerRow;
        // Two spaces before the bar here; the race loop rewrites the row with one when the
        // opponent arrives.
        gameOver.secondPlayerStats->text =
            opponentName + "  |  Time - " + (hasOpponentFinished ? OpponentTimeText() : "not finished");
    }
    else
    {
        if (IsLive(gameOver.secondPlayerBackground))
            gameOver.secondPlayerBackground->color = gameOver.currentPlayerHighlight;
        PutAvatars(*currentUIManager, opponentAvatar, avatars, false);
        gameOver.secondPlayerStats->text = playerRow;
        gameOver.firstPlayerStats->text = opponentName + " |  Time - " + OpponentTimeText();
    }
}

void GameHelper::SetAvatars(UIManager* currentUIManager, Texture* opponentAvatar,
                            const std::vector<Texture*>& avatarsList, bool isPlayerWon)
{
    if (!IsLive(currentUIManager))
        return;
    GameOver& gameOver = currentUIManager->inGameUI.gameOver;
    // The winner's row comes first: the opponent sits in the second row after a victory.
    RawImage* opponentSlot =
        isPlayerWon ? gameOver.secondPlayerAvatarPlaceholder : gameOver.firstPlayerAvatarPlaceholder;
    RawImage* playerSlot =
        isPlayerWon ? gameOver.firstPlayerAvatarPlaceholder : gameOver.secondPlayerAvatarPlaceholder;

    if (IsLive(opponentSlot))
    {
        if (opponentAvatar)
            opponentSlot->texture = opponentAvatar;
        else if (!avatarsList.empty())
            opponentSlot->texture = avatarsList[size_t(TheRandom().Range(0, int(avatarsList.size())))];
    }
    if (IsLive(playerSlot))
    {
        // The menu keeps "AvatarIndex" inside the list; a damaged value leaves the picture alone.
        const int index = TheStore().GetInt(SaveKeys::kAvatarIndex);
        if (index >= 0 && index < int(avatarsList.size()))
            playerSlot->texture = avatarsList[size_t(index)];
    }
}
