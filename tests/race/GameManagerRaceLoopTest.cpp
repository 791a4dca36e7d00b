// The race loop: countdown, start judge, launch, clocks, finish detection, the race buttons,
// engine sound at the line and the progress markers.

#include "race/RaceFixture.h"

#include "car/CarHelper.h"
#include "platform/Input.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(GameManagerRaceLoop, CountdownReadsFiveToOneThenGoAndStartsThreeTenthsAfterZero)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    GameManager& gm = *race.gm;
    std::vector<bool> startedWhenRaised;
    gm.raceStartedEvent.AddListener([&] { startedWhenRaised.push_back(gm.gameStarted); });

    std::vector<std::string> labels;
    float firstGoAt = -1.0f;
    while (!gm.gameStarted && gm.currentTimerValue < 7.0f)
    {
        race.Frames(1);
        const std::string& text = race.Display().countdownText->text;
        if (labels.empty() || labels.back() != text)
            labels.push_back(text);
        if (text == "GO!" && firstGoAt < 0.0f)
            firstGoAt = gm.currentTimerValue;
        if (!gm.gameStarted)
        {
            EXPECT_LT(gm.currentTimerValue, 5.3f + 1e-3f);
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"05", "04", "03", "02", "01", "GO!"}));
    EXPECT_NEAR(firstGoAt, 4.5f, 1.0f / 60.0f + 1e-3f);   // "00" is never shown: it reads "GO!"
    ASSERT_TRUE(gm.gameStarted);
    EXPECT_GE(gm.currentTimerValue, 5.3f - 1e-3f);
    EXPECT_EQ(startedWhenRaised, std::vector<bool>{false});
    EXPECT_FALSE(race.Shown(race.Display().countdownText));
    EXPECT_FALSE(race.Shown(race.Display().gasButton));
    EXPECT_EQ(race.Player().targetEngineVolume, race.Player().defaultEngineVolume);
    EXPECT_TRUE(race.Player().engineAudioSource->IsPlaying());
}

TEST(GameManagerRaceLoop, StartJudgeComparesTheTachometerWithThePerfectStartWindow)
{
    // Window (-50, 50): its ends are perfect, 20 further is still good, beyond that neither.
    struct Case
    {
        float tacho;
        bool perfect, good;
        const char* popUp;
    };
    const Case cases[] = {{-50.0f, true, false, "Perfect Start!"}, {50.0f, true, false, "Perfect Start!"},
                          {0.0f, true, false, "Perfect Start!"},   {-70.0f, false, true, "Good Start"},
                          {70.0f, false, true, "Good Start"},      {-50.5f, false, true, "Good Start"},
                          {-70.5f, false, false, nullptr},         {90.0f, false, false, nullptr},
                          {-180.0f, false, false, nullptr}};
    for (const Case& c : cases)
    {
        RaceScene race;
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        int perfectEvents = 0;
        race.gm->perfectStartEvent.AddListener([&] { ++perfectEvents; });
        race.Player().currentTacho = c.tacho;
        race.Player().currentSpeed = 30.0f;

        race.gm->StartRace();

        EXPECT_EQ(race.gm->playerPerfectStart, c.perfect) << c.tacho;
        EXPECT_EQ(race.gm->playerGoodStart, c.good) << c.tacho;
        EXPECT_EQ(perfectEvents, c.perfect ? 1 : 0) << c.tacho;
        // A judged start begins the launch from a standstill; otherwise the revs stay.
        EXPECT_EQ(race.Player().currentSpeed, c.popUp ? 0.0f : 30.0f) << c.tacho;
        EXPECT_EQ(race.Shown(race.Display().gamePopUp), c.popUp != nullptr) << c.tacho;
        if (c.popUp)
        {
            EXPECT_EQ(race.Display().gamePopUp->text, c.popUp);
        }
    }
}

