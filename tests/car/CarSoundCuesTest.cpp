// The sounds that tell the player when to shift and how it went: the rev limiter's stutter at the
// top of a gear, the chime of a perfect shift, and the nitro's rush swelling with the burn.

#include "car/CarController.h"
#include "car/CarModel.h"
#include "car/CarScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Counts the plays of a source from the start, frame by frame (a play sets its time back to 0).
struct PlayCounter
{
    const AudioSource& source;
    float last = -1.0f;
    int plays = 0;
    void Look()
    {
        if (source.playing && (last < 0.0f || source.playbackTime < last))
            ++plays;
        last = source.playing ? source.playbackTime : -1.0f;
    }
};

// A player's car in the given gear, driving at the gear's limit (or `share` of it) every step.
struct LimiterScene
{
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    explicit LimiterScene(int gear) { CarScene::SetGear(*car, gear); }
    void Drive(float seconds, float share = 1.0f)
    {
        for (int i = 0; i < int(seconds / CarScene::kStep + 0.5f); ++i)
        {
            car->currentSpeed = share * car->maxTransferSpeed;
            scene.Frames(1);
        }
    }
};
}   // namespace

TEST(CarSoundCues, OnlyThePlayersCarGetsTheCueSources)
{
    CarScene scene;
    CarController* player = scene.MakeCar(false);
    CarController* rival = scene.MakeCar(true, glm::vec3(3.0f, 0.0f, 0.0f));
    scene.Frames(1);
    ASSERT_NE(player->limiterAudioSource, nullptr);
    ASSERT_NE(player->perfectShiftAudioSource, nullptr);
    EXPECT_EQ(player->limiterAudioSource->clip, player->limiterAudioClip);
    EXPECT_EQ(&player->limiterAudioSource->gameObject().Parent()->transform, &player->transform())
        << "the stutter comes from the car";
    EXPECT_EQ(rival->limiterAudioSource, nullptr);
    EXPECT_EQ(rival->perfectShiftAudioSource, nullptr);
}

