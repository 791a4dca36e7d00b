// The game killed with SIGKILL during play that buys cars and upgrade stages and races: at random
// moments, and right inside the store's own writes to its files (stopped by tracing just before or
// just after one of them). After every kill the store opens
// cleanly and the whole ledger holds:
//
//   money now - money at the start + the price of everything bought
//       = the rewards of the races that finished, and at most one race more;
//   score now - score at the start = the points of the same races;
//   the level is the band of the score.
//
// A race has finished when the autoplayer has printed its results screen, which it does a frame
// after the one whose commit saved the rewards. The one race more is the race killed between
// that commit and the line: its rewards are saved but not printed. It is told by
// "GeneralMoneyFinal", the money of the last race, and by a copy of the content whose score
// table equals its money table, so that every race adds the same number to both. The runs go on
// from each other's progress on one data directory, as a player's would.
#include "hardening/Hardening.h"
#include "platform/Store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace hardening;
using nlohmann::json;

namespace
{
// Kills that land in a run, in turns two of each: one run of each kind (below) killed at a random
// moment, then one of each inside its writes. A run that ends before its kill (later runs buy
// less and end sooner) is checked all the same but not counted, up to kAttempts runs.
constexpr int kKills = 50;
constexpr int kAttempts = 75;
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

// The level whose band holds the score, as the level rule moves it (a score at or past the last
// band's upper limit stays in the last band).
int BandOf(long score, const std::vector<long>& upperLimits)
{
    for (size_t i = 0; i < upperLimits.size(); ++i)
        if (score < upperLimits[i])
            return int(i);
    return int(upperLimits.size()) - 1;
}

// The money (and, the tables being equal, the points) of every race a run printed the results of.
std::vector<long> RewardsPrinted(const std::string& err)
{
    static const std::regex total(R"(generalRaceProfit: \+ (\d+) points \| \$(\d+))");
    std::vector<long> rewards;
    for (auto it = std::sregex_iterator(err.begin(), err.end(), total); it != std::sregex_iterator(); ++it)
    {
        EXPECT_EQ((*it)[1].str(), (*it)[2].str()) << "the score and money tables are meant to be equal";
        rewards.push_back(std::stol((*it)[2].str()));
    }
    return rewards;
}

// What the races are known to have paid so far, over all runs.
struct Ledger
{
    long printed = 0;     // rewards of the races whose results were printed
    long unprinted = 0;   // rewards of races found saved though killed before their line
    int racesPrinted = 0;
};

// Opens the store as the next start of the game would and checks it: it opens without a word,
// nothing was moved aside, every ownership and stage key is in range, and the ledger holds with
// at most one race of this run saved but not printed (which the ledger then counts).
// slips.csv after a kill: the header, then whole rows of as many fields, each ending its line.
void CheckSlipsCsv(const fs::path& csv, const std::string& when)
{
    SCOPED_TRACE(when);
    if (!fs::exists(csv))
        return;   // no race timed yet
    const std::string text = ReadFile(csv);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "a half row at the end of slips.csv";
    std::istringstream lines(text);
    std::string header, row;
    std::getline(lines, header);
    ASSERT_EQ(header.rfind("race,scene,", 0), 0u) << header;
    const auto fields = [](const std::string& line) { return std::count(line.begin(), line.end(), ',') + 1; };
    while (std::getline(lines, row))
        EXPECT_EQ(fields(row), fields(header)) << row;
}

void CheckStore(const GameScratch& scratch, const Prices& prices, const std::vector<long>& upperLimits,
                const std::string& err, bool killed, Ledger& ledger, const std::string& when)
{
    SCOPED_TRACE(when);
    for (const long reward : RewardsPrinted(err))
    {
        ledger.printed += reward;
        ++ledger.racesPrinted;
    }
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
    const long earned = money - kStartMoney + spent;
    const long scored = score - kStartScore;
    const long beyondMoney = earned - ledger.printed - ledger.unprinted;
    const long beyondScore = scored - ledger.printed - ledger.unprinted;
    const long lastRace = store.GetInt("GeneralMoneyFinal");
    const bool allPrinted = beyondMoney == 0 && beyondScore == 0;
    const bool oneInFlight = killed && lastRace > 0 && beyondMoney == lastRace && beyondScore == lastRace;
    EXPECT_TRUE(allPrinted || oneInFlight)
        << "money " << money << ", spent " << spent << ": earned " << earned << "; score " << score
        << ": scored " << scored << "; the " << ledger.racesPrinted << " races printed paid "
        << ledger.printed << ", those saved but not printed " << ledger.unprinted << "; the last race paid "
        << lastRace << "\n"
        << store.DumpJson();
    if (oneInFlight)
        ledger.unprinted += lastRace;
    EXPECT_EQ(store.GetInt("CurrentLevel", -1), BandOf(score, upperLimits)) << "score " << score;
}

// Stops the game at each of its writes to the store's files (the database and its log) by
// tracing the system calls of its main thread, from which the store writes, so that it can be
// killed right at one of them: just before it or just after it, between two writes of one commit
// or checkpoint. Attach fails where the test may not trace (a sandbox that forbids ptrace).
class WriteTrap
{
public:
    explicit WriteTrap(pid_t pid) : pid(pid) {}