TEST(GameManagerRaceLoop, StartPopUpIsHiddenTwoSecondsLater)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    race.Player().currentTacho = 0.0f;
    race.gm->StartRace();
    race.Seconds(1.9f);
    EXPECT_TRUE(race.Shown(race.Display().gamePopUp));
    race.Seconds(0.2f);
    EXPECT_FALSE(race.Shown(race.Display().gamePopUp));
}

TEST(GameManagerRaceLoop, OpponentGetsAPerfectStartOnEvenOdds)
{
    // The draw is one random integer 0 or 1 from the seeded source; find seeds for both results.
    std::vector<std::pair<uint32_t, bool>> seeds;
    int perfect = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        const bool one = Random(seed).Range(0, 2) == 1;
        perfect += one ? 1 : 0;
        if (seeds.size() < 6 && (seeds.empty() || seeds.back().second != one))
            seeds.push_back({seed, one});
    }
    EXPECT_GT(perfect, 70);
    EXPECT_LT(perfect, 130);
    ASSERT_GE(seeds.size(), 2u);

    for (const auto& [seed, expected] : seeds)
    {
        RaceScene race;
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        TheRandom().Seed(seed);
        race.gm->StartRace();
        EXPECT_EQ(race.gm->opponentPerfectStart, expected) << seed;
        EXPECT_EQ(race.Opponent().startNitroTimeout, expected ? 8.0f : 1.0f) << seed;
    }
}

TEST(GameManagerRaceLoop, LaunchPullsEachCarTowardsTheSpeedItsStartEarned)
{
    struct Case
    {
        bool playerPerfect, playerGood, opponentPerfect;
        float playerTarget, opponentTarget;
    };
    for (const Case c : {Case{true, false, true, 10.0f, 10.0f}, Case{false, true, false, 6.0f, 0.0f},
                         Case{false, false, false, 0.0f, 0.0f}})
    {
        RaceScene race;
        race.Load();
        ASSERT_TRUE(race.RunUntilStarted());
        GameManager& gm = *race.gm;
        // Decide the starts by hand, before either car has left its launch.
        gm.playerPerfectStart = c.playerPerfect;
        gm.playerGoodStart = c.playerGood;
        gm.opponentPerfectStart = c.opponentPerfect;
        race.Player().startDriving = false;
        race.Opponent().startDriving = false;
        race.Player().currentSpeed = 25.0f;
        race.Opponent().currentSpeed = 0.0f;

        bool playerSeen = false, opponentSeen = false;
        for (int frame = 0; frame < 120 && !(playerSeen && opponentSeen); ++frame)
        {
            race.Frames(1);
            // The frame in which the controller hands a car over, its speed is within 1 of the target.
            if (!playerSeen && race.Player().startDriving)
            {
                playerSeen = true;
                EXPECT_NEAR(race.Player().currentSpeed, c.playerTarget, 1.0f) << c.playerTarget;
            }
            if (!opponentSeen && race.Opponent().startDriving)
            {
                opponentSeen = true;
                EXPECT_NEAR(race.Opponent().currentSpeed, c.opponentTarget, 1.0f) << c.opponentTarget;
            }
        }
        EXPECT_TRUE(playerSeen && opponentSeen) << c.playerTarget;
    }
}

TEST(GameManagerRaceLoop, AShiftWhileTheCarIsLaunchedNeverHoldsItOnTheLine)
{
    // Gas held on the limiter through "GO!" is a standing start: the launch brings the revs back
    // down to rest before the car drives. A shift taken meanwhile, with the falling needle in the
    // green arc, is no perfect shift: its boost would pull the speed up while the launch pulls it
    // down, and the car would stay on the line for good.
    for (const float revs : {25.0f, 40.0f, 60.0f})
    {
        RaceScene race;
        race.Load();
        ASSERT_TRUE(race.RunUntilStarted());
        GameManager& gm = *race.gm;
        CarController& player = race.Player();
        gm.playerPerfectStart = false;
        gm.playerGoodStart = false;
        player.startDriving = false;
        player.currentSpeed = revs;
        const glm::vec2 green = race.Display().perfectShiftRange;
        player.drawnNeedle = 0.5f * (green.x + green.y);
        const int shiftsBefore = gm.perfectShifts;
        const glm::vec3 onTheLine = player.transform().Position();
        player.NextTransmission();
        EXPECT_EQ(player.currentTransmission, 2) << revs;   // the shift itself is taken
        EXPECT_EQ(gm.perfectShifts, shiftsBefore) << revs;

        race.Seconds(3.0f);
        EXPECT_TRUE(player.startDriving) << revs;
        EXPECT_GT(glm::length(player.transform().Position() - onTheLine), 5.0f) << revs;
    }
}

