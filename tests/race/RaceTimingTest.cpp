// The race timed as a strip times it: the clock starts at "GO!", a finish is placed inside the
// physics step in which the car crossed, the earlier crossing wins even inside one frame, the
// results rows show those times, and the lead paid for is the gap along the strip.
//
// The cars are moved by hand between single-step frames, so each step's sample is where the test
// put the car: a crossing's place inside the step is then known exactly.

#include "race/RaceFixture.h"

#include "data/SpeedUnits.h"
#include "data/TimeSlip.h"

#include <gtest/gtest.h>

namespace
{
const std::string G = "<color=#00FF21FF>";
const std::string W = "<color=#FFFFFFFF>";
const std::string E = "</color>";

// Up to the start signal, with both cars on the line and the clock running.
void RunToGo(RaceScene& race)
{
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    ASSERT_TRUE(race.RunUntil([&] { return race.gm->goStep >= 0; }, 8.0f));
    ASSERT_FALSE(race.gm->gameStarted) << "the cars are released a little after \"GO!\"";
}

// One frame of exactly one physics step with the cars this far before their finish points.
void StepWithCarsAt(RaceScene& race, float playerBefore, float opponentBefore)
{
    race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), playerBefore);
    race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), opponentBefore);
    const long steps = race.tw.world.time.physicsStepCount;
    race.tw.world.RunFrame(race.tw.world.time.fixedDeltaTime);
    ASSERT_EQ(race.tw.world.time.physicsStepCount, steps + 1);
}

// Where the run crossed its line inside the last step: the step's start plus the fraction.
double CrossedAt(const RaceScene& race, float before, float after)
{
    const double stepEnd = race.gm->RaceClock();
    const double step = race.tw.world.time.fixedDeltaTime;
    return stepEnd - step + step * double(before - 1.0f) / double(before - after);
}

// From the start: the player over the line, the opponent still 20 units short of it; `timed`
// counts the race's timing events from here on.
void PlayerFinishesFirst(RaceScene& race, int& timed)
{
    RunToGo(race);
    race.gm->raceTimedEvent.AddListener([&timed] { ++timed; });
    StepWithCarsAt(race, 1.5f, 20.0f);
    StepWithCarsAt(race, 0.0f, 20.0f);
}

}   // namespace

