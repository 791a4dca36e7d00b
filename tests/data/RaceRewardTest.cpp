// What a race pays: the itemised lines and the totals from the two reward tables, the ladder after
// a victory and the level a score passes.

#include "data/RaceReward.h"

#include "data/Saturating.h"

#include <gtest/gtest.h>

namespace
{
// The tables of the examples: score winRace 100, loseRace 20, perfectStart 50, goodStart 25,
// perfectShift 10, distanceBonus 2; money 200, 40, 100, 50, 20, 3.
const RewardTables kTables{{100, 20, 50, 25, 10, 2}, {200, 40, 100, 50, 20, 3}};

void ExpectReward(const Reward& found, Reward expected, const char* line, const char* race)
{
    EXPECT_EQ(found.points, expected.points) << race << ": " << line << " points";
    EXPECT_EQ(found.money, expected.money) << race << ": " << line << " money";
}
}   // namespace

TEST(ComputeReward, PaysEachLineOfTheResultsAndTheirSum)
{
    struct Case
    {
        const char* name;
        RaceOutcome outcome;
        Reward race, start, shifts, distance, total;
        float distancePoints, distanceMoney;
    };
    const Case cases[] = {
        // The lead pays 24.8 points and 37.2 dollars: the payment drops the fractions.
        {"victory, perfect start, 3 shifts, 12.4 ahead",
         {true, StartQuality::Perfect, 3, 12.4f},
         {100, 200},
         {50, 100},
         {30, 60},
         {24, 37},
         {204, 397},
         24.8f,
         37.2f},
        {"defeat, standing start, no shift",
         {false, StartQuality::None, 0, 0.0f},
         {20, 40},
         {0, 0},
         {0, 0},
         {0, 0},
         {20, 40},
         0.0f,
         0.0f},
        // A defeat pays nothing for the distance, whatever lead is passed in.
        {"defeat, good start, 2 shifts",
         {false, StartQuality::Good, 2, 30.0f},
         {20, 40},
         {25, 50},
         {20, 40},
         {0, 0},
         {65, 130},
         0.0f,
         0.0f},
        {"victory, good start, no shift, a dead heat",
         {true, StartQuality::Good, 0, 0.0f},
         {100, 200},
         {25, 50},
         {0, 0},
         {0, 0},
         {125, 250},
         0.0f,
         0.0f},
    };
    for (const Case& c : cases)
    {
        const RaceReward r = ComputeReward(c.outcome, kTables);
        ExpectReward(r.race, c.race, "race", c.name);
        ExpectReward(r.start, c.start, "start", c.name);
        ExpectReward(r.shifts, c.shifts, "shifts", c.name);
        ExpectReward(r.distance, c.distance, "distance", c.name);
        ExpectReward(r.total, c.total, "total", c.name);
        EXPECT_FLOAT_EQ(r.distancePoints, c.distancePoints) << c.name;
        EXPECT_FLOAT_EQ(r.distanceMoney, c.distanceMoney) << c.name;
    }
}

TEST(ComputeReward, EmptyTablesPayNothing)
{
    const RaceReward r = ComputeReward({true, StartQuality::Perfect, 5, 40.0f}, RewardTables{});
    ExpectReward(r.total, {0, 0}, "total", "empty tables");
}

TEST(ComputeReward, LinesAndTotalsStopAtTheLimitsOfIntInsteadOfWrapping)
{
    constexpr int M = kIntMax;
    const RewardTables top{{M, M, M, M, M, M}, {M, M, M, M, M, M}};
    const RewardTables bottom{{kIntMin, kIntMin, kIntMin, kIntMin, kIntMin, kIntMin},
                              {kIntMin, kIntMin, kIntMin, kIntMin, kIntMin, kIntMin}};
    struct Case
    {
        const char* name;
        RaceOutcome outcome;
        RewardTables tables;
        Reward shifts, distance, total;
    };
    const Case cases[] = {
        {"every value at the top", {true, StartQuality::Perfect, 3, 12.4f}, top, {M, M}, {M, M}, {M, M}},
        {"every value at the bottom",
         {true, StartQuality::Good, 6, 5.0f},
         bottom,
         {kIntMin, kIntMin},
         {kIntMin, kIntMin},
         {kIntMin, kIntMin}},
        // A lead that far beyond any strip times an ordinary bonus is still a number the
        // payment holds.
        {"a lead of 3e38", {true, StartQuality::None, 0, 3e38f}, kTables, {0, 0}, {M, M}, {M, M}},
        // The lines at opposite limits: summed wide, so the total is what it truly is.
        {"a win at the top and shifts at the bottom",
         {true, StartQuality::None, 2, 0.0f},
         {{M, 0, 0, 0, kIntMin / 2, 0}, {M, 0, 0, 0, kIntMin / 2, 0}},
         {kIntMin, kIntMin},
         {0, 0},
         {-1, -1}},
    };
    for (const Case& c : cases)
    {
        const RaceReward r = ComputeReward(c.outcome, c.tables);
        ExpectReward(r.shifts, c.shifts, "shifts", c.name);
        ExpectReward(r.distance, c.distance, "distance", c.name);
        ExpectReward(r.total, c.total, "total", c.name);
    }
}

TEST(NextOpponentIndex, ClimbsTheLadderUntilEveryOpponentIsBeaten)
{
    struct Case
    {
        int stored, count, expected;
    };
    // Past the last opponent the index equals the count and stays there.
    for (Case c : {Case{0, 7, 1}, Case{5, 7, 6}, Case{6, 7, 7}, Case{7, 7, 7}, Case{-1, 7, 0}, Case{0, 0, 0}})
        EXPECT_EQ(NextOpponentIndex(c.stored, c.count), c.expected) << c.stored << " of " << c.count;
}

TEST(PassesLevel, OnlyAScoreAboveTheUpperLimitWithALevelAfterIt)
{
    const std::vector<GameHelper::LevelParameters> levels = {{{0, 100}}, {{100, 300}}, {{300, 600}}};
    struct Case
    {
        int level, score;
        bool expected;
    };
    const Case cases[] = {
        {0, 100, false},   // at the limit: still this level
        {0, 101, true},   {1, 250, false},
        {1, 301, true},   {2, 650, false},   // the last level has nothing after it
        {-1, 500, false}, {3, 500, false},   // a stored level outside the list moves nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassesLevel(levels, c.level, c.score), c.expected)
            << "level " << c.level << ", score " << c.score;
    EXPECT_FALSE(PassesLevel({}, 0, 1000)) << "no levels at all";
}
