/*
 * Works out what a finished race pays and how a victory moves the player along the opponent ladder
 * and the score bands. ComputeReward fills the start, shifts, race and distance lines first and
 * adds them into the total last. The other functions work on indices counted from 0, where a
 * ladder index equal to the number of opponents means that the ladder is beaten.
 */
#include "data/RaceReward.h"

#include <string>

#include "data/Saturating.h"

RaceReward ComputeReward(const RaceOutcome& outcome, const RewardTables& tables)
{
    const GameHelper::ScoreAndMoneyValues& score = tables.score;
    const GameHelper::ScoreAndMoneyValues& money = tables.money;
    RaceReward r;

    r.race = outcome.won ? Reward{score.winRace, money.winRace} : Reward{score.loseRace, money.loseRace};
    if (outcome.start == StartQuality::Perfect)
        r.start = {score.perfectStart, money.perfectStart};
    else if (outcome.start == StartQuality::Good)
        r.start = {score.goodStart, money.goodStart};
    // A count of zero or less leaves the line at zero, so it can never take points away.
    if (outcome.perfectShifts > 0)
        r.shifts = {SaturatingMul(score.perfectShift, outcome.perfectShifts),
                    SaturatingMul(money.perfectShift, outcome.perfectShifts)};
    if (outcome.won)
    {
        // Single precision, as the lead is measured: a bonus of 24.8 points pays 24.
        r.distancePoints = outcome.lead * static_cast<float>(score.distanceBonus);
        r.distanceMoney = outcome.lead * static_cast<float>(money.distanceBonus);
        r.distance = {TruncateToInt(r.distancePoints), TruncateToInt(r.distanceMoney)};
    }

    // Summed wide and held in int once, so a line at a limit cannot wrap the total.
    r.total.points =
        ClampToInt(std::int64_t{r.start.points} + r.shifts.points + r.race.points + r.distance.points);
    r.total.money =
        ClampToInt(std::int64_t{r.start.money} + r.shifts.money + r.race.money + r.distance.money);
    return r;
}

int NextOpponentIndex(int stored, int opponentCount)
{
    // With 7 opponents, 6 moves on to 7 and 7 stays 7.
    return stored <= opponentCount - 1 ? stored + 1 : stored;
}

bool BeatsTheLadder(int stored, int opponentCount)
{
    // Without the first test an empty ladder would match a stored index of -1, since 0 - 1 is -1.
    return opponentCount > 0 && stored == opponentCount - 1;
}

std::string RivalOfLadder(int stored, int opponentCount)
{
    if (stored < 0 || stored >= opponentCount)
        return "Ladder beaten - a rival at random";
    return "Rival " + std::to_string(stored + 1) + " of " + std::to_string(opponentCount);
}

bool PassesLevel(const std::vector<GameHelper::LevelParameters>& levels, int level, int score)
{
    const int count = static_cast<int>(levels.size());
    // This has to come before the subscript, where a negative level cast to size_t would become a
    // huge index.
    if (level < 0 || level >= count)
        return false;
    return levels[static_cast<size_t>(level)].limits.y < static_cast<float>(score) && level + 1 < count;
}
