// The player's bests outlive the game: the real binary races on one data directory again and again,
// and a record read back after a restart is the one saved, or a better one, never a worse; a record
// value damaged between two runs is reported and saved again in one piece.

#include "support/GameScratch.h"
#include "support/Text.h"

#include "data/SaveKeys.h"
#include "data/StripRecords.h"
#include "platform/Store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{
// The autoplayer drives the first car of the catalogue.
const std::string kKey = SaveKeys::CarRecordsKey("dustrunner");

// The records as the store dump at exit shows them.
CarRecords RecordsAfter(const ProcessResult& run)
{
    const nlohmann::json dump = nlohmann::json::parse(run.out, nullptr, false);
    EXPECT_TRUE(dump.is_object()) << run.out;
    if (!dump.is_object() || !dump.contains(kKey))
        return {};
    std::vector<std::string> problems;
    const CarRecords records = ParseCarRecords(dump[kKey].get<std::string>(), problems);
    EXPECT_TRUE(problems.empty()) << dump[kKey];
    return records;
}

ProcessResult Races(const GameScratch& game, int seed, const std::string& name)
{
    return game.Run({"--autoplay", "--races", "3", "--seed", std::to_string(seed), "--dump-store", "-"},
                    name);
}
}   // namespace

TEST(RecordsAcrossRestarts, ARecordComesBackAsSavedOrBetterNeverWorse)
{
    const GameScratch game;
    const ProcessResult first = Races(game, 11, "first");
    ASSERT_EQ(first.status, 0) << first.err;
    CarRecords before = RecordsAfter(first);
    ASSERT_FALSE(before.empty()) << "three finished races set records";

    bool improved = false;
    for (int seed : {12, 13})
    {
        SCOPED_TRACE(seed);
        const ProcessResult again = Races(game, seed, "seed" + std::to_string(seed));
        ASSERT_EQ(again.status, 0) << again.err;
        const CarRecords after = RecordsAfter(again);
        for (const auto& [strip, old] : before)
        {
            SCOPED_TRACE(strip);
            ASSERT_TRUE(after.count(strip)) << "the record of a strip went missing";
            const StripRecord& now = after.at(strip);
            ASSERT_TRUE(old.et && old.reaction && old.trapKmh && now.et && now.reaction && now.trapKmh);
            EXPECT_LE(*now.et, *old.et);
            EXPECT_LE(*now.reaction, *old.reaction);
            EXPECT_GE(*now.trapKmh, *old.trapKmh);
            improved = improved || !(now == old);
        }
        before = after;
    }

    // These seeds beat some of the first run's figures (seen: the quarter mile in the second run).
    EXPECT_TRUE(improved) << "a better run after a restart replaced its record";

    // Started and left at once: nothing raced, every record as it was.
    const ProcessResult idle = game.Run({"--max-seconds", "0.1", "--dump-store", "-"}, "idle");
    ASSERT_EQ(idle.status, 0) << idle.err;
    EXPECT_EQ(RecordsAfter(idle), before);
}

TEST(RecordsAcrossRestarts, ARecordValueDamagedBetweenRunsIsReportedAndSavedWhole)
{
    const GameScratch game;
    ASSERT_EQ(Races(game, 11, "first").status, 0);
    {
        // Edited by hand while the game is closed: one strip's record broken, one made up.
        Store store;
        ASSERT_TRUE(store.Open(game.Db().string()));
        store.SetString(kKey,
                        R"({"1/8 mile": {"et": "quick"}, "1 mile": {"et": 30.5, "rt": 0.6}, "1000 ft": 7})");
        store.Commit();
    }
    const ProcessResult again = Races(game, 11, "again");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(
        Contains(again.err, "'" + kKey + "' in the saved progress: the et of \"1/8 mile\" is \"quick\""))
        << again.err;
    EXPECT_TRUE(Contains(again.err, "the record of \"1000 ft\" is not a JSON object")) << again.err;
    const CarRecords after = RecordsAfter(again);   // read back with no problem left
    ASSERT_TRUE(after.count("1 mile"));
    EXPECT_EQ(after.at("1 mile"), (StripRecord{30.5, std::nullopt, 0.6})) << "a readable record is kept";
    EXPECT_GE(after.size(), 2u) << "the races of this run set records of their own";
}
