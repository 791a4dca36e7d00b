// Cars driven through fixed physics steps of 0.02 s; expected values are worked out by hand
// from the speed model: base gain b = (Acceleration / 200 + 10 * (Power / Mass)) / (1.5 * gear).
#include "car/CarController.h"

#include "car/CarScene.h"
#include "platform/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Counts how often a race hook is raised.
struct HookCounter
{
    // The listener captures this, so a counter has to stay at the address where it was built and
    // be alive whenever the hook is raised. A copy would not count; its original would go on
    // receiving the calls.
    int count = 0;
    explicit HookCounter(GameHelper::GameEvent& hook)
    {
        hook.AddListener([this] { ++count; });
    }
};

// Gain of one 0.02 s step for the default car. Power 100 over mass 1100 is 0 in whole numbers,
// which leaves 0.5 from the acceleration term. First gear therefore gains 0.5 / 1.5 = 0.333 a step
// and sixth 0.5 / 9 = 0.056.
float DefaultGain(int gear)
{
    return 0.5f / (1.5f * float(gear));
}

// Lean-axis angle in (-180, 180].
float LeanOf(const CarController& car)
{
    // The difference from zero folds the angle, so a lean that reads as 358.5 comes back as -1.5
    // and can be compared with signed expectations.
    return DeltaAngle(0.0f, car.rotationPart->transform.LocalEulerAngles().x);
}
}

// ---------------------------------------------------------------- on the line

TEST(CarLine, RevsRiseWithTheGasToFirstGearAndFallWhenReleased)
{
    struct Case { int holdSteps, releaseSteps; float expected; };
    // Gas adds 0.5 a step, so 40 steps reach 20 and 80 reach first gear's limit of 40, where the
    // revs stay. Release takes off 0.2 a step: 50 steps lead from 40 to 30 and 150 to 10, while
    // 250 would lead to -10 and must stop at 0.
    for (Case c : {Case{40, 0, 20.0f}, Case{80, 0, 40.0f}, Case{200, 0, 40.0f}, Case{200, 50, 30.0f},
                   Case{200, 150, 10.0f}, Case{200, 250, 0.0f}, Case{200, 400, 0.0f}, Case{0, 30, 0.0f}})
    {
        CarScene scene;
        CarController* car = scene.MakeCar(false);
        scene.race.pressGas = true;
        scene.Frames(c.holdSteps);
        scene.race.pressGas = false;
        scene.Frames(c.releaseSteps);
        EXPECT_NEAR(car->currentSpeed, c.expected, 1e-3f) << c.holdSteps << " held, " << c.releaseSteps << " released";
        EXPECT_EQ(car->transform().Position(), glm::vec3(0.0f)) << "a car on the line never moves";
    }
}

TEST(CarLine, GasPutsTheCarInFirstGearAndLeansTheBody)
{
    CarScene scene;
    CarController* car = scene.MakeCar(false);
    // One frame lets the car's start code run before the gear is overwritten. Third gear is then a
    // deliberately wrong value that the gas has to replace with first.
    scene.Frames(1);
    car->currentTransmission = 3;
    scene.race.pressGas = true;
    scene.Frames(101);   // the lean settles within 1 / bodyRotationSpeed = 2 s
    EXPECT_EQ(car->currentTransmission, 1);
    EXPECT_NEAR(LeanOf(*car), car->drivingRotation, 1e-3f);
    scene.race.pressGas = false;
    scene.Frames(101);
    EXPECT_NEAR(LeanOf(*car), 0.0f, 1e-3f);
}

// Within a step the body is turned first and the new target is chosen afterwards. The expected
// values below depend on that order: a target set in one step shows on the body from the next step
// on.
TEST(CarLine, ANewLeanEasesInFromTheStartAndATinyChangeKeepsTheEasing)
{
    CarScene scene;
    CarController* car = scene.MakeCar(false);
    scene.race.pressGas = true;
    scene.Frames(120);
    ASSERT_NEAR(LeanOf(*car), -1.5f, 1e-3f);
    // An elapsed value above 1 means the easing has run its full course, so the body stands on its
    // target and follows a small change of it at once.
    ASSERT_GT(car->elapsed, 1.0f);

    car->RotateCarBody(car->currentAngle + 0.05f);
    EXPECT_GT(car->elapsed, 1.0f) << "a change of 0.1 degree or less keeps the easing";

    scene.Frames(1);   // the running easing carries the body onto the slightly changed target
    ASSERT_NEAR(LeanOf(*car), -1.45f, 1e-3f);   // (the gas has set it back to -1.5 for the next step)

    scene.race.pressGas = false;   // the target jumps to 0: the easing starts over
    // This step still turns the body to the -1.5 that the gas had set before, and then takes 0 as
    // the new target and clears elapsed. The next step therefore starts from -1.5 and not from
    // -1.45.
    scene.Frames(1);
    EXPECT_EQ(car->elapsed, 0.0f);
    scene.Frames(1);   // factor 0.5 per second: one step moves the body 1 % of the way
    EXPECT_NEAR(car->elapsed, 0.01f, 1e-6f);
    // One hundredth of the way from -1.5 to 0 is 0.015, so the body stands at -1.485.
    EXPECT_NEAR(LeanOf(*car), -1.5f * 0.99f, 1e-3f);
}

TEST(CarLine, TheOpponentStandsStill)
{
    CarScene scene;
    CarController* car = scene.MakeCar(true);
    // The gas flag belongs to the player. With it held for a full second the opponent's revs must
    // still read 0.
    scene.race.pressGas = true;
    scene.Frames(50);
    EXPECT_EQ(car->currentSpeed, 0.0f);
}

// ---------------------------------------------------------------- the speed model