TEST(GameManagerRaceLoop, EveryRaceReachesTheFinishWhateverThePlayerPresses)
{
    // Seeded plans of a restless player: the gas pressed and let go through the countdown, then
    // up and down shifts and the nitro at random moments of the first ten seconds. However it
    // went, the player's car crosses the line. (While a shift in the launch could count as
    // perfect, more than ten of these plans left the car on the line.)
    for (uint32_t plan = 1; plan <= 48; ++plan)
    {
        Random dice(plan);
        RaceScene race;
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        GameManager& gm = *race.gm;
        GameUI& ui = race.Display();
        while (!gm.gameStarted)
        {
            if (dice.Range(0, 20) == 0)
                gm.PressGas(dice.Range(0, 3) == 0 ? "-" : "+");
            race.Frames(1);
        }
        for (int frame = 0; frame < 600; ++frame)
        {
            switch (dice.Range(0, 24))
            {
            case 0:
            case 1:
                ui.nextGearButton->onClick.Invoke();
                break;
            case 2:
                ui.previousGearButton->onClick.Invoke();
                break;
            case 3:
                ui.useNitroButton->onClick.Invoke();
                break;
            default:
                break;
            }
            race.Frames(1);
        }
        EXPECT_TRUE(race.RunUntil([&] { return gm.hasPlayerFinished; }, 120.0f))
            << "plan " << plan << ": the car stands at " << race.Player().currentSpeed << " in gear "
            << race.Player().currentTransmission << (race.Player().startDriving ? "" : ", still launched");
    }
}

TEST(GameManagerRaceLoop, ClocksRunFromTheStartAndTheSpeedIsStoredForTheReadout)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    race.Seconds(2.0f);
    EXPECT_EQ(race.gm->playerTime, 0.0f);   // no clock during the countdown
    EXPECT_EQ(race.gm->opponentTime, 0.0f);
    ASSERT_TRUE(race.RunUntilStarted());
    race.Seconds(3.0f);
    EXPECT_NEAR(race.gm->playerTime, 3.0f, 0.05f);
    EXPECT_NEAR(race.gm->opponentTime, race.gm->playerTime, 1e-4f);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentSpeed),
              static_cast<int>(race.Player().currentSpeed * 1.48f));
    EXPECT_GT(race.tw.store.GetInt(SaveKeys::kCurrentSpeed), 0);

    // The opponent always races with the player's statistics.
    race.Player().carInfo = {123, 45, 67, 8, 999};
    race.Frames(1);
    const CarHelper::CarInfo& o = race.Opponent().carInfo;
    EXPECT_EQ(o.MaxSpeed, 123);
    EXPECT_EQ(o.Acceleration, 45);
    EXPECT_EQ(o.Power, 67);
    EXPECT_EQ(o.nitroTime, 8);
    EXPECT_EQ(o.Mass, 999);
}

