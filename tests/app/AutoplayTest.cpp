// The autoplayer's decisions: the pure rules on their own, then the driver playing a real car on
// a small race fixture through the race display's widgets.
#include "app/Autoplay.h"

#include "car/CarController.h"
#include "data/GameHelper.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "race/GameManager.h"
#include "support/TestWorld.h"
#include "support/Widgets.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace AutoplayPolicy;

namespace
{
// With these limits a reading becomes a rev share as (y - reading) / (y - x): 50 gives (100 - 50)
// / 200 = 0.25. The shares expected in the rule tests below can be worked out the same way.
constexpr glm::vec2 kDefaultLimits{-100.0f, 100.0f};   // full revs at -100, rest at +100
}

// The order of the two limits carries the direction of the dial, so one formula serves both: with
// {90, -90} a reading of -45 gives (-90 + 45) / (-90 - 90) = 0.25. Equal limits would make the
// divisor zero, and the rule has to answer 0 there instead of dividing.
TEST(AutoplayPolicy, RevShareFollowsTheTachometerLimitsEitherWayRound)
{
    struct Case
    {
        float tacho;
        glm::vec2 limits;
        float expected;
    };
    for (const Case c :
         {Case{100, kDefaultLimits, 0.0f}, Case{-100, kDefaultLimits, 1.0f}, Case{0, kDefaultLimits, 0.5f},
          Case{50, kDefaultLimits, 0.25f}, Case{-150, kDefaultLimits, 1.0f},   // past full revs: clamped
          Case{120, kDefaultLimits, 0.0f},                                     // below rest: clamped
          Case{90, {90.0f, -90.0f}, 1.0f},                                     // a dial turning the other way
          Case{-45, {90.0f, -90.0f}, 0.25f}, Case{10, {30.0f, 30.0f}, 0.0f}})   // degenerate limits
        EXPECT_FLOAT_EQ(RevShare(c.tacho, c.limits), c.expected)
            << "tacho " << c.tacho << " limits " << c.limits.x << ", " << c.limits.y;
}

// The ends are limited to what the dial can show before they are averaged. For -120..-80 that
// gives shares 1 and 0.9, so 0.95; averaging first would aim at -100, which is full revs. A window
// wholly outside the dial shrinks to the nearer end, 1 or 0.
TEST(AutoplayPolicy, WindowMiddleIsTheMiddleOfWhatTheRevsCanReach)
{
    struct Case
    {
        glm::vec2 window;
        float expected;
    };
    for (const Case c : {Case{{-50, 50}, 0.5f}, Case{{50, -50}, 0.5f},   // either end first
                         Case{{-80, -20}, 0.75f},
                         Case{{-120, -80}, 0.95f},   // reaches past full revs: only -100..-80 counts
                         Case{{-200, -150}, 1.0f},   // wholly beyond full revs: as near as the revs go
                         Case{{150, 200}, 0.0f}})
        EXPECT_FLOAT_EQ(WindowMiddleShare(c.window, kDefaultLimits), c.expected)
            << "window " << c.window.x << ", " << c.window.y;
}

// Inside the band the reading alone does not decide: the answer repeats what the pedal is doing
// now. Reading 5 is share 0.475, within 0.4375..0.5625, so it gives false when released and true
// when held. Without that memory the pedal would flip on small movements around the middle.
TEST(AutoplayPolicy, GasOnTheLineKeepsTheRevsInABandAroundTheWindowMiddle)
{
    // Window -50..50 is shares 0.25..0.75; the band is 0.5 +- 0.0625 (angles -12.5..12.5).
    struct Case
    {
        float tacho;
        bool holding;
        bool expected;
    };
    for (const Case c : {Case{100, false, true},   // at rest: press
                         Case{20, false, true},    // below the band: press
                         Case{5, false, false},    // inside the band, not held: let it sink
                         Case{5, true, true},      // inside the band, held: keep rising
                         Case{-20, true, false},   // above the band: release
                         Case{-20, false, false}})
        EXPECT_EQ(HoldGasOnLine(c.tacho, c.holding, {-50, 50}, kDefaultLimits), c.expected)
            << "tacho " << c.tacho << (c.holding ? " held" : " released");

    // A window reaching past full revs is aimed at the middle of its reachable part (-95), not
    // at the limit where the arrow trembles.
    EXPECT_TRUE(HoldGasOnLine(-90, false, {-150, -90}, kDefaultLimits));
    // The reachable part, -100..-90, is shares 1 to 0.95 with its middle at 0.975. So -90 still
    // asks for gas although it is already the edge of the window, and -100 lets go although it is
    // inside the window.
    EXPECT_FALSE(HoldGasOnLine(-100, true, {-150, -90}, kDefaultLimits));
}

