// Pause and resume, restart and exit, and the advert cadence counted on the ways out.

#include "race/RaceFixture.h"

#include "platform/Ads.h"
#include "platform/Input.h"
#include "services/InterstitialAdManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
// Pausing touches three separate states: the controller's flag, the world's time scale and the
// audio. All must agree, so a pause that forgets one of them does not pass.
bool Paused(const RaceScene& race)
{
    return race.gm->pause && race.tw.world.time.timeScale == 0.0f && AudioPaused();
}
// This is not the negation of Paused: a half-finished resume, with the flag cleared but time still
// at zero, is neither.
bool Running(const RaceScene& race)
{
    return !race.gm->pause && race.tw.world.time.timeScale == 1.0f && !AudioPaused();
}

// The key is down for exactly one frame, and the release is set without running another. Two calls
// in a row still have to count as two presses, which the tests use to pause and resume.
void PressBackKey(RaceScene& race)
{
    race.tw.input.SetKey(Key::Escape, true);
    race.Frames(1);
    race.tw.input.SetKey(Key::Escape, false);
}
}   // namespace

TEST(GameManagerPause, PauseDuringTheCountdownStopsTimeAndResumeBringsTheCountdownBack)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    race.Seconds(1.0f);
    race.Display().pauseButton->onClick.Invoke();
    ASSERT_TRUE(Paused(race));
    EXPECT_FALSE(race.Display().mainObject->ActiveSelf());
    EXPECT_TRUE(race.Shown(race.ui->inGameUI.pauseMenu.resumeButton));
    EXPECT_TRUE(race.Shown(race.ui->inGameUI.pauseMenu.exitButton));

    // The timer counts up. With the time scale at zero nothing is added to it, so exact equality
    // is right while paused, and a single frame after the resume must already raise it.
    const float countdown = race.gm->currentTimerValue;
    race.Seconds(10.0f);   // game time stands still: the countdown waits
    EXPECT_EQ(race.gm->currentTimerValue, countdown);
    EXPECT_FALSE(race.gm->gameStarted);

    race.ui->inGameUI.pauseMenu.resumeButton->onClick.Invoke();
    EXPECT_TRUE(Running(race));
    EXPECT_FALSE(race.ui->inGameUI.pauseMenu.mainObject->ActiveSelf());
    EXPECT_TRUE(race.Shown(race.Display().countdownText));   // still counting down: shown again
    EXPECT_TRUE(race.Shown(race.Display().gasButton));
    EXPECT_FALSE(race.Shown(race.Display().gamePopUp));
    race.Frames(1);
    EXPECT_GT(race.gm->currentTimerValue, countdown);
}

TEST(GameManagerPause, ResumeDuringTheRaceKeepsCountdownAndGasHiddenAndDropsThePopUp)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilStarted());
    // A pop-up whose 2-second timer has not run out yet.
    race.Display().gamePopUp->gameObject().SetActive(true);
    race.Display().gamePopUp->text = "Perfect Shift";
    // This sequence would hide the pop-up by itself after its 2 seconds. Only about 0.5 seconds of
    // game time pass before the resume, since the 3 seconds spent paused do not count, so a hidden
    // pop-up at the end is the work of the resume and not of the timer.
    race.gm->StartSequence(race.gm->DisableGamePopup());
    race.Seconds(0.5f);

    PressBackKey(race);
    ASSERT_TRUE(Paused(race));
    // Taken after the frame in which the pause began, so whatever moved in that frame is already
    // included and both values must stay exactly equal.
    const float playerTime = race.gm->playerTime;
    const glm::vec3 position = race.Player().transform().Position();
    race.Seconds(3.0f);
    EXPECT_EQ(race.gm->playerTime, playerTime);
    EXPECT_EQ(race.Player().transform().Position(), position);

    PressBackKey(race);
    EXPECT_TRUE(Running(race));
    EXPECT_TRUE(race.Display().mainObject->ActiveSelf());
    EXPECT_TRUE(race.Shown(race.Display().nextGearButton));
    EXPECT_FALSE(race.Shown(race.Display().countdownText));
    EXPECT_FALSE(race.Shown(race.Display().gasButton));
    EXPECT_FALSE(race.Shown(race.Display().gamePopUp));
}

