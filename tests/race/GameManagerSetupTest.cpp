// The race controller's creation wiring, scene start, pre-race wait and the placing of cars,
// road and finish.

#include "race/RaceFixture.h"

#include "platform/Ads.h"
#include "platform/MathUtil.h"
#include "services/InterstitialAdManager.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Compares by the length of the difference, so the tolerance covers all three axes together and
// not each one separately.
bool Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f)
{
    return glm::length(a - b) < eps;
}
// A quaternion and its negative describe the same rotation, hence the absolute value of the dot
// product: (1, 0, 0, 0) against (-1, 0, 0, 0) gives -1, which counts as equal. Both inputs must
// have unit length for the comparison with 1 to mean anything.
bool SameRotation(const glm::quat& a, const glm::quat& b)
{
    return std::fabs(std::fabs(glm::dot(a, b)) - 1.0f) < 1e-4f;
}
}   // namespace

// No frame is run after Load, so what is checked here must be in place as soon as the controller
// has been created, ahead of the scene start.
TEST(GameManagerSetup, CreationFindsPanelsAndCatalogueAndShowsOnlyThePreRacePanel)
{
    RaceScene race;
    race.Load();
    GameManager& gm = *race.gm;

    EXPECT_EQ(gm.currentUIManager, race.ui);
    EXPECT_EQ(gm.gameAssets, race.assets);
    EXPECT_TRUE(race.Shown(race.ui->inGameUI.preGameTimer.status));
    EXPECT_TRUE(race.Shown(race.ui->inGameUI.preGameTimer.exitButton));
    EXPECT_FALSE(race.Display().mainObject->ActiveSelf());
    EXPECT_FALSE(race.Results().mainObject->ActiveSelf());
    EXPECT_FALSE(race.ui->inGameUI.pauseMenu.mainObject->ActiveSelf());
    EXPECT_EQ(race.Display().roadPlaceholder->texture, race_fixture::Picture("strip"));

    // Every race button is bound once; the gas button gets a press-and-release trigger instead.
    for (Button* button :
         {race.Display().nextGearButton, race.Display().previousGearButton, race.Display().useNitroButton,
          race.Display().pauseButton, race.ui->inGameUI.pauseMenu.resumeButton,
          race.ui->inGameUI.pauseMenu.exitButton, race.Results().exit, race.Results().restart,
          race.ui->inGameUI.preGameTimer.exitButton})
        EXPECT_EQ(button->onClick.ListenerCount(), 1u) << button->gameObject().name;
    // Gas is held rather than clicked, so it needs separate events for press and release. A click
    // listener beside them would handle the same touch twice.
    EXPECT_EQ(race.Display().gasButton->onClick.ListenerCount(), 0u);
    EventTrigger* gas = race.Display().gasButton->gameObject().GetComponent<EventTrigger>();
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(gas->onPointerDown.ListenerCount(), 1u);
    EXPECT_EQ(gas->onPointerUp.ListenerCount(), 1u);
}

TEST(GameManagerSetup, WithoutUIManagerInTheSceneTheTemplateIsUsedOrNothingIsBound)
{
    // Templates live in a registry that outlasts the scene. The entry is remembered here and put
    // back at the end, so that later tests find it unchanged.
    GameObject* const previous = TheResources().FindTemplate(UIManager::kTemplateName);
    {
        RaceScene race(RaceSetup{.uiManager = false});
        // An empty entry takes away the fallback as well, leaving the controller with no UI
        // manager from the scene or from a template.
        TheResources().AddTemplate(UIManager::kTemplateName, nullptr);
        race.Load();
        EXPECT_EQ(race.gm->currentUIManager, nullptr);
        EXPECT_EQ(race.gm->gameAssets, race.assets);   // the catalogue is still loaded
        EXPECT_TRUE(race.Logged("No UIManager"));
        // Six seconds outlast the drawn wait, which is no more than 5, so the load would have
        // happened by now if it were possible.
        race.Seconds(6.0f);   // the race cannot run, and nothing breaks
        EXPECT_EQ(race.gm->playerController, nullptr);
        EXPECT_FALSE(race.gm->gameStarted);
    }
    {
        // Here the template exists before the scene is set up, and it carries a bare UIManager
        // without panels.
        GameObject* uiTemplate = Templates().CreateTemplate("Fixture UI Manager");
        uiTemplate->AddComponent<UIManager>();
        TheResources().AddTemplate(UIManager::kTemplateName, uiTemplate);
        RaceScene race(RaceSetup{.uiManager = false});
        race.Load();
        ASSERT_NE(race.gm->currentUIManager, nullptr);
        // The controller must hold a copy made from the template. Using the template itself would
        // let one race change what later scenes are built from.
        EXPECT_FALSE(race.gm->currentUIManager->gameObject().IsTemplate());
    }
    TheResources().AddTemplate(UIManager::kTemplateName, previous);
}