TEST(GameManagerRaceLoop, PlayerFinishesWithinOneUnitOfItsFinishPoint)
{
    struct Case
    {
        float before;   // distance short of the finish point; negative: past it
        bool finished;
    };
    for (const Case c :
         {Case{1.5f, false}, Case{1.01f, false}, Case{1.0f, true}, Case{0.2f, true}, Case{-30.0f, true}})
    {
        RaceScene race;
        race.Load();
        ASSERT_TRUE(race.RunUntilCars());
        int events = 0;
        race.gm->playerFinishedEvent.AddListener([&] { ++events; });
        race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), c.before);
        race.Frames(1);
        EXPECT_EQ(race.gm->hasPlayerFinished, c.finished) << c.before;
        EXPECT_EQ(race.Player().isFinished, c.finished) << c.before;
        EXPECT_EQ(events, c.finished ? 1 : 0) << c.before;
        // The results screen opens in the same frame.
        EXPECT_EQ(race.Shown(race.Results().result), c.finished) << c.before;
        EXPECT_EQ(race.Shown(race.Display().countdownText), !c.finished) << c.before;
        race.Frames(3);
        EXPECT_EQ(events, c.finished ? 1 : 0) << "finish is detected once";
    }
}

TEST(GameManagerRaceLoop, OpponentArrivingAfterThePlayerGetsItsTimeInTheResults)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    int opponentEvents = 0;
    race.gm->opponentFinishedEvent.AddListener([&] { ++opponentEvents; });
    race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 0.0f);
    race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), 5.0f);
    race.Frames(1);
    EXPECT_EQ(race.Results().result->text, "Victory");
    EXPECT_EQ(race.Results().secondPlayerStats->text, race.gm->opponentName + "  |  Time - not finished");

    race.gm->opponentTime = 12.5f;
    race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), 0.5f);
    race.Frames(1);
    EXPECT_TRUE(race.gm->hasOpponentFinished);
    EXPECT_TRUE(race.Opponent().isFinished);
    EXPECT_EQ(opponentEvents, 1);
    EXPECT_EQ(race.Results().secondPlayerStats->text, race.gm->opponentName + " |  Time - 12.5");
}

TEST(GameManagerRaceLoop, BothCarsArrivingInOneFrameIsAVictory)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    race.gm->opponentTime = 107.0f / 3.0f;
    race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 0.5f);
    race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), 0.0f);
    race.Frames(1);
    EXPECT_EQ(race.Results().result->text, "Victory");
    EXPECT_TRUE(race.gm->hasOpponentFinished);
    EXPECT_EQ(race.Results().secondPlayerStats->text, race.gm->opponentName + " |  Time - 35.66667");
}

TEST(GameManagerRaceLoop, GearAndNitroButtonsWorkOnlyAfterTheStart)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    GameUI& ui = race.Display();
    ui.nextGearButton->onClick.Invoke();
    ui.useNitroButton->onClick.Invoke();
    EXPECT_EQ(race.Player().currentTransmission, 1);
    EXPECT_FALSE(race.Player().isNitro);

    ASSERT_TRUE(race.RunUntilStarted());
    ui.nextGearButton->onClick.Invoke();
    EXPECT_EQ(race.Player().currentTransmission, 2);
    ui.nextGearButton->onClick.Invoke();
    ui.previousGearButton->onClick.Invoke();
    EXPECT_EQ(race.Player().currentTransmission, 2);
    ui.useNitroButton->onClick.Invoke();
    EXPECT_TRUE(race.Player().isNitro);
}

TEST(GameManagerRaceLoop, GasButtonHoldsTheGasWhilePressed)
{
    RaceScene race;
    UISystem& uiSystem = race.tw.InstallUI();
    uiSystem.Reset();
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    Button& gas = *race.Display().gasButton;
    EXPECT_TRUE(uiSystem.PointerDown(gas));
    EXPECT_TRUE(race.gm->pressGas);
    race.Seconds(1.0f);
    EXPECT_GT(race.Player().currentSpeed, 20.0f);   // revving on the line
    uiSystem.PointerUp(gas);
    EXPECT_FALSE(race.gm->pressGas);

    for (const char* type : {"+", "-", "x", "", "+"})
    {
        race.gm->PressGas(type);
        EXPECT_EQ(race.gm->pressGas, std::string(type) == "+") << type;
    }
    uiSystem.Reset();
}

