// The race's speed readout and the speedometer's scale in the unit the player chose: the faces the
// game paints put each number where the arrow points at that speed, the packaged race display
// carries the readout beside the arrow, and the header's unit buttons in the garage reach the
// next race built from the packaged scenes.
#include "app/GeneratedAssets.h"
#include "app/Scenes.h"
#include "app/generated/Pictures.h"
#include "car/CarModel.h"
#include "data/SaveKeys.h"
#include "data/SpeedUnits.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "race/GameManager.h"
#include "support/DialFace.h"
#include "support/PackagedContent.h"
#include "support/TestWorld.h"
#include "ui/DatosJuego.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
constexpr float kMphPerSpeed = kKmhPerSpeed / kKmPerMile;

bool ScaleColoured(const Color& c)
{
    return c.r > 0.7f && c.g > 0.7f && c.b > 0.7f;
}

// Pixels of the scale's colour within a few pixels of a point on the ray under the arrow.
int ScalePixelsNear(const Texture& face, float degrees, float radius)
{
    int n = 0;
    for (float dr = -6.0f; dr <= 6.0f; dr += 1.0f)
        for (float da = -4.0f; da <= 4.0f; da += 1.0f)
            n += ScaleColoured(PixelUnderArrow(face, degrees + da, radius + dr)) ? 1 : 0;
    return n;
}

struct ScaleCase
{
    const char* what;
    Generated::SpeedometerScale scale;
};

// Every tick stands under the arrow at its reading, long ones where the scale says, a number by
// each numbered tick, and nothing between two ticks.
void ExpectScaleUnderTheArrow(const ScaleCase& c)
{
    SCOPED_TRACE(c.what);
    const auto face = Generated::SpeedometerFace(c.scale);
    ASSERT_EQ(face->width, 256);
    const Generated::SpeedometerScale& s = c.scale;
    const float tickRadius = (Generated::kTickBandInner + Generated::kTickBandOuter) * 0.5f;
    const float longOnly = 89.0f;   // inside the tick band: only long ticks reach it
    int numbers = 0;
    for (int reading = int(std::ceil(s.lowest / float(s.tick))) * s.tick; float(reading) <= s.highest;
         reading += s.tick)
    {
        const float degrees = s.arrowAngle(float(reading));
        const bool numbered = reading % s.number == 0;
        const bool isLong = numbered || reading % s.longTick == 0;
        EXPECT_TRUE(ScaleColoured(PixelUnderArrow(*face, degrees, tickRadius))) << "no tick at " << reading;
        EXPECT_EQ(ScaleColoured(PixelUnderArrow(*face, degrees, longOnly)), isLong) << "tick " << reading;
        const float between = s.arrowAngle(float(reading) + float(s.tick) * 0.5f);
        if (float(reading + s.tick) <= s.highest)
        {
            EXPECT_FALSE(ScaleColoured(PixelUnderArrow(*face, between, tickRadius)))
                << "a tick between " << reading << " and " << reading + s.tick;
        }
        if (numbered)
        {
            ++numbers;
            // The digits sit inside the ticks, on the ray of their reading.
            int digitPixels = 0;
            for (float r = 52.0f; r <= 76.0f; r += 4.0f)
                digitPixels += ScalePixelsNear(*face, degrees, r);
            EXPECT_GT(digitPixels, 15) << "no number at " << reading;
        }
    }
    EXPECT_GE(numbers, 3);
}
}   // namespace