// The race's menus click aloud as the garage's do; the race's own controls do not (the car gives
// them their sounds). The pause button's click is heard through the pause it opens.
TEST(GameManagerPause, TheMenusButtonsClickAndTheRaceControlsDoNot)
{
    RaceScene race;
    UISystem& ui = race.tw.InstallUI();
    ui.Reset();
    race.Load();
    // The source is given only the clip's address, so the clip is static and outlives the world.
    // For one channel, 500 samples at a rate of 100 last 5 seconds, long enough for a started
    // click still to be playing when it is checked.
    static AudioClip clip = []
    {
        AudioClip c;
        c.sampleRate = 100;
        c.samples.assign(500, 0);
        return c;
    }();
    AudioSource* click = race.tw.world.CreateObject("click")->AddComponent<AudioSource>();
    click->clip = &clip;
    race.gm->clickSound = click;
    ASSERT_TRUE(race.RunUntilStarted());
    GameUI& g = race.Display();
    // These come before the pause button on purpose: no click has been started yet, so IsPlaying
    // can only be true if one of these controls caused it. Click must still succeed, or the
    // silence would prove nothing.
    for (Button* control : {g.nextGearButton, g.previousGearButton, g.useNitroButton})
    {
        ASSERT_TRUE(ui.Click(*control)) << control->gameObject().name;
        EXPECT_FALSE(click->IsPlaying()) << control->gameObject().name;
    }
    ASSERT_TRUE(ui.Click(*g.pauseButton));
    EXPECT_TRUE(Paused(race));
    EXPECT_TRUE(click->IsPlaying());
    // Without this the rest of the pause button's click could pass for the click of the resume
    // button.
    click->Stop();
    ASSERT_TRUE(ui.Click(*race.ui->inGameUI.pauseMenu.resumeButton));
    EXPECT_TRUE(Running(race));
    EXPECT_TRUE(click->IsPlaying());
    ui.Reset();
}

// Resuming goes back to the screen the pause covered, which the pause leaves showing beneath its
// own panel: the results after the finish, the wait before the race. The race display stays away.
TEST(GameManagerPause, ResumeReturnsToTheResultsOrTheWaitThePauseCovered)
{
    struct Case
    {
        const char* what;
        // Brings the race to the moment of the pause and pauses it.
        std::function<void(RaceScene&)> pauseThere;
        std::function<void(RaceScene&)> resume;
        // A function rather than a pointer, because each case loads its own race and the screen's
        // object does not exist when the table is built.
        GameObject* (*covered)(RaceScene&);
        // Whether the resume button is visible during the pause. It is false when the finish
        // follows the pause in the same frame: the results then come up over the pause, yet the
        // game is paused and the back key must still resume it.
        bool pausePanelOnTop;
    };
    const auto results = [](RaceScene& race)
    {
        return race.Results().mainObject;
    };
    const Case cases[] = {
        {"the results, paused with the back key",
         [](RaceScene& race)
         {
             ASSERT_TRUE(race.RunUntilStarted());
             // At distance zero the player finishes in the next frame that runs, so the test need
             // not drive the whole track.
             race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 0.0f);
             race.Frames(1);
             ASSERT_TRUE(race.Shown(race.Results().result));
             PressBackKey(race);
         },
         PressBackKey, results, true},
        {"the results, the back key pressed in the very frame of the finish",
         [](RaceScene& race)
         {
             ASSERT_TRUE(race.RunUntilStarted());
             race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 0.0f);
             PressBackKey(race);   // the pause comes first in the frame, the finish right after
             ASSERT_TRUE(race.Shown(race.Results().result));
         },
         PressBackKey, results, false},
        {"the wait before the race, paused from its controller",
         [](RaceScene& race)
         {
             race.Frames(1);
             PressBackKey(race);   // no cars yet: the back key does nothing
             ASSERT_FALSE(race.gm->pause);
             // Pause is a toggle: the first call pauses, and the same call serves as this case's
             // resume. It is called directly because the back key is ignored until there are cars.
             race.gm->Pause();
         },
         [](RaceScene& race) { race.gm->Pause(); },
         [](RaceScene& race) { return race.ui->inGameUI.preGameTimer.mainObject; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RaceScene race;
        race.Load();
        c.pauseThere(race);
        // A failed ASSERT inside a lambda only leaves that lambda. This check ends the test before
        // it goes on with a race that never reached the intended moment.
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(Paused(race));
        EXPECT_TRUE(c.covered(race)->ActiveInHierarchy()) << "the pause hides nothing of the screen beneath";
        EXPECT_EQ(race.Shown(race.ui->inGameUI.pauseMenu.resumeButton), c.pausePanelOnTop);
        race.Seconds(2.0f);   // time stands still: nothing changes screens meanwhile

        c.resume(race);
        EXPECT_TRUE(Running(race));
        EXPECT_TRUE(c.covered(race)->ActiveInHierarchy());
        EXPECT_FALSE(race.Display().mainObject->ActiveSelf()) << "the race display came back over it";
        EXPECT_FALSE(race.Shown(race.Display().countdownText));
        EXPECT_FALSE(race.Shown(race.Display().gasButton));
        EXPECT_FALSE(race.ui->inGameUI.pauseMenu.mainObject->ActiveSelf());
    }
}

