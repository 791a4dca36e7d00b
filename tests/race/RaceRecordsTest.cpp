// The player's bests kept at the finish: the car's records in the store follow the slip, a figure is
// replaced only by a better one, the slip learns which it beat, a race that was not timed keeps
// nothing, and a damaged stored value is read as far as it can be and saved repaired.
//
// The cars are moved by hand between single-step frames, as in RaceTimingTest: how long a car
// waits on the line and how many steps it takes to the finish set its reaction time and ET.

#include "race/RaceFixture.h"

#include "data/StripRecords.h"

#include <gtest/gtest.h>

namespace
{
const std::string kKey = SaveKeys::CarRecordsKey("fixtureA");   // the fixture's player car

void StepWithCarsAt(RaceScene& race, float playerBefore, float opponentBefore)
{
    race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), playerBefore);
    race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), opponentBefore);
    race.tw.world.RunFrame(race.tw.world.time.fixedDeltaTime);
}

struct Pass
{
    int waitSteps;   // on the line after "GO!": the longer, the slower the reaction
    int midSteps;    // half-way down the strip: the more, the longer the ET
};

// A race from "GO!" to the player's finish, on a store that holds `stored` under the car's key
// (nothing when empty); the opponent stays on the strip.
void Race(RaceScene& race, const Pass& pass, const std::string& stored = "")
{
    if (!stored.empty())
        race.tw.store.SetString(kKey, stored);
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    ASSERT_TRUE(race.RunUntil([&] { return race.gm->goStep >= 0; }, 8.0f));
    const float line = race.setup.finishFlagDistance;
    for (int i = 0; i < pass.waitSteps; ++i)
        StepWithCarsAt(race, line, 60.0f);
    for (int i = 0; i < pass.midSteps; ++i)
        StepWithCarsAt(race, 50.0f, 60.0f);
    StepWithCarsAt(race, 1.5f, 60.0f);
    StepWithCarsAt(race, 0.5f, 60.0f);
    ASSERT_TRUE(race.gm->hasPlayerFinished);
    ASSERT_TRUE(race.gm->slipTimed);
}

StripRecord Stored(RaceScene& race)
{
    std::vector<std::string> problems;
    const CarRecords records = ParseCarRecords(race.tw.store.GetString(kKey), problems);
    EXPECT_TRUE(problems.empty());
    const auto found = records.find(StripName(race.gm->slip.finishMetres));
    return found != records.end() ? found->second : StripRecord{};
}

void ExpectRecordShowsSlip(const StripRecord& record, const CarSlip& slip)
{
    ASSERT_TRUE(record.et && record.reaction && record.trapKmh);
    EXPECT_EQ(SlipSeconds(*record.et), SlipSeconds(slip.et));
    EXPECT_EQ(SlipSeconds(*record.reaction), SlipSeconds(slip.reaction));
    EXPECT_DOUBLE_EQ(*record.trapKmh, RecordKmh(slip.trapKmh));
}
}   // namespace

TEST(RaceRecords, ABestIsReplacedOnlyByABetterOneAndTheSlipSaysWhich)
{
    // The first pass on the strip sets all three figures.
    std::string afterFirst;
    StripRecord first;
    {
        RaceScene race;
        Race(race, {3, 5});
        first = Stored(race);
        ExpectRecordShowsSlip(first, race.gm->slip.player);
        const NewBests b = race.gm->newBests;
        EXPECT_TRUE(b.et && b.trap && b.reaction);
        afterFirst = race.tw.store.GetString(kKey);
    }

    // Slower off the line and down the strip, through the same trap: nothing beaten, nothing written.
    {
        RaceScene race;
        Race(race, {5, 8}, afterFirst);
        EXPECT_GT(race.gm->slip.player.et, *first.et);
        const NewBests b = race.gm->newBests;
        EXPECT_FALSE(b.et || b.trap || b.reaction);
        EXPECT_EQ(race.tw.store.GetString(kKey), afterFirst);
    }

    // Quicker off the line and down the strip, the trap the same: the ET and the reaction replaced,
    // the trap speed kept.
    {
        RaceScene race;
        Race(race, {1, 2}, afterFirst);
        const StripRecord now = Stored(race);
        const NewBests b = race.gm->newBests;
        EXPECT_TRUE(b.et);
        EXPECT_TRUE(b.reaction);
        EXPECT_FALSE(b.trap);
        ASSERT_TRUE(now.et && now.reaction && now.trapKmh);
        EXPECT_EQ(SlipSeconds(*now.et), SlipSeconds(race.gm->slip.player.et));
        EXPECT_LT(*now.et, *first.et);
        EXPECT_LT(*now.reaction, *first.reaction);
        EXPECT_EQ(*now.trapKmh, *first.trapKmh);
    }
}