TEST(SpeedometerFace, PutsEveryTickAndNumberUnderTheArrowAtItsReading)
{
    // The arrow's own arithmetic, on a speed range and arrow limits of a race display.
    const auto arrow = [](float perSpeed, float minSpeed, float maxSpeed, glm::vec2 limits)
    {
        return [=](float reading)
        {
            return CarModel::SpeedometerAngle(reading / perSpeed, minSpeed, maxSpeed, limits);
        };
    };
    const ScaleCase cases[] = {
        {"km/h on the shipped range",
         {arrow(kKmhPerSpeed, 20, 280, {-100, 100}), 29.6f, 414.4f, 10, 50, 100}},
        {"mph on the shipped range", {arrow(kMphPerSpeed, 20, 280, {-100, 100}), 18.4f, 257.5f, 5, 25, 50}},
        {"km/h from standstill on a narrower sweep",
         {arrow(kKmhPerSpeed, 0, 200, {-80, 80}), 0.0f, 296.0f, 10, 50, 100}},
        {"mph on an arrow turning the other way",
         {arrow(kMphPerSpeed, 20, 280, {100, -100}), 18.4f, 257.5f, 5, 25, 50}},
    };
    for (const ScaleCase& c : cases)
        ExpectScaleUnderTheArrow(c);

    // Without the arrow's arithmetic there is nothing to put on the face: a plain dial.
    const auto plain = Generated::SpeedometerFace({});
    for (int degrees = -100; degrees <= 100; ++degrees)
        EXPECT_FALSE(ScaleColoured(PixelUnderArrow(*plain, float(degrees), 99.0f))) << degrees;
}

TEST(SpeedometerFace, ARangeOfMoreTicksThanAFaceHoldsLeavesItBlank)
{
    // Readings up to 3e38 (a display range no designer means) cannot be counted out tick by tick:
    // the face is drawn, plain, instead of converting them to int or drawing for ever.
    const auto arrow = [](float reading)
    {
        return CarModel::SpeedometerAngle(reading, 0.0f, 3e38f, {-100, 100});
    };
    for (const Generated::SpeedometerScale& scale :
         {Generated::SpeedometerScale{arrow, 0.0f, 3e38f, 10, 50, 100},
          Generated::SpeedometerScale{arrow, -3e38f, 3e38f, 1, 5, 10},
          Generated::SpeedometerScale{arrow, 0.0f, std::nanf(""), 10, 50, 100}})
    {
        const auto face = Generated::SpeedometerFace(scale);
        for (int degrees = -100; degrees <= 100; ++degrees)
            EXPECT_FALSE(ScaleColoured(PixelUnderArrow(*face, float(degrees), 99.0f))) << degrees;
    }
}

using PackagedSpeedReadout = PackagedContent;

TEST_F(PackagedSpeedReadout, EachFaceReadsInItsUnitUnderTheArrowOfTheRaceDisplay)
{
    const UIManager* panels =
        TheResources().FindTemplate(UIManager::kTemplateName)->GetComponent<UIManager>();
    ASSERT_NE(panels, nullptr);
    const GameUI& display = panels->inGameUI.gameUI;
    const Texture* kmh = TheResources().Find<Texture>(GeneratedAssets::kSpeedometerFaces[0]);
    const Texture* mph = TheResources().Find<Texture>(GeneratedAssets::kSpeedometerFaces[1]);
    ASSERT_NE(kmh, nullptr);
    ASSERT_NE(mph, nullptr);
    EXPECT_NE(kmh->pixels, mph->pixels);

    // The car turns the arrow by the speed figure; a face's 100 stands where 100 km/h (or mph)
    // puts the arrow, and the arrow's two stops hold the ends of the range.
    struct Unit
    {
        const Texture* face;
        float perSpeed;
        int numberEvery;
    };
    for (const Unit& unit : {Unit{kmh, kKmhPerSpeed, 100}, Unit{mph, kMphPerSpeed, 50}})
    {
        SCOPED_TRACE(unit.numberEvery);
        int numbers = 0;
        for (int reading = unit.numberEvery; float(reading) <= display.maxSpeed * unit.perSpeed;
             reading += unit.numberEvery)
        {
            const float degrees = CarModel::SpeedometerAngle(float(reading) / unit.perSpeed, display.minSpeed,
                                                             display.maxSpeed, display.speedometerLimits);
            EXPECT_TRUE(ScaleColoured(PixelUnderArrow(*unit.face, degrees, 89.0f))) << reading;
            ++numbers;
        }
        EXPECT_GE(numbers, 4);
    }
}