TEST(GameManagerPause, AfterAPauseInTheWaitTheRaceDisplayComesWithTheCars)
{
    RaceScene race;
    race.Load();
    race.Frames(1);
    // Two toggles pause and resume during the wait. The wait screen that the resume returned to
    // must not stick: once the cars arrive, the race display has to replace it.
    race.gm->Pause();
    race.gm->Pause();
    ASSERT_TRUE(race.RunUntilCars());
    EXPECT_TRUE(race.Display().mainObject->ActiveSelf());
    EXPECT_TRUE(race.Shown(race.Display().countdownText));
    EXPECT_FALSE(race.ui->inGameUI.preGameTimer.mainObject->ActiveSelf());
    // And a pause in the countdown now returns to the race display.
    PressBackKey(race);
    PressBackKey(race);
    EXPECT_TRUE(Running(race));
    EXPECT_TRUE(race.Display().mainObject->ActiveSelf());
    EXPECT_TRUE(race.Shown(race.Display().gasButton));
}

TEST(GameManagerPause, RestartLoadsARaceSceneFromOneToThreeAndRestoresTime)
{
    // Several seeds are tried so that the range check does not rest on one lucky draw.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        RaceScene race;
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        race.Display().pauseButton->onClick.Invoke();   // restart from the pause screen
        ASSERT_TRUE(Paused(race));
        // Seeded right before the restart, so that choosing the scene is the first draw. The
        // expectation below takes the first number of its own generator with the same seed;
        // another draw slipped in before the choice would break the match.
        TheRandom().Seed(seed);
        race.gm->Restart();
        // Time and sound are restored by the call itself, before any frame runs. The new scene is
        // looked at only after the next frame.
        EXPECT_EQ(race.tw.world.time.timeScale, 1.0f);
        EXPECT_FALSE(AudioPaused());
        race.Frames(1);
        // The upper bound of Range is exclusive, so Range(1, 4) gives 1, 2 or 3.
        EXPECT_EQ(race.tw.world.ActiveSceneIndex(), Random(seed).Range(1, 4)) << seed;
        EXPECT_GE(race.tw.world.ActiveSceneIndex(), 1);
        EXPECT_LE(race.tw.world.ActiveSceneIndex(), 3);
        // A fresh controller with the defaults.
        GameManager* fresh = race.tw.world.FindObjectOfType<GameManager>();
        // The controller is searched for again because race.gm belongs to the scene that was just
        // replaced.
        ASSERT_NE(fresh, nullptr);
        EXPECT_FALSE(fresh->pause);
        EXPECT_EQ(fresh->playerController, nullptr);
        // A small limit instead of zero leaves room for time the new controller may already have
        // counted in its first frame.
        EXPECT_LT(fresh->findPlayersTimer, 0.1f);
    }
}

