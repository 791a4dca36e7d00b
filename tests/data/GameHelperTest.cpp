// Car statistics arithmetic and the saved progress it reads and writes.

#include "data/GameHelper.h"
#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/Saturating.h"
#include "data/SaveKeys.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Info = CarHelper::CarInfo;
using Stage = GameHelper::UpgradeParameter;
// With kPercent a stage's numbers multiply a statistic, with kValue they are added to it. Speed
// stages of 10 and then 20 take 250 to 275 and then 330 as percentages, but to 280 as whole
// values.
constexpr GameHelper::UpgradesType kPercent = GameHelper::UpgradesType::AddPercent;
constexpr GameHelper::UpgradesType kValue = GameHelper::UpgradesType::AddValue;

// The five arguments are plain ints in the order speed, acceleration, power, nitro, mass, the same
// as in MakeStage, so a swapped pair still compiles. Every field is assigned because a fresh
// record does not start at zero.
Info MakeInfo(int speed, int acceleration, int power, int nitro, int mass)
{
    Info info;
    info.MaxSpeed = speed;
    info.Acceleration = acceleration;
    info.Power = power;
    info.nitroTime = nitro;
    info.Mass = mass;
    return info;
}

// Uses EXPECT rather than ASSERT, so one run reports each statistic that differs. A failure is
// reported at a line in this helper, so the context text is what tells the caller and the table
// row apart.
void ExpectInfo(const Info& actual, const Info& expected, const std::string& context)
{
    EXPECT_EQ(actual.MaxSpeed, expected.MaxSpeed) << context;
    EXPECT_EQ(actual.Acceleration, expected.Acceleration) << context;
    EXPECT_EQ(actual.Power, expected.Power) << context;
    EXPECT_EQ(actual.nitroTime, expected.nitroTime) << context;
    EXPECT_EQ(actual.Mass, expected.Mass) << context;
}

// A 0 leaves its statistic alone under either kind, as it adds nothing or raises by 0 %. All five
// changes have to be set here because their defaults are not 0 (nitro starts at 10, mass at -1).
// Price, level and purchased keep their defaults.
Stage MakeStage(int speed, int acceleration, int power, int nitro, int mass)
{
    Stage s;
    s.addSpeedValue = speed;
    s.addAccelerationValue = acceleration;
    s.addPowerValue = power;
    s.addNitroValue = nitro;
    s.addMassValue = mass;
    return s;
}

// GoogleTest builds a new fixture for each TEST_F. The GameHelper functions take no store
// argument: they read and write the same saved progress that the tests reach through tw.store, so
// keys must be set before the load that should see them.
class GameHelperTest : public ::testing::Test
{
protected:
    TestWorld tw;

    // A car as the showroom holds it: a carId and the designer statistics of its template.
    static CarController MakeCar(const std::string& carId, const Info& info = Info{})
    {
        // When the caller gives no info, the car starts from the defaults 250, 100, 100, 3 and
        // 1100. Expected values such as 250 + 5 + 5 = 260 count from there, so changing a default
        // in CarInfo also changes those tests.
        CarController car;
        car.carId = carId;
        car.carInfo = info;
        return car;
    }
};
}   // namespace

