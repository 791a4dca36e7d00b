/*
 * Sets up and drives a complete race in memory, so that a test can step it frame by frame and look
 * at the result. The RaceScene constructor fills the catalogue, the store and the build list;
 * Load() then has the world call Build(), which makes the scene objects, and looks up the
 * managers. The accessors go through those managers, so Load() must come first, and RunUntilCars()
 * before a car is touched. Car templates, pictures and the sound clip are shared by the whole
 * process, while the world and its store belong to one RaceScene.
 */
#pragma once
// A small race scene built in code, for the race controller's tests.
//
// The build list is: 0 "Consent" (empty), 1 to 3 race scenes, 4 "Menu" (empty). Each race scene
// holds a UIManager with every race widget, a GameManager with two spawn points 4 apart
// (player at x = -2, opponent at x = +2, both facing +Z), a camera, a first road piece at the
// origin, and the road template. The catalogue "GameAssets" carries two tiny car templates:
// car A (carId "fixtureA", model facing the strip) and car B (carId "fixtureB", model turned by
// a rotation offset of 90 degrees), as player cars {A, B} and as the opponent ladder {B, A}.
//
//   RaceScene race;            // a fresh world, seeded draws, a fresh catalogue
//   race.Load();               // builds race scene 1
//   race.RunUntilCars();       // the pre-race wait is over: both cars stand at the line
//
// Every RaceScene owns its own TestWorld, so a test may make one per table case.

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/SaveKeys.h"
#include "data/SpawnPoint.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MathUtil.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "race/GameManager.h"
#include "support/TestWorld.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace race_fixture
{
// Pictures and sounds live for the whole test run, like packaged assets.
inline Texture* Picture(const std::string& name)
{
    // Holding pointers keeps each Texture at a fixed address while the vector grows. The same name
    // gives the same pointer on every call, so pictures can be compared by address.
    static std::vector<std::unique_ptr<Texture>> pictures;
    for (const auto& p : pictures)
        if (p->name == name)
            return p.get();
    pictures.push_back(std::make_unique<Texture>());
    pictures.back()->name = name;
    pictures.back()->width = pictures.back()->height = 1;
    pictures.back()->pixels = {255, 255, 255, 255};
    return pictures.back().get();
}

inline AudioClip* EngineClip()
{
    static AudioClip clip;
    // Filled on the first call only; later calls return the same silent clip.
    if (clip.samples.empty())
    {
        clip.name = "fixture engine";
        clip.samples.assign(441, 0);
    }
    return &clip;
}

// Each call adds a new set of objects to the template library, so cars are made once, through
// FixtureTemplates(), and not per scene. The returned pointer is the component on the template's
// root.
inline CarController* MakeCarTemplate(const std::string& name, const std::string& carId, float rotationOffset)
{
    GameObject* root = Templates().CreateTemplate(name);
    CarController* car = root->AddComponent<CarController>();
    car->carId = carId;
    car->rotationOffset = rotationOffset;
    car->rotationPart = Templates().CreateTemplate("Body", root);
    car->brakeLights = Templates().CreateTemplate("Brake Lights", root);
    car->nitroExhaustEffect = Templates().CreateTemplate("Nitro Exhaust", root);
    AudioSource* engine = Templates().CreateTemplate("Engine", root)->AddComponent<AudioSource>();
    engine->volume = 0.8f;
    car->engineAudioSource = engine;
    car->engineAudioClip = EngineClip();
    car->carImage = Picture(name + " marker");
    RawImage* avatar = Templates().CreateTemplate("Avatar", root)->AddComponent<RawImage>();
    // This name differs from the catalogue's avatar names, so a test can tell the template's
    // picture from one put in its place.
    avatar->texture = Picture(name + " template avatar");
    car->avatarPlaceholder = avatar;
    car->nicknamePlaceholder = Templates().CreateTemplate("Nickname", root)->AddComponent<Text>();
    return car;
}

// Non-owning pointers into the template library. Without the trailing underscore the type would
// hide the Templates() function inside this namespace.
struct Templates_
{
    CarController* carA = nullptr;
    CarController* carB = nullptr;
    GameObject* road = nullptr;
};

// Made once per test run: the template library lives for the whole run.
inline const Templates_& FixtureTemplates()
{
    // The lambda runs at the first call and never again, so later scenes get the same three
    // pointers. A test that changes a template changes it for the scenes after it too.
    static const Templates_ t = []
    {
        Templates_ made;
        made.carA = MakeCarTemplate("Fixture Car A", "fixtureA", 0.0f);
        made.carB = MakeCarTemplate("Fixture Car B", "fixtureB", 90.0f);
        made.road = Templates().CreateTemplate("Fixture Road");
        return made;
    }();
    return t;
}

// The car must not be null, as its carId is read to serve as the entry's name too. The avatar may
// be null, as it is for the player's cars.
inline GameHelper::Car Entry(CarController* car, Texture* avatar)
{
    GameHelper::Car entry;
    entry.carController = car;
    entry.avatar = avatar;
    entry.name = car->carId;
    return entry;
}
}   // namespace race_fixture