TEST(GameManagerPause, ExitStopsTheControllersSequencesAndLoadsTheMenu)
{
    RaceScene race;
    race.Load();
    race.Frames(1);   // the pre-race wait is running
    EXPECT_EQ(race.tw.world.RunningSequenceCount(), 1u);
    // This makes a surviving wait visible: had the exit not stopped it, its next step would put
    // cars into a scene that is being left.
    race.gm->numRandomStart = 0;   // its next step would place the cars
    race.ui->inGameUI.preGameTimer.exitButton->onClick.Invoke();
    // Checked before a frame runs, so the sequence must have been stopped by the exit and cannot
    // have ended by itself.
    EXPECT_EQ(race.tw.world.RunningSequenceCount(), 0u);
    race.Frames(1);
    EXPECT_EQ(race.tw.world.ActiveSceneName(), "Menu");
    EXPECT_EQ(race.tw.world.FindObjectOfType<GameManager>(), nullptr);

    // From the results screen, with its own exit button, and from the pause screen.
    for (int from = 0; from < 2; ++from)
    {
        RaceScene again;
        again.Load();
        ASSERT_TRUE(again.RunUntilCars());
        Button* exit = nullptr;
        // The first pass leaves from the results with time running, the second from the pause
        // screen with time at zero. Both must reach the menu with time and sound back to normal,
        // or the menu would start frozen and silent.
        if (from == 0)
        {
            again.PlaceBeforeFinish(again.Player(), again.PlayerFinish(), 0.0f);
            again.Frames(1);
            exit = again.Results().exit;
        }
        else
        {
            again.Display().pauseButton->onClick.Invoke();
            exit = again.ui->inGameUI.pauseMenu.exitButton;
        }
        exit->onClick.Invoke();
        EXPECT_EQ(again.tw.world.time.timeScale, 1.0f);
        EXPECT_FALSE(AudioPaused());
        again.Frames(1);
        EXPECT_EQ(again.tw.world.ActiveSceneName(), "Menu") << from;
    }
}

TEST(GameManagerPause, RestartButtonOfTheResultsScreenStartsANewRace)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 0.0f);
    race.Frames(1);
    race.Results().restart->onClick.Invoke();
    race.Frames(1);
    const int index = race.tw.world.ActiveSceneIndex();
    // No seed is set here, so only the range of the scene index can be checked, not the exact
    // scene.
    EXPECT_TRUE(index >= 1 && index <= 3) << index;
    // Leaving through the results screen counts as one occasion for the advert cadence, and the
    // count is kept in the save store, where it outlasts the scene.
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kContadorIntersticial), 1);
}

// The simulation settings, the advert log and a showing advert are reached through free functions
// and not through a race, so they outlast a single test. Each test therefore starts from known
// settings and an empty log, and puts the defaults back afterwards.
class GameManagerCadence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAdsSimulation(AdsSimulation{0.0, -1.0, {}});
        ClearAdsLog();
    }
    void TearDown() override
    {
        // The advert is closed first, so that none is still showing when the next test begins.
        CloseShowingAdvert();
        SetAdsSimulation(AdsSimulation{});
        ClearAdsLog();
    }

    // A race scene at its first frame, with the advert manager's request of this scene loaded.
    static void StartRaceWithLoadedAdvert(RaceScene& race)
    {
        race.Load();
        race.Frames(1);
        InterstitialAdManager* ads = InterstitialAdManager::include;
        ASSERT_NE(ads, nullptr);
        // The request completes in real time and not in game frames, so this polls the clock every
        // millisecond for at most 5 seconds. The pointer is tested before IsLoaded because there
        // may be no advert object yet.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             !(ads->adintersticial && ads->adintersticial->IsLoaded()) &&
             std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The loop also ends on a timeout, so the condition is tested again to tell a loaded
        // advert from one that never came.
        ASSERT_TRUE(ads->adintersticial && ads->adintersticial->IsLoaded());
    }
};