// Pins the values that records have before any data fills them, and the numbers behind the
// enumerators, so that reordering an enum or editing a default shows up here by name.
TEST(GameRecords, FreshRecordsHaveTheirDefaults)
{
    const Info info;
    const Stage stage;
    const GameHelper::Car car;
    const GameHelper::ScoreAndMoneyValues values;
    const GameHelper::LevelParameters level;
    const GameAssets assets;
    struct Case
    {
        const char* field;
        // Everything is converted to double so that one table can hold ints, floats, flags,
        // enumerators and "pointer is set" checks. The expected numbers are small and whole, which
        // a double holds exactly, so comparing with == is sound.
        double actual, expected;
    };
    const Case cases[] = {
        {"CarInfo.MaxSpeed", double(info.MaxSpeed), 250},
        {"CarInfo.Acceleration", double(info.Acceleration), 100},
        {"CarInfo.Power", double(info.Power), 100},
        {"CarInfo.nitroTime", double(info.nitroTime), 3},
        {"CarInfo.Mass", double(info.Mass), 1100},
        {"UpgradeParameter.price", double(stage.price), 500},
        {"UpgradeParameter.level", double(stage.level), 1},
        {"UpgradeParameter.addSpeedValue", double(stage.addSpeedValue), 1},
        {"UpgradeParameter.addAccelerationValue", double(stage.addAccelerationValue), 1},
        {"UpgradeParameter.addPowerValue", double(stage.addPowerValue), 1},
        {"UpgradeParameter.addNitroValue", double(stage.addNitroValue), 10},
        {"UpgradeParameter.addMassValue", double(stage.addMassValue), -1},
        {"UpgradeParameter.purchased", double(stage.purchased), 0},
        {"Car.price", double(car.price), 100},
        {"Car.level", double(car.level), 1},
        {"Car.carController", double(car.carController != nullptr), 0},
        {"Car.avatar", double(car.avatar != nullptr), 0},
        {"ScoreAndMoneyValues.winRace", double(values.winRace), 0},
        {"ScoreAndMoneyValues.loseRace", double(values.loseRace), 0},
        {"ScoreAndMoneyValues.perfectStart", double(values.perfectStart), 0},
        {"ScoreAndMoneyValues.goodStart", double(values.goodStart), 0},
        {"ScoreAndMoneyValues.perfectShift", double(values.perfectShift), 0},
        {"ScoreAndMoneyValues.distanceBonus", double(values.distanceBonus), 0},
        {"LevelParameters.limits.x", double(level.limits.x), 0},
        {"LevelParameters.limits.y", double(level.limits.y), 0},
        {"UpgradesType::AddPercent", double(int(GameHelper::UpgradesType::AddPercent)), 0},
        {"UpgradesType::AddValue", double(int(GameHelper::UpgradesType::AddValue)), 1},
        {"RoadType::AutoGeneration", double(int(GameHelper::RoadType::AutoGeneration)), 0},
        {"RoadType::SetManually", double(int(GameHelper::RoadType::SetManually)), 1},
        {"BodyRotationAxis::Z", double(int(CarHelper::BodyRotationAxis::Z)), 2},
        {"GameAssets.randomOpponents", double(assets.randomOpponents), 0},
        {"GameAssets.scoreValues present", double(assets.scoreValues != nullptr), 1},
        {"GameAssets.moneyValues present", double(assets.moneyValues != nullptr), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.field;
    EXPECT_TRUE(car.name.empty());
    // With one shared record, an amount written for the score would also change the money.
    EXPECT_NE(assets.scoreValues, assets.moneyValues) << "the two reward tables are separate records";
}

TEST(GameRecords, GameEventRunsActionsInOrderAndCopiesThem)
{
    // Declared before the event because the actions keep a reference to it. It must outlive both
    // the event and its copy.
    std::vector<int> calls;
    GameEvent hook;
    hook.Invoke();   // no actions: nothing happens
    hook.AddListener([&] { calls.push_back(1); });
    hook.AddListener([&] { calls.push_back(2); });
    // Copied after both actions were added and before they first run with effect. The copied
    // actions still refer to the same vector, so the original adds 1, 2 and the copy adds 1, 2
    // after it.
    const GameEvent copy = hook;   // a component copied from a template keeps its hooks
    hook.Invoke();
    copy.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1, 2}));
}

TEST(AddPercent, CompoundsInSinglePrecisionAndTruncates)
{
    struct Case
    {
        int value, percent, expected;
    };
    // Truncation is toward zero, and there is no floor at 0: a percentage below -100 turns the
    // sign, as in 100 x (1 - 1.5) = -50. Keeping statistics at 1 or more is left to
    // CheckCarParameters.
    const Case cases[] = {
        {250, 4, 260}, {1100, -1, 1089}, {3, 10, 3},   // 3.3 truncated
        {100, 5, 104},                                 // the float product is just below 105
        {100, 0, 100}, {100, -100, 0},   {100, -150, -50}, {-10, 50, -15}, {1, 200, 3}, {0, 50, 0},
    };
    for (const Case& c : cases)
    {
        // AddPercent changes its first argument in place, so it works on a copy and the case keeps
        // the starting value for the failure message.
        int v = c.value;
        GameHelper::AddPercent(v, c.percent);
        EXPECT_EQ(v, c.expected) << c.value << " raised by " << c.percent;
    }
}