TEST_F(PackagedSpeedReadout, TheRaceDisplayCarriesTheReadoutInsideTheSpeedometer)
{
    TestWorld tw;
    GameObject* root = Instantiate(*TheResources().FindTemplate(UIManager::kTemplateName));
    UIManager& ui = *root->GetComponent<UIManager>();
    GameUI& g = ui.inGameUI.gameUI;
    DatosJuego* readout = g.mainObject->GetComponentInChildren<DatosJuego>();
    ASSERT_NE(readout, nullptr) << "the race display carries the readout, shown and hidden with it";
    ASSERT_NE(readout->currentSpeedText, nullptr);
    const RawImage* dial = g.speedometerArrow->gameObject().Parent()->GetComponent<RawImage>();
    ASSERT_NE(dial, nullptr);
    EXPECT_EQ(readout->speedometerFace, dial);
    EXPECT_EQ(readout->kmhFace, TheResources().Find<Texture>(GeneratedAssets::kSpeedometerFaces[0]));
    EXPECT_EQ(readout->mphFace, TheResources().Find<Texture>(GeneratedAssets::kSpeedometerFaces[1]));

    // Read at a glance beside the arrow: inside the dial, below its hub where the arrow never
    // sweeps, and as large as the dial's caption at least.
    ui.HideAllInGameUI();
    g.ActivateAll();
    Rect label, face;
    ASSERT_TRUE(UIScreenRect(readout->currentSpeedText->gameObject(), label));
    ASSERT_TRUE(UIScreenRect(dial->gameObject(), face));
    const float hubY = face.y + face.height * 0.5f;
    EXPECT_GT(label.y, hubY + face.height * 0.06f);
    EXPECT_GE(label.x, face.x);
    EXPECT_LE(label.x + label.width, face.x + face.width);
    EXPECT_LE(label.y + label.height, face.y + face.height);
    EXPECT_GE(readout->currentSpeedText->fontSize, 16);
    EXPECT_LE(float(readout->currentSpeedText->fontSize) * 1.17f, label.height + 1.0f);
    EXPECT_TRUE(readout->currentSpeedText->IsActiveAndEnabled());
    g.DisableAll();
    EXPECT_FALSE(readout->currentSpeedText->gameObject().ActiveInHierarchy());
}

namespace
{
// What the readout shows for a stored speed (whole km/h): the mph figure in single precision.
std::string Reading(int storedKmh, bool mph)
{
    return mph ? std::to_string(int(float(storedKmh) / kKmPerMile)) + " MPH"
               : std::to_string(storedKmh) + " KMH";
}

// A race scene of the packaged game, its controller and readout, in a world of its own.
struct PackagedRace
{
    TestWorld tw;
    UISystem& pointer = tw.InstallUI();
    GameManager* race = nullptr;
    DatosJuego* readout = nullptr;

    PackagedRace()
    {
        SetLogQuiet(true);   // the races' log lines mean nothing here
        tw.world.SetBuildList(BuildList());
    }

    void Found()
    {
        race = tw.world.FindObjectOfType<GameManager>();
        readout = tw.world.FindObjectOfType<DatosJuego>();
    }
    // Runs frames until the condition holds; false when it did not within maxSeconds.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds)
    {
        for (int i = 0; i < int(maxSeconds * 60.0f) && !done(); ++i)
            tw.RunFrames(1);
        return done();
    }
    bool RunUntilTheDisplayShows()
    {
        return RunUntil([this] { return readout->currentSpeedText->gameObject().ActiveInHierarchy(); }, 6.0f);
    }
    const Texture* Face() const { return readout->speedometerFace->texture; }
};
}   // namespace