TEST_F(GameManagerCadence, EveryThirdRestartOrExitShowsAnAdvert)
{
    RaceScene race;
    race.tw.world.CreateObject("Ads")->AddComponent<InterstitialAdManager>()->intersticialID = "fixture-unit";
    struct Occasion
    {
        bool restart;
        int counterAfter;
        bool advert;
    };
    // Restarts and exits share one counter: it goes 1, 2, and the third occasion shows the advert
    // and sets it back to 0. The rows mix both ways out so that each of them gets to be the third
    // at least once.
    const Occasion occasions[] = {{true, 1, false},  {false, 2, false}, {true, 0, true},
                                  {true, 1, false},  {false, 2, false}, {false, 0, true},
                                  {false, 1, false}, {true, 2, false},  {true, 0, true}};
    int shown = 0;
    for (const Occasion& o : occasions)
    {
        StartRaceWithLoadedAdvert(race);
        if (o.restart)
            race.gm->Restart();
        else
            race.gm->Exit();
        // The log is not cleared between rounds, so the expected number is a running total: 1
        // after the third row, 2 after the sixth, 3 after the ninth.
        shown += o.advert ? 1 : 0;
        EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kContadorIntersticial), o.counterAfter);
        EXPECT_EQ(AdsShownCount(), shown);
        CloseShowingAdvert();
        race.Frames(1);   // the new scene replaces the race
    }
    EXPECT_EQ(AdsShownCount(), 3);
}

TEST_F(GameManagerCadence, CounterAboveFourResetsWithoutAnAdvert)
{
    struct Case
    {
        int stored;
        int after;
        bool advert;
    };
    // Only a count that arrives at exactly 3 shows an advert: a stored 2 does so and resets. A
    // stored 3 or 4 is already past it and goes on to 4 or 5, and from 5 upwards the counter falls
    // to 0 with nothing shown. A negative value simply climbs, -2 to -1.
    for (const Case c : {Case{3, 4, false}, Case{4, 5, false}, Case{5, 0, false}, Case{7, 0, false},
                         Case{2, 0, true}, Case{-2, -1, false}})
    {
        RaceScene race;
        race.tw.world.CreateObject("Ads")->AddComponent<InterstitialAdManager>()->intersticialID =
            "fixture-unit";
        // Stored before the scene loads, so the controller finds this value no matter when it
        // reads it.
        race.tw.store.SetInt(SaveKeys::kContadorIntersticial, c.stored);
        StartRaceWithLoadedAdvert(race);
        // Anything logged while the scene was starting is dropped, so the count below belongs to
        // the exit alone.
        ClearAdsLog();
        race.gm->Exit();
        EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kContadorIntersticial), c.after) << c.stored;
        EXPECT_EQ(AdsShownCount(), c.advert ? 1 : 0) << c.stored;
        CloseShowingAdvert();
    }
}

TEST_F(GameManagerCadence, WithoutAdvertManagerTheOccasionJustPasses)
{
    RaceScene race;
    // With 2 stored, the restart is the occasion on which an advert is due. The counter still
    // returns to 0 although nobody can show one, so the missed advert is not made up for at the
    // next restart or exit.
    race.tw.store.SetInt(SaveKeys::kContadorIntersticial, 2);
    race.Load();
    race.Frames(1);
    race.gm->Restart();
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kContadorIntersticial), 0);
    EXPECT_EQ(AdsShownCount(), 0);
}
