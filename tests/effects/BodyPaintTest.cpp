/*
 * Checks how a car body gets its colour: from the player's buttons, from an opponent's own
 * operations or random draw, and from the name kept in the store. Paint is written into a
 * Material, so the tests read the colour back through that material or through a renderer that
 * points at it. The fixture owns the materials and a fresh test world, and its helpers build the
 * cars. The expected colours, the button presses and the opponent operations are three tables in
 * one shared order, so one index means the same colour in each.
 */
#include "effects/AICustomPaint.h"
#include "effects/CarCustomization.h"
#include "effects/PaintColors.h"
#include "effects/UiCarCustomization.h"

#include "data/CarInfo.h"
#include "data/SaveKeys.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Store.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
struct Expected
{
    const char* name;
    Color color;
};
// Written out again here, not taken from the table, so a changed channel is caught.
const std::array<Expected, 9> kExpected{{
    {"Red", {1, 0, 0, 1}},
    {"Green", {0, 1, 0, 1}},
    {"White", {1, 1, 1, 1}},
    {"Black", {0, 0, 0, 1}},
    {"Gray", {0.5f, 0.5f, 0.5f, 1}},
    {"Yellow", {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}},
    {"Blue", {0, 0, 1, 1}},
    {"Cyan", {0, 1, 1, 1}},
    {"Magenta", {1, 0, 1, 1}},
}};

// Compares with gtest's float tolerance of 4 ULPs, so 235/255 and the literal 0.92156863 count as
// equal. Failures are not fatal and don't name the colour, which is why the loops set a
// SCOPED_TRACE first.
void ExpectColor(const Color& actual, const Color& expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// Differs from all nine table colours, so a body that still has it cannot have been painted from
// the table.
const Color kUnpainted{0.25f, 0.75f, 0.125f, 1.0f};

// What the paint needs of the car component beside it: the carId its saved keys begin with.
class PaintedCar : public ComponentOf<PaintedCar>, public CarParameters
{
public:
    static constexpr const char* kKindName = "PaintedCar";
};

class BodyPaintTest : public ::testing::Test
{
protected:
    // The last test still reads the recent log lines, so quiet must not stop them from being
    // recorded.
    void SetUp() override { SetLogQuiet(true); }

    // The fixture keeps ownership and callers get a plain pointer. Each material has its own
    // allocation, so earlier pointers stay valid while the vector grows, as it does to 900 entries
    // in the random test.
    Material* NewMaterial()
    {
        materials.push_back(std::make_unique<Material>());
        materials.back()->color = kUnpainted;
        return materials.back().get();
    }
    // A car whose body is drawn with `body`.
    GameObject* Car(const std::string& name, Material* body, const std::string& tag = "")
    {
        GameObject* car = tw.world.CreateObject(name);
        car->tag = tag;
        car->AddComponent<MeshRenderer>()->material = body;
        return car;
    }

    // A player's car with its own body material and the given carId.
    CarCustomization* PlayerCar(const std::string& name, const std::string& carId,
                                const std::string& tag = "")
    {
        // One material goes to both the renderer and the paint component; with two different ones,
        // painting would not change what the car is drawn with.
        Material* body = NewMaterial();
        GameObject* car = Car(name, body, tag);
        car->AddComponent<PaintedCar>()->carId = carId;
        CarCustomization* paint = car->AddComponent<CarCustomization>();
        paint->materialBodyColor = body;
        return paint;
    }
    std::string Stored(const std::string& carId) const
    {
        return tw.store.GetString(SaveKeys::CarPaintKey(carId));
    }

    // Declared before the world so that it is destroyed after it: components in the world hold
    // plain pointers to these materials.
    std::vector<std::unique_ptr<Material>> materials;
    TestWorld tw;
};

using UiPress = void (UiCarCustomization::*)();
// Must follow the order of kExpected, since the tests pair entry i with colour i. Leaving an entry
// out still compiles, but the last one becomes a null member pointer and calling it is undefined.
const std::array<UiPress, 9> kUiPresses{
    &UiCarCustomization::setColorRed,    &UiCarCustomization::setColorGreen,
    &UiCarCustomization::setColorWhite,  &UiCarCustomization::setColorBlack,
    &UiCarCustomization::setColorGray,   &UiCarCustomization::setColorYellow,
    &UiCarCustomization::setColorBlue,   &UiCarCustomization::setColorCyan,
    &UiCarCustomization::setColorMagenta};
using AiPaint = void (AICustomPaint::*)();
const std::array<AiPaint, 9> kAiPaints{
    &AICustomPaint::setColorRed,   &AICustomPaint::setColorGreen, &AICustomPaint::setColorWhite,
    &AICustomPaint::setColorBlack, &AICustomPaint::setColorGray,  &AICustomPaint::setColorYellow,
    &AICustomPaint::setColorBlue,  &AICustomPaint::setColorCyan,  &AICustomPaint::setColorMagenta};
}   // namespace