// A shift needs the revs at or past the middle, with no upper bound: in the window -90..-60 the
// middle share is 0.875, and -70 is only 0.85. The second argument of FireNitroNow says whether
// nitro was already used, so the rule itself keeps no state. The checks in gear 6 require
// kNitroGear to be 6 or lower.
TEST(AutoplayPolicy, ShiftsFromTheWindowMiddleOnAndNitroOnceInAHighGear)
{
    EXPECT_FALSE(ShiftUpNow(20, {-50, 50}, kDefaultLimits));   // revs at 40 %
    EXPECT_TRUE(ShiftUpNow(0, {-50, 50}, kDefaultLimits));     // the middle
    EXPECT_TRUE(ShiftUpNow(-30, {-50, 50}, kDefaultLimits));
    EXPECT_TRUE(ShiftUpNow(-100, {-50, 50}, kDefaultLimits));    // window missed: shift anyway
    EXPECT_FALSE(ShiftUpNow(-70, {-90, -60}, kDefaultLimits));   // middle of a late window is -75

    EXPECT_FALSE(FireNitroNow(kNitroGear - 1, false));
    EXPECT_TRUE(FireNitroNow(kNitroGear, false));
    EXPECT_TRUE(FireNitroNow(6, false));
    EXPECT_FALSE(FireNitroNow(6, true));
}

TEST(AutoplayPolicy, ResultsAlternateRestartAndExit)
{
    const std::vector<ResultsChoice> expected = {ResultsChoice::Restart, ResultsChoice::Exit,
                                                 ResultsChoice::Restart, ResultsChoice::Exit,
                                                 ResultsChoice::Restart};
    // Results screens are counted from 1, so odd numbers restart and even numbers exit. The list
    // index is one less than the screen number.
    for (int n = 1; n <= int(expected.size()); ++n)
        EXPECT_EQ(ChoiceOnResults(n), expected[n - 1]) << "results screen " << n;
}

// The order of the checks matters because the phrases contain one another. A text about the policy
// may also say "personalised", and so does "Non-personalised", so the policy is recognised first,
// then a refusal, then plain consent. Both spellings, any letter case and names without spaces
// must work, and a text with none of these words gives Unknown, not a guess.
TEST(AutoplayPolicy, ConsentButtonsAreReadFromTheirWords)
{
    struct Case
    {
        const char* text;
        ConsentButton expected;
    };
    for (const Case c : {Case{"Personalised adverts", ConsentButton::Personalised},
                         Case{"PERSONALIZED ADS", ConsentButton::Personalised},
                         Case{"PersonalizedAdsButton", ConsentButton::Personalised},
                         Case{"Non-personalised adverts", ConsentButton::NonPersonalised},
                         Case{"Non personalized ads", ConsentButton::NonPersonalised},
                         Case{"NonPersonalizedAdsButton", ConsentButton::NonPersonalised},
                         Case{"Not personalised", ConsentButton::NonPersonalised},
                         Case{"Don't personalise", ConsentButton::NonPersonalised},
                         Case{"Yes, personalise", ConsentButton::Personalised},
                         Case{"No, thank you", ConsentButton::Unknown},   // the caller reads the name next
                         Case{"Privacy policy", ConsentButton::PrivacyPolicy},
                         Case{"Read our policy on personalised adverts", ConsentButton::PrivacyPolicy},
                         Case{"OK", ConsentButton::Unknown}, Case{"", ConsentButton::Unknown}})
        EXPECT_EQ(ClassifyConsentButton(c.text), c.expected) << '"' << c.text << '"';
}

// ---------------------------------------------------------------- the driver on a race fixture

namespace
{
// A race record kept out of the world (so none of the race controller's own steps run) over a
// race display with real widgets and a real player car. The fixture plays the race controller's
// part by hand: the countdown, the start, the gear and nitro buttons.
class AutoplayRace : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr float kCountdown = 5.3f;
    static constexpr glm::vec2 kButtonSize{160, 100};

    // The order of these members is part of the setup: world and ui refer into tw, and driver is
    // built from both, so tw has to come first and driver after them. Destruction runs in reverse,
    // which takes the driver down before the world it refers to.
    TestWorld tw;
    World& world = tw.world;
    UISystem& ui = tw.InstallUI();
    GameManager race;
    UIManager* panels = nullptr;
    GameUI* display = nullptr;
    CarController* car = nullptr;
    Autoplay driver{world, ui, AutoplayOptions{}};
    // These count presses that arrived at the widgets, not decisions of the driver, so a press
    // that misses its button shows up as a missing count.
    int shiftPresses = 0;
    int nitroPresses = 0;
    int gasPresses = 0;
    // The revs, as a share of the gear's transfer speed, at every up-shift the car was asked for.
    std::vector<float> shiftShares;