// What a race scene is built with.
struct RaceSetup
{
    GameHelper::RoadType roadType = GameHelper::RoadType::AutoGeneration;
    bool roadPrefabs = true;
    // When false, the manager's two spawn point fields keep the values GameManager starts with.
    bool spawnPoints = true;
    // When false, no UIManager is built, so Display(), Results() and Slip() must not be called.
    bool uiManager = true;
    // World units, not metres: RaceRecordsTest uses 245.6638 for a quarter mile, about 402.3 m, so
    // one unit is about 1.64 m.
    float finishFlagDistance = 100.0f;
    // SetManually scenes: the finish object already in the scene, at this position.
    glm::vec3 manualFlagPosition{-2.0f, 0.0f, 80.0f};
};

class RaceScene
{
public:
    // Both indices are positions in the constructor's build list, so adding or moving an entry
    // there means changing them too.
    static constexpr int kRaceIndex = 1;
    static constexpr int kMenuIndex = 4;

    // No scene is loaded here. A test can still change setup, the catalogue or the store before it
    // calls Load().
    explicit RaceScene(RaceSetup raceSetup = {}, uint32_t seed = 1) : setup(raceSetup)
    {
        // Log, audio and random draws are process-wide, so a previous test's state is reset here.
        // Clearing the log lets Logged() and LogCount() start from nothing.
        SetLogQuiet(true);
        ClearRecentLog();
        SetAudioPaused(false);
        // The same seed repeats the same draws, which lets a test replay one race several times
        // and compare the runs frame by frame.
        TheRandom().Seed(seed);

        const race_fixture::Templates_& t = race_fixture::FixtureTemplates();
        auto catalogue = std::make_unique<GameAssets>();
        catalogue->carsList = {race_fixture::Entry(t.carA, nullptr), race_fixture::Entry(t.carB, nullptr)};
        catalogue->opponentCarsList = {race_fixture::Entry(t.carB, race_fixture::Picture("rival avatar 0")),
                                       race_fixture::Entry(t.carA, race_fixture::Picture("rival avatar 1"))};
        catalogue->avatarsList = {race_fixture::Picture("avatar 0"), race_fixture::Picture("avatar 1")};
        *catalogue->scoreValues = {100, 20, 50, 25, 10, 2};
        *catalogue->moneyValues = {200, 40, 100, 50, 20, 3};
        // The levels join without a gap: each upper limit, 100 and then 300, is the next level's
        // lower limit.
        catalogue->levels.resize(3);
        catalogue->levels[0].limits = {0.0f, 100.0f};
        catalogue->levels[1].limits = {100.0f, 300.0f};
        catalogue->levels[2].limits = {300.0f, 1000.0f};
        // The resource registry takes ownership; assets is only a pointer for tests to read or
        // adjust the catalogue.
        assets = TheResources().Add(GameAssets::kResourceName, std::move(catalogue));

        tw.store.SetString(SaveKeys::kNickname, "Ace");

        // All three race scenes share one builder. It reads setup when a scene is loaded, not when
        // the list is made.
        auto build = [this]
        {
            Build();
        };
        tw.world.SetBuildList(
            {{"Consent", {}}, {"Race 1", build}, {"Race 2", build}, {"Race 3", build}, {"Menu", {}}});
    }

    ~RaceScene()
    {
        // Scene objects go while the other members still exist. The audio flag is reset
        // afterwards, so a test that ends in a paused race does not leave the next one paused.
        tw.world.Clear();
        SetAudioPaused(false);
    }

    // The build list holds a lambda with this object's address; a copy's world would build into
    // the original.
    RaceScene(const RaceScene&) = delete;
    RaceScene& operator=(const RaceScene&) = delete;