// Converting a float outside the range of int to an int is undefined behaviour in C++, so the
// product has to be limited before the conversion, not after.
TEST(AddPercent, AProductBeyondIntStopsAtItsLimit)
{
    struct Case
    {
        int value, percent, expected;
    };
    // The first row is only just too large: 100 x (1 + 2147483647 / 100) is about 2147483747, a
    // hundred above the top of int. A negative start or a negative percentage sends the result to
    // the bottom instead, while -100 % gives exactly 0 even from the largest value.
    const Case cases[] = {
        {100, kIntMax, kIntMax},  {kIntMax, 1, kIntMax},   {kIntMax, kIntMax, kIntMax},
        {-100, kIntMax, kIntMin}, {kIntMin, 100, kIntMin}, {1000, kIntMin, kIntMin},
        {kIntMax, -100, 0},       {kIntMax, 0, kIntMax},   // float(INT_MAX) is 2^31: the limit again
    };
    for (const Case& c : cases)
    {
        int v = c.value;
        GameHelper::AddPercent(v, c.percent);
        EXPECT_EQ(v, c.expected) << c.value << " raised by " << c.percent;
    }
}

TEST(ApplyUpgrade, StatisticsStopAtTheLimitsOfIntWithEitherKindOfStage)
{
    const Stage huge = MakeStage(kIntMax, kIntMax, kIntMax, kIntMax, kIntMax);
    const Stage negative = MakeStage(kIntMin, kIntMin, kIntMin, kIntMin, kIntMin);
    for (const GameHelper::UpgradesType type : {kValue, kPercent})
    {
        // Made anew for each kind, so the percentage pass does not start from the 1s that the
        // whole-value pass ends with.
        Info info = MakeInfo(250, 100, 100, 3, 1100);
        // Twice: 2^31 % of a nitro time of 3 is still inside int, of that result no longer.
        GameHelper::ApplyUpgrade(info, huge, type);
        // For nitro under kPercent the first call gives about 3 x 21474837, some 64 million, which
        // still fits. This second one multiplies that by 21 million again and has to stop at the
        // limit.
        GameHelper::ApplyUpgrade(info, huge, type);
        ExpectInfo(info, MakeInfo(kIntMax, kIntMax, kIntMax, kIntMax, kIntMax), "raised past the top");
        // Whole values fall to -1; a percentage of -2^31 is far below -100 % and turns every
        // statistic to the bottom of int. Either way the check then holds every statistic at 1.
        GameHelper::ApplyUpgrade(info, negative, type);
        GameHelper::CheckCarParameters(info);
        ExpectInfo(info, MakeInfo(1, 1, 1, 1, 1), "lowered past the bottom");
    }
}

