// The autoplayer on a store where no car is chosen, as "Reset all progress" leaves it: it buys the
// car it can afford in the showroom, as a player would, and races; with no car it can have it
// stops with the reason and a failing status instead of pressing a disabled start for ever.
#include "hardening/Hardening.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace hardening;
using nlohmann::json;

namespace
{
// Resets all progress through the settings screen, as a player does.
void ResetAllProgress(const GameScratch& scratch)
{
    const fs::path script = scratch.root / "reset.txt";
    WriteFile(script,
              "wait 1.5\nkey escape\nwait-scene Menu\nclick menuUI.mainMenu.settingsButton\n"
              "click menuUI.settingsMenu.resetButton\nclick menuUI.settingsMenu.resetQuestion.confirmButton\n"
              "wait 0.2\n");
    const ProcessResult r = scratch.Run({"--seed", "3", "--script", script.string()}, "reset");
    ASSERT_EQ(r.status, 0) << r.err;
}

// The game autoplayed on the scratch data directory without --max-seconds. A run that never ends
// would hang the suite: it is ended after two minutes, which fails the test instead.
ProcessResult Autoplay(const GameScratch& scratch, const fs::path& dump)
{
    const std::string timeout = FindOnPath("timeout");
    EXPECT_FALSE(timeout.empty()) << "no timeout program on PATH";
    std::vector<std::string> args = {timeout, "120"};
    for (const std::string& arg :
         scratch.Args({"--seed", "3", "--autoplay", "--races", "1", "--dump-store", dump.string()}))
        args.push_back(arg);
    return RunProcess(args, scratch.Options("autoplay"));
}
}   // namespace

TEST(AutoplayWithoutACar, AfterAResetItBuysTheFreeCarAndRaces)
{
    GameScratch scratch;
    ResetAllProgress(scratch);
    if (HasFatalFailure())
        return;
    {
        Store reset;
        ASSERT_TRUE(reset.Open(scratch.Db().string()));
        ASSERT_EQ(reset.GetInt("CurrentCarIndex"), -1) << "the reset left a car chosen";
    }

    const fs::path dump = scratch.Out() / "store.json";
    const ProcessResult r = Autoplay(scratch, dump);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "autoplay: bought Dust Runner for $0")) << r.err;
    EXPECT_TRUE(Contains(r.err, "autoplay: results screen 1:")) << r.err;
    const json store = json::parse(ReadFile(dump));
    EXPECT_EQ(store.value("CurrentCarIndex", -1), 0);
    EXPECT_EQ(store.value("dustrunner", 0), 1) << "bought";
    EXPECT_GT(store.value("GeneralMoneyFinal", 0), 0) << "the race paid";
}

TEST(AutoplayWithoutACar, WithNoCarItCanAffordItStopsAndSaysWhy)
{
    GameScratch scratch;
    json catalogue = scratch.ReadJson("catalogue.json");
    catalogue["carsList"][0]["price"] = 5000;   // more than the reset's $1000
    scratch.WriteJson("catalogue.json", catalogue);
    ResetAllProgress(scratch);
    if (HasFatalFailure())
        return;

    const fs::path dump = scratch.Out() / "store.json";
    const ProcessResult r = Autoplay(scratch, dump);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err,
                         "error: autoplay: no car is chosen, and none of the 5 cars of the showroom can be "
                         "bought with the money and level the player has (the cheapest costs $1500)"))
        << r.err;
    const json store = json::parse(ReadFile(dump));
    EXPECT_EQ(store.value("CurrentMoney", 0), 1000) << "nothing was bought";
    EXPECT_FALSE(store.contains("GeneralMoneyFinal")) << "no race was run";
}