TEST(CarDriving, GainsPerStepInEveryGear)
{
    struct Case { int power, mass, gear; float start, gain; };
    // Power / Mass is a whole-number division: 2200 / 1100 gives 2, and the top of the formula
    // becomes 0.5 + 10 * 2 = 20.5. For 3299 the quotient is still 2 and for 1099 it is 0, so a
    // change to floating point would break those two rows.
    for (Case c : {Case{100, 1100, 1, 10, DefaultGain(1)}, Case{100, 1100, 2, 50, DefaultGain(2)},
                   Case{100, 1100, 3, 100, DefaultGain(3)}, Case{100, 1100, 4, 160, DefaultGain(4)},
                   Case{100, 1100, 5, 210, DefaultGain(5)}, Case{100, 1100, 6, 220, DefaultGain(6)},
                   Case{100, 1100, 1, 40, DefaultGain(1)},        // at the limit it still gains
                   Case{2200, 1100, 1, 10, 20.5f / 1.5f}, Case{2200, 1100, 3, 100, 20.5f / 4.5f},
                   Case{2200, 1100, 6, 220, 20.5f / 9.0f},
                   Case{3299, 1100, 2, 50, 20.5f / 3.0f},         // the quotient drops its fraction
                   Case{1099, 1100, 2, 50, DefaultGain(2)}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(false);
        car->carInfo.Power = c.power;
        car->carInfo.Mass = c.mass;
        CarScene::SetGear(*car, c.gear);
        car->currentSpeed = c.start;
        scene.Frames(1);
        EXPECT_NEAR(car->currentSpeed - c.start, c.gain, 1e-4f)
            << "power " << c.power << " mass " << c.mass << " gear " << c.gear;
    }
}

// The loss per step is 0.1225 for each gear still above the current one: five times that in first,
// 0.6125, down to none in sixth.
TEST(CarDriving, DecaysAboveTheGearsLimitLessInEachGearAndNotInSixth)
{
    struct Case { int gear; float start, loss; };
    for (Case c : {Case{1, 45, 0.6125f}, Case{2, 95, 0.49f}, Case{3, 155, 0.3675f}, Case{4, 205, 0.245f},
                   Case{5, 255, 0.1225f}, Case{6, 320, 0.0f}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(false);
        // The cap is raised well over the largest start speed, 320, so that a drop in speed can
        // come from the decay and not from the clamp.
        car->carInfo.MaxSpeed = 400;
        CarScene::SetGear(*car, c.gear);
        car->currentSpeed = c.start;
        // Five steps are few enough to stay above the limit throughout. First gear goes from 45 to
        // about 41.94, still over 40; below the limit the car would gain again and the sum would
        // be wrong.
        scene.Frames(5);
        EXPECT_NEAR(c.start - car->currentSpeed, 5 * c.loss, 1e-3f) << "gear " << c.gear;
    }
}

// A step clamps the speed first and adds its gain afterwards. While the car drives, the speed can
// therefore be read up to one gain above the maximum, here 250.056.
TEST(CarDriving, SpeedIsCappedAtMaxSpeed)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    CarScene::SetGear(*car, 6);
    car->currentSpeed = 249.99f;
    scene.Frames(3);
    scene.world.time.timeScale = 0.0f;   // no step runs between the last clamp and the check
    EXPECT_LE(car->currentSpeed, 250.0f + DefaultGain(6));
    scene.world.time.timeScale = 1.0f;
    // With driving off the next step still clamps but adds nothing, which brings the speed to
    // exactly 250.
    car->startDriving = false;
    scene.Frames(1);
    EXPECT_EQ(car->currentSpeed, 250.0f);
}

// The mass is a divisor, so 0 would divide by zero and -3 would turn the power term around. All
// three masses must give the result of mass 1: 2 / 1 = 2, a gain of 20.5 / 1.5 = 13.67 and a speed
// of 14.67.
TEST(CarDriving, AMassBelowOneCountsAsOne)
{
    for (int mass : {0, -3, 1})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(false);
        car->carInfo.Mass = mass;
        car->carInfo.Power = 2;
        car->currentSpeed = 1.0f;
        scene.Frames(1);
        EXPECT_NEAR(car->currentSpeed, 1.0f + (0.5f + 20.0f) / 1.5f, 1e-4f) << "mass " << mass;
    }
}

TEST(CarDriving, AdvancesAQuarterOfItsSpeedPerSecondAlongItsDirection)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    car->drivingDirection = glm::vec3(1.0f, 0.0f, 0.0f);
    CarScene::SetGear(*car, 6);
    car->currentSpeed = 301.0f;   // sixth above 300: no gain and no decay, so the speed holds
    car->carInfo.MaxSpeed = 400;
    // Fifty steps are one second, so the car covers 301 * 0.25 = 75.25 along x. The zero on z
    // shows that the direction is taken from drivingDirection and not from a fixed axis.
    scene.Frames(50);
    EXPECT_NEAR(car->transform().Position().x, 301.0f * 0.25f, 1e-3f);
    EXPECT_NEAR(car->transform().Position().z, 0.0f, 1e-5f);
}

TEST(CarDriving, LaunchAdvancesOnlyWithAGoodOrPerfectStart)
{
    struct Case { bool perfect, good, opponentPerfect; bool playerMoves, opponentMoves; };
    // The player moves off after a perfect or a good start, the opponent after its own perfect
    // start. The rows with a single flag set also show that one car's flag does not move the
    // other.
    for (Case c : {Case{false, false, false, false, false}, Case{true, false, false, true, false},
                   Case{false, true, false, true, false}, Case{false, false, true, false, true}})
    {
        CarScene scene;
        CarController* player = scene.MakeCar(false);
        CarController* opponent = scene.MakeCar(true, glm::vec3(4, 0, 0));
        // The start code runs in this frame, before the race flags and speeds are set, so it
        // cannot interfere with them.
        scene.Frames(1);
        scene.race.gameStarted = true;
        scene.race.playerPerfectStart = c.perfect;
        scene.race.playerGoodStart = c.good;
        scene.race.opponentPerfectStart = c.opponentPerfect;
        player->currentSpeed = opponent->currentSpeed = 8.0f;   // as the launch pull leaves them
        scene.Frames(10);
        EXPECT_EQ(player->transform().Position().z > 0.0f, c.playerMoves);
        EXPECT_EQ(opponent->transform().Position().z > 0.0f, c.opponentMoves);
        EXPECT_EQ(player->currentSpeed, 8.0f) << "no driving model before startDriving";
        // The identity rotation is the wheel's pose before it turns. The comparison is exact, so
        // even a tiny turn counts as spinning.
        const glm::quat rest(1, 0, 0, 0);
        EXPECT_EQ(player->wheels[0]->transform.localRotation != rest, c.playerMoves) << "wheels spin when moving";
    }
}