// Checks the two routes to a car's statistics against the same expected values: loading all bought
// stages from the saved keys, and applying the purchases one after another. If they disagreed, a
// car would change its numbers between buying and loading.
TEST_F(GameHelperTest, BoughtStagesApplyOnceEachInKindThenStageOrder)
{
    GameHelper::AllUpgradeParameters stages;
    stages.engineUpgrades = {MakeStage(10, 0, 0, 0, 0), MakeStage(20, 0, 0, 0, 0), MakeStage(30, 0, 0, 0, 0),
                             MakeStage(1000, 0, 0, 0, 0)};   // the fourth is not bought
    stages.turboUpgrades = {MakeStage(0, 10, 10, 0, 0)};
    stages.transmissionUpgrades = {MakeStage(1, 1, 1, 1, 1)};   // nothing bought of this kind
    stages.nitroUpgrades = {MakeStage(0, 0, 0, 100, 0), MakeStage(0, 0, 0, 100, 0)};
    stages.weightUpgrades = {MakeStage(0, 0, 0, 0, -10)};

    struct Case
    {
        const char* name;
        GameHelper::UpgradesType type;
        Info expected;
    };
    const Case cases[] = {
        // 250 + 10 + 20 + 30; 100 + 10; 3 + 100 + 100; 1100 - 10
        {"whole values", kValue, MakeInfo(310, 110, 110, 203, 1090)},
        // 250 -> 275 -> 330 -> 428 (330 x 1.3 is just below 429 in floats); 100 -> 110; 3 -> 6 -> 12;
        // 1100 -> 990
        {"percentages compound", kPercent, MakeInfo(428, 110, 110, 12, 990)},
    };
    for (const Case& c : cases)
    {
        // The saved number is the index of the last bought stage, not a count: 2 applies engine
        // stages 0, 1 and 2, 0 applies just the first turbo stage, and -1 applies none of the
        // transmission stages.
        tw.store.SetInt("rocket" + std::string(SaveKeys::kEngineStage), 2);
        tw.store.SetInt("rocket" + std::string(SaveKeys::kTurboStage), 0);
        tw.store.SetInt("rocket" + std::string(SaveKeys::kTransmissionStage), -1);
        tw.store.SetInt("rocket" + std::string(SaveKeys::kNitroStage), 1);
        tw.store.SetInt("rocket" + std::string(SaveKeys::kWeightStage), 0);
        // A fresh car for each case, because loading stages builds on the statistics the car
        // already has. Reusing one would stack the percentages on top of the whole values.
        CarController car = MakeCar("rocket");
        GameHelper::LoadCarParameters(car, stages, c.type);
        ExpectInfo(car.carInfo, c.expected, c.name);

        // The shop reaches the same values by applying each purchase in turn.
        Info bought;
        // Three steps match the saved engine index 2. Under kPercent each step works on the
        // already truncated result of the one before, so the steps cannot be replaced by a single
        // raise of 60 %.
        for (int i = 0; i < 3; ++i)
            GameHelper::ApplyUpgrade(bought, stages.engineUpgrades[i], c.type);
        GameHelper::ApplyUpgrade(bought, stages.turboUpgrades[0], c.type);
        GameHelper::ApplyUpgrade(bought, stages.nitroUpgrades[0], c.type);
        GameHelper::ApplyUpgrade(bought, stages.nitroUpgrades[1], c.type);
        GameHelper::ApplyUpgrade(bought, stages.weightUpgrades[0], c.type);
        ExpectInfo(bought, c.expected, std::string(c.name) + " bought one by one");
    }
}

// Since a stored 0 means that the first stage is bought, an absent key must not be read as 0.
// Otherwise a car nobody has upgraded would get the first stage of each kind for free.
TEST_F(GameHelperTest, AbsentStageKeysLeaveTheDesignerStatistics)
{
    GameHelper::AllUpgradeParameters stages;
    // Each statistic has a non-zero change, so a stage applied by mistake shows whichever field it
    // touches.
    stages.engineUpgrades = {MakeStage(10, 10, 10, 10, 10)};
    stages.weightUpgrades = {MakeStage(10, 10, 10, 10, 10)};
    const Info designer = MakeInfo(180, 90, 120, 4, 1300);
    CarController car = MakeCar("fresh", designer);
    // Another car's stages must not leak into this one.
    tw.store.SetInt("other" + std::string(SaveKeys::kEngineStage), 0);

    GameHelper::LoadCarParameters(car, stages, kValue);
    // Had the engine stage been applied, speed would read 190 instead of 180.
    ExpectInfo(car.carInfo, designer, "no stage key written");

    // addParameters on its own: an absent key counts as no stage, not as the first one.
    GameHelper::addParameters(SaveKeys::kEngineStage, car, stages.engineUpgrades, kPercent);
    ExpectInfo(car.carInfo, designer, "addParameters with an absent key");
}

