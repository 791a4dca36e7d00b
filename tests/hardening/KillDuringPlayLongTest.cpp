// The game killed with SIGKILL at random moments of play that buys cars and upgrade stages and
// races: after every kill the store opens cleanly and no purchase or race reward is half saved.
//
// What makes "half saved" visible: a copy of the content whose score table equals its money
// table, so every race adds the same number to the score as to the money. Then
//     money + (price of every car owned and every stage bought) - score
// stays what it was at the start through every purchase and every race. A purchase saved
// without its price (or the reverse), or a reward saved with only one of its two halves, moves
// it. The runs go on from each other's progress on one data directory, as a player's would.
#include "hardening/Hardening.h"
#include "platform/Store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>

using namespace hardening;
using nlohmann::json;

namespace
{
constexpr int kKills = 50;
constexpr int kStartMoney = 200000;
constexpr int kStartScore = 5000;   // the start of level band 8: every car can be bought
constexpr int kStartLevel = 8;

struct Prices
{
    std::map<std::string, int> cars;                      // carId -> price
    std::map<std::string, std::vector<int>> stageKinds;   // "engineStage" -> price of each stage
};

Prices ReadPrices(const GameScratch& scratch)
{
    std::map<std::string, std::string> carIdOfTemplate;
    for (const auto& entry : fs::directory_iterator(scratch.Assets() / "templates" / "cars"))
    {
        const json t = json::parse(ReadFile(entry.path()));
        for (const json& c : t["components"])
            if (c.value("kind", "") == "CarController")
                carIdOfTemplate["@" + t["name"].get<std::string>()] = c["carId"].get<std::string>();
    }
    Prices prices;
    const json catalogue = scratch.ReadJson("catalogue.json");
    for (const json& car : catalogue["carsList"])
        prices.cars[carIdOfTemplate.at(car["carController"].get<std::string>())] = car["price"].get<int>();
    const std::pair<const char*, const char*> kinds[] = {{"engineUpgrades", "engineStage"},
                                                         {"turboUpgrades", "turboStage"},
                                                         {"transmissionUpgrades", "transmissionStage"},
                                                         {"nitroUpgrades", "nitroStage"},
                                                         {"weightUpgrades", "weightStage"}};
    const json upgrades = scratch.ReadJson("garage.json")["upgradeParameters"];
    for (const auto& [list, suffix] : kinds)
        for (const json& stage : upgrades[list])
            prices.stageKinds[suffix].push_back(stage["price"].get<int>());
    return prices;
}

// Opens the store as the next start of the game would and checks it: it opens without a word,
// nothing was moved aside, every ownership and stage key is in range, and the balance holds.
void CheckStore(const GameScratch& scratch, const Prices& prices, const std::string& when)
{
    SCOPED_TRACE(when);
    Store store;
    ASSERT_TRUE(OpensWithoutAWord(store, scratch.Db()));
    EXPECT_TRUE(NamesStartingWith(scratch.Data(), "progress.db.damaged").empty());

    long spent = 0;
    for (const auto& [carId, price] : prices.cars)
    {
        const int owned = store.GetInt(carId, 0);
        ASSERT_TRUE(owned == 0 || owned == 1) << carId << " = " << owned;
        spent += owned * price;
        for (const auto& [suffix, stages] : prices.stageKinds)
        {
            const int stage = store.GetInt(carId + suffix, -1);
            ASSERT_GE(stage, -1) << carId + suffix;
            ASSERT_LT(stage, int(stages.size())) << carId + suffix;
            for (int i = 0; i <= stage; ++i)
                spent += stages[size_t(i)];
        }
    }
    const long money = store.GetInt("CurrentMoney");
    const long score = store.GetInt("CurrentScore");
    EXPECT_GE(money, 0);
    EXPECT_EQ(money + spent - score, long(kStartMoney) - kStartScore)
        << "money " << money << ", spent " << spent << ", score " << score << "\n"
        << store.DumpJson();
}

class KillDuringPlayLong : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Rewards in score and money alike (see the top of the file).
        json catalogue = scratch.ReadJson("catalogue.json");
        catalogue["scoreValues"] = catalogue["moneyValues"];
        scratch.WriteJson("catalogue.json", catalogue);
        prices = ReadPrices(scratch);
        ASSERT_GE(prices.cars.size(), 3u);

