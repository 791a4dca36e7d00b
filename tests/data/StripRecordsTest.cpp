// The player's bests on a strip: what a run beats, how the records are kept as text, how damaged
// text reads, and the order in which strips are listed.

#include "data/StripRecords.h"

#include "data/SpeedUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A finished run with elapsed kept equal to reaction plus ET, as on a real slip. The trap speed is
// narrowed to float, so 180.2 is no longer exactly the double 180.2; the case of equal figures
// therefore passes only because bests are compared after rounding.
CarSlip Finished(double et, double trapKmh, double reaction)
{
    CarSlip slip;
    slip.finished = true;
    slip.et = et;
    slip.trapKmh = float(trapKmh);
    slip.reaction = reaction;
    slip.elapsed = reaction + et;
    return slip;
}

// Stores the figures as given, without rounding, so callers pass values that already have the
// printed number of digits.
StripRecord Record(double et, double trapKmh, double reaction)
{
    return {et, trapKmh, reaction};
}

// Makes an absent figure comparable with a present one. to_string prints six decimals, which hides
// noise in the last bits of a double but still shows a difference of a thousandth.
std::string Shown(const std::optional<double>& figure)
{
    return figure ? std::to_string(*figure) : "absent";
}
}   // namespace

// Lower wins for ET and reaction, higher for trap speed, and each figure is judged on its own
// after rounding: times to a thousandth, speed to a tenth. A run of 12.3446 s rounds to 12.345 and
// only ties the record, while 180.26 km/h rounds to 180.3 and beats 180.2.
TEST(StripRecords, EachFigureIsReplacedOnlyByAStrictlyBetterOne)
{
    const StripRecord old = Record(12.345, 180.2, 0.412);
    const struct
    {
        const char* what;
        CarSlip run;
        bool timed;
        StripRecord after;
        NewBests beaten;
    } cases[] = {
        {"all three better", Finished(12.3, 181.0, 0.4), true, Record(12.3, 181.0, 0.4), {true, true, true}},
        {"all three worse", Finished(12.4, 179.9, 0.5), true, old, {false, false, false}},
        {"all three equal", Finished(12.345, 180.2, 0.412), true, old, {false, false, false}},
        {"only the ET better",
         Finished(12.344, 180.0, 0.413),
         true,
         Record(12.344, 180.2, 0.412),
         {true, false, false}},
        {"only the trap better",
         Finished(12.5, 180.3, 0.5),
         true,
         Record(12.345, 180.3, 0.412),
         {false, true, false}},
        {"only the reaction better",
         Finished(12.5, 170.0, 0.411),
         true,
         Record(12.345, 180.2, 0.411),
         {false, false, true}},
        // Better by less than the printed digit: the slip would show the record's own figure.
        {"better only past the printed digits",
         Finished(12.3451, 180.24, 0.4121),
         true,
         old,
         {false, false, false}},
        {"better, rounded as printed",
         Finished(12.3446, 180.26, 0.4114),
         true,
         Record(12.345, 180.3, 0.411),
         {false, true, true}},
        {"a run that did not finish",
         []
         {
             // These figures would beat the record on all three counts, so only the finished flag
             // can keep them out.
             CarSlip s = Finished(1.0, 400.0, 0.1);
             s.finished = false;
             return s;
         }(),
         true,
         old,
         {false, false, false}},
        {"a race that was not timed", Finished(1.0, 400.0, 0.1), false, old, {false, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const KeptBests kept = KeepBests(old, c.run, c.timed);
        EXPECT_EQ(Shown(kept.record.et), Shown(c.after.et));
        EXPECT_EQ(Shown(kept.record.trapKmh), Shown(c.after.trapKmh));
        EXPECT_EQ(Shown(kept.record.reaction), Shown(c.after.reaction));
        EXPECT_EQ(kept.beaten.et, c.beaten.et);
        EXPECT_EQ(kept.beaten.trap, c.beaten.trap);
        EXPECT_EQ(kept.beaten.reaction, c.beaten.reaction);
    }
}

TEST(StripRecords, AFirstRunSetsEveryFigureItHasRoundedAsTheSlipPrintsIt)
{
    const KeptBests first = KeepBests({}, Finished(12.34567, 180.26, 0.4125), true);
    // Stops the test here if a figure is missing, because the lines below dereference all three
    // and doing so on an empty optional is undefined.
    ASSERT_TRUE(first.record.et && first.record.trapKmh && first.record.reaction);
    EXPECT_EQ(SlipSeconds(*first.record.et), SlipSeconds(12.34567));
    EXPECT_DOUBLE_EQ(*first.record.et, 12.346);
    EXPECT_DOUBLE_EQ(*first.record.trapKmh, 180.3);
    // 0.4125 lies halfway between two printed values, so the expected figure is taken from the
    // slip's own printing instead of being typed in.
    EXPECT_EQ(SlipSeconds(*first.record.reaction), SlipSeconds(0.4125));
    EXPECT_TRUE(first.beaten.et && first.beaten.trap && first.beaten.reaction);

    // A strip too short for a trap has no trap speed (the slip holds 0): none is set or beaten.
    const KeptBests noTrap = KeepBests({}, Finished(3.0, 0.0, 0.5), true);
    EXPECT_FALSE(noTrap.record.trapKmh);
    EXPECT_FALSE(noTrap.beaten.trap);
    EXPECT_TRUE(noTrap.beaten.et);
    // A reaction of nothing at all is a figure too, and beats any other.
    const KeptBests instant = KeepBests(Record(5.0, 100.0, 0.3), Finished(5.5, 90.0, 0.0), true);
    // The run is worse in ET and trap speed, so this flag comes from the reaction alone; code that
    // took 0 for a missing reaction would fail here.
    EXPECT_TRUE(instant.beaten.reaction);
    EXPECT_EQ(Shown(instant.record.reaction), Shown(0.0));
}

TEST(StripRecords, RecordsReadBackExactlyAsTheyWereWritten)
{
    CarRecords records;
    // Goes through KeepBests so that the stored figures are already rounded; reading rounds again,
    // and unrounded ones would not come back equal.
    records["1/4 mile"] = KeepBests({}, Finished(12.34567, 180.26, 0.4126), true).record;
    records["1/8 mile"] = Record(8.1, 150.0, 0.5);
    // Only an ET: the absent figures are left out of the text instead of being written as null.
    records["750 m"] = {7.0, std::nullopt, std::nullopt};
    const std::string text = CarRecordsJson(records);
    // Pins the stored text itself, key names included. Unknown fields are skipped without a
    // problem, so after renaming a key, records saved earlier would lose that figure silently.
    EXPECT_EQ(text, R"({"1/4 mile":{"et":12.346,"rt":0.413,"trap_kmh":180.3},"1/8 mile":{"et":8.1,"rt":0.5,)"
                    R"("trap_kmh":150.0},"750 m":{"et":7.0}})");

    std::vector<std::string> problems;
    const CarRecords back = ParseCarRecords(text, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(back, records);
    EXPECT_EQ(CarRecordsJson(back), text);
    // Nothing stored is no records, and no problem.
    EXPECT_TRUE(ParseCarRecords("", problems).empty());
    EXPECT_TRUE(problems.empty());
}

TEST(StripRecords, DamagedOrHandEditedTextReadsAsAbsentWithAProblemEach)
{
    // Spaces after a JSON value are allowed, so "{}" followed by these is valid and can be refused
    // only for its length.
    const std::string big(70 * 1024, ' ');
    // A parser that calls itself for each bracket could run out of stack on this. At 200,000
    // characters it is also longer than the text refused for its length.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const struct
    {
        const char* what;
        std::string text;
        // An entry left without a single good figure is dropped whole. 180.25 lies exactly between
        // two tenths, so that case asks RecordKmh which way it goes.
        CarRecords expected;
        // Counted per bad figure, so one entry can give three. A text that cannot be parsed gives
        // one and loses everything: 1e999 takes the good reaction beside it down too.
        size_t problems;
    } cases[] = {
        {"not JSON", "{\"1/4 mile\": {\"et\": 12.3", {}, 1},
        {"not an object", "[1, 2, 3]", {}, 1},
        {"a bare number", "12.345", {}, 1},
        {"nested a hundred thousand deep", deep, {}, 1},
        {"far too long", "{}" + big, {}, 1},
        {"bytes that are not text", std::string("\xff\xfe\0\x01", 4), {}, 1},
        {"an entry that is no object",
         R"({"1/4 mile": 12.3, "1/8 mile": {"et": 8.0}})",
         {{"1/8 mile", {8.0, std::nullopt, std::nullopt}}},
         1},
        {"figures of the wrong kind",
         R"({"1/4 mile": {"et": "fast", "trap_kmh": null, "rt": true}, "1/8 mile": {"et": 8.0}})",
         {{"1/8 mile", {8.0, std::nullopt, std::nullopt}}},
         3},
        {"figures no run gives", R"({"1/4 mile": {"et": -1, "trap_kmh": 0, "rt": -0.2}})", {}, 3},
        {"a number too large for a double", R"({"1/4 mile": {"et": 1e999, "rt": 0.5}})", {}, 1},
        {"one bad figure beside good ones",
         R"({"1/4 mile": {"et": 0, "trap_kmh": 180.0, "rt": 0.5}})",
         {{"1/4 mile", {std::nullopt, 180.0, 0.5}}},
         1},
        // Edited by hand to more digits than the slip prints: rounded as it would be shown.
        {"more digits than printed",
         R"({"1/4 mile": {"et": 12.34449, "trap_kmh": 180.25, "rt": 0.4}})",
         {{"1/4 mile", {12.344, RecordKmh(180.25), 0.4}}},
         0},
        // Fields the game does not know are left out quietly: a later version may add some.
        {"an unknown field",
         R"({"1/4 mile": {"et": 12.0, "best_lap": 3}})",
         {{"1/4 mile", {12.0, {}, {}}}},
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> problems;
        const CarRecords read = ParseCarRecords(c.text, problems);
        EXPECT_EQ(read, c.expected) << CarRecordsJson(read);
        EXPECT_EQ(problems.size(), c.problems);
        for (const std::string& problem : problems)
            EXPECT_FALSE(problem.empty());
        // What was read can be written and read again whole.
        std::vector<std::string> again;
        // The second reading must report nothing: bad figures are gone from the rewritten text,
        // and rounding a rounded figure does not move it.
        EXPECT_EQ(ParseCarRecords(CarRecordsJson(read), again), read);
        EXPECT_TRUE(again.empty());
    }
}

TEST(StripRecords, StripsAreListedShortestFirst)
{
    CarRecords a, b;
    a["1/4 mile"] = Record(12.0, 180.0, 0.5);
    a["750 m"] = Record(20.0, 180.0, 0.5);
    b["1/8 mile"] = Record(8.0, 150.0, 0.5);
    b["1000 ft"] = Record(10.0, 160.0, 0.5);
    b["1/4 mile"] = Record(13.0, 170.0, 0.5);
    b["a strip of my own"] = Record(1.0, 100.0, 0.5);
    // The strips of both cars are merged, and the 1/4 mile they share is listed once. Order
    // follows the length the name stands for, 201 m, 305 m, 402 m and 750 m here, not the
    // alphabet. A name without a known length goes last, even though its ET is the shortest.
    EXPECT_EQ(StripsByLength({&a, &b}),
              (std::vector<std::string>{"1/8 mile", "1000 ft", "1/4 mile", "750 m", "a strip of my own"}));
    EXPECT_TRUE(StripsByLength({}).empty());
}