TEST_F(GameHelperTest, StageBeyondItsListAppliesOnlyWhatTheListHas)
{
    GameHelper::AllUpgradeParameters stages;
    stages.engineUpgrades = {MakeStage(5, 0, 0, 0, 0), MakeStage(5, 0, 0, 0, 0)};
    // Index 6 asks for seven stages where the list has two, so applying must end with the list:
    // 250 + 5 + 5 = 260.
    tw.store.SetInt("short" + std::string(SaveKeys::kEngineStage), 6);
    CarController car = MakeCar("short");
    GameHelper::LoadCarParameters(car, stages, kValue);
    EXPECT_EQ(car.carInfo.MaxSpeed, 260);
}

// An index is turned into a count by adding one, and at the top of int that sum would overflow.
// The loop has to be bounded by the list without computing it.
TEST_F(GameHelperTest, AStageKeyAtTheLimitOfIntAppliesTheWholeListOnce)
{
    GameHelper::AllUpgradeParameters stages;
    // The two changes differ, so the total shows that each stage was applied exactly once: 250 + 5
    // + 7 = 262.
    stages.engineUpgrades = {MakeStage(5, 0, 0, 0, 0), MakeStage(7, 0, 0, 0, 0)};
    tw.store.SetInt("edited" + std::string(SaveKeys::kEngineStage), kIntMax);
    CarController car = MakeCar("edited");
    GameHelper::LoadCarParameters(car, stages, kValue);
    EXPECT_EQ(car.carInfo.MaxSpeed, 262);
}

TEST_F(GameHelperTest, SavedStatisticsLoadBackIntoTheCarAndTheOpponent)
{
    // Five different values, so a statistic stored under or read from another one's key cannot go
    // unnoticed.
    const Info upgraded = MakeInfo(301, 122, 133, 14, 987);
    const CarController player = MakeCar("blue", upgraded);
    GameHelper::SaveCarParameters(player);

    struct Key
    {
        const char* key;
        int value;
    };
    // The keys are written out as literals rather than built from SaveKeys. Renaming a suffix
    // would leave players' existing progress unreadable, and this loop fails if that happens.
    for (Key k : {Key{"bluespeed", 301}, Key{"blueacceleration", 122}, Key{"bluepower", 133},
                  Key{"bluenitro", 14}, Key{"bluemass", 987}})
    {
        EXPECT_TRUE(tw.store.HasKey(k.key)) << k.key;
        EXPECT_EQ(tw.store.GetInt(k.key), k.value) << k.key;
    }

    // Starts from values that all differ from the saved ones, so a statistic that the load skips
    // stays visibly wrong.
    CarController racer = MakeCar("blue", MakeInfo(1, 2, 3, 4, 5));
    GameHelper::LoadCarParameters(racer);
    ExpectInfo(racer.carInfo, upgraded, "the player's car in the race");

    // The opponent takes the player's keys, not its own.
    tw.store.SetInt("redspeed", 999);
    // The opponent has its own id, its own statistics and a misleading saved speed of 999. None of
    // these may survive the load, whose second argument is the player's car.
    CarController opponent = MakeCar("red", MakeInfo(50, 60, 70, 8, 900));
    GameHelper::LoadOpponentCarParameters(opponent, racer);
    ExpectInfo(opponent.carInfo, upgraded, "the opponent");
}

TEST_F(GameHelperTest, MissingStatisticsKeysKeepTheTemplateValuesAndEveryValueIsAtLeastOne)
{
    // Only two of the five keys were written; one of them holds a value below 1.
    tw.store.SetInt("halfspeed", 222);
    tw.store.SetInt("halfmass", -5);
    struct Case
    {
        const char* name;
        // The trailing underscore is needed because template is a reserved word.
        Info template_;
        Info expected;
    };
    // A key that exists wins over the template even when its value is too low: the saved mass of
    // -5 becomes 1 and does not fall back to 1300. The raise to 1 also covers template values that
    // have no key, such as the power of -3.
    const Case cases[] = {
        {"designer values kept", MakeInfo(180, 90, 120, 4, 1300), MakeInfo(222, 90, 120, 4, 1)},
        {"designer zeros raised", MakeInfo(0, 0, -3, 0, 0), MakeInfo(222, 1, 1, 1, 1)},
    };
    for (const Case& c : cases)
    {
        CarController car = MakeCar("half", c.template_);
        GameHelper::LoadCarParameters(car);
        ExpectInfo(car.carInfo, c.expected, std::string("own keys: ") + c.name);

        // Nothing is saved under "someone", so the 222 expected for its speed can only come by way
        // of the player's car.
        CarController opponent = MakeCar("someone", c.template_);
        GameHelper::LoadOpponentCarParameters(opponent, car);
        ExpectInfo(opponent.carInfo, c.expected, std::string("opponent: ") + c.name);
    }

    // A car with no statistics keys at all keeps its template exactly.
    CarController never = MakeCar("never", MakeInfo(180, 90, 120, 4, 1300));
    GameHelper::LoadCarParameters(never);
    ExpectInfo(never.carInfo, MakeInfo(180, 90, 120, 4, 1300), "no keys");
    EXPECT_FALSE(tw.store.HasKey("neverspeed")) << "loading writes nothing";
}