TEST(RaceRecords, OtherStripsAndOtherCarsKeepTheirRecords)
{
    const std::string otherCar = SaveKeys::CarRecordsKey("fixtureB");
    const std::string otherCarValue = R"({"163 m":{"et":1.0,"rt":0.1,"trap_kmh":999.0}})";
    RaceSetup setup;
    setup.finishFlagDistance = 245.6638f;   // a quarter mile
    RaceScene race(setup);
    race.tw.store.SetString(otherCar, otherCarValue);
    Race(race, {2, 3}, R"({"1/8 mile":{"et":7.5,"rt":0.4,"trap_kmh":150.0}})");

    std::vector<std::string> problems;
    const CarRecords records = ParseCarRecords(race.tw.store.GetString(kKey), problems);
    ASSERT_EQ(records.size(), 2u) << race.tw.store.GetString(kKey);
    EXPECT_EQ(records.at("1/8 mile"), (StripRecord{7.5, 150.0, 0.4}));
    ExpectRecordShowsSlip(records.at("1/4 mile"), race.gm->slip.player);
    EXPECT_EQ(race.tw.store.GetString(otherCar), otherCarValue);
}

TEST(RaceRecords, ARaceThatWasNotTimedKeepsNothing)
{
    // The cars are put at the finish before the start signal: the race has no run to time.
    RaceScene race;
    race.Load();
    ASSERT_TRUE(race.RunUntilCars());
    race.PlaceBeforeFinish(race.Player(), race.PlayerFinish(), 0.0f);
    race.PlaceBeforeFinish(race.Opponent(), race.OpponentFinish(), 5.0f);
    race.Frames(1);
    ASSERT_TRUE(race.gm->hasPlayerFinished);
    ASSERT_FALSE(race.gm->slipTimed);
    EXPECT_FALSE(race.tw.store.HasKey(kKey));
    const NewBests b = race.gm->newBests;
    EXPECT_FALSE(b.et || b.trap || b.reaction);
}

TEST(RaceRecords, ADamagedValueIsReadAsFarAsItCanBeAndSavedRepaired)
{
    const struct
    {
        const char* what;
        std::string stored;
        size_t stripsAfter;   // the run's strip, and whatever of the old value could be read
    } cases[] = {
        {"not JSON at all", "\x01garbage{{{", 1},
        {"an array", "[1,2,3]", 1},
        {"one damaged strip beside a good one",
         R"({"163 m":"fast","1/8 mile":{"et":7.5,"rt":0.4,"trap_kmh":150.0},"1000 ft":{"et":-3}})", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RaceScene race;
        Race(race, {2, 3}, c.stored);
        EXPECT_TRUE(race.Logged("'" + kKey + "' in the saved progress"));
        std::vector<std::string> problems;
        const CarRecords records = ParseCarRecords(race.tw.store.GetString(kKey), problems);
        EXPECT_TRUE(problems.empty()) << "the value is saved repaired: " << race.tw.store.GetString(kKey);
        EXPECT_EQ(records.size(), c.stripsAfter);
        ExpectRecordShowsSlip(Stored(race), race.gm->slip.player);
        const NewBests b = race.gm->newBests;
        EXPECT_TRUE(b.et && b.trap && b.reaction) << "what could not be read is no record to beat";
    }
}