    void SetUp() override
    {
        SetLogQuiet(true);
        // A physics step of 0.02 s against a frame of 1/60 s makes five steps in six frames. So
        // now and then a frame passes without a new tachometer reading, which is the situation the
        // stale-reading test below depends on.
        world.time.fixedDeltaTime = 0.02f;
        panels = world.CreateObject("UI Manager")->AddComponent<UIManager>();
        // This points into the UIManager component, so it is good for as long as that component
        // lives. The tests change windows and limits through it, and the driver sees the same
        // values by way of race.currentUIManager.
        display = &panels->inGameUI.gameUI;
        race.currentUIManager = panels;

        GameObject* canvas = StretchedWidget(world, &panels->gameObject(), "Race Display");
        display->mainObject = canvas;
        display->countdownText = world.CreateObject("Countdown", canvas)->AddComponent<Text>();
        display->currentGearText = world.CreateObject("Gear", canvas)->AddComponent<Text>();
        display->gasButton = ButtonAt(world, canvas, "Gas", {1100, 600}, kButtonSize);
        display->nextGearButton = ButtonAt(world, canvas, "Next Gear", {1100, 450}, kButtonSize);
        display->useNitroButton = ButtonAt(world, canvas, "Nitro", {180, 600}, kButtonSize);

        // The race controller's wiring of these three, standing in for its own.
        UIHelper::setButtonEvent(display->gasButton->gameObject(), race);
        GameObject& gas = display->gasButton->gameObject();
        // The counter joins the trigger that also works the pedal, so each new press adds one
        // while a long hold stays one. The trigger is used without a null check and must be on the
        // button by now, which is why this follows setButtonEvent.
        gas.GetComponent<EventTrigger>()->onPointerDown.AddListener([this] { ++gasPresses; });
        display->nextGearButton->onClick.AddPersistentListener(
            [this]
            {
                // Counted before the start check, so a press during the countdown still shows in
                // the total even though it shifts nothing. The test that expects exactly five
                // presses relies on this.
                ++shiftPresses;
                if (!race.gameStarted)
                    return;
                // The share is taken before NextTransmission, so it is measured against the gear
                // being left. Gear 6 is treated as the last one, and a press there adds no share.
                if (car->currentTransmission < 6)
                    shiftShares.push_back(car->currentSpeed / car->maxTransferSpeed);
                car->NextTransmission();
            });
        display->useNitroButton->onClick.AddPersistentListener(
            [this]
            {
                ++nitroPresses;
                if (race.gameStarted)
                    car->EnableNitro();
            });

        car = MakeCar();
        race.playerController = car;
        // The car has to be in the race record and past its scene start before a test begins. The
        // driver is not called for this frame, so the press counters are still zero afterwards.
        world.RunFrame(kFrame);   // the car's scene start
    }
    void TearDown() override { SetLogQuiet(false); }

    // Makes a new car in this test's world from a shared template. The template is a function
    // static, built on the first call and reused by later tests, so nothing belonging to one
    // fixture may be stored in it. That is why gameManager, which points at the fixture's own
    // race, is set on the copy.
    CarController* MakeCar()
    {
        static GameObject* carTemplate = []
        {
            GameObject* root = Templates().CreateTemplate("Autoplay Test Car");
            auto* c = root->AddComponent<CarController>();
            GameObject* body = Templates().CreateTemplate("Body", root);
            c->rotationPart = body;
            c->brakeLights = Templates().CreateTemplate("Brake Lights", body);
            c->nitroExhaustEffect = Templates().CreateTemplate("Nitro Flame", body);
            // The flame is switched off in the template, so a new car does not start with its
            // nitro effect showing.
            c->nitroExhaustEffect->SetActive(false);
            return root;
        }();
        CarController* made = world.Instantiate(*carTemplate)->GetComponent<CarController>();
        made->gameManager = &race;
        made->drivingDirection = {0, 0, 1};
        return made;
    }

    // The driver looks, then the frame runs: the driver's frame-start place.
    void Frame()
    {
        driver.PlayRace(race);
        world.RunFrame(kFrame);
    }