TEST(RaceTiming, BothCarsInOneFrameTheEarlierCrossingWinsAndTheRowsShowItsTimes)
{
    const struct
    {
        const char* name;
        float playerAfter, opponentAfter;   // distance before the finish point after the last step
        const char* result;
    } cases[] = {
        {"the opponent crossed earlier in the frame", 0.5f, -2.0f, "Defeat"},
        {"the player crossed earlier in the frame", -2.0f, 0.5f, "Victory"},
        {"a true tie goes to the player", 0.25f, 0.25f, "Victory"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RaceScene race;
        RunToGo(race);
        StepWithCarsAt(race, 1.5f, 1.5f);
        StepWithCarsAt(race, c.playerAfter, c.opponentAfter);

        GameManager& gm = *race.gm;
        ASSERT_TRUE(gm.hasPlayerFinished && gm.hasOpponentFinished);
        ASSERT_TRUE(gm.slipTimed);
        EXPECT_EQ(race.Results().result->text, c.result);
        EXPECT_NEAR(gm.slip.player.elapsed, CrossedAt(race, 1.5f, c.playerAfter), 1e-5);
        EXPECT_NEAR(gm.slip.opponent.elapsed, CrossedAt(race, 1.5f, c.opponentAfter), 1e-5);
        const std::string player = "Ace |  Time - " + SlipSeconds(gm.slip.player.elapsed);
        const std::string opponent = gm.opponentName + " |  Time - " + SlipSeconds(gm.slip.opponent.elapsed);
        const bool won = std::string(c.result) == "Victory";
        EXPECT_EQ(race.Results().firstPlayerStats->text, won ? player : opponent);
        EXPECT_EQ(race.Results().secondPlayerStats->text, won ? opponent : player);
        const CarSlip& first = won ? gm.slip.player : gm.slip.opponent;
        const CarSlip& second = won ? gm.slip.opponent : gm.slip.player;
        EXPECT_LE(first.elapsed, second.elapsed) << "the winner's time is never the later one";
        EXPECT_TRUE(gm.raceTimed);
    }
}

TEST(RaceTiming, TheLeadPaidIsTheGapAlongTheStripAndADeadHeatPaysNone)
{
    // The fixture's distance bonus pays 2 points and $3 a unit of lead.
    const struct
    {
        const char* name;
        float opponentBefore, opponentAfter;
        const char* points;
        const char* money;
    } cases[] = {
        // At the player's crossing the opponent is 9 units short of its line: 18 points, $27 (the
        // cars' distance apart, across the lanes as well, would pay for 9.85 units).
        {"nine units behind", 10.0f, 10.0f, "18", "27"},
        // Side by side: the 4 units between the lanes are no lead.
        {"a dead heat", 1.5f, 0.5f, "00", "00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RaceScene race;
        RunToGo(race);
        StepWithCarsAt(race, 1.5f, c.opponentBefore);
        StepWithCarsAt(race, 0.5f, c.opponentAfter);
        ASSERT_EQ(race.Results().result->text, "Victory");
        EXPECT_EQ(race.Results().distanceBonus->text,
                  "Distance Bonus: " + G + c.points + " points" + E + W + " | " + E + G + "$" + c.money + E);
    }
}

TEST(RaceTiming, TheOpponentArrivingLaterGetsItsInterpolatedTimeAndTheRaceIsTimedOnce)
{
    RaceScene race;
    int timed = 0;
    PlayerFinishesFirst(race, timed);
    EXPECT_EQ(race.Results().secondPlayerStats->text, race.gm->opponentName + "  |  Time - not finished");
    EXPECT_FALSE(race.gm->slip.opponent.finished);
    EXPECT_EQ(timed, 0) << "the opponent is still on the strip";

    StepWithCarsAt(race, -3.0f, 3.0f);
    StepWithCarsAt(race, -3.0f, -1.0f);
    ASSERT_TRUE(race.gm->slip.opponent.finished);
    EXPECT_NEAR(race.gm->slip.opponent.elapsed, CrossedAt(race, 3.0f, -1.0f), 1e-5);
    EXPECT_EQ(race.Results().secondPlayerStats->text,
              race.gm->opponentName + " |  Time - " + SlipSeconds(race.gm->slip.opponent.elapsed));
    ASSERT_TRUE(race.gm->slip.marginSeconds);
    EXPECT_NEAR(*race.gm->slip.marginSeconds, race.gm->slip.opponent.elapsed - race.gm->slip.player.elapsed,
                1e-9);
    EXPECT_EQ(timed, 1);
    race.Frames(10);
    EXPECT_EQ(timed, 1);
}

TEST(RaceTiming, LeavingBeforeTheOpponentArrivesEndsTheTiming)
{
    RaceScene race;
    int timed = 0;
    PlayerFinishesFirst(race, timed);
    ASSERT_EQ(timed, 0);
    race.Results().restart->onClick.Invoke();
    race.Frames(2);
    EXPECT_EQ(timed, 1) << "the restart unloads the race: its slip is as complete as it will get";
}

TEST(RaceTiming, ThePreRaceScreenNamesTheStrip)
{
    const struct
    {
        float finishFlagDistance;
        const char* name;
    } cases[] = {{123.3319f, "1/8 mile"}, {245.6638f, "1/4 mile"}, {100.0f, "163 m"}};
    for (const auto& c : cases)
    {
        RaceSetup setup;
        setup.finishFlagDistance = c.finishFlagDistance;
        RaceScene race(setup);
        race.Load();
        race.Frames(2);
        EXPECT_EQ(race.ui->inGameUI.preGameTimer.distance->text, c.name) << c.finishFlagDistance;
        EXPECT_TRUE(race.Shown(race.ui->inGameUI.preGameTimer.distance));
    }
}
