// The time slip worked out from sampled runs: crossings, trap speeds, the slip's marks, the winner
// and the margin, and how slips name strips and print times.

#include "data/TimeSlip.h"
#include "data/SpeedUnits.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kStep = 0.02;
constexpr float kFoot = kMetresPerFoot;

// A car that waits `reaction` seconds after the start signal and then pulls a constant
// `acceleration` (m/s²), sampled every physics step up to `seconds`.
RunRecord ConstantAcceleration(double acceleration, double reaction = 0.5, double seconds = 30.0)
{
    RunRecord run;
    for (long i = 0; i * kStep <= seconds + 1e-9; ++i)
    {
        const double t = double(i) * kStep;
        const double moving = std::max(0.0, t - reaction);
        RunSample s;
        s.time = t;
        s.metres = float(0.5 * acceleration * moving * moving);
        s.kmh = float(acceleration * moving * 3.6);
        run.samples.push_back(s);
    }
    return run;
}

// When the constant-acceleration car reaches a distance, exactly.
double ExactTime(double acceleration, double reaction, double metres)
{
    return reaction + std::sqrt(2.0 * metres / acceleration);
}

// A car at a steady speed from the start signal on: position is linear, so every crossing is exact.
RunRecord SteadySpeed(double metresPerSecond, double offsetSeconds = 0.0, double seconds = 40.0)
{
    RunRecord run;
    run.samples.push_back({0.0, 0.0f});
    for (long i = 1; i * kStep <= seconds + 1e-9; ++i)
    {
        const double t = double(i) * kStep;
        run.samples.push_back({t, float(std::max(0.0, (t - offsetSeconds)) * metresPerSecond)});
    }
    return run;
}
}   // namespace

TEST(TimeSlip, CrossingsAndTrapSpeedOfAConstantAccelerationRunMatchTheExactAnswer)
{
    const double a = 8.0, reaction = 0.47;
    const RunRecord run = ConstantAcceleration(a, reaction);
    // Between two steps the chord of x = a t²/2 is off by at most a·dt²/8 = 0.0004 m: a
    // few tenths of a millisecond at walking pace, far less at speed.
    for (const float feet : {60.0f, 330.0f, 660.0f, 1000.0f, 1320.0f})
    {
        const float metres = feet * kFoot;
        const std::optional<double> at = CrossingTime(run.samples, metres);
        ASSERT_TRUE(at) << feet;
        EXPECT_NEAR(*at, ExactTime(a, reaction, metres), 5e-5) << feet;
        // Inside the step, not on its edge.
        EXPECT_GT(std::fmod(*at + 1e-12, kStep), 1e-6) << feet;
    }
    EXPECT_FALSE(CrossingTime(run.samples, 10000.0f)) << "a distance the run never reaches";

    // Trap speed: 66 ft over the time to cover them, which is neither the instant speed at the
    // mark nor the distance over the elapsed time.
    const double mark = 1320.0 * kFoot, trap = 66.0 * kFoot;
    const double exact = trap / (ExactTime(a, reaction, mark) - ExactTime(a, reaction, mark - trap)) * 3.6;
    const std::optional<float> kmh = TrapSpeedKmh(run.samples, float(mark));
    ASSERT_TRUE(kmh);
    EXPECT_NEAR(*kmh, exact, 0.01);
    const double instant = std::sqrt(2.0 * a * mark) * 3.6;
    EXPECT_GT(instant - *kmh, 1.0);
    EXPECT_GT(*kmh - mark / (ExactTime(a, reaction, mark) - reaction) * 3.6, 50.0);

    ASSERT_TRUE(FirstMoveTime(run.samples));
    EXPECT_NEAR(*FirstMoveTime(run.samples), 0.46, 1e-9) << "the start of the step in which it moved";
}

TEST(TimeSlip, TheSlipHasTheMarksShortOfTheFinishThenTheFinish)
{
    const double a = 8.0, reaction = 0.51;   // moves in the step from 0.50 to 0.52
    const RunRecord run = ConstantAcceleration(a, reaction);
    const struct
    {
        float finishFeet;
        std::vector<float> marks;   // the feet of the marks before the finish
        bool trap660, trap1320;
    } cases[] = {
        {660.0f, {60.0f, 330.0f}, true, false},
        {1000.0f, {60.0f, 330.0f, 660.0f}, true, false},
        {1320.0f, {60.0f, 330.0f, 660.0f, 1000.0f}, true, true},
        {800.0f, {60.0f, 330.0f, 660.0f}, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.finishFeet);
        const float finish = c.finishFeet * kFoot;
        const CarSlip slip = TimeCar(run, finish);
        ASSERT_TRUE(slip.finished);
        ASSERT_EQ(slip.marks.size(), c.marks.size() + 1);
        for (size_t i = 0; i < c.marks.size(); ++i)
        {
            EXPECT_EQ(slip.marks[i].feet, c.marks[i]);
            // Mark times count from the first move, not from the start signal.
            EXPECT_NEAR(slip.marks[i].et, ExactTime(a, reaction, c.marks[i] * kFoot) - 0.50, 1e-4);
        }
        EXPECT_EQ(slip.marks.back().metres, finish);
        EXPECT_EQ(slip.marks.back().feet, c.finishFeet == 800.0f ? 0.0f : c.finishFeet) << "named when standard";
        EXPECT_DOUBLE_EQ(slip.marks.back().et, slip.et);
        EXPECT_NEAR(slip.reaction, 0.50, 1e-9);
        EXPECT_NEAR(slip.elapsed, slip.reaction + slip.et, 1e-12);
        EXPECT_EQ(bool(slip.trapKmh660), c.trap660);
        EXPECT_EQ(bool(slip.trapKmh1320), c.trap1320);
        EXPECT_NEAR(slip.trapKmh, *TrapSpeedKmh(run.samples, finish), 1e-4);
    }

    RunRecord shortRun = ConstantAcceleration(a, reaction, 3.0);
    EXPECT_FALSE(TimeCar(shortRun, 1320.0f * kFoot).finished) << "a car that never reached the finish";
    EXPECT_FALSE(TimeCar(RunRecord{}, 100.0f).finished) << "a car with no run";
}