TEST_F(GameHelperTest, CheckCarParametersRaisesOnlyValuesBelowOne)
{
    // Covers both sides of the limit: 0, -7 and -1 are raised, while 1 and 2 stay as they are.
    CarController car = MakeCar("c", MakeInfo(0, -7, 1, 2, -1));
    GameHelper::CheckCarParameters(car);
    ExpectInfo(car.carInfo, MakeInfo(1, 1, 1, 2, 1), "after the check");

    // Negative whole-value stages driving statistics below 1 end at 1 after the check.
    GameHelper::AllUpgradeParameters stages;
    // Mass needs the larger cut, since 1100 - 300 would still be 800. The sums are 250 - 300 =
    // -50, 100 - 300 = -200 twice, 3 - 300 = -297 and 1100 - 3000 = -1900, each of them below 1.
    stages.weightUpgrades = {MakeStage(-300, -300, -300, -300, -3000)};
    tw.store.SetInt("c" + std::string(SaveKeys::kWeightStage), 0);
    CarController shown = MakeCar("c");
    GameHelper::LoadCarParameters(shown, stages, kValue);
    GameHelper::CheckCarParameters(shown);
    ExpectInfo(shown.carInfo, MakeInfo(1, 1, 1, 1, 1), "negative stages");
}

TEST_F(GameHelperTest, CalculateLevelMovesForwardToTheBandOfTheScore)
{
    GameAssets assets;
    for (float upper : {100.0f, 300.0f, 600.0f})
    {
        GameHelper::LevelParameters level;
        // Gives the limits 0 to 100, 150 to 300 and 300 to 600. The bands leave a gap from 100 to
        // 150, yet a score of 100 is expected at level 1, so it is the upper limit that decides
        // when a level is left.
        level.limits = {upper == 100.0f ? 0.0f : upper / 2, upper};
        assets.levels.push_back(level);
    }
    struct Case
    {
        int score, savedLevel, expectedLevel;
    };
    // The search starts at the saved level, not at the first. A score of 300 from level 1 is not
    // below that level's upper limit of 300, so it moves on to level 2, whose limit is 600. A
    // score of 50 with level 2 saved stays there.
    const Case cases[] = {
        {0, 0, 0},   {99, 0, 0},  {100, 0, 1},   // a score on an upper limit belongs to the next level
        {299, 0, 1}, {300, 1, 2}, {650, 0, 2},   // above every limit: the last level
        {50, 2, 2},                              // never moves backwards
        {600, 0, 0},                             // exactly the last limit: the loop runs out, nothing saved
        {50, 3, 3},                              // saved level already past the list
    };
    for (const Case& c : cases)
    {
        tw.store.SetInt(SaveKeys::kCurrentScore, c.score);
        // Written again for each case because CalculateLevel stores its result under this same
        // key, and the next case would otherwise start from it.
        tw.store.SetInt(SaveKeys::kCurrentLevel, c.savedLevel);
        GameHelper::CalculateLevel(assets);
        EXPECT_EQ(tw.store.GetInt(SaveKeys::kCurrentLevel), c.expectedLevel)
            << "score " << c.score << " from level " << c.savedLevel;
    }

    // No levels at all: the saved level stays as it is.
    tw.store.SetInt(SaveKeys::kCurrentScore, 5000);
    tw.store.SetInt(SaveKeys::kCurrentLevel, 4);
    // The saved level 4 is no valid index into an empty list, so the list's size must be checked
    // before a level is read.
    GameHelper::CalculateLevel(GameAssets{});
    EXPECT_EQ(tw.store.GetInt(SaveKeys::kCurrentLevel), 4);
}