TEST(GameManagerSetup, SceneStartDrawsTheOpponentNameThenTheWaitAndRequestsAnAdvert)
{
    for (uint32_t seed : {1u, 99u, 2024u})
    {
        RaceScene race({}, seed);
        // A leftover speed from an earlier race; the scene start has to reset it to 0.
        race.tw.store.SetInt(SaveKeys::kCurrentSpeed, 57);
        SetAdsSimulation(AdsSimulation{0.0, -1.0, {}});
        // The advert log is shared between tests, so it is emptied first to make the count of one
        // request below meaningful.
        ClearAdsLog();
        GameObject* ads = race.tw.world.CreateObject("Ads");
        ads->AddComponent<InterstitialAdManager>()->intersticialID = "fixture-unit";
        race.Load();
        // Load covers creation; the name, the wait and the advert request belong to the scene
        // start, which needs this first frame.
        race.Frames(1);

        // A second generator with the same seed repeats the controller's draws. The order matters:
        // the name is drawn first and the wait second, and an extra draw before or between them
        // would change the expected values.
        Random expected(seed);
        const int n = expected.Range(222, 9999);
        const int wait = expected.Range(1, 5);
        const std::string name = "Player" + std::to_string(n);
        EXPECT_EQ(race.tw.store.GetString(SaveKeys::kOpponentNickname), name) << seed;
        EXPECT_EQ(race.gm->opponentName, name);
        EXPECT_EQ(race.gm->numRandomStart, wait);
        // The default of -1 tells a stored 0 from a key that is absent.
        EXPECT_EQ(race.tw.store.GetInt(SaveKeys::kCurrentSpeed, -1), 0);
        ASSERT_NE(race.gm->tempCarTransform, nullptr);
        EXPECT_EQ(race.gm->tempCarTransform->name, "temp");
        ASSERT_NE(race.gm->roadController, nullptr);
        EXPECT_EQ(race.gm->roadController->name, "Road Controller");
        ASSERT_EQ(AdsLog().size(), 1u);
        EXPECT_EQ(AdsLog()[0].adUnitId, "fixture-unit");
        // The scene is cleared while the simulated adverts are still set up; only then are the
        // shared settings and log returned to their initial state for the next seed.
        race.tw.world.Clear();
        SetAdsSimulation(AdsSimulation{});
        ClearAdsLog();
    }
}