TEST(CarSoundCues, APerfectShiftChimesAndAnyOtherShiftDoesNot)
{
    // Gear 1 with the default limits: revs 10 to 30 are in the window [-50, 50].
    for (const auto& [speed, perfect] :
         {std::pair{20.0f, true}, std::pair{38.0f, false}, std::pair{5.0f, false}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(false);
        scene.display.perfectShiftRange = {-50.0f, 50.0f};
        car->currentSpeed = speed;
        // Two frames: the shift is judged by the needle as drawn, which a frame's blend has moved.
        scene.Frames(2);
        car->NextTransmission();
        EXPECT_EQ(car->perfectShiftAudioSource->playing, perfect) << "speed " << speed;
        EXPECT_TRUE(car->switchGearAudioSource->playing) << "every shift knocks";
    }
}

TEST(CarSoundCues, TheLimiterStuttersOnReachingTheLimitAndAtMostEveryHalfSecond)
{
    LimiterScene s(2);
    PlayCounter stutters{*s.car->limiterAudioSource};
    // Below the limit: nothing.
    for (int i = 0; i < 25; ++i)
    {
        s.Drive(CarScene::kStep, 0.97f);
        stutters.Look();
    }
    EXPECT_EQ(stutters.plays, 0);

    // On it for 1.3 s, the revs bouncing in and out of it every other step: at 0, 0.5 and 1.0 s.
    for (int i = 0; i < 65; ++i)
    {
        s.Drive(CarScene::kStep, i % 2 ? 0.99f : 1.0f);
        stutters.Look();
    }
    EXPECT_EQ(stutters.plays, 3);
    EXPECT_NEAR(s.car->limiterAudioSource->pitch, s.car->engineAudioSource->pitch, 0.01f)
        << "the stutter is the engine's own note";
}

TEST(CarSoundCues, EachStutterCutsTheEngineFourTimesAndTheVolumeEasesBack)
{
    LimiterScene s(3);
    AudioSource& engine = *s.car->engineAudioSource;
    s.car->targetEngineVolume = s.car->defaultEngineVolume;
    s.Drive(1.0f, 0.9f);   // the volume settles at its target
    const float steady = engine.volume;
    ASSERT_NEAR(steady, s.car->defaultEngineVolume, 1e-3f);

    std::vector<float> volumes;
    for (int i = 0; i < 24; ++i)   // until just before the next stutter
    {
        s.Drive(CarScene::kStep);
        volumes.push_back(engine.volume);
    }
    // A cut every 80 ms (every fourth step), the first at once; the easing between them.
    int cuts = 0;
    for (size_t i = 0; i < volumes.size(); ++i)
        if (volumes[i] < (i ? volumes[i - 1] : steady) - 1e-4f)
            ++cuts;
    EXPECT_EQ(cuts, CarModel::kLimiterCuts);
    EXPECT_LT(volumes.front(), 0.5f * steady);
    const float lowest = *std::min_element(volumes.begin(), volumes.end());
    EXPECT_GT(volumes.back(), std::max(2.0f * lowest, 0.75f * steady))
        << "on its way back once the stutter is over";
}

TEST(CarSoundCues, NoStutterWhereNoShiftWouldHelpNorForTheRival)
{
    struct Case
    {
        const char* what;
        int gear;
        bool rival;
        int maxSpeed;
    };
    for (const Case& c : {Case{"top gear", 6, false, 400}, Case{"near top speed", 2, false, 92},
                          Case{"the rival", 2, true, 400}})
    {
        CarScene scene;
        CarController* car = scene.MakeDrivingCar(c.rival);
        car->carInfo.MaxSpeed = c.maxSpeed;
        CarScene::SetGear(*car, c.gear);
        const float volume = car->engineAudioSource->volume;
        for (int i = 0; i < 30; ++i)
        {
            car->currentSpeed = car->maxTransferSpeed;
            car->targetEngineVolume = volume;
            scene.Frames(1);
        }
        EXPECT_LT(car->limiterTimer, 0.0f) << c.what;
        if (car->limiterAudioSource)
            EXPECT_FALSE(car->limiterAudioSource->playing) << c.what;
        EXPECT_NEAR(car->engineAudioSource->volume, volume, 1e-3f) << c.what << ": no cut";
    }
}

TEST(CarSoundCues, NitroSwellsInOverAThirdOfASecondAndDiesWithTheLastOfTheStore)
{
    using namespace CarModel;
    struct Case
    {
        float sinceFired, left, swell;
    };
    for (const Case& c :
         {Case{0.0f, 3.0f, kNitroFloor}, Case{kNitroSwellSeconds / 2, 3.0f, (1 + kNitroFloor) / 2},
          Case{1.0f, 3.0f, 1.0f}, Case{1.0f, kNitroDieSeconds / 2, (1 + kNitroFloor) / 2},
          Case{1.0f, 0.0f, kNitroFloor}, Case{0.1f, 0.1f, NitroSwell(0.1f, 0.1f)}})
        EXPECT_NEAR(NitroSwell(c.sinceFired, c.left), c.swell, 1e-5f)
            << c.sinceFired << " s in, " << c.left << " left";
    EXPECT_LE(NitroSwell(0.1f, 0.1f), NitroSwell(0.1f, 3.0f)) << "the lower of swelling in and dying away";

    // In the car: the source follows the swell over a 3 s burn, in volume and in pitch.
    CarScene scene;
    CarController* car = scene.MakeDrivingCar(false);
    car->carInfo.nitroTime = 3;
    car->currentNitro = 3.0f;
    AudioSource& rush = *car->nitroAudioSource;
    const float full = car->defaultNitroVolume;
    ASSERT_GT(full, 0.0f);
    car->EnableNitro();
    EXPECT_TRUE(rush.playing);
    EXPECT_NEAR(rush.volume, kNitroFloor * full, 1e-5f) << "it starts quiet";
    scene.Frames(25);   // 0.5 s
    EXPECT_NEAR(rush.volume, full, 1e-5f);
    EXPECT_NEAR(rush.pitch, 1.0f + kNitroPitchRise, 1e-5f);
    scene.Frames(110);   // 2.7 s: 0.3 s left
    EXPECT_LT(rush.volume, 0.6f * full) << "it dies away with the store";
    EXPECT_LT(rush.pitch, 1.0f + 0.6f * kNitroPitchRise);
}
