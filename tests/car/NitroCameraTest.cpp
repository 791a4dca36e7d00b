// Nitro felt on the race camera: the view widens and the camera trembles while the player's nitro
// burns, both easing in and out, and nothing is left behind once it has burned out.

#include "car/NitroCamera.h"
#include "car/CarController.h"
#include "platform/Render.h"

#include "race/RaceFixture.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

// Tests the nitro feel at two levels. The first test drives the pure EaseKick and Shake functions
// with chosen times, so their limits can be checked without a scene. The other two load a race,
// add a NitroCamera to its camera, run the race until it has started, then set isNitro on one of
// the cars by hand and look at the camera's field of view and local position.
TEST(NitroCamera, TheKickEasesInWhileNitroBurnsAndOutAfter)
{
    float kick = 0.0f;
    float last = kick;
    for (int frame = 0; frame < 60; ++frame)
    {
        // The rise must be strict in all 60 frames, so an easing that reached 1 early and stayed
        // there would fail here.
        kick = NitroFeel::EaseKick(kick, true, 1.0f / 60.0f, 5.0f);
        ASSERT_GT(kick, last);
        ASSERT_LE(kick, 1.0f);
        last = kick;
    }
    EXPECT_GT(kick, 0.99f) << "a second of burn reaches the full kick";
    for (int frame = 0; frame < 60; ++frame)
        kick = NitroFeel::EaseKick(kick, false, 1.0f / 60.0f, 5.0f);
    EXPECT_LT(kick, 0.01f);
    // Rate times time is 50 here, so a plain proportional step without a clamp would shoot far
    // past 1.
    EXPECT_EQ(NitroFeel::EaseKick(0.2f, true, 10.0f, 5.0f), 1.0f) << "a long frame lands on the target";
    EXPECT_EQ(NitroFeel::EaseKick(0.2f, true, 0.0f, 5.0f), 0.2f) << "a paused frame holds";

    for (double t = 0.0; t < 3.0; t += 0.013)
    {
        const glm::vec3 s = NitroFeel::Shake(t, 0.05f);
        for (int axis = 0; axis < 3; ++axis)
            ASSERT_LE(std::abs(s[axis]), 0.05f + 1e-6f) << t;
    }
    EXPECT_NE(NitroFeel::Shake(1.0, 0.05f), NitroFeel::Shake(1.1, 0.05f)) << "it moves";
    EXPECT_EQ(NitroFeel::Shake(1.0, 0.0f), glm::vec3(0.0f));
}

TEST(NitroCamera, ThePlayersNitroWidensTheRaceViewAndLeavesTheCameraWhereItWas)
{
    RaceScene race;
    race.Load();
    NitroCamera& feel = *race.camera->AddComponent<NitroCamera>();
    feel.OnSceneStart();
    Camera& camera = *race.gm->mainCamera;
    const float base = camera.fieldOfView;
    ASSERT_TRUE(race.RunUntilStarted());
    race.Frames(5);
    EXPECT_EQ(camera.fieldOfView, base) << "no nitro, no kick";
    // Taken with the race running and no nitro, so later distances from it measure the tremble
    // alone.
    const glm::vec3 rest = race.camera->transform.localPosition;

    race.Player().isNitro = true;
    race.Opponent().isNitro = false;
    race.Frames(30);
    EXPECT_GT(camera.fieldOfView, base + 0.8f * feel.fieldOfViewKick);
    EXPECT_GT(glm::length(race.camera->transform.localPosition - rest), 0.0f) << "the camera trembles";
    // Shake bounds each axis, not the length: three axes at full amplitude give about 1.73 times
    // it, hence the factor of 2.
    EXPECT_LE(glm::length(race.camera->transform.localPosition - rest), 2.0f * feel.shake);

    race.Player().isNitro = false;
    race.Frames(120);
    EXPECT_NEAR(camera.fieldOfView, base, 1e-3f);
    EXPECT_LT(glm::length(race.camera->transform.localPosition - rest), 1e-4f);
}

TEST(NitroCamera, TheRivalsNitroLeavesThePlayersViewAlone)
{
    RaceScene race;
    race.Load();
    NitroCamera& feel = *race.camera->AddComponent<NitroCamera>();
    feel.OnSceneStart();
    ASSERT_TRUE(race.RunUntilStarted());
    const float base = race.gm->mainCamera->fieldOfView;
    race.Opponent().isNitro = true;
    race.Frames(30);
    EXPECT_EQ(race.gm->mainCamera->fieldOfView, base);
    EXPECT_EQ(feel.Kick(), 0.0f);
}