    // Runs the countdown with the driver on the gas; returns the tachometer at the start. The
    // start is judged as the race controller judges it, after the frame's physics steps.
    float Countdown()
    {
        float elapsed = 0.0f;
        while (elapsed < kCountdown)
        {
            Frame();
            elapsed += kFrame;
            // The first two seconds are left for the revs to climb from rest. After that the
            // reading is checked on every frame, so leaving the window even once during the
            // countdown fails the test, whatever the reading is at the start.
            if (elapsed >= 2.0f)
            {
                EXPECT_TRUE(GameHelper::IsBetween(car->currentTacho, display->perfectStartRange.x,
                                                  display->perfectStartRange.y))
                    << "the revs left the window at " << elapsed << " s: tachometer " << car->currentTacho;
            }
        }
        // The reading is saved before the start changes anything. The perfect start is judged on
        // this value, and the speed is set to zero just below, so a later reading would no longer
        // describe the revs on the line.
        const float tacho = car->currentTacho;
        display->gasButton->gameObject().SetActive(false);
        race.gameStarted = true;
        race.playerPerfectStart =
            GameHelper::IsBetween(tacho, display->perfectStartRange.x, display->perfectStartRange.y);
        // The speed built up on the line only stood for revs. It is cleared so that the car begins
        // its run from standstill.
        car->currentSpeed = 0.0f;
        car->startDriving = true;
        return tacho;
    }
};
}   // namespace

// The same driver is tried against a centred, a late and an early window, and against a dial with
// both pairs reversed. In that last case the window 30..-10 is shares 0.625 to about 0.458, so the
// aim is near 0.542, a reading of 10.
TEST_F(AutoplayRace, RevsIntoTheMiddleOfThePerfectStartWindowAndKeepsThemThere)
{
    struct Case
    {
        glm::vec2 window;
        glm::vec2 limits;
    };
    for (const Case c : {Case{{-50, 50}, {-100, 100}}, Case{{-90, -60}, {-100, 100}},
                         Case{{40, 70}, {-100, 100}}, Case{{30, -10}, {120, -120}}})
    {
        SCOPED_TRACE("window " + std::to_string(c.window.x) + ".." + std::to_string(c.window.y));
        display->perfectStartRange = c.window;
        display->tachometerLimits = c.limits;
        race.gameStarted = false;
        // The loop reuses one car and one race record, so the state left by the previous countdown
        // is undone by hand: the start flag, the held pedal, the speed and the hidden gas button.
        // Without the button the driver would have nothing to press in the next case.
        race.pressGas = false;
        car->currentSpeed = 0.0f;
        car->startDriving = false;
        gasPresses = 0;
        display->gasButton->gameObject().SetActive(true);

        const float tacho = Countdown();
        const float middle = (c.window.x + c.window.y) * 0.5f;
        // The tolerance is a quarter of the window's width on either side, so it tightens with the
        // window. For -90..-60 the reading must lie within 7.5 of -75, well inside the edges.
        EXPECT_NEAR(tacho, middle, std::abs(c.window.x - c.window.y) * 0.25f);
        // Held through the pedal, and let go and pressed again to stay in the window.
        EXPECT_GE(gasPresses, 2);
        // A new countdown for the next case: the driver meets a fresh race record each time.
        GameManager fresh;
        driver.PlayRace(fresh);
    }
}

TEST_F(AutoplayRace, ShiftsEveryGearInsideThePerfectShiftWindowAndFiresNitroOnce)
{
    // On the default dial this window is shares 0.8 to 0.4, so the driver should shift from 0.6
    // on, a reading of -20.
    display->perfectShiftRange = {-60, 20};
    Countdown();
    ASSERT_TRUE(race.playerPerfectStart);

    // The limit of 3600 frames is one minute of race time, so a driver that stops shifting fails
    // the gear check instead of hanging the test.
    for (int frame = 0; frame < 60 * 60 && car->currentTransmission < 6; ++frame)
        Frame();
    // Five more seconds in top gear give a surplus shift or a second nitro press time to happen,
    // so that the exact counts below can catch it.
    for (int frame = 0; frame < 60 * 5; ++frame)
        Frame();

    EXPECT_EQ(car->currentTransmission, 6);
    // Every press shifted, and every shift was perfect.
    EXPECT_EQ(shiftPresses, 5);
    // The fixture's button handlers do not touch this counter, so five here means the shifts were
    // judged perfect by the code under NextTransmission.
    EXPECT_EQ(race.perfectShifts, 5);
    EXPECT_EQ(nitroPresses, 1);
    // Depending on how long ago nitro was fired it may still be burning or be used up; both show
    // that the press took effect.
    EXPECT_TRUE(car->isNitro || car->currentNitro <= 0.0f);
}