TEST(TimeSlip, ShiftsNitroAndTopGearComeFromTheRun)
{
    RunRecord run = ConstantAcceleration(6.0);
    run.shifts = {{2.0, 2, true}, {4.5, 3, false}, {7.0, 4, true}, {8.0, 3, false}};
    run.nitroTime = 6.2;
    run.nitroMetres = 95.5f;
    const CarSlip slip = TimeCar(run, 200.0f);
    EXPECT_EQ(slip.topGear, 4);
    EXPECT_EQ(slip.perfectShifts, 2);
    ASSERT_TRUE(slip.nitroMetres);
    EXPECT_EQ(*slip.nitroMetres, 95.5f);
    EXPECT_FALSE(TimeCar(ConstantAcceleration(6.0), 200.0f).nitroMetres) << "no nitro, no place";
}

TEST(TimeSlip, TheEarlierFinishWinsAndATrueTieGoesToThePlayer)
{
    const float finish = 300.0f;
    const double speed = 30.0;   // m/s: 10 s to the line
    const struct
    {
        double opponentLate;   // seconds the opponent starts after the player; negative: before
        bool playerWins;
    } cases[] = {{0.0, true}, {1e-4, true}, {-1e-4, false}, {0.5, true}, {-0.5, false}, {0.013, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.opponentLate);
        const RunRecord player = SteadySpeed(speed, 0.2);
        const RunRecord opponent = SteadySpeed(speed, 0.2 + c.opponentLate);
        const TimeSlip slip = TimeRace(player, finish, opponent, finish);
        EXPECT_EQ(slip.playerWon, c.playerWins);
        ASSERT_TRUE(slip.marginSeconds);
        EXPECT_NEAR(*slip.marginSeconds, std::fabs(c.opponentLate), 1e-6);
        EXPECT_GE(*slip.marginSeconds, 0.0);
        EXPECT_NEAR(slip.marginMetres, std::fabs(c.opponentLate) * speed, 1e-3);
        const CarSlip& winner = slip.playerWon ? slip.player : slip.opponent;
        const CarSlip& loser = slip.playerWon ? slip.opponent : slip.player;
        EXPECT_LE(winner.elapsed, loser.elapsed);
        if (std::fabs(c.opponentLate) >= 0.001)
        {
            EXPECT_NE(SlipSeconds(slip.player.elapsed), SlipSeconds(slip.opponent.elapsed));
        }
    }

    // A dead heat: nothing between them.

    const TimeSlip tie = TimeRace(SteadySpeed(speed), finish, SteadySpeed(speed), finish);
    EXPECT_TRUE(tie.playerWon);
    EXPECT_EQ(*tie.marginSeconds, 0.0);
    EXPECT_EQ(tie.marginMetres, 0.0f);

    // The opponent still on the strip: the player wins, by the distance left to it.
    const TimeSlip alone = TimeRace(SteadySpeed(speed), finish, SteadySpeed(speed / 2, 0.0, 12.0), finish);
    EXPECT_TRUE(alone.playerWon);
    EXPECT_FALSE(alone.opponent.finished);
    EXPECT_FALSE(alone.marginSeconds);
    EXPECT_NEAR(alone.marginMetres, finish / 2, 0.01);
}

TEST(TimeSlip, StripsAreNamedAsDragStripsNameThem)
{
    const struct
    {
        float metres;
        const char* name;
    } cases[] = {
        {201.168f, "1/8 mile"}, {304.8f, "1000 ft"}, {402.336f, "1/4 mile"}, {402.9f, "1/4 mile"},
        {804.672f, "1/2 mile"}, {1609.344f, "1 mile"},  {658.0f, "658 m"},    {404.0f, "404 m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripName(c.metres), c.name) << c.metres;

    EXPECT_EQ(SlipSeconds(12.3454), "12.345");
    EXPECT_EQ(SlipSeconds(9.0), "9.000");
    EXPECT_EQ(SlipSeconds(0.4186), "0.419");
}