TEST(CarDriving, LeanDeepensInItsOwnDirectionWhenAcceleratingHard)
{
    struct Case { float drivingRotation, switchGear; int gear; float speed, expectedLean; };
    // The lean is the driving rotation, plus up to one degree for acceleration, plus the shift
    // lean, with the sign of the driving rotation. First gear gains 0.333 in 0.02 s, or 16.7 per
    // second, giving -1.5 - 1 = -2.5, and a perfect shift makes it -3.25. At 36, nine tenths of
    // the limit of 40, the lean is halved to -0.75.
    for (Case c : {Case{-1.5f, 0, 1, 10, -2.5f},     // 16.7 per second: the full extra degree
                   Case{1.5f, 0, 1, 10, 2.5f},
                   Case{-1.5f, 0.75f, 1, 10, -3.25f},  // after a perfect shift
                   Case{-1.5f, 0, 6, 100, -1.5f},      // 2.8 per second: below half, no extra
                   Case{-1.5f, 0, 1, 36, -0.75f}})     // near the gear's limit: half the lean
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(false);
        car->drivingRotation = c.drivingRotation;
        car->switchGearBodyRotation = c.switchGear;
        CarScene::SetGear(*car, c.gear);
        car->currentSpeed = c.speed;
        scene.Frames(2);   // the first step measures the acceleration, the second leans by it
        // The target angle is checked and not the body itself, because two steps are far too few
        // for the easing to carry the body there.
        EXPECT_NEAR(car->desiredRotation.x - car->defaultBodyRotation.x, c.expectedLean, 1e-4f)
            << "driving rotation " << c.drivingRotation << " gear " << c.gear;
        EXPECT_EQ(car->currentAngle, car->desiredRotation.x - car->defaultBodyRotation.x);
    }
}

TEST(CarDriving, LeansAboutTheChosenAxis)
{
    struct Case { CarHelper::BodyRotationAxis axis; int index; };
    for (Case c : {Case{CarHelper::BodyRotationAxis::X, 0}, Case{CarHelper::BodyRotationAxis::Y, 1},
                   Case{CarHelper::BodyRotationAxis::Z, 2}})
    {
        CarScene scene;
        CarController* car = scene.MakeCar(false);
        car->bodyRotationAxis = c.axis;
        scene.race.pressGas = true;
        // At half the way per second the lean needs 100 steps to settle; 110 leave some margin.
        scene.Frames(110);
        const glm::vec3 angles = car->rotationPart->transform.LocalEulerAngles();
        // All three axes are checked, so a lean that spills onto a neighbouring axis fails as well
        // as one that is missing.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(DeltaAngle(0.0f, angles[i]), i == c.index ? -1.5f : 0.0f, 1e-3f) << "axis " << c.index;
    }
}

TEST(CarDriving, AStoredAxisOutOfRangeLeavesTheBodyAlone)
{
    CarScene scene;
    CarController* car = scene.MakeCar(false);
    // The cast produces a value that matches none of the three axes, as a stored number might. The
    // code that picks the axis must then change neither the body nor its target.
    car->bodyRotationAxis = static_cast<CarHelper::BodyRotationAxis>(7);
    scene.race.pressGas = true;
    scene.Frames(60);
    EXPECT_EQ(car->rotationPart->transform.localRotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(car->desiredRotation, car->defaultBodyRotation);
}

// ---------------------------------------------------------------- the finish

TEST(CarFinish, BrakesFrom200ToRestInAboutThreeAndAThirdSecondsWhileRollingOn)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    CarScene::SetGear(*car, 5);
    car->currentSpeed = 200.0f;
    car->Finish();
    int steps = 0;
    // The step bound ends the loop if braking never brings the speed to zero; the time check below
    // then fails instead of the test hanging.
    while (car->currentSpeed > 0.0f && steps < 1000)
    {
        scene.Frames(1);
        ++steps;
        EXPECT_TRUE(car->brakeLights->ActiveSelf());
    }
    // 200 / 60 = 3.33 s; the step that crosses zero leaves a negative speed for the next clamp.
    EXPECT_NEAR(steps * CarScene::kStep, 200.0f / 60.0f, 0.03f);
    // Distance rolled: the mean of 200 and 0, times 0.25, over 3.33 s.
    EXPECT_NEAR(car->transform().Position().z, 100.0f * 0.25f * 200.0f / 60.0f, 1.0f);
    // The step that crosses zero still counts as braking, so the braking lean is in force until
    // the next step sees the car at rest.
    EXPECT_NEAR(car->currentAngle, car->brakingRotation, 1e-6f);

    scene.Frames(2);   // at rest the body returns to its rest pose and the car stays put
    // The position is taken once the negative speed has been clamped. A speed left below zero
    // would roll the car backwards during the 20 frames that follow.
    const float restZ = car->transform().Position().z;
    EXPECT_EQ(car->currentSpeed, 0.0f);
    EXPECT_EQ(car->currentAngle, 0.0f);
    scene.Frames(20);
    EXPECT_EQ(car->transform().Position().z, restZ);
}

// The fade aims at half the volume the engine has when Finish is called, 0.6 / 2 = 0.3, and not at
// half of the default 0.8.
TEST(CarFinish, EngineFadesToPitchOneAndHalfTheVolume)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    AudioSource* engine = car->engineAudioSource;
    EXPECT_FLOAT_EQ(car->defaultEngineVolume, 0.8f);
    engine->pitch = 1.8f;
    engine->volume = 0.6f;
    car->Finish();
    scene.Frames(50);
    EXPECT_GT(engine->pitch, 1.1f) << "the fade eases over about two seconds";
    scene.Frames(200);
    // These comparisons are exact, so the fade has to land on its final values and not just come
    // close to them. The empty sequence count shows that it also ends by itself.
    EXPECT_EQ(engine->pitch, 1.0f);
    EXPECT_EQ(engine->volume, 0.3f);
    EXPECT_EQ(scene.world.RunningSequenceCount(), 0u);
}

