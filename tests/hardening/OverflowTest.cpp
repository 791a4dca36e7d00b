// Money, score, statistics and the dials at the limits of their numbers: designer tables at the
// top of int, a store edited to the top, a stage key at the top, stages that add or multiply by
// the top of int, tachometer limits near the largest float. Content that far out is refused at
// load, naming the field; a store edited that far plays a race in which money, score and
// statistics stop at their limits instead of wrapping. Nothing on the way is undefined behaviour
// (the sanitizer build stops at the first that is). The arithmetic's own saturation, for any
// values, is tested beside it in tests/data.
#include "hardening/Hardening.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace hardening;
using nlohmann::json;

namespace
{
constexpr int kTop = std::numeric_limits<int>::max();

// Writes values into the store of the scratch data directory before the game starts.
void StoreBeforeStart(const GameScratch& scratch, const std::vector<std::pair<std::string, int>>& values)
{
    Store store;
    ASSERT_TRUE(store.Open(scratch.Db().string()));
    for (const auto& [key, value] : values)
        store.SetInt(key, value);
    store.Commit();
}

// Every upgrade stage free and adding (upgradesType 1) or raising by per cent (0) the top of int.
void StagesOfTheTop(const GameScratch& scratch, int upgradesType)
{
    json garage = scratch.ReadJson("garage.json");
    garage["upgradesType"] = upgradesType;
    for (auto& [kind, stages] : garage["upgradeParameters"].items())
        for (json& stage : stages)
        {
            stage["price"] = 0;   // bought with the first start's empty purse
            for (const char* add :
                 {"addSpeedValue", "addAccelerationValue", "addPowerValue", "addNitroValue", "addMassValue"})
                stage[add] = kTop;
        }
    scratch.WriteJson("garage.json", garage);
}
}   // namespace

TEST(Overflow, OneRaceAtTheLimitsOfEveryNumberStopsThereAndIsDefined)
{
    struct Case
    {
        const char* what;
        std::function<void(const GameScratch&)> prepare;
        std::function<void(const json&)> check;   // the store after the race
        const char* refusal = nullptr;            // or the content check's line that refuses it
    };
    const Case cases[] = {
        {"reward tables at the top of int",
         [](const GameScratch& s)
         {
             json catalogue = s.ReadJson("catalogue.json");
             for (const char* table : {"scoreValues", "moneyValues"})
                 for (auto& [name, value] : catalogue[table].items())
                     value = kTop;
             s.WriteJson("catalogue.json", catalogue);
         },
         nullptr, "catalogue.json: moneyValues: winRace: 2147483647; a reward is 0 or more"},
        {"money and score edited to the top, every stage bought",
         [](const GameScratch& s)
         {
             std::vector<std::pair<std::string, int>> values = {{"CurrentMoney", kTop},
                                                                {"CurrentScore", kTop}};
             for (const char* kind : {"engine", "turbo", "transmission", "nitro", "weight"})
                 values.emplace_back(std::string("dustrunner") + kind + "Stage", 99);
             StoreBeforeStart(s, values);
         },
         [](const json& store)
         {
             EXPECT_GT(store.value("GeneralMoneyFinal", 0), 0) << "the race paid";
             EXPECT_EQ(store.value("CurrentMoney", 0), kTop);
             EXPECT_EQ(store.value("CurrentScore", 0), kTop);
         }},
        {"a stage key at the top of int",
         [](const GameScratch& s) {
             StoreBeforeStart(s, {{"dustrunnerengineStage", kTop}});
         },
         [](const json& store)
         {
             EXPECT_EQ(store.value("dustrunnerengineStage", 0), kTop) << "counted as every stage installed";
             EXPECT_GT(store.value("dustrunnerspeed", 0), 0);
         }},
        {"stages adding the top of int", [](const GameScratch& s) { StagesOfTheTop(s, 1); }, nullptr,
         "garage.json: engineUpgrades[0]: addSpeedValue: expected a whole number from -1000 to 1000, found "
         "2147483647"},
        {"stages raising by the top of int per cent", [](const GameScratch& s) { StagesOfTheTop(s, 0); }, nullptr,
         "garage.json: engineUpgrades[0]: addSpeedValue: expected a whole number from -1000 to 1000, found "
         "2147483647"},
        {"tachometer limits of plus and minus 3e38",
         [](const GameScratch& s)
         {
             json panels = s.ReadJson("templates/ui/ui_manager.json");
             bool found = false;
             const std::function<void(json&)> visit = [&](json& node)
             {
                 if (node.is_object() && node.contains("tachometerLimits"))
                 {
                     node["tachometerLimits"] = {-3e38, 3e38};
                     found = true;
                 }
                 if (node.is_structured())
                     for (json& child : node)
                         visit(child);
             };
             visit(panels);
             ASSERT_TRUE(found);
             s.WriteJson("templates/ui/ui_manager.json", panels);
         },
         nullptr, "tachometerLimits"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameScratch scratch;
        c.prepare(scratch);
        if (::testing::Test::HasFatalFailure())
            return;
        const fs::path dump = scratch.Out() / "store.json";
        const ProcessResult r = scratch.Run({"--seed", "3", "--autoplay", "--races", "1", "--max-seconds",
                                             "300", "--dump-store", dump.string()});
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_FALSE(Contains(r.err, "runtime error")) << r.err;
        if (c.refusal)
        {
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_TRUE(Contains(r.err, c.refusal)) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        if (r.status != 0)
            continue;   // no store to look at; the other cases still run
        EXPECT_TRUE(Contains(r.err, "autoplay: results screen 1:")) << "a whole race was played\n" << r.err;
        c.check(json::parse(ReadFile(dump)));
    }
}