    // gm and ui are looked up after the build because Build() creates both objects. Only this
    // method refreshes them, so pointers and references taken from an earlier load must not be
    // used after a new one.
    void Load(int buildIndex = kRaceIndex)
    {
        tw.world.LoadSceneNow(buildIndex);
        gm = tw.world.FindObjectOfType<GameManager>();
        ui = tw.world.FindObjectOfType<UIManager>();
    }

    void Frames(int n) { tw.RunFrames(n); }
    // Counts 60 frames to the second, rounded to the nearest frame: 3.0 gives 180, and 0.51 gives
    // 30.6, so 31.
    void Seconds(float s) { tw.RunFrames(static_cast<int>(std::lround(s * 60.0f))); }

    // Runs frames until the condition holds; false when it did not within maxSeconds.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds)
    {
        // The condition is checked before each frame, so one that already holds costs no frame. A
        // limit of 6 seconds allows 360 frames, and the check after the loop sees the result of
        // the last one.
        for (int i = 0; i < static_cast<int>(maxSeconds * 60.0f); ++i)
        {
            if (done())
                return true;
            tw.RunFrames(1);
        }
        return done();
    }
    // Needs a loaded race scene, as gm is followed unchecked. Check the result before using
    // Player() or Opponent(): on false at least one car is missing.
    bool RunUntilCars()
    {
        return RunUntil(
            [this] { return gm->playerController != nullptr && gm->opponentController != nullptr; }, 6.0f);
    }
    // Tests call this straight after Load(), so its 720 frames have to cover the pre-race wait as
    // well as the countdown.
    bool RunUntilStarted()
    {
        return RunUntil([this] { return gm->gameStarted; }, 12.0f);
    }

    // Follows the pointer without a check, so it is valid only once the cars exist.
    CarController& Player() const { return *gm->playerController; }
    CarController& Opponent() const { return *gm->opponentController; }
    GameUI& Display() const { return ui->inGameUI.gameUI; }
    GameOver& Results() const { return ui->inGameUI.gameOver; }
    TimeSlipScreen& Slip() const { return ui->inGameUI.timeSlip; }

    // Each lane's finish point (AutoGeneration): the spawn point moved forward by the race length.
    glm::vec3 PlayerFinish() const { return {-2.0f, 0.0f, setup.finishFlagDistance}; }
    // The x of both finish points repeats the spawn positions in Build(); change them together.
    // Neither point follows manualFlagPosition.
    glm::vec3 OpponentFinish() const { return {2.0f, 0.0f, setup.finishFlagDistance}; }
    // Puts a car in its lane, this far before its finish point.
    void PlaceBeforeFinish(CarController& car, const glm::vec3& finish, float distance) const
    {
        // Only z is reduced: 1.5 before a finish at z = 100 gives z = 98.5. The x and y come from
        // the finish point, so that argument picks the lane, not the car. The race reacts when the
        // next frame runs.
        car.transform().SetPosition(finish - glm::vec3(0.0f, 0.0f, distance));
    }

    // A null widget counts as not shown, and so does an active widget inside a hidden panel.
    bool Shown(const Component* widget) const { return widget && widget->gameObject().ActiveInHierarchy(); }
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : RecentLogLines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int LogCount(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : RecentLogLines())
            if (line.find(part) != std::string::npos)
                ++n;
        return n;
    }
    std::vector<GameObject*> RoadPieces() const
    {
        std::vector<GameObject*> pieces;
        // Without a live road controller the list is empty instead of a dead object being
        // followed.
        if (IsLive(gm->roadController))
            for (GameObject* child : gm->roadController->Children())
                pieces.push_back(child);
        return pieces;
    }

    // Read by Build() and by the finish points. Changing the distance after Load() moves
    // PlayerFinish() but not the race already built.
    RaceSetup setup;
    TestWorld tw;
    GameAssets* assets = nullptr;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    GameObject* firstRoad = nullptr;
    GameObject* camera = nullptr;
    // Set only in SetManually scenes; null until one is built.
    GameObject* manualFlag = nullptr;