TEST(GameManagerSetup, PreRaceWaitCountsWholeSecondsThenLoadsTheRace)
{
    RaceScene race;
    race.Load();
    race.Frames(1);
    // Replaces the random wait. This has to follow the first frame, since the scene start draws
    // the number there and would overwrite an earlier value.
    race.gm->numRandomStart = 3;
    // A set reduces about 180 frames of text to the distinct values, which shows that the timer
    // has two digits, skips no second and goes no further than 3.
    std::set<std::string> timerTexts;
    int frames = 1;
    // The frame limit ends the loop if the race is never loaded; a wait of 3 s needs fewer than
    // half of the 400.
    while (race.gm->playerController == nullptr && frames < 400)
    {
        EXPECT_EQ(race.ui->inGameUI.preGameTimer.status->text, "Finding an opponent...");
        timerTexts.insert(race.ui->inGameUI.preGameTimer.timer->text);
        race.Frames(1);
        ++frames;
    }
    EXPECT_EQ(timerTexts, (std::set<std::string>{"00", "01", "02", "03"}));
    // The load comes in the first frame with more than 3 s counted: frame 181 of 1/60 s.
    EXPECT_GT(race.gm->findPlayersTimer, 3.0f);
    // Taking one frame off again must lead back to 3 s or less, which proves that the load was not
    // late. The extra 1e-4 absorbs the error of adding up many float steps.
    EXPECT_LT(race.gm->findPlayersTimer - 1.0f / 60.0f, 3.0f + 1e-4f);
}