TEST(GameManagerRaceLoop, EnginePitchAndVolumeFollowTheGasOnTheLine)
{
    RaceScene race;
    race.Load();
    race.Frames(1);   // one frame of 1/60 s: the frame time the sound steps use
    const float dt = race.tw.world.time.deltaTime;
    AudioSource* source = race.tw.world.CreateObject("engine")->AddComponent<AudioSource>();
    struct Case
    {
        bool pressed;
        float pitch, volume, defaultVolume;
        float expectedPitch, expectedVolume;
    };
    const Case cases[] = {
        {true, 1.0f, 0.4f, 0.8f, 1.0f + dt, 0.4f + dt},            // both rise
        {true, 1.7f, 0.9f, 0.8f, 1.7f, 0.9f},                      // at the tops: no change
        {true, 1.69f, 0.9f, 0.8f, 1.69f + dt, 0.9f},               // only the pitch rises
        {false, 1.5f, 0.7f, 0.8f, 1.5f - 2 * dt, 0.7f - 2 * dt},   // both fall, twice as fast
        {false, 1.0f, 0.4f, 0.8f, 1.0f, 0.4f},                     // at the bottoms: no change
        {false, 1.01f, 0.39f, 0.8f, 1.01f - 2 * dt, 0.39f},        // only the pitch falls
    };
    for (const Case& c : cases)
    {
        source->pitch = c.pitch;
        source->volume = c.volume;
        race.gm->ChangeEnginePitchAtStart(source, c.defaultVolume, c.pressed);
        EXPECT_FLOAT_EQ(source->pitch, c.expectedPitch) << c.pressed << " " << c.pitch;
        EXPECT_FLOAT_EQ(source->volume, c.expectedVolume) << c.pressed << " " << c.volume;
    }
    race.gm->ChangeEnginePitchAtStart(nullptr, 1.0f, true);   // no source: nothing to do
}

TEST(GameManagerRaceLoop, BackKeyPausesOnlyOnceBothCarsExist)
{
    RaceScene race;
    race.Load();
    race.Frames(1);
    race.tw.input.SetKey(Key::Escape, true);
    race.Frames(1);
    race.tw.input.SetKey(Key::Escape, false);
    EXPECT_FALSE(race.gm->pause);

    ASSERT_TRUE(race.RunUntilCars());
    race.tw.input.SetKey(Key::Escape, true);
    race.Frames(1);
    race.tw.input.SetKey(Key::Escape, false);
    EXPECT_TRUE(race.gm->pause);
    race.Frames(5);   // held or not, one key-down is one toggle
    EXPECT_TRUE(race.gm->pause);
    race.tw.input.SetKey(Key::Escape, true);
    race.Frames(1);
    race.tw.input.SetKey(Key::Escape, false);
    EXPECT_FALSE(race.gm->pause);
}