TEST_F(PackagedSpeedReadout, EveryRaceSceneShowsTheSpeedAndTheScaleInTheStoredUnit)
{
    for (int index = 1; index <= 3; ++index)
        for (const bool mph : {false, true})
        {
            SCOPED_TRACE(std::string(kSceneFiles[index].name) + (mph ? " in mph" : " in km/h"));
            PackagedRace r;
            r.tw.store.SetInt(SaveKeys::kIsKmhOrMph, mph ? 1 : 0);
            r.tw.world.LoadSceneNow(index);
            r.Found();
            ASSERT_NE(r.race, nullptr);
            ASSERT_NE(r.readout, nullptr);
            EXPECT_FALSE(r.readout->currentSpeedText->gameObject().ActiveInHierarchy())
                << "hidden during the wait";
            ASSERT_TRUE(r.RunUntilTheDisplayShows());
            EXPECT_EQ(r.readout->currentSpeedText->text, Reading(0, mph));
            EXPECT_EQ(r.Face(),
                      TheResources().Find<Texture>(GeneratedAssets::kSpeedometerFaces[mph ? 1 : 0]));

            // During the countdown the stored speed stands still until the readout shows it.
            ASSERT_FALSE(r.race->gameStarted);
            r.tw.store.SetInt(SaveKeys::kCurrentSpeed, 161);
            r.tw.RunFrames(1);
            EXPECT_EQ(r.readout->currentSpeedText->text, mph ? "100 MPH" : "161 KMH");

            // Hidden with the race display while paused, back with it.
            r.race->Pause();
            EXPECT_FALSE(r.readout->currentSpeedText->gameObject().ActiveInHierarchy());
            r.race->Pause();
            EXPECT_TRUE(r.readout->currentSpeedText->gameObject().ActiveInHierarchy());
        }
}

TEST_F(PackagedSpeedReadout, TheGaragesUnitButtonsReachTheNextRace)
{
    struct Case
    {
        const char* button;
        int storedBefore;
        bool mph;
    };
    for (const Case& c : {Case{"Mph Button", 0, true}, Case{"Kmh Button", 1, false}})
    {
        SCOPED_TRACE(c.button);
        PackagedRace r;
        r.tw.store.SetInt(SaveKeys::kIsKmhOrMph, c.storedBefore);
        r.tw.world.LoadSceneNow(r.tw.world.BuildIndexOf(kMenuSceneName));
        r.tw.RunFrames(1);
        const GameObject* header = r.tw.world.Find("Header");
        ASSERT_NE(header, nullptr);
        GameObject* unitButton = header->FindDescendant(c.button);
        ASSERT_NE(unitButton, nullptr);
        ASSERT_TRUE(r.pointer.Click(*unitButton->GetComponent<Button>()));
        r.tw.RunFrames(1);
        const UIManager* garagePanels = r.tw.world.FindObjectOfType<UIManager>();
        ASSERT_TRUE(r.pointer.Click(*garagePanels->menuUI.mainMenu.startGameButton));
        r.tw.RunFrames(1);
        ASSERT_GE(r.tw.world.ActiveSceneIndex(), 1);
        ASSERT_LE(r.tw.world.ActiveSceneIndex(), 3);

        r.Found();
        ASSERT_NE(r.readout, nullptr);
        ASSERT_TRUE(r.RunUntilTheDisplayShows());
        EXPECT_EQ(r.Face(), TheResources().Find<Texture>(GeneratedAssets::kSpeedometerFaces[c.mph ? 1 : 0]));
        EXPECT_EQ(r.readout->currentSpeedText->text, Reading(0, c.mph));

        // Off the line and up to speed: the readout follows the speed the race stores.
        ASSERT_TRUE(r.RunUntil([&] { return r.race->gameStarted; }, 8.0f));
        r.tw.RunFrames(120);
        const int stored = r.tw.store.GetInt(SaveKeys::kCurrentSpeed);
        EXPECT_GT(stored, 30);
        EXPECT_EQ(r.readout->currentSpeedText->text, Reading(stored, c.mph));
    }
}