        // A player who has chosen about adverts, with money and level for everything.
        Store store;
        ASSERT_TRUE(store.Open(scratch.Db().string()));
        store.SetInt("npa", 0);
        store.SetInt("CurrentMoney", kStartMoney);
        store.SetInt("CurrentScore", kStartScore);
        store.SetInt("CurrentLevel", kStartLevel);
        store.Commit();

        // Browses the showroom buying each car it comes to, then buys a stage of every kind for
        // the car it ends on, and starts a race. On later runs the cars are owned and some stages
        // are at their last: those presses do nothing, as for a player.
        std::string text = "wait-scene Menu\n"
                           "click menuUI.mainMenu.selectCarButton\n"
                           "wait-visible menuUI.selectCarMenu.nextCar\n";
        for (size_t i = 1; i < prices.cars.size(); ++i)
            text += "click menuUI.selectCarMenu.nextCar\n"
                    "wait 0.2\n"
                    "click menuUI.selectCarMenu.selectCarButton\n"
                    "wait 0.2\n";
        text += "click menuUI.selectCarMenu.exitButton\n"
                "click menuUI.mainMenu.upgradeButton\n"
                "wait-visible menuUI.upgradeMenu.buyButton\n";
        for (const char* kind : {"engine", "turbo", "transmission", "nitro", "weight"})
            text += std::string("click menuUI.upgradeMenu.") + kind + "Button\n" +
                    "wait 0.1\n"
                    "click menuUI.upgradeMenu.buyButton\n"
                    "wait 0.1\n";
        text += "click menuUI.upgradeMenu.backButton\n"
                "click menuUI.mainMenu.startGameButton\n"
                "wait 3\n";
        script = (scratch.root / "buy.script").string();
        WriteFile(script, text);
    }

    // The arguments of run n: even runs follow the buying script, odd ones autoplay two races
    // (buying the cheapest stage before each).
    std::vector<std::string> RunArgs(int n) const
    {
        const std::string seed = std::to_string(1000 + n);
        if (n % 2 == 0)
            return scratch.Args({"--seed", seed, "--script", script});
        return scratch.Args({"--seed", seed, "--autoplay", "--races", "2"});
    }

    GameScratch scratch;
    Prices prices;
    std::string script;
};
}   // namespace

TEST_F(KillDuringPlayLong, NoPurchaseOrRewardIsHalfSavedAfterAKill)
{
    // One whole run of each kind first: they show the balance holds when nothing goes wrong,
    // and how long a run takes here, which bounds the moments of the kills.
    double seconds[2] = {0.0, 0.0};
    for (int kind = 0; kind < 2; ++kind)
    {
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult whole = RunProcess(RunArgs(kind), scratch.Options("whole"));
        seconds[kind] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(whole.status, 0) << whole.err;
        CheckStore(scratch, prices, "after a whole run of kind " + std::to_string(kind));
    }
    {
        Store store;
        ASSERT_TRUE(store.Open(scratch.Db().string()));
        ASSERT_LT(store.GetInt("CurrentMoney"), kStartMoney) << "the whole runs bought nothing";
        ASSERT_GT(store.GetInt("CurrentScore"), kStartScore) << "the whole runs raced no race";
    }

    std::mt19937 random(20261223);
    int landed = 0;
    for (int n = 0; n < kKills; ++n)
    {
        std::uniform_real_distribution<double> moment(0.02, seconds[n % 2] * 0.95);
        const double delay = moment(random);
        const ProcessOptions options = scratch.Options("kill");
        const pid_t pid = StartProcess(RunArgs(n), options);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        kill(pid, SIGKILL);
        const ProcessResult result = WaitProcess(pid, options.outputDirectory);
        if (result.signal == SIGKILL)
            ++landed;
        else
        {
            EXPECT_EQ(result.status, 0) << result.err;
            // It ended before the kill, so a run of its kind takes at most `delay` now (the
            // machine may have been busier during the whole run): later kills aim inside that.
            seconds[n % 2] = std::min(seconds[n % 2], delay);
        }
        CheckStore(scratch, prices, "kill " + std::to_string(n) + " after " + std::to_string(delay) + " s");
        if (HasFatalFailure())
            return;
    }
    // A run that ends before its kill proves nothing; nearly all of them must have been hit.
    EXPECT_GE(landed, kKills * 8 / 10);
    Store store;
    ASSERT_TRUE(store.Open(scratch.Db().string()));
    std::printf("%d of %d kills landed in a run; the store at the end: %s\n", landed, kKills,
                store.DumpJson().c_str());
}