TEST(CarFinish, CancelsTheBoostAndNitroCannotBeFiredAfterwards)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    HookCounter started(scene.race.startUsingNitroEvent);
    car->currentSpeed = 20.0f;
    scene.Frames(2);   // the needle drawn: the step before the last, at this speed
    car->NextTransmission();   // perfect: boost, lean reset and pop-up timer run on the car
    ASSERT_GT(scene.world.RunningSequenceCount(), 0u);
    // Finish must cope with a missing engine source. Without the fade it would start, any sequence
    // still counted has to be a leftover of the shift.
    car->engineAudioSource = nullptr;   // no fade, so only the cancelled sequences would be left
    car->Finish();
    EXPECT_EQ(scene.world.RunningSequenceCount(), 0u);
    // After the finish the press has to be refused outright: no nitro state and no start hook, so
    // that nothing listening to the race reacts to it.
    car->EnableNitro();
    EXPECT_FALSE(car->isNitro);
    EXPECT_EQ(started.count, 0);
}

// ---------------------------------------------------------------- nitro

TEST(CarNitro, BurnsOneAndAHalfTimesTheGainAndLosesThatAboveTheLimit)
{
    struct Case { int gear; float start, change; };
    // With nitro the sign of the change depends on the gear's limit while the size stays 1.5
    // gains. Second gear at 50 gains 0.25 a step, and at 100, above its limit of 90, it loses
    // 0.25. Sixth loses speed above 300 too, which it does not do without nitro.
    for (Case c : {Case{1, 10, 1.5f * DefaultGain(1)}, Case{2, 50, 1.5f * DefaultGain(2)},
                   Case{2, 100, -1.5f * DefaultGain(2)}, Case{6, 320, -1.5f * DefaultGain(6)}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(false);
        car->carInfo.MaxSpeed = 400;
        CarScene::SetGear(*car, c.gear);
        car->currentSpeed = c.start;
        car->EnableNitro();
        scene.Frames(1);
        EXPECT_NEAR(car->currentSpeed - c.start, c.change, 1e-4f) << "gear " << c.gear << " from " << c.start;
        EXPECT_TRUE(car->nitroExhaustEffect->ActiveSelf());
        EXPECT_TRUE(car->nitroAudioSource->playing);
    }
}

// The store is counted in seconds, so each step has to take its own length from it. Three seconds
// last about 150 steps of 0.02 s or 300 of 0.01 s; a fixed amount per step would fail the second
// row.
TEST(CarNitro, TheStoreLastsNitroTimeSecondsOfDrivingWhateverTheStep)
{
    struct Case { float step; int nitroTime; };
    for (Case c : {Case{0.02f, 3}, Case{0.01f, 3}, Case{0.02f, 5}})
    {
        CarScene scene;
        scene.world.time.fixedDeltaTime = c.step;
        CarController* car = scene.MakeCar(false);
        // The store is filled from nitroTime during the first frame, so the value has to be set
        // before that frame runs.
        car->carInfo.nitroTime = c.nitroTime;
        car->carInfo.MaxSpeed = 400;
        HookCounter ended(scene.race.endUsingNitroEvent);
        // Frames are given the same length as the fixed step, so that counting frames also counts
        // steps.
        scene.world.RunFrame(c.step);
        scene.race.gameStarted = true;
        car->startDriving = true;
        car->EnableNitro();
        int burning = 0;
        while (car->isNitro && burning < 10000)
        {
            scene.world.RunFrame(c.step);
            ++burning;
        }
        // The tolerance of two and a half steps allows for rounding in the repeated subtraction
        // and for the step that finds the store empty.
        EXPECT_NEAR(burning * c.step, float(c.nitroTime), 2.5f * c.step) << "step " << c.step;
        EXPECT_EQ(ended.count, 1);
        EXPECT_FALSE(car->nitroExhaustEffect->ActiveSelf());
        EXPECT_FALSE(car->nitroAudioSource->playing);
        EXPECT_LE(car->currentNitro, 0.0f);
    }
}

// The press does not look at the store; the next step does, and it ends the burn before choosing
// the gain. Start and end hooks therefore still come as a pair, and the speed rises by the plain
// 0.333 and not by 0.5.
TEST(CarNitro, APressWithAnEmptyStoreStartsAndEndsAtTheNextStep)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    HookCounter started(scene.race.startUsingNitroEvent);
    HookCounter ended(scene.race.endUsingNitroEvent);
    car->currentNitro = 0.0f;
    car->currentSpeed = 10.0f;
    car->EnableNitro();
    EXPECT_TRUE(car->isNitro);
    EXPECT_EQ(started.count, 1);
    scene.Frames(1);
    EXPECT_FALSE(car->isNitro);
    EXPECT_EQ(ended.count, 1);
    EXPECT_NEAR(car->currentSpeed, 10.0f + DefaultGain(1), 1e-4f) << "the plain gain, not the burn";
}

TEST(CarNitro, PressingAgainRestartsTheSoundButDoesNotRefill)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    HookCounter started(scene.race.startUsingNitroEvent);
    car->EnableNitro();
    scene.Frames(50);
    // The position is moved away from zero by hand, so that the second press can be seen to rewind
    // the sound.
    car->nitroAudioSource->playbackTime = 0.7f;
    car->EnableNitro();
    EXPECT_EQ(started.count, 2);
    EXPECT_EQ(car->nitroAudioSource->playbackTime, 0.0f);
    // One second of burning leaves 2 of the 3 seconds. A press that refilled the store would read
    // 3 here.
    EXPECT_NEAR(car->currentNitro, 2.0f, 1e-3f);
}

