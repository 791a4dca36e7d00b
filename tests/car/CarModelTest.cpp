// The car's arithmetic, step by step: the gains and losses of the speed model, revving on the
// line, braking, the nitro store, the lean, shifting and the dial angles.

#include "car/CarModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CarModel;

namespace
{
constexpr float kStep = 0.02f;
const glm::vec2 kLimits{-100.0f, 100.0f};   // the dials' default: x at full, y at rest
}   // namespace

TEST(CarModelSpeed, TheGainShrinksWithTheGearAndGrowsWithWholeMultiplesOfMass)
{
    struct Case
    {
        CarInfo info;
        int gear;
        float expected;
    };
    const Case cases[] = {
        {{}, 1, 0.5f / 1.5f},   // Power below Mass: no power term
        {{}, 6, 0.5f / 9.0f},
        {{250, 100, 2200, 3, 1100}, 1, 20.5f / 1.5f},   // Power twice Mass adds 20
        {{250, 100, 2199, 3, 1100}, 1, 10.5f / 1.5f},   // 1.999 multiples count as one
        {{250, 100, 100, 3, 0}, 2, 1000.5f / 3.0f},     // a Mass of 0 counts as 1
        // Power at the limit of int: ten times it is taken wide, not wrapped to a loss.
        {{250, 0, 2147483647, 3, 1}, 1, 21474836470.0f / 1.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BaseGain(c.info, c.gear), c.expected)
            << "gear " << c.gear << ", Power " << c.info.Power;
}

TEST(CarModelSpeed, GainsUpToTheLimitLosesAboveItAndNitroDoesBoth)
{
    const float gain = 0.5f;
    struct Case
    {
        const char* name;
        SpeedState car;
        float expected;
    };
    const Case cases[] = {
        {"below the limit", {30.0f, 40.0f, 1, false}, 30.5f},
        {"exactly at the limit still gains", {40.0f, 40.0f, 1, false}, 40.5f},
        {"above the limit in first", {45.0f, 40.0f, 1, false}, 45.0f - 0.6125f},
        {"above the limit in sixth: no decay", {310.0f, 300.0f, 6, false}, 310.0f},
        {"nitro below the limit", {30.0f, 40.0f, 1, true}, 30.75f},
        {"nitro above the limit replaces the decay", {310.0f, 300.0f, 6, true}, 309.25f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SpeedAfterDriving(c.car, gain), c.expected) << c.name;

    const float decay[] = {0.6125f, 0.49f, 0.3675f, 0.245f, 0.1225f, 0.0f};
    for (int gear = 1; gear <= kTopGear; ++gear)
        EXPECT_NEAR(DecayAboveLimit(gear), decay[gear - 1], 1e-6f) << "gear " << gear;
}

TEST(CarModelSpeed, RevsOnTheLineBrakingAndTheClamp)
{
    // The gas raises the revs 25 a second up to first gear's limit; letting go drops them 10 a
    // second down to 0.
    EXPECT_FLOAT_EQ(RevsOnTheLine(0.0f, 40.0f, true, kStep), 0.5f);
    EXPECT_FLOAT_EQ(RevsOnTheLine(39.8f, 40.0f, true, kStep), 40.0f);
    EXPECT_FLOAT_EQ(RevsOnTheLine(5.0f, 40.0f, false, kStep), 4.8f);
    EXPECT_FLOAT_EQ(RevsOnTheLine(0.1f, 40.0f, false, kStep), 0.0f);

    // From 200 the car brakes to rest in about 3.3 s.
    float speed = 200.0f;
    int steps = 0;
    for (; speed > 0.0f; ++steps)
        speed = SpeedWhileBraking(speed, kStep);
    EXPECT_EQ(steps, 167);
    EXPECT_EQ(SpeedWhileBraking(0.0f, kStep), 0.0f) << "a car at rest stays at rest";

    EXPECT_EQ(ClampSpeed(-3.0f, 250), 0.0f);
    EXPECT_EQ(ClampSpeed(251.0f, 250), 250.0f);
    EXPECT_EQ(ClampSpeed(120.5f, 250), 120.5f);
}

TEST(CarModelSpeed, TheLaunchSettlesWithinOneOfItsSpeed)
{
    float speed = 40.0f;   // revved to the limit, then a perfect start launches towards 10
    int frames = 0;
    while (!LaunchDone(speed, 10.0f) && frames < 1000)
    {
        speed = LaunchSpeed(speed, 10.0f, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_LT(frames, 60) << "under a second";
    EXPECT_NEAR(speed, 10.0f, 1.0f);
}

TEST(CarModelNitro, ABurnDrainsTheStoreAndEndsWhenItIsEmpty)
{
    struct Case
    {
        float store;
        bool burning;
        NitroStep expected;
    };
    const Case cases[] = {
        {3.0f, true, {2.98f, false}},   {3.0f, false, {3.0f, false}},   // a full store waits
        {0.0f, true, {0.0f, true}},   // fired with nothing left: ends at the next step
        {-0.01f, true, {-0.01f, true}}, {0.0f, false, {0.0f, false}},
    };
    for (const Case& c : cases)
    {
        const NitroStep step = BurnNitro(c.store, c.burning, kStep);
        EXPECT_FLOAT_EQ(step.left, c.expected.left) << c.store << (c.burning ? " burning" : "");
        EXPECT_EQ(step.ends, c.expected.ends) << c.store << (c.burning ? " burning" : "");
    }
    // A three-second store lasts three seconds of driving steps, whatever the step.
    for (float dt : {0.02f, 0.01f})
    {
        NitroStep step{3.0f, false};
        int steps = 0;
        while (!(step = BurnNitro(step.left, true, dt)).ends)
            ++steps;
        EXPECT_NEAR(steps * dt, 3.0f, dt * 1.01f) << "step " << dt;
    }
}

TEST(CarModelLean, LeansInItsOwnDirectionHarderUnderHardAcceleration)
{
    const SpeedState accelerating{20.0f, 40.0f, 1, false};
    struct Case
    {
        float drivingRotation, acceleration, boost;
        bool nitro;
        float expected;
    };
    const Case cases[] = {
        {-1.5f, 0.0f, 0.0f, false, -1.5f},
        {-1.5f, 3.0f, 0.0f, false, -1.5f},   // below half a degree: no extra lean
        {-1.5f, 5.0f, 0.0f, false, -1.5f - 5.0f / 7.0f},
        {-1.5f, 70.0f, 0.0f, false, -2.5f},    // at most a degree
        {1.5f, 70.0f, 0.0f, false, 2.5f},      // a positive lean deepens positively
        {-1.5f, 3.0f, 0.0f, true, -2.25f},     // nitro divides by 4 instead of 7
        {-1.5f, 0.0f, 0.75f, false, -2.25f},   // the boost's extra lean
    };
    for (const Case& c : cases)
    {
        SpeedState car = accelerating;
        car.nitro = c.nitro;
        EXPECT_FLOAT_EQ(LeanWhileDriving(car, c.acceleration, c.drivingRotation, c.boost), c.expected)
            << c.drivingRotation << " at acceleration " << c.acceleration;
    }
    // Near the gear's limit half the lean, whatever the acceleration.
    EXPECT_FLOAT_EQ(LeanWhileDriving({36.0f, 40.0f, 1, false}, 70.0f, -1.5f, 0.75f), -0.75f);
}

TEST(CarModelGears, NoUpShiftInSixthOrNearTopSpeed)
{
    struct Case
    {
        int gear;
        float speed;
        bool expected;
    };
    for (Case c : {Case{1, 30.0f, true}, Case{5, 240.0f, true}, Case{6, 100.0f, false}, Case{3, 245.0f, true},
                   Case{3, 245.5f, false}})
        EXPECT_EQ(CanShiftUp(c.gear, c.speed, 250), c.expected) << "gear " << c.gear << " at " << c.speed;
}

TEST(CarModelDials, TheTachometerFollowsTheSpeedThenCreepsNearTopSpeed)
{
    EXPECT_FLOAT_EQ(TachometerAngle(0.0f, 40.0f, kLimits), 100.0f) << "at rest";
    EXPECT_FLOAT_EQ(TachometerAngle(20.0f, 40.0f, kLimits), 0.0f);
    EXPECT_FLOAT_EQ(TachometerAngle(40.0f, 40.0f, kLimits), -100.0f) << "at the gear's limit";
    EXPECT_FLOAT_EQ(TachometerAngle(55.0f, 40.0f, kLimits), -100.0f) << "above it the arrow stays";

    EXPECT_EQ(TachometerRevs(120.0f, 0.0f, 250, kStep), 120.0f);
    EXPECT_FLOAT_EQ(TachometerRevs(246.0f, 246.0f, 250, kStep), 246.2f) << "10 a second past MaxSpeed - 5";

    EXPECT_EQ(FoldAngle(190.0f), -170.0f);
    EXPECT_EQ(FoldAngle(180.0f), 180.0f);
    EXPECT_TRUE(NearFullRevs(-81.0f, kLimits));
    EXPECT_FALSE(NearFullRevs(-80.0f, kLimits));

    EXPECT_FLOAT_EQ(SpeedometerAngle(20.0f, 20.0f, 280.0f, kLimits), 100.0f);
    EXPECT_FLOAT_EQ(SpeedometerAngle(150.0f, 20.0f, 280.0f, kLimits), 0.0f);
    EXPECT_FLOAT_EQ(NitroArrowAngle(3.0f, 3, kLimits), -100.0f) << "a full store";
    EXPECT_FLOAT_EQ(NitroArrowAngle(0.0f, 3, kLimits), 100.0f) << "an empty store";
    EXPECT_FLOAT_EQ(NitroArrowAngle(2.0f, 0, kLimits), 100.0f) << "no store at all rests at empty";
}

TEST(CarModelDials, LimitsTooFarApartToSubtractStillGiveAnAngleOnTheScale)
{
    // 3e38 - (-3e38) overflows a float: the arrow is weighed from its two ends instead.
    for (const glm::vec2 limits : {glm::vec2{-3e38f, 3e38f}, glm::vec2{3e38f, -3e38f}})
    {
        for (const float share : {0.0f, 0.25f, 0.5f, 1.0f})
        {
            const float expected = limits.y * (1.0f - share) + limits.x * share;
            EXPECT_FLOAT_EQ(TachometerAngle(share * 40.0f, 40.0f, limits), expected) << share;
            EXPECT_FLOAT_EQ(SpeedometerAngle(share * 200.0f, 0.0f, 200.0f, limits), expected) << share;
            EXPECT_FLOAT_EQ(NitroArrowAngle(share * 4.0f, 4, limits), expected) << share;
        }
        EXPECT_TRUE(std::isfinite(FoldAngle(TachometerAngle(10.0f, 40.0f, limits))));
    }
}

TEST(CarModelBoost, AimsATenthAboveForThePlayerAndTwelvePercentForTheOpponent)
{
    EXPECT_FLOAT_EQ(BoostTarget(40.0f, false), 44.0f);
    EXPECT_FLOAT_EQ(BoostTarget(40.0f, true), 44.8f);
    // The pull closes in on the target from below.
    float below = 40.0f;
    for (int frame = 0; frame < 120 && !BoostDone(below, 44.0f); ++frame)
        below = BoostPull(below, 44.0f, 1.0f / 60.0f, false);
    EXPECT_NEAR(below, 44.0f, 0.5f);
}

// A strong car's own gain can carry it over the target between two frames: the boost is then
// over, not a pull back down that holds the car below its gear's shift window.
TEST(CarModelBoost, EndsOnceTheSpeedReachesOrPassesTheTarget)
{
    struct Case
    {
        float speed;
        bool done;
    };
    for (const Case c : {Case{40.0f, false}, Case{43.4f, false}, Case{43.6f, true}, Case{44.0f, true},
                         Case{44.4f, true}, Case{50.0f, true}, Case{80.0f, true}})
        EXPECT_EQ(BoostDone(c.speed, 44.0f), c.done) << c.speed;

    // A car gaining 2 a frame (gear 2 of an upgraded car) races past a target 0.5 wide: the boost
    // still ends, where a pull from either side would hold it about 33 above the target for good.
    const float target = BoostTarget(36.0f, false);
    float speed = 36.0f;
    bool done = false;
    for (int frame = 0; frame < 600 && !done; ++frame)
    {
        speed += 2.0f;
        speed = BoostPull(speed, target, 1.0f / 60.0f, false);
        done = BoostDone(speed, target);
    }
    EXPECT_TRUE(done);
    EXPECT_LT(speed, target + 2.5f);
}
