// Money, score, statistics and the dials at the limits of their numbers: designer tables at the
// top of int, a store edited to the top, a stage key at the top, stages that add or multiply by
// the top of int, tachometer limits near the largest float. One race is played on each; money,
// score and statistics stop at their limits instead of wrapping, and nothing on the way is
// undefined behaviour (the sanitizer build stops at the first that is).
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
        std::function<void(const json&)> check;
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
         [](const json& store)
         {
             EXPECT_EQ(store.value("CurrentMoney", 0), kTop);
             EXPECT_EQ(store.value("CurrentScore", 0), kTop);
             EXPECT_EQ(store.value("GeneralMoneyFinal", 0), kTop);
         }},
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
        {"stages adding the top of int", [](const GameScratch& s) { StagesOfTheTop(s, 1); },
         [](const json& store)
         {
             for (const char* statistic : {"speed", "acceleration", "power", "nitro", "mass"})
                 EXPECT_EQ(store.value(std::string("dustrunner") + statistic, 0), kTop) << statistic;
         }},
        {"stages raising by the top of int per cent", [](const GameScratch& s) { StagesOfTheTop(s, 0); },
         [](const json& store)
         {
             for (const char* statistic : {"speed", "acceleration", "power", "mass"})
                 EXPECT_EQ(store.value(std::string("dustrunner") + statistic, 0), kTop) << statistic;
             EXPECT_GT(store.value("dustrunnernitro", 0), 0);
         }},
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
         [](const json& store)
         {
             EXPECT_GT(store.value("GeneralMoneyFinal", 0), 0) << "the race paid";
         }},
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
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(Contains(r.err, "runtime error")) << r.err;
        if (r.status != 0)
            continue;   // no store to look at; the other cases still run
        EXPECT_TRUE(Contains(r.err, "autoplay: results screen 1:")) << "a whole race was played\n" << r.err;
        c.check(json::parse(ReadFile(dump)));
    }
}