TEST(PaintColors, NineNamedColoursWithTheWarmYellow)
{
    // Fatal on purpose, because the loop indexes the paint table with the size of the expected
    // one.
    ASSERT_EQ(kPaintColors.size(), kExpected.size());
    for (size_t i = 0; i < kExpected.size(); ++i)
    {
        SCOPED_TRACE(kExpected[i].name);
        EXPECT_STREQ(kPaintColors[i].name, kExpected[i].name);
        // The enum value must equal the row number: Yellow, for example, is row 5 and so has to be
        // 5.
        EXPECT_EQ(static_cast<size_t>(kPaintColors[i].paint), i);
        ExpectColor(kPaintColors[i].color, kExpected[i].color);
    }
    ExpectColor(PaintColorValue(PaintColor::Yellow), {1.0f, 0.92156863f, 0.015686275f, 1.0f});
}

TEST_F(BodyPaintTest, EachButtonPaintsThePlayersBodyAndEveryCarSharingItsMaterial)
{
    Material* shared = NewMaterial();
    Material* ownBody = NewMaterial();
    GameObject* player = Car("Player Car", shared, "Player");
    player->AddComponent<CarCustomization>()->materialBodyColor = shared;
    // The twin has no paint component; its colour changes only because its renderer points at the
    // shared material.
    GameObject* twin = Car("Twin", shared);
    GameObject* other = Car("Other", ownBody);
    auto* buttons = tw.world.CreateObject("Colour Buttons")->AddComponent<UiCarCustomization>();

    for (size_t i = 0; i < kUiPresses.size(); ++i)
    {
        SCOPED_TRACE(kExpected[i].name);
        (buttons->*kUiPresses[i])();
        ExpectColor(player->GetComponent<MeshRenderer>()->material->color, kExpected[i].color);
        ExpectColor(twin->GetComponent<MeshRenderer>()->material->color, kExpected[i].color);
        ExpectColor(other->GetComponent<MeshRenderer>()->material->color, kUnpainted);
        EXPECT_EQ(buttons->player, player);
        EXPECT_EQ(buttons->customizations, player->GetComponent<CarCustomization>());
    }
}

TEST_F(BodyPaintTest, EveryPressLooksThePlayersCarUpAgain)
{
    Material* first = NewMaterial();
    Material* second = NewMaterial();
    GameObject* carA = Car("Car A", first, "Player");
    carA->AddComponent<CarCustomization>()->materialBodyColor = first;
    GameObject* carB = Car("Car B", second);
    carB->AddComponent<CarCustomization>()->materialBodyColor = second;
    auto* buttons = tw.world.CreateObject("Colour Buttons")->AddComponent<UiCarCustomization>();

    buttons->setColorRed();
    // Moves the tag so that exactly one car has it at each press. If the buttons kept the car from
    // the first press, the first body would turn blue and the second stay unpainted.
    carA->tag = "";
    carB->tag = "Player";
    buttons->setColorBlue();
    ExpectColor(first->color, {1, 0, 0, 1});
    ExpectColor(second->color, {0, 0, 1, 1});
}