TEST(IsBetween, IncludesBothEndsWithBoundsInEitherOrder)
{
    struct Case
    {
        float value, bound1, bound2;
        bool expected;
    };
    // Callers may give the larger bound first, so the two must be ordered before comparing. Both
    // ends count as inside, and a range with equal bounds holds just that one value: 7 is in it,
    // 7.5 is not.
    const Case cases[] = {
        {0, 50, -50, true},       {50, -50, 50, true},   {-50, -50, 50, true}, {-50, 50, -50, true},
        {50.01f, -50, 50, false}, {-51, 50, -50, false}, {7, 7, 7, true},      {7.5f, 7, 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameHelper::IsBetween(c.value, c.bound1, c.bound2), c.expected)
            << c.value << " in [" << c.bound1 << ", " << c.bound2 << "]";
}

TEST(ReachedPosition, NeedsLessThanOneOnEveryAxis)
{
    // Each axis is judged by itself, not by the straight distance: this point is about 1.37 away
    // and still counts as reached.
    EXPECT_TRUE(GameHelper::ReachedPosition({0, 0, 0}, {0.9f, -0.9f, 0.5f}));
    // A difference of exactly 1 on one axis is already too far, even with the other two at 0.
    EXPECT_FALSE(GameHelper::ReachedPosition({0, 0, 0}, {1.0f, 0, 0}));
    // The sign must be dropped before comparing, or -1.5 would pass as less than 1.
    EXPECT_FALSE(GameHelper::ReachedPosition({0, 0, 0}, {0, 0, -1.5f}));
}

TEST(SaveKeys, PerCarKeysAreTheCarIdWithTheSuffixAppended)
{
    const std::string id = "Muscle_GT";
    EXPECT_EQ(SaveKeys::CarOwnedKey(id), "Muscle_GT");
    struct Case
    {
        std::string key, expected;
    };
    // The id and the suffix are joined with no separator; the underscore here belongs to the id.
    // This matches the plain concatenation by which other tests write their stage keys.
    const Case cases[] = {
        {SaveKeys::CarStageKey(id, SaveKeys::kEngineStage), "Muscle_GTengineStage"},
        {SaveKeys::CarStageKey(id, SaveKeys::kTurboStage), "Muscle_GTturboStage"},
        {SaveKeys::CarStageKey(id, SaveKeys::kTransmissionStage), "Muscle_GTtransmissionStage"},
        {SaveKeys::CarStageKey(id, SaveKeys::kNitroStage), "Muscle_GTnitroStage"},
        {SaveKeys::CarStageKey(id, SaveKeys::kWeightStage), "Muscle_GTweightStage"},
        {SaveKeys::CarStatisticKey(id, SaveKeys::kSpeed), "Muscle_GTspeed"},
        {SaveKeys::CarStatisticKey(id, SaveKeys::kAcceleration), "Muscle_GTacceleration"},
        {SaveKeys::CarStatisticKey(id, SaveKeys::kPower), "Muscle_GTpower"},
        {SaveKeys::CarStatisticKey(id, SaveKeys::kNitro), "Muscle_GTnitro"},
        {SaveKeys::CarStatisticKey(id, SaveKeys::kMass), "Muscle_GTmass"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.expected);
    // The orders in which kinds are applied and statistics stored.
    EXPECT_STREQ(SaveKeys::kStageSuffixes[0], "engineStage");
    // These entries are C strings, so they are compared with STREQ. EXPECT_EQ would compare
    // addresses instead of text.
    EXPECT_STREQ(SaveKeys::kStageSuffixes[4], "weightStage");
    EXPECT_STREQ(SaveKeys::kStatisticSuffixes[0], "speed");
    EXPECT_STREQ(SaveKeys::kStatisticSuffixes[4], "mass");
}