TEST(CarNitro, GaugeRunsFromFullToEmptyAndStandsAtEmptyWithoutAStore)
{
    struct Case { int nitroTime; float left, expected; };
    // The angle is 100 - 200 * left / nitroTime, so 1.5 of 3 gives 0, and a slightly overdrawn
    // store stays at 100. With nitroTime 0 the division would give NaN, and -2 / -2 would read as
    // full, so a total of zero or less has to show empty.
    for (Case c : {Case{3, 3, -100}, Case{3, 1.5f, 0}, Case{3, 0, 100}, Case{3, -0.01f, 100}, Case{0, 0, 100},
                   Case{0, 2, 100}, Case{-2, -2, 100}})
    {
        CarScene scene;
        CarController* car = scene.MakeCar(false);
        car->carInfo.nitroTime = c.nitroTime;
        // The first frame fills the store from nitroTime, so the amount under test is written
        // after it.
        scene.Frames(1);
        car->currentNitro = c.left;
        scene.Frames(1);
        const float angle = CarScene::ArrowAngle(*scene.display.nitrometerArrow);
        EXPECT_FALSE(std::isnan(angle));
        EXPECT_NEAR(angle, c.expected, 1e-3f) << c.left << " of " << c.nitroTime;
    }
}

TEST(CarNitro, TheOpponentDrawsOncePerTimeout)
{
    struct Case { float timeout; int chance; int firstBurnStep; };
    // A timeout of 1 s is 50 steps and 8 s is 400, so 600 steps cover the first draw of every row.
    // In the last row they give about twelve draws, none of which may win.
    for (Case c : {Case{1, -1, 50}, Case{8, -1, 400}, Case{1, 99, -1}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(true);
        HookCounter started(scene.race.startUsingNitroEvent);
        car->startNitroTimeout = c.timeout;
        car->randomNitroChance = c.chance;   // -1: every draw wins, 99: none can
        int firstBurn = -1;
        for (int step = 1; step <= 600 && firstBurn < 0; ++step)
        {
            scene.Frames(1);
            if (car->isNitro)
                firstBurn = step;
        }
        if (c.firstBurnStep < 0)
        {
            EXPECT_EQ(firstBurn, -1);
        }
        else
        {
            // One step of slack covers the rounding of the summed step times.
            EXPECT_NEAR(firstBurn, c.firstBurnStep, 1) << "timeout " << c.timeout;
        }
        EXPECT_EQ(started.count, 0) << "the opponent raises no start hook";
    }
}

// ---------------------------------------------------------------- gears and perfect shifts

TEST(CarGears, PerfectShiftInsideTheWindowOnly)
{
    // Gear 1 with the default limits: the arrow stands at 100 - 5 * speed, the window is
    // [-50, 50], so revs from 10 to 30 shift perfectly.
    struct Case { float speed; glm::vec2 window; bool perfect; };
    // At 10 and 30 the arrow stands exactly on 50 and -50, so both ends belong to the window. The
    // rows with {50, -50} show that its ends may be given in either order. Half a unit of speed
    // further out moves the arrow 2.5 degrees and misses.
    for (Case c : {Case{20, {-50, 50}, true}, Case{10, {-50, 50}, true}, Case{30, {-50, 50}, true},
                   Case{20, {50, -50}, true}, Case{30, {50, -50}, true}, Case{9.5f, {-50, 50}, false},
                   Case{30.5f, {-50, 50}, false}, Case{38, {-50, 50}, false}, Case{2, {-50, 50}, false}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(false);
        HookCounter up(scene.race.gearUpEvent);
        HookCounter perfect(scene.race.perfectShiftEvent);
        scene.display.perfectShiftRange = c.window;
        car->currentSpeed = c.speed;
        scene.Frames(2);   // the needle drawn (the step before the last) shows this speed
        car->NextTransmission();

        EXPECT_EQ(car->currentTransmission, 2);
        EXPECT_EQ(car->maxTransferSpeed, 90.0f);
        EXPECT_EQ(scene.display.currentGearText->text, "2");
        EXPECT_EQ(up.count, 1);
        EXPECT_TRUE(car->lowerEngineSound);
        EXPECT_TRUE(car->switchGearAudioSource->playing);
        EXPECT_EQ(perfect.count, c.perfect ? 1 : 0) << "speed " << c.speed;
        EXPECT_EQ(scene.race.perfectShifts, c.perfect ? 1 : 0);
        EXPECT_EQ(scene.display.gamePopUp->gameObject().ActiveSelf(), c.perfect);
        EXPECT_EQ(car->targetEngineVolume, c.perfect ? 2.0f * car->defaultEngineVolume : 0.0f);
        if (c.perfect)
        {
            EXPECT_EQ(scene.display.gamePopUp->text, "Perfect Shift");
        }
    }
}

TEST(CarGears, BoostAimsATenthUpForThePlayerAndMoreForTheOpponent)
{
    struct Case { bool ai; float pull, target; };
    // The targets are 40 * 1.1 = 44 for the player and 40 * 1.12 = 44.8 for the opponent. Both are
    // fixed when the boost starts and do not grow along with the speed.
    for (Case c : {Case{false, 3.0f, 44.0f}, Case{true, 4.0f, 44.8f}})
    {
        CarScene scene;
        CarController* car = scene.MakeCar(c.ai);
        scene.Frames(1);
        scene.race.gameStarted = true;   // launched but not yet driving: only the boost moves the speed
        car->currentSpeed = 40.0f;
        car->StartSequence(car->AddSpeedAfterPerfectShift());
        // Share of the remaining distance covered by one pull: 0.02 * 3 = 0.06 for the player,
        // whose first pull leads from 40 to 40.24, and 0.08 for the opponent, from 40 to 40.384.
        const float k = CarScene::kStep * c.pull;
        // The first pull runs at once; every frame after it pulls again by the same factor.
        float expected = 40.0f + (c.target - 40.0f) * k;
        EXPECT_NEAR(car->currentSpeed, expected, 1e-4f) << (c.ai ? "opponent" : "player");
        for (int frame = 0; frame < 5; ++frame)
        {
            scene.Frames(1);
            expected += (c.target - expected) * k;
        }
        EXPECT_NEAR(car->currentSpeed, expected, 1e-3f);
        EXPECT_EQ(car->switchGearBodyRotation, 0.75f);
        scene.Frames(300);
        EXPECT_NEAR(car->currentSpeed, c.target, 0.5f);
        EXPECT_GT(car->currentSpeed, c.target - 0.5f);
    }
}

TEST(CarGears, LeanAndVolumeResetOneSecondAfterAPerfectShift)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    car->currentSpeed = 20.0f;
    scene.Frames(2);   // the needle drawn: the step before the last, at this speed
    car->NextTransmission();
    ASSERT_EQ(scene.race.perfectShifts, 1);
    EXPECT_EQ(car->switchGearBodyRotation, 0.75f);
    EXPECT_EQ(car->targetEngineVolume, 1.6f);
    // The two checks enclose the one-second mark: 49 frames are 0.98 s, and two more make 1.02 s.
    scene.Frames(49);
    EXPECT_EQ(car->switchGearBodyRotation, 0.75f);
    scene.Frames(2);
    EXPECT_EQ(car->switchGearBodyRotation, 0.0f);
    EXPECT_EQ(car->targetEngineVolume, car->defaultEngineVolume);
}

// The first shift's timer would hide the pop-up two seconds after that shift, in the middle of the
// second one's display. The second shift has to replace that timer, not merely add its own.
TEST(CarGears, TwoPerfectShiftsKeepThePopUpForTwoSecondsAfterTheSecond)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    car->currentSpeed = 20.0f;
    scene.Frames(2);   // the needle drawn: the step before the last, at this speed
    car->NextTransmission();
    scene.Frames(50);
    car->currentSpeed = 45.0f;   // the middle of second gear
    scene.Frames(2);   // the needle drawn: the step before the last, at this speed
    car->NextTransmission();
    ASSERT_EQ(scene.race.perfectShifts, 2);
    scene.Frames(95);   // 2.9 s after the first, 1.9 s after the second
    EXPECT_TRUE(scene.display.gamePopUp->gameObject().ActiveSelf());
    // This makes 105 frames, or 2.1 s, since the second shift, just past its own two seconds.
    scene.Frames(10);
    EXPECT_FALSE(scene.display.gamePopUp->gameObject().ActiveSelf());
}