TEST_F(AutoplayRace, ShiftsOnTheRevsOfTheGearItIsInNotOnTheLastReadingOfTheOneBefore)
{
    // The dial is read in physics steps (50 a second) and the driver looks every frame (60 a
    // second): some frames show the reading of the step before. Right after the start that is the
    // revs on the line, right after a shift the revs against the gear just left; neither may
    // start a shift, or the car lands in a gear far too high for its speed.
    for (const glm::vec2 window : {glm::vec2{-60, 20}, glm::vec2{-50, 50}, glm::vec2{-60, -100}})
    {
        SCOPED_TRACE("perfect-shift window " + std::to_string(window.x) + ".." + std::to_string(window.y));
        GameManager fresh;
        driver.PlayRace(fresh);   // the driver forgets the last race
        // A new car is simpler than resetting the old one: gear, speed and nitro all begin afresh.
        // The race record has to be pointed at the new car straight away, since the old one is
        // being destroyed.
        world.Destroy(&car->gameObject());
        car = MakeCar();
        race.playerController = car;
        race.gameStarted = race.pressGas = race.playerPerfectStart = false;
        race.perfectShifts = 0;
        display->gasButton->gameObject().SetActive(true);
        display->perfectShiftRange = window;
        shiftShares.clear();
        world.RunFrame(kFrame);   // the new car's scene start

        Countdown();
        for (int frame = 0; frame < 60 * 90 && car->currentTransmission < 6; ++frame)
            Frame();

        EXPECT_EQ(car->currentTransmission, 6);
        ASSERT_EQ(shiftShares.size(), 5u);
        EXPECT_EQ(race.perfectShifts, 5);
        // The shares come from the car's speed, not from the dial, so a shift made on a stale
        // reading cannot pass unnoticed. For the window -60..-100 the middle is 0.9, and a shift
        // below 0.88 fails. The 0.02 allows for small differences between speed and dial.
        const float middle = WindowMiddleShare(window, display->tachometerLimits);
        for (size_t i = 0; i < shiftShares.size(); ++i)
            EXPECT_GE(shiftShares[i], middle - 0.02f) << "shift from gear " << i + 1;
    }
}

// With no player car in the record the driver has to wait without touching the pedal. The 120
// frames are two seconds, the time in which a normal countdown already has the revs in the window.
TEST_F(AutoplayRace, DoesNothingBeforeTheCarsAreOnTheLine)
{
    race.playerController = nullptr;
    for (int frame = 0; frame < 120; ++frame)
        Frame();
    EXPECT_EQ(gasPresses, 0);
    EXPECT_FALSE(race.pressGas);
}

// ---------------------------------------------------------------- the driver in the garage

TEST(AutoplayPolicy, TheCheapestAffordableUpgradeIsBoughtAndPricesAreReadOffTheLabel)
{
    struct Case
    {
        std::vector<UpgradeOffer> offers;
        int expected;
    };
    // An offer is whether it can be bought, then its price. A price of -1 means none was read, and
    // it must be left out before comparing, or it would beat the offer at 40. Answers are indexes
    // into the list, with -1 for no choice.
    for (const Case& c : {Case{{{true, 300}, {true, 120}, {false, 50}, {true, 120}}, 1},   // first of equals
                          Case{{{false, 10}, {false, 20}}, -1},   // nothing affordable
                          Case{{{true, -1}, {true, 40}}, 1},      // no price shown
                          Case{{}, -1}})
        EXPECT_EQ(CheapestAffordable(c.offers), c.expected);

    // The price is the first dollar sign with digits right after it. The level numbers before it
    // and the player's money in brackets after it are passed over, and a dollar sign followed by a
    // space does not count.
    EXPECT_EQ(PriceOnLabel("Required level 2 (current 1)\n$250 ($360)"), 250);
    EXPECT_EQ(PriceOnLabel("All stages are installed"), -1);
    EXPECT_EQ(PriceOnLabel("$ free ($12)"), 12);
}

