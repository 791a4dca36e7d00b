#include "car/CarHelper.h"

#include "car/CarController.h"
#include "car/CarScene.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CarHelperTables, TransferSpeedsPerGearAndOthersUnchanged)
{
    struct Case { int gear; float expected; };
    for (Case c : {Case{1, 40}, Case{2, 90}, Case{3, 150}, Case{4, 200}, Case{5, 250}, Case{6, 300}, Case{0, -7},
                   Case{7, -7}, Case{-1, -7}})
    {
        float speed = -7.0f;
        CarHelper::CalculateTransferValues(c.gear, speed);
        EXPECT_EQ(speed, c.expected) << "gear " << c.gear;
    }
}

TEST(CarHelperTables, PitchPerGearAndOthersUnchanged)
{
    struct Case { int gear; float expected; };
    for (Case c : {Case{1, 1.1f}, Case{2, 1.2f}, Case{3, 1.4f}, Case{4, 1.6f}, Case{5, 1.8f}, Case{6, 2.0f},
                   Case{0, 0.3f}, Case{7, 0.3f}})
    {
        float pitch = 0.3f;
        CarHelper::ChangePitch(c.gear, pitch);
        EXPECT_FLOAT_EQ(pitch, c.expected) << "gear " << c.gear;
    }
}

TEST(CarHelperTables, SpeedAdditionalValuePerGear)
{
    struct Case { int gear; float expected; };
    for (Case c : {Case{1, 1.1f}, Case{2, 1.9f}, Case{3, 3.0f}, Case{4, 2.5f}, Case{5, 3.2f}, Case{6, 3.8f},
                   Case{0, 0.0f}, Case{7, 0.0f}})
        EXPECT_FLOAT_EQ(CarHelper::CalculateSpeedAdditionalValue(c.gear), c.expected) << "gear " << c.gear;
}

TEST(CarHelperTables, PredictedGearByBandsKeepsItsValueOnTheEdges)
{
    struct Case { float speed; int before, expected; };
    for (Case c : {Case{0, 4, 1}, Case{39.9f, 4, 1}, Case{40, 4, 4}, Case{40.1f, 4, 2}, Case{89, 1, 2},
                   Case{90, 5, 5}, Case{90, 2, 2}, Case{120, 1, 3}, Case{150, 1, 1}, Case{180, 1, 4},
                   Case{200, 3, 3}, Case{220, 1, 5}, Case{250, 2, 2}, Case{251, 1, 6}, Case{400, 1, 6}})
    {
        int gear = c.before;
        CarHelper::CalculatePredictedTransmission(c.speed, gear);
        EXPECT_EQ(gear, c.expected) << "speed " << c.speed << " from " << c.before;
    }
}

// The note climbs with the revs through each gear's band (a fourth, from three quarters of the
// gear's pitch at the band's foot to the whole of it at the limit) and holds there; at the top of
// the band it no longer sinks, which hid the moment to shift. A gear far from the speed labours.
TEST(CarHelperPitch, ClimbsWithTheRevsThroughEachGearAndLaboursWhenFarOff)
{
    struct Case { int gear, predicted; float revs, expected; };
    for (Case c : {Case{1, 1, 0.0f, 1.1f * 0.75f},     // first gear's band starts at rest
                   Case{1, 1, 20.0f, 1.1f * 0.875f},
                   Case{1, 1, 40.0f, 1.1f},            // at the limit: the gear's own pitch
                   Case{1, 1, 41.0f, 1.1f},            // and no higher past it
                   Case{2, 1, 20.0f, 1.2f * 0.75f},    // below the band: its foot
                   Case{2, 2, 65.0f, 1.2f * 0.875f},   // half way from 40 to 90
                   Case{3, 3, 150.0f, 1.4f},
                   Case{6, 6, 300.0f, 2.0f},
                   Case{3, 1, 20.0f, 1.1f / 1.2f},     // gear 3 at speed 20: the engine labours
                   Case{1, 6, 260.0f, 2.0f / 1.2f},
                   Case{3, 0, 20.0f, 0.0f}})           // nothing predicted yet
    {
        CarController car;
        car.currentTransmission = c.gear;
        car.predictedTransmission = c.predicted;
        car.estimatedSpeed = c.revs;
        EXPECT_NEAR(CarHelper::CalculatePitch(car), c.expected, 1e-5f)
            << "gear " << c.gear << " predicted " << c.predicted << " revs " << c.revs;
    }
}

