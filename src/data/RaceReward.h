#pragma once
// What a race pays and what a victory moves on, as pure functions of what happened in the race
// and the designer's tables. The results screen formats these figures and pays them into the
// saved progress; nothing here reads the store or touches a widget.
//
//   RaceReward reward = ComputeReward({.won = true, .start = StartQuality::Perfect,
//                                      .perfectShifts = 3, .lead = 12.4f},
//                                     {*gameAssets->scoreValues, *gameAssets->moneyValues});
//   store.SetInt("CurrentMoney", SaturatingAdd(store.GetInt("CurrentMoney"), reward.total.money));

#include "data/GameHelper.h"

#include <string>
#include <vector>

enum class StartQuality
{
    None,
    Good,
    Perfect
};

// What the race's end knows of it.
struct RaceOutcome
{
    bool won = false;
    StartQuality start = StartQuality::None;
    int perfectShifts = 0;
    float lead = 0.0f;   // how far ahead the player is at its finish; only a victory pays for it
};

// The two reward tables of the catalogue: score points and money for each race event.
struct RewardTables
{
    GameHelper::ScoreAndMoneyValues score;
    GameHelper::ScoreAndMoneyValues money;
};

// One line of the results, in both currencies.
struct Reward
{
    int points = 0;
    int money = 0;
};

struct RaceReward
{
    Reward race;     // winRace after a victory, loseRace after a defeat
    Reward start;    // the perfect or good start's values, none without either
    Reward shifts;   // perfectShift times the perfect shifts
    // The lead times distanceBonus before and after its fraction is dropped: the label rounds
    // the first, the payment is the second, so the two may differ by one.
    float distancePoints = 0.0f;
    float distanceMoney = 0.0f;
    Reward distance;
    Reward total;   // what is paid into the saved progress
};
// Every figure stops at the limits of int (data/Saturating.h) rather than wrapping: tables at the
// top of int pay the top, not a debt.

RaceReward ComputeReward(const RaceOutcome& outcome, const RewardTables& tables);

// The opponent ladder after a victory over the opponent at index stored: the next one, until the
// index equals the number of opponents (every one beaten), from where races draw at random and
// the index stays.
int NextOpponentIndex(int stored, int opponentCount);
// Whether a victory over the opponent at `stored` beats the last rival of the ladder.
bool BeatsTheLadder(int stored, int opponentCount);
// Which rival of the ladder the race is against: "Rival 3 of 7"; past its end, that the rivals
// now come at random.
std::string RivalOfLadder(int stored, int opponentCount);

// Whether a score moves the player past level index level: its upper limit lies below the score
// and a next level exists. False for an index outside the list.
bool PassesLevel(const std::vector<GameHelper::LevelParameters>& levels, int level, int score);