TEST(AutoplayPolicy, TheCarChosenIsOneBoughtAlreadyElseTheCheapestThatCanBeBought)
{
    struct Case
    {
        const char* what;
        std::vector<CarOffer> offers;
        int expected;
    };
    // An offer is whether the car is owned, whether its button can be pressed, and its price. An
    // owned car wins even over a free one, but ownership is not enough: one whose button is
    // disabled is passed over, as the fourth case shows. Among the others a disabled button rules
    // a car out before prices count, so 100 loses to 200.
    const Case cases[] = {
        {"a bought car costs nothing more", {{false, true, 0}, {true, true, -1}}, 1},
        {"the cheapest that can be bought, the first of equals",
         {{false, false, 100}, {false, true, 300}, {false, true, 200}, {false, true, 200}},
         2},
        {"the first car is free", {{false, true, 0}, {false, false, 1800}}, 0},
        {"nothing can be pressed", {{true, false, -1}, {false, false, 50}}, -1},
        {"an empty showroom", {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarToChoose(c.offers), c.expected) << c.what;
}

namespace
{
// A main menu, a showroom and an upgrade shop with five kinds, worked by a small stand-in for the
// garage: the showroom's buttons, the tabs, the buy button and the back buttons do what the menu
// controller's would, and start is disabled while no car is chosen.
class GarageScene
{
public:
    // One showroom entry. A price of 0 does not make a car owned: it still has to be taken with
    // the buy button, which then costs nothing.
    struct Car
    {
        std::string name;
        int price = 0;
        bool owned = false;
    };
    TestWorld tw;
    World& world = tw.world;
    UISystem& ui = tw.InstallUI();
    MenuUI* menu = nullptr;
    Autoplay driver{world, ui, AutoplayOptions{}};

    // Prices and stages are both indexed by kind, 0 to 4 in the order of the tabs. A price stays
    // the same after a purchase, so the next stage of a kind costs as much as the last.
    std::vector<int> prices;
    std::vector<int> stages = std::vector<int>(5, 0);
    int money = 0;
    int kind = 0;   // the open tab
    int startPresses = 0;
    // Stays at -1 until start is pressed, which tells "never started" apart from "started with
    // nothing bought".
    int stagesBoughtBeforeStart = -1;
    std::vector<Car> cars;
    int chosenCar = 0;   // -1: none, as after a reset of all progress
    int shownCar = 0;
    // Begins at -2 because -1 already means that start was pressed with no car chosen.
    int carAtStart = -2;

    // The showroom list may be left empty only while a car counts as chosen, as it does by
    // default. Opening an empty showroom would index a car that is not there, and stepping through
    // it would divide by zero.
    GarageScene(std::vector<int> stagePrices, int startMoney, std::vector<Car> showroomCars = {},
                int chosen = 0)
        : prices(std::move(stagePrices)), money(startMoney), cars(std::move(showroomCars)), chosenCar(chosen)
    {
        auto* panels = world.CreateObject("UI Manager")->AddComponent<UIManager>();
        menu = &panels->menuUI;
        GameObject* canvas = StretchedWidget(world, &panels->gameObject(), "Canvas");

        MainMenu& main = menu->mainMenu;
        main.mainObject = StretchedWidget(world, canvas, "Main Menu");
        main.startGameButton = MakeButton(*main.mainObject, "Start", {640, 600}, [this] { Start(); });
        main.upgradeButton = MakeButton(*main.mainObject, "Upgrades", {640, 450}, [this] { OpenShop(); });
        main.selectCarButton = MakeButton(*main.mainObject, "Cars", {640, 300}, [this] { OpenShowroom(); });
        main.startGameButton->interactable = chosenCar != -1;

        SelectCarMenu& room = menu->selectCarMenu;
        room.mainObject = StretchedWidget(world, canvas, "Showroom");
        room.previousCar = MakeButton(*room.mainObject, "Previous", {100, 360}, [this] { Step(-1); });
        room.nextCar = MakeButton(*room.mainObject, "Next", {1180, 360}, [this] { Step(1); });
        room.selectCarButton = MakeButton(*room.mainObject, "Action", {640, 600}, [this] { Act(); });
        room.exitButton = MakeButton(*room.mainObject, "Exit", {100, 600}, [this] { Back(); });
        room.nameText = world.CreateObject("Car Name", room.mainObject)->AddComponent<Text>();
        room.carStatus = world.CreateObject("Car Status", room.mainObject)->AddComponent<Text>();
        room.selectButtonText = world.CreateObject("Caption", room.mainObject)->AddComponent<Text>();
        room.nameText->raycastTarget = room.carStatus->raycastTarget = room.selectButtonText->raycastTarget =
            false;
        room.mainObject->SetActive(false);

        UpgradeMenu& shop = menu->upgradeMenu;
        shop.mainObject = StretchedWidget(world, canvas, "Upgrade Menu");
        // The table holds the addresses of the five button fields, so the loop can fill them in.
        // Its order fixes which kind each tab stands for and has to match the tables in Choose.
        Button** tabs[] = {&shop.engineButton, &shop.turboButton, &shop.transmissionButton, &shop.nitroButton,
                           &shop.weightButton};
        for (int k = 0; k < 5; ++k)
            *tabs[k] = MakeButton(*shop.mainObject, "Tab " + std::to_string(k),
                                  {100.0f + 200.0f * float(k), 100}, [this, k] { Choose(k); });
        shop.buyButton = MakeButton(*shop.mainObject, "Buy", {1100, 600}, [this] { Buy(); });
        shop.backButton = MakeButton(*shop.mainObject, "Back", {100, 600}, [this] { Back(); });
        shop.nameText = world.CreateObject("Name", shop.mainObject)->AddComponent<Text>();
        shop.priceAndLevelText = world.CreateObject("Price", shop.mainObject)->AddComponent<Text>();
        shop.nameText->raycastTarget = shop.priceAndLevelText->raycastTarget = false;   // labels take no taps
        shop.mainObject->SetActive(false);
        // Comes last, when the widgets are built and the starting screen is set. From here the
        // driver acts by itself as the tests run frames, unlike the race fixture, which calls
        // PlayRace by hand.
        driver.Install();
    }

    Button* MakeButton(GameObject& parent, const std::string& name, glm::vec2 centre,
                       std::function<void()> onClick)
    {
        Button* button = ButtonAt(world, &parent, name, centre, {150, 80});
        button->onClick.AddPersistentListener(std::move(onClick));
        return button;
    }

    void OpenShop()
    {
        menu->mainMenu.mainObject->SetActive(false);
        menu->upgradeMenu.mainObject->SetActive(true);
        Choose(kind);
    }
    // Redraws the whole shop for one tab, so it also serves as the refresh after a purchase. The
    // open tab is the disabled one. The label puts the price before the money, as in "$120" then
    // "($260)", so reading the wrong sum would give the player's money as the price.
    void Choose(int k)
    {
        UpgradeMenu& shop = menu->upgradeMenu;
        kind = k;
        for (Button* tab : {shop.engineButton, shop.turboButton, shop.transmissionButton, shop.nitroButton,
                            shop.weightButton})
            tab->interactable = true;
        Button* tabs[] = {shop.engineButton, shop.turboButton, shop.transmissionButton, shop.nitroButton,
                          shop.weightButton};
        tabs[k]->interactable = false;
        const int price = prices[size_t(k)];
        shop.nameText->text =
            "Kind " + std::to_string(k) + " - Stage " + std::to_string(stages[size_t(k)] + 1) + " | 3";
        shop.priceAndLevelText->text = "Required level 1 <color=#00FF21FF>(current 1)</color>\n$" +
                                       std::to_string(price) + " <color=red>($" + std::to_string(money) +
                                       ")</color>";
        shop.buyButton->interactable = money >= price;
    }
    // Does not check the money itself; it relies on Choose having disabled the button when the
    // price is too high. The redraw then sets the button again for the money that is left.
    void Buy()
    {
        money -= prices[size_t(kind)];
        ++stages[size_t(kind)];
        Choose(kind);
    }
    // Serves the back button of the shop and the exit of the showroom, so it hides both. Start is
    // worked out again here because a car may just have been chosen.
    void Back()
    {
        menu->upgradeMenu.mainObject->SetActive(false);
        menu->selectCarMenu.mainObject->SetActive(false);
        menu->mainMenu.mainObject->SetActive(true);
        menu->mainMenu.startGameButton->interactable = chosenCar != -1;
    }
    void OpenShowroom()
    {
        menu->mainMenu.mainObject->SetActive(false);
        menu->selectCarMenu.mainObject->SetActive(true);
        shownCar = chosenCar >= 0 ? chosenCar : 0;
        DrawCar();
    }
    void Step(int by)
    {
        const int n = int(cars.size());
        // The remainder of a negative number is negative in C++, so the count is added and the
        // remainder taken again. With three cars, going back from 0 gives -1, then 2, the last
        // car.
        shownCar = ((shownCar + by) % n + n) % n;
        DrawCar();
    }
    void DrawCar()
    {
        SelectCarMenu& room = menu->selectCarMenu;
        const Car& car = cars[size_t(shownCar)];
        room.nameText->text = car.name;
        room.carStatus->text = car.owned ? "Purchased"
                                         : "Required level 1 <color=#00FF21FF>(current 1)</color>\n$" +
                                               std::to_string(car.price) + " <color=red>($" +
                                               std::to_string(money) + ")</color>";
        // Caption and button state go together: "Buy" can be pressed when the money covers the
        // price, "Select" can be pressed, and "Selected" cannot, since that car is the chosen one
        // already.
        room.selectButtonText->text = !car.owned ? "Buy" : shownCar == chosenCar ? "Selected" : "Select";
        room.selectCarButton->interactable = car.owned ? shownCar != chosenCar : money >= car.price;
    }
    // Buying also chooses the car, so no second press is needed. An owned car is chosen without
    // payment.
    void Act()
    {
        Car& car = cars[size_t(shownCar)];
        if (!car.owned)
            money -= car.price;
        car.owned = true;
        chosenCar = shownCar;
        DrawCar();
    }
    // Records the state at the press and leaves the main menu open, so a driver that pressed start
    // again would be counted. The tests expect exactly one press.
    void Start()
    {
        ++startPresses;
        carAtStart = chosenCar;
        stagesBoughtBeforeStart = 0;
        for (int s : stages)
            stagesBoughtBeforeStart += s;
    }
};
}   // namespace

TEST(AutoplayGarage, BuysTheCheapestStageTheMoneyCoversThenStarts)
{
    struct Case
    {
        std::vector<int> prices;
        int money;
        int boughtKind;   // -1: nothing affordable
    };
    // In the first case 260 - 120 leaves 140, which would still pay for another stage at 120. So
    // stopping after one purchase has to be the driver's own decision, not a lack of money.
    for (const Case& c : {Case{{250, 120, 300, 120, 500}, 260, 1}, Case{{300, 400, 250, 700, 500}, 260, 2},
                          Case{{80, 400, 250, 700, 500}, 80, 0},   // exactly enough, on the tab open at first
                          Case{{300, 400, 250, 700, 500}, 100, -1}})
    {
        SCOPED_TRACE("money " + std::to_string(c.money));
        SetLogQuiet(true);
        ClearRecentLog();
        GarageScene garage(c.prices, c.money);
        garage.tw.RunFrames(120);
        SetLogQuiet(false);

        EXPECT_EQ(garage.startPresses, 1);
        const int bought = c.boughtKind >= 0 ? 1 : 0;
        EXPECT_EQ(garage.stagesBoughtBeforeStart, bought) << "one purchase, made before start";
        EXPECT_EQ(garage.money, c.money - (bought ? c.prices[size_t(c.boughtKind)] : 0));
        if (c.boughtKind >= 0)
        {
            EXPECT_EQ(garage.stages[size_t(c.boughtKind)], 1);
        }

        int purchaseLines = 0;
        for (const std::string& line : RecentLogLines())
        {
            // rfind with position 0 matches only at the beginning of the line, so this picks out
            // the lines that start with the purchase text.
            if (line.rfind("autoplay: bought ", 0) != 0)
                continue;
            ++purchaseLines;
            EXPECT_EQ(line, "autoplay: bought Kind " + std::to_string(c.boughtKind) + " - Stage 1 | 3 for $" +
                                std::to_string(c.prices[size_t(c.boughtKind)]));
        }
        for (const std::string& line : RecentLogLines())
            EXPECT_EQ(line.rfind("warning: ", 0), std::string::npos) << "a press missed: " << line;
        // The loop above checks the wording of the lines it finds and would pass with none at all;
        // this count makes sure that the purchase was logged, and logged once.
        EXPECT_EQ(purchaseLines, bought);
    }
}

TEST(AutoplayShowroom, WithNoCarChosenItBuysOrSelectsTheCarItCanHaveThenStarts)
{
    using Car = GarageScene::Car;
    struct Case
    {
        const char* what;
        std::vector<Car> cars;
        int money, chosen, moneyAfter;
        const char* line;
    };
    // All three begin with no car chosen, so start is disabled until the driver has been to the
    // showroom. In the last case the owned car is listed at 900 with no money at hand, which shows
    // that its price is not asked again and that the free car before it is not preferred.
    const Case cases[] = {
        {"the first car is free",
         {{"Dust", 0}, {"Blaze", 1800}},
         1000,
         0,
         1000,
         "autoplay: bought Dust for $0"},
        {"the cheapest, the first of equals",
         {{"A", 500}, {"B", 300}, {"C", 300}},
         400,
         1,
         100,
         "autoplay: bought B for $300"},
        {"a bought car before any purchase", {{"A", 0}, {"B", 900, true}}, 0, 1, 0, "autoplay: chose B"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetLogQuiet(true);
        ClearRecentLog();
        // Every stage costs more than the money left: only the car is bought.
        GarageScene garage({5000, 5000, 5000, 5000, 5000}, c.money, c.cars, -1);
        garage.tw.RunFrames(120);
        SetLogQuiet(false);

        EXPECT_EQ(garage.startPresses, 1);
        EXPECT_EQ(garage.carAtStart, c.chosen);
        EXPECT_EQ(garage.money, c.moneyAfter);
        EXPECT_TRUE(garage.driver.Failure().empty()) << garage.driver.Failure();
        const std::vector<std::string> lines = RecentLogLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line;
        for (const std::string& line : lines)
            EXPECT_EQ(line.rfind("warning: ", 0), std::string::npos) << "a press missed: " << line;
    }
}

TEST(AutoplayShowroom, WithNoCarItCanHaveItStopsAndSaysWhy)
{
    SetLogQuiet(true);
    // The stages cost 100 against 1000 in hand, so upgrades would be affordable. That gives the
    // check on stages its meaning: they must stay at zero because there is no car, not because of
    // the price.
    GarageScene garage({100, 100, 100, 100, 100}, 1000, {{"A", 5000}, {"B", 8000}, {"C", 6000, false}}, -1);
    garage.tw.RunFrames(120);
    SetLogQuiet(false);

    EXPECT_TRUE(garage.driver.Done());
    EXPECT_EQ(garage.driver.Failure(),
              "autoplay: no car is chosen, and none of the 3 cars of the showroom can be "
              "bought with the money and level the player has (the cheapest costs $5000)");
    EXPECT_EQ(garage.startPresses, 0);
    EXPECT_EQ(garage.money, 1000);
    EXPECT_EQ(garage.stages, std::vector<int>(5, 0)) << "nothing is upgraded for a car it does not have";
}