TEST(GameManagerSetup, LoadGamePlacesBothCarsWithTheirLabelsStatisticsAndMarkers)
{
    RaceScene race;
    Store& store = race.tw.store;
    store.SetInt(SaveKeys::kCurrentCarIndex, 0);
    store.SetInt(SaveKeys::kCurrentOpponent, 0);
    // Unusual values stored under car A's id, so that a match on either car can come only from the
    // saved statistics and not from the car's own figures.
    store.SetInt(SaveKeys::CarStatisticKey("fixtureA", SaveKeys::kSpeed), 333);
    store.SetInt(SaveKeys::CarStatisticKey("fixtureA", SaveKeys::kMass), 900);
    race.Load();
    // Recorded before the camera is attached to the player's car: the change of parent must not
    // move it in the world.
    const glm::vec3 cameraWorld = race.camera->transform.Position();
    ASSERT_TRUE(race.RunUntilCars());
    GameManager& gm = *race.gm;
    CarController& player = race.Player();
    CarController& opponent = race.Opponent();

    // The player: car A at its spawn point facing the strip, its floating labels hidden.
    EXPECT_EQ(player.carId, "fixtureA");
    EXPECT_TRUE(Near(player.transform().Position(), {-2.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(SameRotation(player.transform().Rotation(), glm::quat(1, 0, 0, 0)));
    EXPECT_TRUE(Near(player.drivingDirection, kWorldForward));
    EXPECT_EQ(player.gameManager, &gm);
    EXPECT_FALSE(player.ai);
    EXPECT_FALSE(player.avatarPlaceholder->gameObject().ActiveSelf());
    EXPECT_FALSE(player.nicknamePlaceholder->gameObject().ActiveSelf());
    EXPECT_EQ(player.carInfo.MaxSpeed, 333);
    EXPECT_EQ(player.carInfo.Mass, 900);
    EXPECT_EQ(gm.playerCar, &player.gameObject());

    // The opponent: the first rung of the ladder (car B, whose model is turned by 90 degrees),
    // placed at minus its offset so that its corrected frame faces the strip.
    EXPECT_EQ(opponent.carId, "fixtureB");
    EXPECT_TRUE(Near(opponent.transform().Position(), {2.0f, 0.0f, 0.0f}));
    // The model's own turn of 90 degrees is cancelled by -90, which is why its raw rotation is not
    // identity although it faces the strip.
    EXPECT_TRUE(SameRotation(opponent.transform().Rotation(), AngleAxis(-90.0f, kWorldUp)));
    EXPECT_TRUE(opponent.ai);
    EXPECT_EQ(opponent.gameManager, &gm);
    EXPECT_TRUE(Near(opponent.drivingDirection, kWorldForward));
    EXPECT_EQ(opponent.carInfo.MaxSpeed, 333);   // the player's stored statistics
    EXPECT_EQ(gm.opponentCar, &opponent.gameObject());
    // A fresh controller has -1 here; placing the opponent sets it to 0.
    EXPECT_EQ(gm.opponentTime, 0.0f);
    EXPECT_EQ(opponent.avatarPlaceholder->texture, race_fixture::Picture("rival avatar 0"));
    EXPECT_EQ(gm.opponentAvatar, race_fixture::Picture("rival avatar 0"));
    const std::string nickname = race.tw.store.GetString(SaveKeys::kOpponentNickname);
    EXPECT_EQ(opponent.nicknamePlaceholder->text, nickname);
    EXPECT_EQ(gm.opponentName, nickname);
    EXPECT_TRUE(race.Logged(nickname));

    // The race length, each car's distance to its own finish point, markers and camera.
    EXPECT_FLOAT_EQ(gm.raceTrackLenght, 100.0f);
    // Each car is measured to the finish in its own lane. Against the other lane's point, 4 units
    // aside, the distance would be the root of 100 x 100 + 4 x 4, about 100.08, and would miss the
    // tolerance.
    EXPECT_NEAR(gm.startPlayerDistance, 100.0f, 1e-3f);
    EXPECT_NEAR(gm.startOpponentDistance, 100.0f, 1e-3f);
    EXPECT_EQ(race.Display().playerCarPlaceholder->texture, player.carImage);
    EXPECT_EQ(race.Display().opponentCarPlaceholder->texture, opponent.carImage);
    EXPECT_EQ(race.camera->Parent(), &player.gameObject());
    EXPECT_TRUE(Near(race.camera->transform.Position(), cameraWorld));

    // The panels: the race display without its pop-up.
    EXPECT_FALSE(race.ui->inGameUI.preGameTimer.mainObject->ActiveSelf());
    EXPECT_TRUE(race.Shown(race.Display().countdownText));
    EXPECT_TRUE(race.Shown(race.Display().gasButton));
    EXPECT_FALSE(race.Shown(race.Display().gamePopUp));
}

TEST(GameManagerSetup, RoadPiecesFollowTheStripAndTheFinishLineMarksTheRaceLength)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    // LoadGame lays two pieces after the scene's first one and the finish line.
    std::vector<GameObject*> pieces = race.RoadPieces();
    // RoadPieces leaves out the scene's own first piece at 0, so the two found lie one and two
    // lengths of 27 along the strip: 27 and 54.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(Near(pieces[0]->transform.Position(), {0.0f, 0.0f, 27.0f}));
    EXPECT_TRUE(Near(pieces[1]->transform.Position(), {0.0f, 0.0f, 54.0f}));
    GameObject* line = race.tw.world.Find("Finish Line");
    ASSERT_NE(line, nullptr);
    // The line lies in the player's lane, x = -2, at 100 from the spawn point.
    EXPECT_TRUE(Near(line->transform.Position(), {-2.0f, 0.0f, 100.0f}));
    EXPECT_TRUE(SameRotation(line->transform.Rotation(), glm::quat(1, 0, 0, 0)));

    // The leading car is within three pieces of the last one: four more, then no more until it
    // comes near again.
    race.Frames(1);
    // The last piece is 54 ahead of the cars, under the limit of 3 x 27 = 81, so four are added
    // and the end moves to 54 + 4 x 27 = 162. That is beyond 81, so the following frames add none.
    EXPECT_EQ(race.RoadPieces().size(), 6u);
    race.Frames(10);
    EXPECT_EQ(race.RoadPieces().size(), 6u);
    EXPECT_TRUE(Near(race.gm->lastRoadPart->transform.Position(), {0.0f, 0.0f, 162.0f}));
    // The opponent now stands near 90 and the last piece at 162 is only 72 ahead of it, below 81
    // again. The player is still at the start, so this also proves that the foremost car decides,
    // whichever it is.
    race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), 10.0f);   // the opponent leads
    race.Frames(1);
    EXPECT_EQ(race.RoadPieces().size(), 10u);

    // Zero and negative counts are accepted and lay nothing.
    race.gm->SpawnRoad(0);
    race.gm->SpawnRoad(-3);
    EXPECT_EQ(race.RoadPieces().size(), 10u);
}

