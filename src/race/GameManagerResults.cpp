// The results screen: the winner, the two result rows, the avatars, the itemised rewards, the
// payment into the saved progress, the opponent ladder and the level pop-up.

#include "race/GameManager.h"

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/SaveKeys.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <string>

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

void SetText(Text* label, const std::string& text)
{
    if (IsLive(label))
        label->text = text;
}

void Hide(Component* widget)
{
    if (IsLive(widget))
        widget->gameObject().SetActive(false);
}

// Puts the two avatars on the results screen. SetAvatars leaves the player's slot alone when
// "AvatarIndex" is outside the list (the menu keeps it inside; a damaged store may not): the
// slot then shows the first avatar, with a line in the log.
void PutAvatars(UIManager& ui, Texture* opponentAvatar, const std::vector<Texture*>& avatars, bool playerWon)
{
    GameHelper::SetAvatars(&ui, opponentAvatar, avatars, playerWon);
    GameOver& r = ui.inGameUI.gameOver;
    RawImage* playerSlot = playerWon ? r.firstPlayerAvatarPlaceholder : r.secondPlayerAvatarPlaceholder;
    const int index = GameStore().GetInt(SaveKeys::kAvatarIndex);
    const int count = static_cast<int>(avatars.size());
    if (!IsLive(playerSlot) || (index >= 0 && index < count))
        return;
    LogWarning("\"AvatarIndex\" " + std::to_string(index) + " is outside the list of " +
               std::to_string(count) + " avatars; the results show the first avatar");
    if (count > 0)
        playerSlot->texture = avatars.front();
}

// The reward tables, or an all-zero table when the catalogue lacks one.
const GameHelper::ScoreAndMoneyValues&
Table(const GameAssets* assets, std::shared_ptr<GameHelper::ScoreAndMoneyValues> GameAssets::*table)
{
    static const GameHelper::ScoreAndMoneyValues kNothing{};
    if (assets != nullptr && assets->*table)
        return *(assets->*table);
    return kNothing;
}
}   // namespace

Sequence GameManager::ShowGameOverMenu()
{
    if (IsLive(currentUIManager))
        currentUIManager->HideAllInGameUI();
    for (;;)
    {
        if (opponentTime != -1.0f)
        {
            // The player wins exactly when the opponent has not arrived in the frame the player
            // did; a finish in the same frame goes to the player.
            const bool remote = IsLive(opponentController) && opponentController->multiplayerCar;
            ShowMenu(remote ? opponentTime > playerTime : !hasOpponentFinished);
            co_return;
        }
        if (getEventFromAnotherPlayer)
        {
            ShowMenu(true);
            co_return;
        }
        co_await NextFrame{};
    }
}