private:
    GameObject* Object(const std::string& name, GameObject* parent, bool stretch = false)
    {
        GameObject* o = tw.world.CreateObject(name, parent);
        RectTransform* rt = o->AddComponent<RectTransform>();
        if (stretch)
        {
            // Anchors on opposite corners with no size difference make the object fill its parent.
            // Stretched objects take no grid slot.
            rt->anchorMin = {0.0f, 0.0f};
            rt->anchorMax = {1.0f, 1.0f};
            rt->sizeDelta = {0.0f, 0.0f};
        }
        else
        {
            // Widgets on a grid, so none covers another when the pointer aims at it.
            rt->sizeDelta = {60.0f, 30.0f};
            // Sixteen columns, 70 apart and 40 between rows, leave a gap of 10 around widgets of
            // 60 by 30. Slot 17 is column 1 of row 1: x = -560 + 70 = -490, y = -320 + 40 = -280.
            rt->anchoredPosition = {-560.0f + 70.0f * static_cast<float>(slot % 16),
                                    -320.0f + 40.0f * static_cast<float>(slot / 16)};
            ++slot;
        }
        return o;
    }
    template<class W>
    W* Widget(const std::string& name, GameObject* parent)
    {
        return Object(name, parent)->AddComponent<W>();
    }

    void Build()
    {
        // Starting again at zero gives each load the same layout; otherwise a second Load() would
        // carry on where the first stopped.
        slot = 0;
        World& w = tw.world;
        if (setup.uiManager)
        {
            UIManager* m = w.CreateObject("UI Manager")->AddComponent<UIManager>();
            // Each panel below fills this canvas, so grid positions mean the same place in each of
            // them and the slots can run on from panel to panel.
            GameObject* canvas = Object("Canvas", nullptr, true);

            GameUI& g = m->inGameUI.gameUI;
            g.mainObject = Object("GameUI", canvas, true);
            g.nitrometerArrow = Widget<RawImage>("nitrometerArrow", g.mainObject);
            g.speedometerArrow = Widget<RawImage>("speedometerArrow", g.mainObject);
            g.tachometerArrow = Widget<RawImage>("tachometerArrow", g.mainObject);
            g.roadPlaceholder = Widget<RawImage>("roadPlaceholder", g.mainObject);
            RectTransform* road = g.roadPlaceholder->gameObject().GetComponent<RectTransform>();
            road->sizeDelta = {400.0f, 20.0f};
            // Moved off the grid: rows start at y = -320 and climb 40 for every 16 widgets, so y =
            // 300 is far above those in use.
            road->anchoredPosition = {10.0f, 300.0f};
            g.playerCarPlaceholder = Widget<RawImage>("playerCarPlaceholder", g.mainObject);
            g.opponentCarPlaceholder = Widget<RawImage>("opponentCarPlaceholder", g.mainObject);
            for (RawImage* marker : {g.playerCarPlaceholder, g.opponentCarPlaceholder})
                marker->gameObject().GetComponent<RectTransform>()->sizeDelta = {20.0f, 20.0f};
            g.currentGearText = Widget<Text>("currentGearText", g.mainObject);
            g.countdownText = Widget<Text>("countdownText", g.mainObject);
            g.gamePopUp = Widget<Text>("gamePopUp", g.mainObject);
            g.nextGearButton = Widget<Button>("nextGearButton", g.mainObject);
            g.previousGearButton = Widget<Button>("previousGearButton", g.mainObject);
            g.useNitroButton = Widget<Button>("useNitroButton", g.mainObject);
            g.pauseButton = Widget<Button>("pauseButton", g.mainObject);
            g.gasButton = Widget<Button>("gasButton", g.mainObject);
            g.shiftLight = Widget<RawImage>("shiftLight", g.mainObject);

            GameOver& r = m->inGameUI.gameOver;
            r.mainObject = Object("GameOver", canvas, true);
            r.result = Widget<Text>("result", r.mainObject);
            r.firstPlayerStats = Widget<Text>("firstPlayerStats", r.mainObject);
            r.secondPlayerStats = Widget<Text>("secondPlayerStats", r.mainObject);
            r.generalRaceProfit = Widget<Text>("generalRaceProfit", r.mainObject);
            r.newLevelPopup = Widget<Text>("newLevelPopup", r.mainObject);
            r.raceProfit = Widget<Text>("raceProfit", r.mainObject);
            r.perfectStart = Widget<Text>("perfectStart", r.mainObject);
            r.perfectShifts = Widget<Text>("perfectShifts", r.mainObject);
            r.distanceBonus = Widget<Text>("distanceBonus", r.mainObject);
            r.ladderComplete = Widget<Text>("ladderComplete", r.mainObject);
            r.firstPlayerBackground = Widget<RawImage>("firstPlayerBackground", r.mainObject);
            r.secondPlayerBackground = Widget<RawImage>("secondPlayerBackground", r.mainObject);
            r.firstPlayerAvatarPlaceholder = Widget<RawImage>("firstPlayerAvatarPlaceholder", r.mainObject);
            r.secondPlayerAvatarPlaceholder = Widget<RawImage>("secondPlayerAvatarPlaceholder", r.mainObject);
            r.currentPlayerHighlight = {1.0f, 0.8f, 0.0f, 1.0f};
            r.exit = Widget<Button>("exit", r.mainObject);
            r.restart = Widget<Button>("restart", r.mainObject);
            r.timeSlipButton = Widget<Button>("timeSlipButton", r.mainObject);

            Pause& p = m->inGameUI.pauseMenu;
            p.mainObject = Object("Pause", canvas, true);
            p.exitButton = Widget<Button>("exitButton", p.mainObject);
            p.resumeButton = Widget<Button>("resumeButton", p.mainObject);

            TimeSlipScreen& slip = m->inGameUI.timeSlip;
            slip.mainObject = Object("TimeSlip", canvas, true);
            slip.title = Widget<Text>("title", slip.mainObject);
            slip.labels = Widget<Text>("labels", slip.mainObject);
            slip.playerColumn = Widget<Text>("playerColumn", slip.mainObject);
            slip.opponentColumn = Widget<Text>("opponentColumn", slip.mainObject);
            slip.margin = Widget<Text>("margin", slip.mainObject);
            slip.strip = Widget<Text>("strip", slip.mainObject);
            // The field takes the object itself, so Object() is used instead of Widget(). Its slot
            // gives only the position, as the size is replaced next.
            slip.chart = Object("chart", slip.mainObject);
            slip.chart->GetComponent<RectTransform>()->sizeDelta = {640.0f, 480.0f};
            slip.backButton = Widget<Button>("backButton", slip.mainObject);

            PreGameTimer& t = m->inGameUI.preGameTimer;
            t.mainObject = Object("PreGameTimer", canvas, true);
            t.status = Widget<Text>("status", t.mainObject);
            t.timer = Widget<Text>("timer", t.mainObject);
            t.distance = Widget<Text>("distance", t.mainObject);
            t.rival = Widget<Text>("rival", t.mainObject);
            // The pause panel has an object of the same name, so a lookup by name alone cannot
            // tell the two apart; go through the panel's field.
            t.exitButton = Widget<Button>("exitButton", t.mainObject);
        }

        // The fields below are set within this one build call, before Load() returns and a test
        // can run a frame.
        GameManager* manager = w.CreateObject("Game Manager")->AddComponent<GameManager>();
        if (setup.spawnPoints)
        {
            GameObject* playerSpawn = w.CreateObject("Player Spawn");
            playerSpawn->transform.SetPosition({-2.0f, 0.0f, 0.0f});
            manager->playerSpawnPoint = playerSpawn->AddComponent<SpawnPoint>();
            GameObject* opponentSpawn = w.CreateObject("Opponent Spawn");
            opponentSpawn->transform.SetPosition({2.0f, 0.0f, 0.0f});
            manager->opponentSpawnPoint = opponentSpawn->AddComponent<SpawnPoint>();
        }
        camera = w.CreateObject("Main Camera");
        // Midway between the lanes, 3 up and 6 behind the start line.
        camera->transform.SetPosition({0.0f, 3.0f, -6.0f});
        manager->mainCamera = camera->AddComponent<Camera>();
        manager->roadType = setup.roadType;
        firstRoad = w.CreateObject("Road 0");
        // With a single piece in the scene, the first is also the last.
        manager->lastRoadPart = firstRoad;
        // A list of one leaves nothing to choose between, so the seed has no effect on which
        // template is used.
        if (setup.roadPrefabs)
            manager->roadPrefabs = {race_fixture::FixtureTemplates().road};
        manager->finishFlagDistance = setup.finishFlagDistance;
        manager->roadImage = race_fixture::Picture("strip");
        // In other scenes the manager's finishFlag is left alone. By default this flag stands at z
        // = 80, while PlayerFinish() still gives z = 100.
        if (setup.roadType == GameHelper::RoadType::SetManually)
        {
            manualFlag = w.CreateObject("Finish Flag");
            manualFlag->transform.SetPosition(setup.manualFlagPosition);
            manager->finishFlag = manualFlag;
        }
    }

    int slot = 0;
};