// Every up-shift taken at the limit lands lower than where it left: the drop the ear waits for.
TEST(CarHelperPitch, EveryUpShiftAtTheLimitDropsTheNote)
{
    for (int gear = 1; gear < 6; ++gear)
    {
        CarController car;
        float limit = 0.0f;
        CarHelper::CalculateTransferValues(gear, limit);
        car.estimatedSpeed = limit;
        car.currentTransmission = car.predictedTransmission = gear;
        const float before = CarHelper::CalculatePitch(car);
        car.currentTransmission = gear + 1;
        EXPECT_LT(CarHelper::CalculatePitch(car), 0.9f * before) << "from gear " << gear;
    }
}

TEST(CarHelperArrow, MapsSpeedOntoTheTachometerLimitsAndFolds)
{
    CarScene scene;
    struct Case { glm::vec2 limits; float transfer, speed, expected; };
    for (Case c : {Case{{-100, 100}, 40, 0, 100}, Case{{-100, 100}, 40, 20, 0}, Case{{-100, 100}, 40, 40, -100},
                   Case{{-100, 100}, 40, 90, -100}, Case{{-100, 100}, 90, 22.5f, 50},
                   Case{{-100, 300}, 40, 0, -60},      // 300 folds to -60
                   Case{{-100, 100}, 0, 10, 100}})      // no transfer speed yet: the rest angle
    {
        scene.display.tachometerLimits = c.limits;
        EXPECT_NEAR(CarHelper::GetArrowAngle(c.transfer, c.speed, scene.race), c.expected, 1e-4f)
            << "speed " << c.speed << " of " << c.transfer;
    }
}

TEST(CarHelperDistance, SignedAlongTheCarsForwardAxis)
{
    World world;
    GameObject* car = world.CreateObject("Car");
    struct Case { glm::vec3 position; float yaw, scale; glm::vec3 target; float expected; };
    for (Case c : {Case{{0, 0, 0}, 0, 1, {0, 0, 10}, 10},
                   Case{{0, 0, 0}, 0, 1, {0, 0, -10}, -10},
                   Case{{0, 0, 0}, 0, 1, {10, 0, 10}, 10},       // 14.14 at 45 degrees
                   Case{{0, 0, 0}, 0, 1, {-10, 0, 10}, 10},
                   Case{{0, 0, 0}, 0, 1, {10, 0, 0}, 0},
                   Case{{0, 0, 0}, 0, 1, {0, 10, 0}, 0},         // straight above: no NaN
                   Case{{0, 0, 0}, 0, 1, {0, 0, 0}, 0},
                   Case{{5, 0, 5}, 0, 1, {5, 0, 25}, 20},
                   Case{{0, 0, 0}, 90, 1, {10, 0, 0}, 10},       // facing +X
                   Case{{0, 0, 0}, 90, 1, {0, 0, 10}, 0},
                   Case{{0, 0, 0}, 180, 1, {0, 0, 10}, -10},
                   Case{{0, 0, 0}, 0, 2, {0, 0, 10}, 5}})        // the node's scale is undone too
    {
        car->transform.localPosition = c.position;
        car->transform.localRotation = QuatFromEuler(glm::vec3(0, c.yaw, 0));
        car->transform.localScale = glm::vec3(c.scale);
        const float d = CarHelper::Distance(*car, c.target);
        EXPECT_FALSE(std::isnan(d));
        EXPECT_NEAR(d, c.expected, 1e-3f) << "yaw " << c.yaw << " target " << c.target.x << "," << c.target.z;
    }
}

TEST(CarHelperAudio, CreatesANamedSourceUnderTheParentAtItsOrigin)
{
    World world;
    GameObject* parent = world.CreateObject("Car");
    parent->transform.localPosition = glm::vec3(3, 0, 7);
    AudioSource* source = CarHelper::CreateAudioSourse(*parent, "Horn");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->gameObject().name, "Horn");
    EXPECT_EQ(source->gameObject().Parent(), parent);
    EXPECT_EQ(source->transform().localPosition, glm::vec3(0.0f));
    EXPECT_EQ(source->transform().Position(), glm::vec3(3, 0, 7));
}
