// What the player sees of the race's tension: the dials at rest from the first frame, the shift
// judged by the needle as drawn (at both edges of the window, with presses timed to the frame), the
// shift light, the player's car drawn further in every frame at any display rate, and the ladder.

#include "car/CarModel.h"
#include "data/RaceReward.h"
#include "platform/SmoothMotion.h"
#include "support/FrameProbe.h"

#include "RaceFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
float ArrowAngle(const Component& arrow)
{
    const float z = arrow.transform().EulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

TEST(RaceDials, NeedlesStandAtRestInTheFirstFrameOfTheCountdown)
{
    RaceScene race;
    race.Load();
    GameUI& g = race.Display();
    ASSERT_TRUE(race.RunUntilCars());
    // The frame that placed the cars has drawn them; no physics step has touched the dials yet.
    EXPECT_NEAR(ArrowAngle(*g.tachometerArrow), g.tachometerLimits.y, 1e-3f) << "no revs";
    EXPECT_NEAR(ArrowAngle(*g.nitrometerArrow), g.nitrometerLimits.x, 1e-3f) << "a full store";
    EXPECT_NEAR(ArrowAngle(*g.speedometerArrow), g.speedometerLimits.y, 1e-3f) << "the lowest speed";
    // And the next frames start from there: the needle is not drawn from straight up.
    race.Frames(1);
    EXPECT_GT(ArrowAngle(*g.tachometerArrow), 90.0f);
}

// Plays the seeded race to its first gear's drive and presses shift-up right after frame
// `pressAfter` of the drive, as a key read at the next frame's start would; records the drawn
// needle of every frame up to the press. Returns the perfect shifts counted.
int ShiftAfterFrame(int pressAfter, std::vector<float>* drawn = nullptr)
{
    RaceScene race;
    race.Load();
    race.RunUntilStarted();
    race.RunUntil([&] { return race.Player().startDriving; }, 5.0f);
    for (int frame = 0; frame <= pressAfter; ++frame)
    {
        race.Frames(1);
        EXPECT_NEAR(ArrowAngle(*race.Display().tachometerArrow), race.Player().drawnNeedle, 1e-3f);
        if (drawn)
            drawn->push_back(race.Player().drawnNeedle);
    }
    race.gm->SwitchGear("+");
    return race.gm->perfectShifts;
}

TEST(PerfectShift, CountsExactlyWhenTheNeedleDrawnInTheFrameOfThePressIsInTheWindow)
{
    // The fixture's window is (-50, 50): the needle falls from +100 at rest to -100 at the limit.
    std::vector<float> drawn;
    ShiftAfterFrame(400, &drawn);
    int enters = -1, leaves = -1;
    for (int i = 0; i < int(drawn.size()); ++i)
    {
        if (enters < 0 && drawn[size_t(i)] <= 50.0f)
            enters = i;
        if (leaves < 0 && drawn[size_t(i)] < -50.0f)
            leaves = i;
    }
    ASSERT_GT(enters, 0);
    ASSERT_GT(leaves, enters);
    EXPECT_EQ(ShiftAfterFrame(enters - 1), 0)
        << "drawn at " << drawn[size_t(enters - 1)] << ", before the arc";
    EXPECT_EQ(ShiftAfterFrame(enters), 1) << "drawn at " << drawn[size_t(enters)] << ", at the arc's start";
    EXPECT_EQ(ShiftAfterFrame(leaves - 1), 1) << "drawn at " << drawn[size_t(leaves - 1)] << ", at its end";
    EXPECT_EQ(ShiftAfterFrame(leaves), 0) << "drawn at " << drawn[size_t(leaves)] << ", past it";
}

TEST(PerfectShift, TheJudgementTakesEitherEndFirstAndBothEndsIn)
{
    using CarModel::PerfectShift;
    for (const glm::vec2 window : {glm::vec2(-60, -100), glm::vec2(-100, -60)})
    {
        EXPECT_TRUE(PerfectShift(-60.0f, window));
        EXPECT_TRUE(PerfectShift(-100.0f, window));
        EXPECT_FALSE(PerfectShift(-59.99f, window));
        EXPECT_FALSE(PerfectShift(-100.01f, window)) << "a needle trembling past the limit is out";
    }
}

TEST(ShiftLight, LitInTheWindowAndFlashingNearTheTopOfTheGear)
{
    using CarModel::ShiftLight;
    using CarModel::ShiftLightAt;
    const glm::vec2 window{-60, -100}, limits{-100, 100};
    struct Case
    {
        float needle;
        double time;
        ShiftLight light;
    };
    const double on = 0.01, off = 0.5 / double(CarModel::kShiftLightFlashesPerSecond) + 0.01;
    const Case cases[] = {
        {100.0f, on, {false, false}},   // at rest
        {-59.0f, on, {false, false}},   // just before the window
        {-60.0f, on, {true, false}},    // its start
        {-60.0f, off, {true, false}},   // steady, not flashing
        {-79.9f, off, {true, false}},   // the last of the steady part
        {-80.1f, on, {true, true}},     // near full revs: the flash's lit half
        {-80.1f, off, {false, true}},   // and its dark half
        {-101.0f, on, {true, true}},    // trembling at the limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftLightAt(c.needle, window, limits, c.time), c.light) << c.needle << " at " << c.time;
}

TEST(ShiftLight, DarkOnTheLineAndLitByTheDrawnNeedleWhileDriving)
{
    RaceScene race;
    race.Load();
    race.Display().perfectShiftRange = {-50, 50};
    const Color dark = [&]
    {
        race.RunUntilCars();
        race.Frames(1);
        return race.Display().shiftLight->color;
    }();
    race.gm->PressGas("+");
    race.Seconds(1.0f);
    EXPECT_EQ(race.Display().shiftLight->color, dark) << "revving on the line is no shift";
    race.gm->PressGas("-");
    race.RunUntilStarted();
    ASSERT_TRUE(race.RunUntil([&] { return race.Player().drawnNeedle <= 40.0f; }, 10.0f));
    EXPECT_NE(race.Display().shiftLight->color, dark);
}

// The player's car's place along the strip in every frame drawn.
struct CarPositions : FrameProbe
{
    const RaceScene* race = nullptr;
    std::vector<float> drawnZ;
    CarPositions()
    {
        onFrame = [this](World&)
        {
            if (race->gm->playerController)
                drawnZ.push_back(race->Player().transform().Position().z);
        };
    }
};

TEST(SmoothRace, ThePlayersCarIsDrawnFurtherInEveryFrameAtAHighDisplayRate)
{
    for (const float rate : {75.0f, 144.0f, 240.0f})
    {
        SCOPED_TRACE(rate);
        RaceScene race;
        CarPositions positions;
        positions.race = &race;
        race.tw.world.renderer = &positions;
        race.Load();
        race.RunUntilStarted();
        // Driving off the line: under way, in first gear.
        race.RunUntil([&] { return race.Player().currentSpeed > 5.0f; }, 10.0f);
        positions.drawnZ.clear();
        int framesWithoutStep = 0;
        for (int i = 0; i < int(rate) * 2; ++i)
        {
            const long steps = race.tw.world.time.physicsStepCount;
            race.tw.RunFrames(1, 1.0f / rate);
            framesWithoutStep += race.tw.world.time.physicsStepCount == steps ? 1 : 0;
        }
        EXPECT_GT(framesWithoutStep, 0) << "frames shorter than a step";
        for (size_t i = 1; i < positions.drawnZ.size(); ++i)
            EXPECT_GT(positions.drawnZ[i], positions.drawnZ[i - 1]) << "frame " << i;
        race.tw.world.renderer = nullptr;
    }
}

TEST(Ladder, SaysWhichRivalAndKnowsTheLast)
{
    EXPECT_EQ(RivalOfLadder(0, 7), "Rival 1 of 7");
    EXPECT_EQ(RivalOfLadder(2, 7), "Rival 3 of 7");
    EXPECT_EQ(RivalOfLadder(6, 7), "Rival 7 of 7");
    EXPECT_EQ(RivalOfLadder(7, 7), "Ladder beaten - a rival at random");
    EXPECT_EQ(RivalOfLadder(-1, 7), "Ladder beaten - a rival at random");
    EXPECT_FALSE(BeatsTheLadder(5, 7));
    EXPECT_TRUE(BeatsTheLadder(6, 7));
    EXPECT_FALSE(BeatsTheLadder(7, 7)) << "past the end the ladder was beaten before";
    EXPECT_FALSE(BeatsTheLadder(0, 0));
}

TEST(Ladder, ThePreRaceScreenNamesTheRivalAndBeatingTheLastIsCelebrated)
{
    for (const int stored : {0, 1})
    {
        SCOPED_TRACE(stored);
        RaceScene race;   // a ladder of two rivals
        race.tw.store.SetInt(SaveKeys::kCurrentOpponent, stored);
        race.Load();
        race.Frames(1);
        EXPECT_EQ(race.ui->inGameUI.preGameTimer.rival->text,
                  "Rival " + std::to_string(stored + 1) + " of 2");
        race.RunUntilStarted();
        race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 0.0f);
        race.Opponent().transform().SetPosition(race.PlayerFinish() - glm::vec3(0.0f, 0.0f, 20.0f));
        race.Frames(1);
        ASSERT_TRUE(race.gm->hasPlayerFinished);
        race.Seconds(3.0f);
        const Text& line = *race.Results().ladderComplete;
        if (stored == 1)
        {
            EXPECT_EQ(line.text, "All 2 rivals beaten - the ladder is yours!");
            EXPECT_TRUE(line.gameObject().ActiveInHierarchy());
        }
        else
        {
            EXPECT_EQ(line.text, "");
        }
    }
}
}   // namespace