TEST_F(BodyPaintTest, APressWithoutAPaintablePlayerCarDoesNothing)
{
    struct Case
    {
        const char* name;
        bool tagged;
        bool customizable;
    };
    // Each case lacks exactly one of the two things a press needs, the tag or the component, so
    // each condition is tested alone.
    for (const Case c : {Case{"no car tagged Player", false, true}, Case{"no CarCustomization", true, false}})
    {
        SCOPED_TRACE(c.name);
        // Removes the previous case's car and buttons, so that the search can only meet this
        // case's objects. The materials belong to the fixture and survive.
        tw.world.Clear();
        Material* body = NewMaterial();
        GameObject* car = Car("Car", body, c.tagged ? "Player" : "");
        if (c.customizable)
            car->AddComponent<CarCustomization>()->materialBodyColor = body;
        auto* buttons = tw.world.CreateObject("Colour Buttons")->AddComponent<UiCarCustomization>();
        for (UiPress press : kUiPresses)
            (buttons->*press)();
        ExpectColor(body->color, kUnpainted);
        EXPECT_EQ(buttons->customizations, nullptr);
    }
}

TEST_F(BodyPaintTest, TheOpponentsOwnOperationsPaintItsMaterial)
{
    Material* body = NewMaterial();
    GameObject* car = Car("Opponent", body);
    auto* paint = car->AddComponent<AICustomPaint>();
    paint->materialBodyColor = body;
    for (size_t i = 0; i < kAiPaints.size(); ++i)
    {
        SCOPED_TRACE(kExpected[i].name);
        (paint->*kAiPaints[i])();
        ExpectColor(body->color, kExpected[i].color);
    }
    // A colour outside the table, alpha included, has to arrive unchanged. No frame is run in this
    // test, so the random paint at scene start cannot overwrite any result.
    paint->setColor({0.1f, 0.2f, 0.3f, 0.4f});
    ExpectColor(body->color, {0.1f, 0.2f, 0.3f, 0.4f});
}

TEST_F(BodyPaintTest, TheOpponentTakesOneOfTheNineColoursAtRandomWhenItEntersTheScene)
{
    // Colour k of the table for a draw of k from 1 to 9, so the same seed paints the same.
    TheRandom().Seed(77);
    // A second generator with the same seed repeats the draws. This works only while the cars draw
    // in creation order, once each, and nothing else draws from the shared generator in between.
    Random replay(77);
    constexpr int kCars = 900;
    std::array<int, 9> counts{};
    std::vector<Material*> bodies;
    for (int i = 0; i < kCars; ++i)
    {
        Material* body = NewMaterial();
        bodies.push_back(body);
        Car("Opponent " + std::to_string(i), body)->AddComponent<AICustomPaint>()->materialBodyColor = body;
    }
    ExpectColor(bodies.front()->color, kUnpainted);   // not before its scene start
    tw.RunFrames(1);

    for (Material* body : bodies)
    {
        // The upper bound is exclusive, so k runs from 1 to 9 and k - 1 is a valid index. A draw
        // of 6 gives row 5, Yellow.
        const int k = replay.Range(1, 10);
        ExpectColor(body->color, kExpected[size_t(k - 1)].color);
        ++counts[size_t(k - 1)];
    }
    // With 900 draws at 1/9 each the standard deviation is the root of 900 * 1/9 * 8/9, about 9.4.
    // The seed is fixed, so the counts are the same on every run.
    for (size_t i = 0; i < counts.size(); ++i)
    {
        // 100 expected of each; five standard deviations either side.
        EXPECT_GT(counts[i], 55) << kExpected[i].name;
        EXPECT_LT(counts[i], 145) << kExpected[i].name;
    }
}

TEST(PaintColors, EachColourIsNamedAndFoundByItsNameOnly)
{
    for (const Expected& e : kExpected)
    {
        const std::optional<PaintColor> found = PaintColorNamed(e.name);
        // Stops before the optional is dereferenced below.
        ASSERT_TRUE(found.has_value()) << e.name;
        EXPECT_STREQ(PaintColorName(*found), e.name);
        ExpectColor(PaintColorValue(*found), e.color);
    }
    // Near misses in case, spelling, trailing space and number form: the lookup has to match the
    // whole name exactly.
    for (const char* other : {"", "red", "Grey", "Yellow ", "Orange", "1"})
        EXPECT_FALSE(PaintColorNamed(other).has_value()) << '"' << other << '"';
}