void GameManager::ShowMenu(bool isLocalPlayerWinner)
{
    Store& store = GameStore();
    GameOver& gameOver = currentUIManager->inGameUI.gameOver;
    const GameHelper::ScoreAndMoneyValues& score = Table(gameAssets, &GameAssets::scoreValues);
    const GameHelper::ScoreAndMoneyValues& money = Table(gameAssets, &GameAssets::moneyValues);
    const bool remoteOpponent = IsLive(opponentController) && opponentController->multiplayerCar;

    gameOver.ActivateAll();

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

    const float c = networkOpponentWasReplaced ? independentOpponentTime : opponentTime;

    if (IsLive(gameOver.firstPlayerStats) && IsLive(gameOver.secondPlayerStats))
    {
        static const std::vector<Texture*> kNoAvatars;
        const std::vector<Texture*>& avatars = gameAssets != nullptr ? gameAssets->avatarsList : kNoAvatars;
        const std::string nickname = store.GetString(SaveKeys::kNickname);
        if (isLocalPlayerWinner)
        {
            if (IsLive(gameOver.firstPlayerBackground))
                gameOver.firstPlayerBackground->color = gameOver.currentPlayerHighlight;

            // The ladder: beating the current opponent brings up the next one; past the last the
            // stored index equals the number of opponents and every later race draws at random.
            if (!remoteOpponent && gameAssets != nullptr && !gameAssets->randomOpponents)
            {
                const int e = store.GetInt(SaveKeys::kCurrentOpponent);
                if (e <= static_cast<int>(gameAssets->opponentCarsList.size()) - 1)
                    store.SetInt(SaveKeys::kCurrentOpponent, e + 1);
            }

            PutAvatars(*currentUIManager, opponentAvatar, avatars, true);

            gameOver.firstPlayerStats->text = nickname + " |  Time - " + FormatG(playerTime);
            const bool opponentFinished = hasOpponentFinished || (remoteOpponent && c != -1.0f);
            // Two spaces before the bar here; the race loop rewrites the row with one when the
            // opponent arrives.
            gameOver.secondPlayerStats->text =
                opponentName + "  |  Time - " + (opponentFinished ? FormatG(c) : std::string("not finished"));
        }
        else
        {
            if (IsLive(gameOver.secondPlayerBackground))
                gameOver.secondPlayerBackground->color = gameOver.currentPlayerHighlight;
            PutAvatars(*currentUIManager, opponentAvatar, avatars, false);
            gameOver.secondPlayerStats->text = nickname + " |  Time - " + FormatG(playerTime);
            gameOver.firstPlayerStats->text = opponentName + " |  Time - " + FormatG(c);
        }
    }

    const int raceScore = isLocalPlayerWinner ? score.winRace : score.loseRace;
    const int raceMoney = isLocalPlayerWinner ? money.winRace : money.loseRace;
    SetText(gameOver.raceProfit,
            "Race Profit: " + Amounts(std::to_string(raceScore), std::to_string(raceMoney)));

    if (playerPerfectStart)
        SetText(gameOver.perfectStart, "Perfect Start: " + Amounts(std::to_string(score.perfectStart),
                                                                   std::to_string(money.perfectStart)));
    else if (playerGoodStart)
        SetText(gameOver.perfectStart,
                "Good Start: " + Amounts(std::to_string(score.goodStart), std::to_string(money.goodStart)));
    else
        SetText(gameOver.perfectStart, "Perfect Start: 0 points | $0");

    const int k = perfectShifts;
    if (k < 1)
        SetText(gameOver.perfectShifts, "Perfect Shifts: 0 points | $0");
    else
        SetText(gameOver.perfectShifts,
                "Perfect Shifts: " + kGreen + "x" + std::to_string(k) + kEnd + kWhite + " - " + kEnd +
                    Amounts(std::to_string(score.perfectShift * k), std::to_string(money.perfectShift * k)));

    // How far the player leads at this moment. The label rounds the bonus, the payment drops
    // its fraction, so the two may differ by one.
    float lead = 0.0f;
    if (isLocalPlayerWinner && IsLive(playerCar) && IsLive(opponentCar))
        lead = glm::distance(playerCar->transform.Position(), opponentCar->transform.Position());
    const float scoreBonus = lead * static_cast<float>(score.distanceBonus);
    const float moneyBonus = lead * static_cast<float>(money.distanceBonus);
    if (isLocalPlayerWinner)
        SetText(gameOver.distanceBonus,
                "Distance Bonus: " + Amounts(Format00(scoreBonus), Format00(moneyBonus)));
    else
        SetText(gameOver.distanceBonus, "Distance Bonus: 0 points | $0");

    int s = 0;
    int m = 0;
    if (playerPerfectStart)
    {
        s = score.perfectStart;
        m = money.perfectStart;
    }
    else if (playerGoodStart)
    {
        s = score.goodStart;
        m = money.goodStart;
    }
    if (k > 0)
    {
        s += score.perfectShift * k;
        m += money.perfectShift * k;
    }
    if (isLocalPlayerWinner)
    {
        s += score.winRace + static_cast<int>(scoreBonus);
        m += money.winRace + static_cast<int>(moneyBonus);
    }
    else
    {
        s += score.loseRace;
        m += money.loseRace;
    }

    store.SetInt(SaveKeys::kCurrentScore, store.GetInt(SaveKeys::kCurrentScore) + s);
    store.SetInt(SaveKeys::kCurrentMoney, store.GetInt(SaveKeys::kCurrentMoney) + m);
    store.SetInt(SaveKeys::kGeneralMoneyFinal, m);

    SetText(gameOver.generalRaceProfit, kGreen + "+ " + std::to_string(s) + " points" + kEnd + kWhite +
                                            " | " + kEnd + kGreen + "$" + std::to_string(m) + kEnd);

    // The level moves forward when the score has passed the current level's upper limit and a
    // next level exists. A stored level outside the list (a damaged store) moves nothing.
    const int totalScore = store.GetInt(SaveKeys::kCurrentScore);
    const int level = store.GetInt(SaveKeys::kCurrentLevel);
    const int levelCount = gameAssets != nullptr ? static_cast<int>(gameAssets->levels.size()) : 0;
    bool levelUp = false;
    if (level < 0 || level >= levelCount)
        LogWarning("\"CurrentLevel\" " + std::to_string(level) + " is outside the list of " +
                   std::to_string(levelCount) + " levels; the level is left as it is");
    else if (gameAssets->levels[static_cast<size_t>(level)].limits.y < static_cast<float>(totalScore) &&
             level + 1 < levelCount)
        levelUp = true;

    if (levelUp)
    {
        GameHelper::CalculateLevel(*gameAssets);
        if (IsLive(gameOver.newLevelPopup))
        {
            UIHelper::EnableAllParents(gameOver.newLevelPopup->gameObject());
            gameOver.newLevelPopup->text =
                "New Level - " + std::to_string(store.GetInt(SaveKeys::kCurrentLevel) + 1) + "!";
        }
    }
    else
    {
        Hide(gameOver.newLevelPopup);
    }
}