    bool Attach()
    {
        if (ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
            return false;
        attached = ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0 && NextStop();
        return attached;
    }

    // Runs the game to its count-th write (counted from Attach) and leaves it stopped there,
    // before the write or after it: true. False when the game ended first, its end not yet
    // collected, so that WaitProcess still finds it.
    bool RunToWrite(int count, bool afterIt)
    {
        while (attached)
        {
            if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0 || !NextStop())
                return false;
            __ptrace_syscall_info call{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof call, &call) <= 0 ||
                call.op != PTRACE_SYSCALL_INFO_ENTRY || !IsStoreWrite(call))
                continue;
            if (++seen < count)
                continue;
            if (!afterIt)
                return true;
            // To the end of that write: the next stop of this thread is its exit.
            return ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) == 0 && NextStop();
        }
        return false;
    }
    // Runs the game to its end, counting its writes.
    int CountUntilExit()
    {
        RunToWrite(1 << 30, false);
        return seen;
    }
    int Seen() const { return seen; }

private:
    // Waits for the next stop, passing on signals meant for the game; false once it has ended.
    bool NextStop()
    {
        for (;;)
        {
            siginfo_t info{};
            if (waitid(P_PID, id_t(pid), &info, WEXITED | WSTOPPED | WNOWAIT) != 0 ||
                info.si_code != CLD_TRAPPED)
            {
                attached = false;
                return false;
            }
            int status = 0;
            waitpid(pid, &status, 0);
            const int signal = WSTOPSIG(status);
            if (signal == (SIGTRAP | 0x80) || status >> 16 == PTRACE_EVENT_STOP)
                return true;
            ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
        }
    }

    bool IsStoreWrite(const __ptrace_syscall_info& call) const
    {
        const auto nr = long(call.entry.nr);
        if (nr != SYS_write && nr != SYS_pwrite64 && nr != SYS_writev && nr != SYS_pwritev)
            return false;
        const std::string fd = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(call.entry.args[0]);
        std::error_code ec;
        const std::string name = fs::read_symlink(fd, ec).filename().string();
        return name.rfind("progress.db", 0) == 0;
    }

    pid_t pid;
    bool attached = false;
    int seen = 0;
};

class KillDuringPlayLong : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Rewards in score and money alike (see the top of the file).
        json catalogue = scratch.ReadJson("catalogue.json");
        catalogue["scoreValues"] = catalogue["moneyValues"];
        scratch.WriteJson("catalogue.json", catalogue);
        for (const json& level : catalogue["levels"])
            upperLimits.push_back(level["limits"][1].get<long>());
        ASSERT_EQ(BandOf(kStartScore, upperLimits), kStartLevel);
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

    // The sanitizer build's leak check cannot run in a traced process (it traces the process
    // itself at its end), so a run that may end traced goes without it.
    static ProcessOptions Traced(ProcessOptions options)
    {
        const char* asan = std::getenv("ASAN_OPTIONS");
        options.env["ASAN_OPTIONS"] = std::string(asan ? asan : "") + ":detect_leaks=0";
        return options;
    }

    void Check(const ProcessResult& result, bool killed, const std::string& when)
    {
        CheckStore(scratch, prices, upperLimits, result.err, killed, ledger, when);
        CheckSlipsCsv(scratch.Data() / "slips.csv", when);
    }

    GameScratch scratch;
    Prices prices;
    std::vector<long> upperLimits;
    std::string script;
    Ledger ledger;
};
}   // namespace