TEST_F(BodyPaintTest, AButtonPressKeepsTheColourUnderThePaintedCarsOwnKey)
{
    CarCustomization* player = PlayerCar("Player Car", "dustrunner", "Player");
    CarCustomization* other = PlayerCar("Other Car", "nightblaze");
    auto* buttons = tw.world.CreateObject("Colour Buttons")->AddComponent<UiCarCustomization>();
    for (size_t i = 0; i < kUiPresses.size(); ++i)
    {
        (buttons->*kUiPresses[i])();
        EXPECT_EQ(Stored("dustrunner"), kExpected[i].name);
        // Spells the key out, because Stored builds it with CarPaintKey and would follow any
        // change made there. A changed key would leave colours already saved unfound.
        EXPECT_EQ(tw.store.GetString("dustrunnerpaintColor"), kExpected[i].name) << "carId + \"paintColor\"";
    }
    EXPECT_FALSE(tw.store.HasKey(SaveKeys::CarPaintKey("nightblaze"))) << "the other car was not painted";
    ExpectColor(other->materialBodyColor->color, kUnpainted);
    ExpectColor(player->materialBodyColor->color, kExpected.back().color);
}

TEST_F(BodyPaintTest, EachCarShowsItsOwnStoredColourAndAnUnpaintedOneKeepsItsDesignersColour)
{
    tw.store.SetString(SaveKeys::CarPaintKey("dustrunner"), "Yellow");
    tw.store.SetString(SaveKeys::CarPaintKey("nightblaze"), "Cyan");
    CarCustomization* yellow = PlayerCar("Dust Runner", "dustrunner");
    CarCustomization* cyan = PlayerCar("Night Blaze", "nightblaze");
    CarCustomization* never = PlayerCar("Apex Halo", "apexhalo");
    // Called directly because no frame is run here; the stored names were set before the cars were
    // built.
    for (CarCustomization* paint : {yellow, cyan, never})
        paint->ShowStoredPaint();
    ExpectColor(yellow->materialBodyColor->color, {1.0f, 0.92156863f, 0.015686275f, 1.0f});
    ExpectColor(cyan->materialBodyColor->color, {0, 1, 1, 1});
    ExpectColor(never->materialBodyColor->color, kUnpainted);
    EXPECT_FALSE(tw.store.HasKey(SaveKeys::CarPaintKey("apexhalo"))) << "showing stores nothing";
}

TEST_F(BodyPaintTest, NothingIsKeptOrShownWithoutACarIdOrABodyAndAnUnknownNameIsIgnored)
{
    // Drops lines from earlier tests, so the match at the end can only come from this one.
    ClearRecentLog();
    // No car component beside the paint: no carId, so no key (it would be the bare suffix).
    GameObject* bare = Car("Bare", NewMaterial());
    auto* unnamed = bare->AddComponent<CarCustomization>();
    unnamed->materialBodyColor = bare->GetComponent<MeshRenderer>()->material;
    unnamed->Paint(PaintColor::Red);
    // A missing carId prevents only the saving; the body is still painted.
    ExpectColor(unnamed->materialBodyColor->color, {1, 0, 0, 1});
    // An empty carId likewise.
    PlayerCar("Nameless", "")->Paint(PaintColor::Blue);
    EXPECT_FALSE(tw.store.HasKey(SaveKeys::kPaintColor));
    EXPECT_FALSE(tw.store.HasKey(""));

    // No body material: nothing painted, so nothing kept.
    CarCustomization* bodiless = PlayerCar("Bodiless", "bodiless");
    // The renderer keeps its material and the carId is valid, so the missing body is the only
    // reason left for storing nothing.
    bodiless->materialBodyColor = nullptr;
    bodiless->Paint(PaintColor::Green);
    EXPECT_FALSE(tw.store.HasKey(SaveKeys::CarPaintKey("bodiless")));

    // A stored value that names none of the nine: the car keeps its colour, and the log says why.
    tw.store.SetString(SaveKeys::CarPaintKey("edited"), "Orange");
    CarCustomization* edited = PlayerCar("Edited", "edited");
    edited->ShowStoredPaint();
    ExpectColor(edited->materialBodyColor->color, kUnpainted);
    const std::vector<std::string> lines = RecentLogLines();
    // The quotes are part of the search, so the log line has to show the rejected value in quotes.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("\"Orange\"") != l.npos; }));
}