TEST(CarUIPosition, MovesWithTheShareCoveredAndStopsAtTheRoadEnd)
{
    RaceScene race;
    race.Load();
    GameObject* canvas = race.tw.world.CreateObject("canvas");
    RectTransform* canvasRect = canvas->AddComponent<RectTransform>();
    canvasRect->anchorMin = {0, 0};
    canvasRect->anchorMax = {1, 1};
    canvasRect->sizeDelta = {0, 0};
    GameObject* roadObject = race.tw.world.CreateObject("road", canvas);
    RectTransform* road = roadObject->AddComponent<RectTransform>();
    RawImage* roadImage = roadObject->AddComponent<RawImage>();
    GameObject* markerObject = race.tw.world.CreateObject("marker", canvas);
    RectTransform* marker = markerObject->AddComponent<RectTransform>();
    RawImage* markerImage = markerObject->AddComponent<RawImage>();
    road->sizeDelta = {400.0f, 20.0f};
    road->anchoredPosition = {10.0f, 0.0f};
    marker->sizeDelta = {20.0f, 20.0f};

    struct Case
    {
        float pivotX, d, d0, expected;
    };
    // Centred road: left edge -200, right edge 200, width 400, anchored 10; marker 20 wide.
    // Left-pivot road: left edge 0, right edge 400.
    const Case cases[] = {
        {0.5f, 100.0f, 100.0f, -175.0f},   // at the line: half the marker plus 5 right of the left edge
        {0.5f, 50.0f, 100.0f, 25.0f},      // half way
        {0.5f, 10.0f, 100.0f, 185.0f},     // nine tenths
        {0.5f, 0.0f, 100.0f, 200.0f},      // at the finish: held at the right edge less half the size
        {0.5f, -40.0f, 100.0f, 200.0f},    // past it: still held
        {0.5f, 150.0f, 100.0f, -375.0f},   // behind the line: no lower bound
        {0.0f, 100.0f, 100.0f, 25.0f},     // left pivot, at the line
        {0.0f, 25.0f, 100.0f, 325.0f},     // left pivot, three quarters
        {0.0f, 0.0f, 100.0f, 400.0f},      // left pivot, at the finish
        {0.5f, 0.0f, 0.0f, 200.0f},        // a race without length: at the end, not divided by zero
    };
    for (const Case& c : cases)
    {
        road->pivot.x = c.pivotX;
        EXPECT_FLOAT_EQ(CarHelper::CarUIPosition(*roadImage, *markerImage, c.d, c.d0), c.expected)
            << c.pivotX << " " << c.d;
    }
}

TEST(GameManagerRaceLoop, ProgressMarkersFollowTheCarsOnlyWhenTheyShowAPicture)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    RectTransform* player = race.Display().playerCarPlaceholder->gameObject().GetComponent<RectTransform>();
    RectTransform* opponent =
        race.Display().opponentCarPlaceholder->gameObject().GetComponent<RectTransform>();
    const float playerY = player->anchoredPosition.y;
    race.Frames(1);
    // Road picture 400 wide, centred, anchored at x = 10; markers 20 wide: at the line -175.
    EXPECT_NEAR(player->anchoredPosition.x, -175.0f, 1e-3f);
    EXPECT_NEAR(opponent->anchoredPosition.x, -175.0f, 1e-3f);
    EXPECT_EQ(player->anchoredPosition.y, playerY);

    race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), 25.0f);
    race.Display().playerCarPlaceholder->texture = nullptr;
    race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 50.0f);
    race.Frames(1);
    EXPECT_NEAR(opponent->anchoredPosition.x, 125.0f, 1e-3f);
    EXPECT_NEAR(player->anchoredPosition.x, -175.0f, 1e-3f);   // no picture: left where it was
}

TEST(GameManagerRaceLoop, RaceLeftToItselfReachesTheResults)
{
    // The player never touches a control: it launches from a standstill and stays in first gear,
    // while the opponent shifts by itself. Both arrive; the results are paid once.
    RaceScene race;
    race.Load();
    ASSERT_TRUE(
        race.RunUntil([&] { return race.gm->hasPlayerFinished && race.gm->hasOpponentFinished; }, 90.0f));
    const GameOver& r = race.Results();
    ASSERT_TRUE(race.Shown(r.result));
    const bool won = r.result->text == "Victory";
    EXPECT_EQ(r.result->text, won ? "Victory" : "Defeat");
    EXPECT_GT(race.gm->playerTime, 5.0f);
    EXPECT_GT(race.gm->opponentTime, 5.0f);
    // Whoever won, both rows now carry a time.
    EXPECT_NE(r.firstPlayerStats->text.find(" |  Time - "), std::string::npos);
    EXPECT_NE(r.secondPlayerStats->text.find(" |  Time - "), std::string::npos);
    EXPECT_EQ(r.secondPlayerStats->text.find("not finished"), std::string::npos);
    const int money = race.tw.store.GetInt(SaveKeys::kCurrentMoney);
    EXPECT_EQ(money, race.tw.store.GetInt(SaveKeys::kGeneralMoneyFinal));
    EXPECT_TRUE(won ? money >= 200 : money == 40) << money;
    race.Seconds(2.0f);
    EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentMoney), money);
}