TEST(CarGears, PopUpUnderAnInactiveParentIsShownWithItsParents)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    scene.display.mainObject->SetActive(false);
    car->currentSpeed = 20.0f;
    scene.Frames(2);   // the needle drawn: the step before the last, at this speed
    car->NextTransmission();
    // The check asks for the whole hierarchy, because the pop-up could be active itself and still
    // be hidden by an inactive parent.
    EXPECT_TRUE(scene.display.gamePopUp->gameObject().ActiveInHierarchy());
}

TEST(CarGears, NoShiftInSixthOrNearTopSpeed)
{
    struct Case { int gear; float speed; };
    // Sixth has no gear above it, and at 246 the speed is too close to the maximum of 250 for a
    // shift even in third.
    for (Case c : {Case{6, 100}, Case{3, 246}, Case{6, 250}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(false);
        HookCounter up(scene.race.gearUpEvent);
        CarScene::SetGear(*car, c.gear);
        car->currentSpeed = c.speed;
        // The marker text differs from any gear number, so even a refresh with the unchanged gear
        // would be noticed.
        scene.display.currentGearText->text = "x";
        car->NextTransmission();
        EXPECT_EQ(car->currentTransmission, c.gear);
        EXPECT_EQ(up.count, 0);
        EXPECT_EQ(scene.display.currentGearText->text, "x");
        EXPECT_FALSE(car->switchGearAudioSource->playing);
        EXPECT_FALSE(car->lowerEngineSound);
    }
}

TEST(CarGears, ShiftingDownInFirstOnlyRefreshesTheText)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    HookCounter down(scene.race.gearDownEvent);
    scene.display.currentGearText->text = "x";
    // In first gear the call still rewrites the text, which replaces the marker, but it must
    // neither raise the hook nor play the sound, since no gear changes.
    car->PreviousTransmission();
    EXPECT_EQ(car->currentTransmission, 1);
    EXPECT_EQ(scene.display.currentGearText->text, "1");
    EXPECT_EQ(down.count, 0);
    EXPECT_FALSE(car->switchGearAudioSource->playing);

    CarScene::SetGear(*car, 4);
    car->PreviousTransmission();
    EXPECT_EQ(car->currentTransmission, 3);
    EXPECT_EQ(car->maxTransferSpeed, 150.0f);
    EXPECT_EQ(scene.display.currentGearText->text, "3");
    EXPECT_EQ(down.count, 1);
}