TEST_F(KillDuringPlayLong, EveryKillLeavesTheWholeLedgerTrue)
{
    // One whole run of each kind first: they show the ledger holds when nothing goes wrong, and
    // how long a run takes here and how often it writes, which bound the moments of the kills.
    double seconds[2] = {0.0, 0.0};
    int writes[2] = {0, 0};
    bool canTrace = true;
    for (int kind = 0; kind < 2; ++kind)
    {
        const ProcessOptions options = Traced(scratch.Options("whole"));
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = StartProcess(RunArgs(kind), options);
        ASSERT_GT(pid, 0);
        WriteTrap trap(pid);
        canTrace = canTrace && trap.Attach();
        if (canTrace)
            writes[kind] = trap.CountUntilExit();
        const ProcessResult whole = WaitProcess(pid, options.outputDirectory);
        seconds[kind] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(whole.status, 0) << whole.err;
        std::printf("a whole run of kind %d: %.2f s, %d writes to the store's files\n", kind, seconds[kind],
                    writes[kind]);
        Check(whole, false, "after a whole run of kind " + std::to_string(kind));
        if (HasFatalFailure())
            return;
    }
    if (canTrace)
        ASSERT_GT(std::min(writes[0], writes[1]), 0);
    else
        std::printf("this test may not trace the game here: every kill lands at a random moment\n");
    ASSERT_GT(ledger.racesPrinted, 0) << "the whole runs raced no race";
    {
        Store store;
        ASSERT_TRUE(store.Open(scratch.Db().string()));
        ASSERT_LT(store.GetInt("CurrentMoney"), kStartMoney) << "the whole runs bought nothing";
    }

    std::mt19937 random(20261223);
    int landed = 0;
    for (int n = 0; landed < kKills && n < kAttempts; ++n)
    {
        const int kind = n % 2;
        const bool insideWrites = (n / 2) % 2 == 1;
        const ProcessOptions options =
            insideWrites ? Traced(scratch.Options("kill")) : scratch.Options("kill");
        std::string when;
        double delay = 0.0;
        const pid_t pid = StartProcess(RunArgs(n), options);
        ASSERT_GT(pid, 0);
        WriteTrap trap(pid);
        if (insideWrites && canTrace && trap.Attach())
        {
            const int write = std::uniform_int_distribution<int>(1, writes[kind])(random);
            const bool afterIt = random() % 2 == 1;
            when = std::string(afterIt ? "just after" : "just before") + " write " + std::to_string(write);
            // Later runs buy less and write less: the writes of one that ended first bound the
            // later aims.
            if (!trap.RunToWrite(write, afterIt))
                writes[kind] = std::max(1, trap.Seen());
        }
        else
        {
            delay = std::uniform_real_distribution<double>(0.02, seconds[kind] * 0.95)(random);
            when = std::to_string(delay) + " s";
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        }
        kill(pid, SIGKILL);
        const ProcessResult result = WaitProcess(pid, options.outputDirectory);
        const bool killed = result.signal == SIGKILL;
        if (killed)
            ++landed;
        else
        {
            EXPECT_EQ(result.status, 0) << result.err;
            // It ended before the kill, so a run of its kind takes at most `delay` now (the
            // whole run was traced, and later runs buy less): later kills aim inside that.
            if (delay > 0.0)
                seconds[kind] = std::min(seconds[kind], delay);
        }
        Check(result, killed, "kill " + std::to_string(n) + " at " + when);
        // Every later check would only repeat the first one that failed.
        if (HasFailure())
            return;
    }
    // A run that ends before its kill proves little; the aims follow the runs closely enough
    // that nearly every one is hit.
    EXPECT_EQ(landed, kKills) << "in " << kAttempts << " runs";
    Store store;
    ASSERT_TRUE(store.Open(scratch.Db().string()));
    std::printf("%d kills landed in a run; %d races printed, rewards of %ld saved unprinted; the store at "
                "the end: %s\n",
                landed, ledger.racesPrinted, ledger.unprinted, store.DumpJson().c_str());
}