TEST(GameManagerSetup, OpponentComesFromTheLadderOrAtRandom)
{
    struct Case
    {
        int storedOpponent;
        bool randomOpponents;
        int ladderIndex;   // -1: a random draw
    };
    // With the flag off, an index on the ladder is used directly, while one past its end or below
    // zero leads to a random draw. With the flag on, even a valid index is ignored.
    const Case cases[] = {{0, false, 0},   {1, false, 1}, {2, false, -1}, {7, false, -1},
                          {-1, false, -1}, {0, true, -1}, {1, true, -1}};
    for (const Case& c : cases)
    {
        for (uint32_t seed : {3u, 4u, 5u, 6u})
        {
            RaceScene race({}, seed);
            race.assets->randomOpponents = c.randomOpponents;
            race.tw.store.SetInt(SaveKeys::kCurrentOpponent, c.storedOpponent);
            race.Load();
            ASSERT_TRUE(race.RunUntilCars());

            int index = c.ladderIndex;
            Texture* avatar = nullptr;
            // Repeats the controller's draws from the same seed. The name and the wait come first;
            // the opponent is drawn only when the ladder does not supply one, so skipping or
            // adding a draw here would shift the ones after it.
            Random draws(seed);
            draws.Range(222, 9999);   // the opponent's name
            draws.Range(1, 5);        // the wait
            if (index < 0)
                index = draws.Range(0, 2);
            // The flag, not the draw, decides where the picture comes from. An opponent drawn
            // because the ladder is finished keeps the avatar of its own entry; only in random
            // mode is one drawn from the general list.
            if (c.randomOpponents)
                avatar = race.assets->avatarsList[static_cast<size_t>(draws.Range(0, 2))];
            else
                avatar = race.assets->opponentCarsList[static_cast<size_t>(index)].avatar;
            const std::string& expectedCar =
                race.assets->opponentCarsList[static_cast<size_t>(index)].carController->carId;
            EXPECT_EQ(race.Opponent().carId, expectedCar) << c.storedOpponent << " seed " << seed;
            EXPECT_EQ(race.gm->opponentAvatar, avatar) << c.storedOpponent << " seed " << seed;
            EXPECT_EQ(race.Opponent().avatarPlaceholder->texture, avatar);
        }
    }
}

TEST(GameManagerSetup, RandomOpponentWithoutAvatarsKeepsTheTemplatePicture)
{
    RaceScene race;
    race.assets->randomOpponents = true;
    race.assets->avatarsList.clear();
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    EXPECT_EQ(race.gm->opponentAvatar, nullptr);
    // Either car may have been drawn, so the expected picture depends on which one is racing.
    // Binding the temporary string to a const reference keeps it alive until the end of the test.
    const std::string& carName = race.Opponent().carId == "fixtureA" ? "Fixture Car A" : "Fixture Car B";
    EXPECT_EQ(race.Opponent().avatarPlaceholder->texture,
              race_fixture::Picture(carName + " template avatar"));
}

TEST(GameManagerSetup, CarIndexOutsideTheListRacesTheFirstCarAndSaysSo)
{
    struct Case
    {
        int stored;
        const char* carId;
        bool logged;
    };
    // Covers both valid indices, the first one past the end, a negative one and a distant one.
    // Only the invalid ones may be logged, so a valid choice of the first car is not mistaken for
    // the fallback.
    for (const Case c : {Case{0, "fixtureA", false}, Case{1, "fixtureB", false}, Case{2, "fixtureA", true},
                         Case{-1, "fixtureA", true}, Case{55, "fixtureA", true}})
    {
        RaceScene race;
        race.tw.store.SetInt(SaveKeys::kCurrentCarIndex, c.stored);
        race.Load();
        ASSERT_TRUE(race.RunUntilCars()) << c.stored;
        EXPECT_EQ(race.Player().carId, c.carId) << c.stored;
        EXPECT_EQ(race.Logged("\"CurrentCarIndex\" " + std::to_string(c.stored)), c.logged) << c.stored;
        // Falling back must give a race that can be driven, not just a car in place.
        EXPECT_TRUE(race.RunUntilStarted()) << c.stored;
    }
}

