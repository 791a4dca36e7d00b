// The balance of the shipped content, measured as a designer measures it: tools/balance.py
// plays each car stock, with two stages of every kind and fully upgraded on every strip, each
// stage of the engine, turbo and transmission and each rival of the ladder with the game's own
// headless autoplayer over many seeds, and fails on every target docs/designing.md ("Balance")
// sets that the figures miss. A few minutes of races: a long test.

#include "support/GameProcess.h"
#include "support/GameScratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string kTool = std::string(DRAGSTRIP_SOURCE_ASSETS_DIR) + "/../tools/balance.py";

ProcessResult Balance(const std::string& assets, const std::vector<std::string>& more = {})
{
    std::vector<std::string> args{
        FindOnPath("python3"), kTool, "--exe", DRAGSTRIP_EXE, "--assets", assets, "--check"};
    args.insert(args.end(), more.begin(), more.end());
    return RunProcess(args);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
}   // namespace

TEST(BalanceLong, TheShippedContentMeetsEveryTarget)
{
    if (FindOnPath("python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    const ProcessResult r = Balance(DRAGSTRIP_SOURCE_ASSETS_DIR);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "balance: all targets met")) << r.out << r.err;
}

// The check is no rubber stamp: a first car too weak for its gears and for a race of tension,
// whose engine stages add nothing to the race, and a ladder of equal rivals are each named as
// missed; and a first car so quick that its shift windows are over before a person reacts.
TEST(BalanceLong, AMissedTargetFailsTheCheckAndIsNamed)
{
    if (FindOnPath("python3").empty())
        GTEST_SKIP() << "python3 is not installed";
    struct Case
    {
        int acceleration;
        std::vector<std::string> missed;
    };
    const std::vector<Case> cases = {
        {80,
         {"missed: a stock Dust Runner ends the 1/4 mile in gear",
          "missed: Dust Runner (stock) on the 1/8 mile: gear 2 lasts",
          "missed: a stock Dust Runner runs the 1/4 mile in", "missed: engine stage 1 of Dust Runner saves",
          "missed: the last rival is only"}},
        {600, {"missed: a stock Dust Runner on the 1/4 mile: the revs cross gear 1's shift window in"}},
    };
    for (const Case& c : cases)
    {
        GameScratch scratch;
        scratch.EditJson("templates/cars/dust_runner.json",
                         [&c](nlohmann::json& t)
                         {
                             for (nlohmann::json& component : t["components"])
                                 if (component["kind"] == "CarController")
                                     component["carInfo"]["Acceleration"] = c.acceleration;
                         });
        scratch.EditJson("garage.json",
                         [](nlohmann::json& g)
                         {
                             for (nlohmann::json& stage : g["upgradeParameters"]["engineUpgrades"])
                                 stage["addAccelerationValue"] = 0;
                         });
        // Rivals that all drive alike: the ladder no longer gets harder.
        scratch.EditJson("catalogue.json",
                         [](nlohmann::json& c)
                         {
                             for (nlohmann::json& rival : c["opponentCarsList"])
                                 rival["perfectStartChance"] = rival["perfectShiftChance"] = 50;
                         });
        for (const char* rival : {"scout", "drifter", "bruiser", "razor", "shade", "baron", "monarch"})
            scratch.EditJson(std::string("templates/cars/rival_") + rival + ".json",
                             [](nlohmann::json& t)
                             {
                                 for (nlohmann::json& component : t["components"])
                                     if (component["kind"] == "CarController")
                                     {
                                         component["startNitroTimeout"] = 1;
                                         component["randomNitroChance"] = 90;
                                     }
                             });
        const ProcessResult r =
            Balance(scratch.Assets().string(), {"--seeds", "1", "--ladder-seeds", "1,2,3,4"});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        for (const std::string& missed : c.missed)
            EXPECT_TRUE(Contains(r.out, missed))
                << "Acceleration " << c.acceleration << ": " << missed << "\n"
                << r.out << r.err;
    }
}