TEST(CarGears, TheOpponentShiftsWithinTwentyDegreesOfFullRevs)
{
    // Within 20 degrees of -100 means above 90 % of the gear's transfer speed, measured after
    // the step's gain.
    struct Case { int gear; float start; bool shifts; };
    // In first gear the threshold is 36: a start of 35 gains 0.333 and stays below it, while 36
    // passes it. In second it is 81, which 80.5 + 0.167 misses. Sixth at 290 is beyond its own 270
    // but has no gear to go to.
    for (Case c : {Case{1, 35.0f, false}, Case{1, 36.0f, true}, Case{2, 80.5f, false}, Case{2, 81.0f, true},
                   Case{5, 230.0f, true}, Case{6, 290.0f, false}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(true);
        // With the maximum of 250 the start of 290 would be clamped first, and the row for sixth
        // would no longer test full revs.
        car->carInfo.MaxSpeed = 400;
        HookCounter up(scene.race.gearUpEvent);
        CarScene::SetGear(*car, c.gear);
        car->currentSpeed = c.start;
        scene.Frames(1);
        EXPECT_EQ(car->currentTransmission, c.shifts ? c.gear + 1 : c.gear) << "gear " << c.gear << " at " << c.start;
        EXPECT_EQ(up.count, 0) << "the opponent raises no gear hook";
        EXPECT_EQ(scene.race.perfectShifts, 0);
    }
}

TEST(CarGears, AboutHalfOfTheOpponentsShiftsAreBoosted)
{
    CarScene scene;
    // The fixed seed makes the draws repeatable. The bounds of 50 and 150 out of 200 are wide on
    // purpose, so the test does not depend on an exact count.
    TheRandom().Seed(11);
    int boosted = 0;
    const int shifts = 200;
    for (int i = 0; i < shifts; ++i)
    {
        CarController* car = scene.MakeDrivingCar(true);
        car->defaultEngineVolume = 1.0f;
        car->currentSpeed = 38.0f;
        car->CheckNextGear();
        ASSERT_EQ(car->currentTransmission, 2);
        // A boosted shift doubles the default volume, which was set to 1 above, so a target of
        // exactly 2 marks it.
        boosted += car->targetEngineVolume == 2.0f ? 1 : 0;
        Destroy(&car->gameObject());
    }
    EXPECT_GT(boosted, shifts / 4);
    EXPECT_LT(boosted, 3 * shifts / 4);
}

// ---------------------------------------------------------------- gauges and engine sound

TEST(CarGauges, TachometerFromRestToTheLimitAndTremblingAbove)
{
    struct Case { int gear; float speed, angle; bool trembles; };
    // The needle angle is 100 - 200 * speed / limit, held between 100 and -100: first gear at 10
    // gives 50, and second at 120, over its limit of 90, stays at -100.
    for (Case c : {Case{1, 0, 100, false}, Case{1, 10, 50, false}, Case{1, 20, 0, false}, Case{1, 40, -100, true},
                   Case{2, 45, 0, false}, Case{2, 120, -100, true}, Case{6, 150, 0, false}})
    {
        CarScene scene;
        CarController* car = scene.MakeCar(false);
        scene.Frames(1);
        scene.race.gameStarted = true;   // launched but not driving: the speed holds
        CarScene::SetGear(*car, c.gear);
        for (int i = 0; i < 20; ++i)
        {
            car->currentSpeed = c.speed;
            scene.Frames(1);
            // The tremble is added to the drawn arrow and not to currentTacho, so the stored value
            // has to match the plain angle even at full revs.
            EXPECT_NEAR(car->currentTacho, c.angle, 1e-3f);
            // The arrow is drawn at the blend of the last two steps: a step behind at frames a
            // step long, so it shows the new speed from the second frame on.
            if (i == 0)
                continue;
            const float shown = CarScene::ArrowAngle(*scene.display.tachometerArrow);
            if (c.trembles)
            {
                EXPECT_GE(shown, c.angle - 2.0f - 1e-3f);
                EXPECT_LE(shown, c.angle + 1.0f + 1e-3f);
            }
            else
            {
                EXPECT_NEAR(shown, c.angle, 1e-3f);
            }
        }
    }
}

TEST(CarGauges, RevsCreepUpTenPerSecondNearTopSpeed)
{
    CarScene scene;
    CarController* car = scene.MakeCar(false);
    scene.Frames(1);
    scene.race.gameStarted = true;
    CarScene::SetGear(*car, 6);
    // The speed is within a few units of the maximum of 250 and holds while the car is not
    // driving, so the growth of estimatedSpeed over one second comes from the creep alone.
    car->currentSpeed = 248.0f;
    scene.Frames(1);
    const float first = car->estimatedSpeed;
    scene.Frames(50);
    EXPECT_NEAR(car->estimatedSpeed - first, 10.0f, 1e-2f);
}

TEST(CarGauges, FoldedTachometerValueAboveOneEighty)
{
    CarScene scene;
    CarController* car = scene.MakeCar(false);
    // At rest the needle stands at the second limit, 300, which is folded by a full turn to 300 -
    // 360 = -60.
    scene.display.tachometerLimits = glm::vec2(-100.0f, 300.0f);
    scene.Frames(2);
    EXPECT_NEAR(car->currentTacho, -60.0f, 1e-3f);
}

TEST(CarGauges, SpeedometerBetweenItsScaleEnds)
{
    // The scale runs from 20 at 100 degrees to 280 at -100, so 85 gives 100 - 200 * 65 / 260 = 50,
    // and a speed below 20 stays at 100. The needle trembles above the gear's transfer speed, as
    // with 150 over 90, or close to the maximum of 250, as with 246.
    struct Case { float speed, transfer, angle; bool trembles; };
    for (Case c : {Case{20, 40, 100, false}, Case{10, 40, 100, false}, Case{85, 90, 50, false},
                   Case{150, 200, 0, false}, Case{150, 90, 0, true}, Case{280, 300, -100, true},
                   Case{246, 300, 100 - 200 * 226.0f / 260.0f, true}})
    {
        CarScene scene;
        CarController* car = scene.MakeCar(false);
        scene.Frames(1);
        car->maxTransferSpeed = c.transfer;
        for (int i = 0; i < 20; ++i)
        {
            car->ShowSpeedometerArrowAngle(c.speed);
            const float shown = CarScene::ArrowAngle(*scene.display.speedometerArrow);
            EXPECT_NEAR(shown, c.angle, c.trembles ? 1.0f + 1e-3f : 1e-3f) << "speed " << c.speed;
        }
    }
}

TEST(CarGauges, SpeedometerMovesOnlyWhileThePlayerDrives)
{
    CarScene scene;
    CarController* car = scene.MakeCar(false);
    // An angle the gauge would not show by itself at this speed, so any write to the arrow while
    // the car is on the line can be seen.
    scene.display.speedometerArrow->transform().SetEulerAngles(glm::vec3(0, 0, 33));
    scene.race.pressGas = true;
    scene.Frames(20);
    EXPECT_NEAR(CarScene::ArrowAngle(*scene.display.speedometerArrow), 33.0f, 1e-3f);
    scene.race.gameStarted = true;
    car->startDriving = true;
    scene.Frames(1);
    // Twenty steps of gas give a speed of about 10, below the start of the scale, so the first
    // drawn value is 100.
    EXPECT_NEAR(CarScene::ArrowAngle(*scene.display.speedometerArrow), 100.0f, 1e-3f);
}

TEST(CarGauges, EnginePitchMovesTowardsTheTargetOfTheGear)
{
    // Gear 3 at speed 20 (predicted first) aims at 1.1 / 1.2; gear 2 at the same speed, below its
    // band of revs, at the foot of its note, 1.2 × 0.75; first gear half way up its band at 1.1 × 0.875.
    struct Case { int gear; float target; };
    for (Case c : {Case{3, 1.1f / 1.2f}, Case{2, 1.2f * 0.75f}, Case{1, 1.1f * 0.875f}})
    {
        CarScene scene;
        CarController* car = scene.MakeCar(false);
        scene.Frames(1);
        scene.race.gameStarted = true;
        CarScene::SetGear(*car, c.gear);
        car->engineAudioSource->pitch = 1.0f;
        // The pitch moves by a share of the remaining distance each time, so twenty seconds are
        // allowed for it to settle within the tolerance.
        for (int i = 0; i < 1000; ++i)
        {
            car->currentSpeed = 20.0f;
            scene.Frames(1);
        }
        // The prediction follows from the speed and not from the gear engaged: 20 lies below first
        // gear's limit of 40, whatever gear was set.
        EXPECT_EQ(car->predictedTransmission, 1);
        EXPECT_NEAR(car->engineAudioSource->pitch, c.target, 1e-3f) << "gear " << c.gear;
    }
}

TEST(CarGauges, PitchDropsForAWhileAfterAnUpShift)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    car->engineAudioSource->pitch = 1.5f;
    // At 36 the arrow stands at -80, so the shift brings no boost that could disturb the pitch.
    car->currentSpeed = 36.0f;   // outside the perfect window
    scene.Frames(1);
    car->NextTransmission();
    const float before = car->engineAudioSource->pitch;
    scene.Frames(1);
    // Towards pitch / 1.1 with factor 2 * dt.
    EXPECT_NEAR(car->engineAudioSource->pitch, before + (before / 1.1f - before) * 0.04f, 1e-5f);
    // Together with the frame above these make 35, or 0.70 s, with the drop still on; two more
    // reach 0.74 s, by which time it must be over.
    scene.Frames(34);
    EXPECT_TRUE(car->lowerEngineSound);
    scene.Frames(2);
    EXPECT_FALSE(car->lowerEngineSound);
}