TEST(GameManagerSetup, EmptyCarListPlacesNoCarAndTheRaceNeverStarts)
{
    RaceScene race;
    race.assets->carsList.clear();
    race.Load();
    // Long enough for the wait of at most 5 s and for the countdown from 5 after it, so a race
    // that could start would be running by now.
    race.Seconds(12.0f);
    EXPECT_EQ(race.gm->playerController, nullptr);
    EXPECT_FALSE(race.gm->gameStarted);
    EXPECT_TRUE(race.Logged("no player cars"));
}

TEST(GameManagerSetup, EmptyRoadListLaysNoRoadAndTheRaceStillRuns)
{
    RaceScene race(RaceSetup{.roadPrefabs = false});
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    EXPECT_TRUE(race.RoadPieces().empty());
    EXPECT_NE(race.tw.world.Find("Finish Line"), nullptr);
    ASSERT_TRUE(race.RunUntilStarted());
    race.Seconds(2.0f);
    EXPECT_TRUE(race.RoadPieces().empty());
    // Two seconds were run; the margin of 0.1 leaves room for the last frame and for rounding.
    EXPECT_GT(race.gm->playerTime, 1.9f);
    // Said once, when the first road was to be laid, not every frame.
    EXPECT_EQ(race.LogCount("roadPrefabs is empty"), 1);
}

TEST(GameManagerSetup, MissingSpawnPointsPlaceNoCarButWarn)
{
    // The car list is intact here, so the missing spawn points alone keep both cars out.
    RaceScene race(RaceSetup{.spawnPoints = false});
    race.Load();
    race.Seconds(6.0f);
    EXPECT_EQ(race.gm->playerController, nullptr);
    EXPECT_EQ(race.gm->opponentController, nullptr);
    EXPECT_TRUE(
        race.Logged("There are not spawn points in the scene. Set them in the [GameManager] script."));
    // The road and the finish are laid along the player's spawn point, so without it nothing.
    EXPECT_TRUE(race.RoadPieces().empty());
    EXPECT_EQ(race.tw.world.Find("Finish Line"), nullptr);
    EXPECT_TRUE(race.Shown(race.Display().countdownText));   // LoadGame still switched the panels
}

TEST(GameManagerSetup, HandSetRoadMeasuresTheRaceToTheSceneFlag)
{
    RaceScene race(RaceSetup{.roadType = GameHelper::RoadType::SetManually});
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    // The length comes from the flag standing in the scene, 80 away, and not from the 100 used
    // when the road is generated.
    EXPECT_NEAR(race.gm->raceTrackLenght, 80.0f, 1e-3f);
    EXPECT_NEAR(race.gm->startPlayerDistance, 80.0f, 1e-3f);
    EXPECT_NEAR(race.gm->startOpponentDistance, 80.0f, 1e-3f);
    // With a generated road the first of these frames would already have added four pieces.
    race.Frames(5);
    EXPECT_TRUE(race.RoadPieces().empty());
    EXPECT_EQ(race.tw.world.Find("Finish Line"), nullptr);
}

TEST(GameManagerSetup, CorrectTransformIsOneSharedObjectFacingAlongTheStrip)
{
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    // The returned object is reused by each call, so its pose is valid only until the next one.
    // After the second call it describes the opponent, and the player's frame is gone; code that
    // needs both has to copy the first.
    GameObject* first = race.gm->GetCorrectTransform(race.Player());
    GameObject* second = race.gm->GetCorrectTransform(race.Opponent());
    EXPECT_EQ(first, second);
    EXPECT_TRUE(Near(second->transform.Position(), race.Opponent().transform().Position()));
    // Car B's model is turned by 90 degrees; its corrected frame looks down the strip.
    EXPECT_TRUE(Near(second->transform.Forward(), kWorldForward));
}