TEST(CarGauges, VolumeFollowsItsTarget)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    AudioSource* engine = car->engineAudioSource;
    EXPECT_FLOAT_EQ(engine->volume, 0.4f) << "scene start halves the designer volume";
    EXPECT_TRUE(engine->loop);
    EXPECT_TRUE(engine->playing);
    car->targetEngineVolume = 0.8f;
    scene.Frames(1);
    // One step closes a fifth of the distance to the target, from 0.4 to 0.48.
    EXPECT_NEAR(engine->volume, 0.4f + 0.4f * 0.2f, 1e-5f);
}

// ---------------------------------------------------------------- scene start and the menu

TEST(CarStart, ReadsTheStoreTheGearLimitAndTheRestPose)
{
    CarScene scene;
    // The tilt is put on the template before the cars are made from it. The car has to record this
    // pose at the start, because its leans are added to it and not to zero.
    scene.carTemplate->GetComponent<CarController>()->rotationPart->transform.localRotation =
        QuatFromEuler(glm::vec3(0, 0, 4));
    CarController* player = scene.MakeCar(false);
    CarController* opponent = scene.MakeCar(true);
    // Set before the first frame, in which the car copies it into currentNitro. Later changes to
    // nitroTime would not reach the store in this test.
    player->carInfo.nitroTime = 5;
    scene.Frames(1);
    EXPECT_EQ(player->currentNitro, 5.0f);
    EXPECT_EQ(player->maxTransferSpeed, 40.0f);
    EXPECT_NEAR(player->defaultBodyRotation.z, 4.0f, 1e-4f);
    EXPECT_EQ(player->engineAudioSource->priority, 178);
    EXPECT_EQ(opponent->engineAudioSource->priority, 128);
    EXPECT_NE(player->engineAudioSource, opponent->engineAudioSource) << "each copy has its own sources";
    for (AudioSource* source : {player->engineAudioSource, player->switchGearAudioSource, player->nitroAudioSource})
        EXPECT_EQ(source->clip, &CarScene::Clip());
}

// A scene holding a component of the menu controller's kind is the menu scene to a car.
struct MenuControllerKind : ComponentOf<MenuControllerKind>
{
    // Taken from the car's own constant, so this type keeps matching if the name there is changed.
    static constexpr const char* kKindName = CarController::kMenuControllerKind;
};

TEST(CarStart, ADisplayModelInTheMenuNeverMoves)
{
    CarScene scene;
    // The menu object has to exist before the car's first frame, in which the car finds out what
    // kind of scene it is in.
    scene.world.CreateObject("Menu")->AddComponent<MenuControllerKind>();
    CarController* car = scene.MakeCar(false);
    // Race flag, driving flag and speed are set as for a moving car, so the menu state alone has
    // to keep it still. The nitro store stays at 0 because it is not filled for a display model.
    scene.race.gameStarted = true;
    car->startDriving = true;
    car->currentSpeed = 100.0f;
    scene.Frames(50);
    EXPECT_TRUE(car->isMenu);
    EXPECT_EQ(car->currentSpeed, 100.0f);
    EXPECT_EQ(car->transform().Position(), glm::vec3(0.0f));
    EXPECT_FALSE(car->engineAudioSource->playing);
    EXPECT_EQ(car->currentNitro, 0.0f);
}

TEST(CarStart, OpponentLabelsFaceTheCamera)
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(true);
    // One more frame turns the label after the car has moved; both positions are then read after
    // that turn.
    scene.Frames(1);
    const Transform& label = car->nicknamePlaceholder->transform();
    const glm::vec3 toCamera = glm::normalize(scene.camera->transform().Position() - label.Position());
    // Turned to the camera and then half around: its forward points away from the camera.
    EXPECT_NEAR(glm::dot(label.Forward(), toCamera), -1.0f, 1e-4f);
}

