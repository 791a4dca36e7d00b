// Whole races played by the real game binary, headless in a scratch data directory: the
// autoplayer goes consent -> race -> results three times, and the store it leaves behind must
// agree, race by race, with the reward tables and levels of the packaged catalogue, the
// opponent ladder and the advert cadence. A script run checks the countdown labels.
#include "platform/Content.h"
#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct GameRun
{
    int status = -1;   // exit status; -1 when the game did not exit normally
    std::string out;
    std::string err;
    std::vector<std::string> log;   // the data directory's log file, a line each
};

// Starts the game (no shell) with its output going to files in `dir`, and waits for it.
GameRun RunGame(const fs::path& dir, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {DRAGSTRIP_EXE, "--verbose"};   // every log line on stderr
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessOptions options;
    options.outputDirectory = dir.string();
    const ProcessResult result = RunProcess(argv, options);
    GameRun run;
    run.status = result.status;
    run.out = result.out;
    run.err = result.err;
    return run;
}

// The reward table of the catalogue, by the names of its fields.
struct Rewards
{
    int winRace = 0, loseRace = 0, perfectStart = 0, goodStart = 0, perfectShift = 0, distanceBonus = 0;
    static Rewards From(const nlohmann::json& j)
    {
        return {j.at("winRace").get<int>(),      j.at("loseRace").get<int>(),
                j.at("perfectStart").get<int>(), j.at("goodStart").get<int>(),
                j.at("perfectShift").get<int>(), j.at("distanceBonus").get<int>()};
    }
};

struct Catalogue
{
    Rewards score, money;
    std::vector<int> levelTops;   // limits.y of each level
    int opponents = 0;
    bool randomOpponents = false;
};

Catalogue ReadCatalogue()
{
    const nlohmann::json j = nlohmann::json::parse(ReadFile(AssetPath("catalogue.json")));
    Catalogue c;
    c.score = Rewards::From(j.at("scoreValues"));
    c.money = Rewards::From(j.at("moneyValues"));
    for (const auto& level : j.at("levels"))
        c.levelTops.push_back(level.at("limits").at(1).get<int>());
    c.opponents = int(j.at("opponentCarsList").size());
    c.randomOpponents = j.value("randomOpponents", false);
    return c;
}

enum class Start
{
    Perfect,
    Good,
    None
};

// One results screen as the autoplayer logged it: what the race controller decided and what the
// screen's labels said.
struct Results
{
    int screen = 0;
    bool victory = false;
    Start start = Start::None;
    int perfectShifts = 0;
    std::string raceProfit, perfectStart, perfectShiftsLabel, distanceBonus, newLevelPopup;
    int score = -1, money = -1;   // the screen's total for the race
};

std::string Field(const std::string& labels, const std::string& name)
{
    const std::string key = name + ": ";
    size_t at = labels.find("; " + key);
    at = at == std::string::npos ? (labels.rfind(key, 0) == 0 ? 0 : std::string::npos) : at + 2;
    if (at == std::string::npos)
        return "(missing)";
    at += key.size();
    const size_t end = labels.find("; ", at);
    return labels.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

std::vector<Results> ParseResults(const std::vector<std::string>& log)
{
    static const std::regex summary(
        R"(^autoplay: results screen (\d+): (Victory|Defeat), (perfect start|good start|no start bonus), (\d+) perfect shifts)");
    static const std::regex labels(R"(^autoplay: results screen (\d+) labels: (.*)$)");
    static const std::regex total(R"(^\+ (\d+) points \| \$(\d+)$)");
    std::vector<Results> all;
    for (const std::string& line : log)
    {
        std::smatch m;
        if (std::regex_search(line, m, summary))
        {
            Results r;
            r.screen = std::stoi(m[1]);
            r.victory = m[2] == "Victory";
            r.start = m[3] == "perfect start" ? Start::Perfect
                      : m[3] == "good start"  ? Start::Good
                                              : Start::None;
            r.perfectShifts = std::stoi(m[4]);
            all.push_back(r);
        }
        else if (std::regex_search(line, m, labels) && !all.empty() && all.back().screen == std::stoi(m[1]))
        {
            Results& r = all.back();
            const std::string text = m[2];
            r.raceProfit = Field(text, "raceProfit");
            r.perfectStart = Field(text, "perfectStart");
            r.perfectShiftsLabel = Field(text, "perfectShifts");
            r.distanceBonus = Field(text, "distanceBonus");
            r.newLevelPopup = Field(text, "newLevelPopup");
            const std::string general = Field(text, "generalRaceProfit");
            if (std::smatch t; std::regex_match(general, t, total))
            {
                r.score = std::stoi(t[1]);
                r.money = std::stoi(t[2]);
            }
        }
    }
    return all;
}

std::string Pair(const char* what, int points, int money)
{
    return std::string(what) + std::to_string(points) + " points | $" + std::to_string(money);
}

// Whether one lead D >= 0 pays both parts, each truncated: trunc(D * a) = x and trunc(D * b) = y.
bool OneLeadPaysBoth(int x, int a, int y, int b)
{
    double low = 0.0, high = 1e9;
    for (const auto& [paid, rate] : {std::pair{x, a}, std::pair{y, b}})
    {
        if (rate == 0)
        {
            if (paid != 0)
                return false;
            continue;
        }
        low = std::max(low, double(paid) / rate);
        high = std::min(high, double(paid + 1) / rate);
    }
    return low < high;
}

// Money the garage seam spent between races, as the autoplayer logs it ("... for $N").
int MoneySpent(const std::vector<std::string>& log)
{
    static const std::regex bought(R"(^autoplay: bought .* for \$(\d+))");
    int spent = 0;
    for (const std::string& line : log)
        if (std::smatch m; std::regex_search(line, m, bought))
            spent += std::stoi(m[1]);
    return spent;
}

// First line at or after `from` that contains `text`; lines.size() when none.
size_t Find(const std::vector<std::string>& lines, const std::string& text, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return i;
    return lines.size();
}

int StoredInt(const nlohmann::json& store, const char* key)
{
    // An integer never written reads as 0.
    return store.contains(key) ? store.at(key).get<int>() : 0;
}

class RaceEndToEnd : public ::testing::Test
{
protected:
    const ScratchDir scratch{"dragstrip-race-e2e"};
    const fs::path& root = scratch.path;

    // Autoplayed races from a fresh data directory; a safety limit on game time ends a driver
    // that got stuck, which then shows as missing results screens.
    GameRun PlayRaces(const std::string& name, int races = 3)
    {
        const fs::path dir = root / name;
        fs::create_directories(dir);
        GameRun run =
            RunGame(dir, {"--headless", "--seed", "7", "--data-dir", (dir / "data").string(), "--autoplay",
                          "--races", std::to_string(races), "--max-seconds", "1800", "--dump-store", "-"});
        run.log = Lines(ReadFile(dir / "data" / "dragstrip.log"));
        return run;
    }
};

std::string Tail(const std::vector<std::string>& log)
{
    std::string text;
    for (size_t i = log.size() > 40 ? log.size() - 40 : 0; i < log.size(); ++i)
        text += log[i] + "\n";
    return text;
}
}   // namespace

TEST_F(RaceEndToEnd, ThreeAutoplayedRacesPayWhatTheCatalogueSays)
{
    const GameRun run = PlayRaces("play");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json store = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(store.is_object()) << "not a store dump: " << run.out;

    // consent -> race -> results, three times: restart after the first, exit after the second.
    const std::vector<std::string>& log = run.log;
    size_t at = Find(log, "autoplay: answered the consent dialog: personalised adverts");
    for (const std::string step :
         {"autoplay: race 1 started", "autoplay: results screen 1:",
          "autoplay: pressed restart on results screen 1", "autoplay: race 2 started",
          "autoplay: results screen 2:", "autoplay: pressed exit on results screen 2",
          "autoplay: pressed start for race 3", "autoplay: race 3 started",
          "autoplay: results screen 3:", "autoplay: 3 results screens seen; stopping"})
    {
        ASSERT_LT(at, log.size()) << "the run never got to \"" << step << "\"; the log ends:\n" << Tail(log);
        at = Find(log, step, at + 1);
    }
    ASSERT_LT(at, log.size()) << Tail(log);
    EXPECT_EQ(CountLinesWith(log, "autoplay: results screen "), 6)
        << "one summary and one label line per screen";

    const Catalogue cat = ReadCatalogue();
    const std::vector<Results> results = ParseResults(log);
    ASSERT_EQ(results.size(), 3u) << Tail(log);

    int score = 0, money = 0, level = 0, opponent = 0, lastMoney = -1;
    for (const Results& r : results)
    {
        SCOPED_TRACE("results screen " + std::to_string(r.screen));
        ASSERT_GE(r.score, 0) << "no total on the screen";
        const Rewards& s = cat.score;
        const Rewards& m = cat.money;

        // The itemised labels, from the tables.
        EXPECT_EQ(r.raceProfit, r.victory ? Pair("Race Profit: ", s.winRace, m.winRace)
                                          : Pair("Race Profit: ", s.loseRace, m.loseRace));
        EXPECT_EQ(r.perfectStart, r.start == Start::Perfect
                                      ? Pair("Perfect Start: ", s.perfectStart, m.perfectStart)
                                  : r.start == Start::Good ? Pair("Good Start: ", s.goodStart, m.goodStart)
                                                           : "Perfect Start: 0 points | $0");
        const int k = r.perfectShifts;
        EXPECT_EQ(r.perfectShiftsLabel, k < 1 ? "Perfect Shifts: 0 points | $0"
                                              : "Perfect Shifts: x" + std::to_string(k) + " - " +
                                                    Pair("", s.perfectShift * k, m.perfectShift * k));

        // The total: start, shifts and the race, plus on a victory the truncated lead bonus.
        int baseScore = k * s.perfectShift + (r.victory ? s.winRace : s.loseRace);
        int baseMoney = k * m.perfectShift + (r.victory ? m.winRace : m.loseRace);
        if (r.start != Start::None)
        {
            baseScore += r.start == Start::Perfect ? s.perfectStart : s.goodStart;
            baseMoney += r.start == Start::Perfect ? m.perfectStart : m.goodStart;
        }
        if (r.victory)
        {
            const int bonusScore = r.score - baseScore;
            const int bonusMoney = r.money - baseMoney;
            EXPECT_GE(bonusScore, 0);
            EXPECT_GE(bonusMoney, 0);
            EXPECT_TRUE(OneLeadPaysBoth(bonusScore, s.distanceBonus, bonusMoney, m.distanceBonus))
                << "no single lead pays " << bonusScore << " points and $" << bonusMoney;
            // The label rounds what the payment truncates.
            static const std::regex shown(R"(^Distance Bonus: (\d+) points \| \$(\d+)$)");
            std::smatch d;
            ASSERT_TRUE(std::regex_match(r.distanceBonus, d, shown)) << r.distanceBonus;
            const int shownScore = std::stoi(d[1]), shownMoney = std::stoi(d[2]);
            EXPECT_TRUE(shownScore == bonusScore || shownScore == bonusScore + 1) << r.distanceBonus;
            EXPECT_TRUE(shownMoney == bonusMoney || shownMoney == bonusMoney + 1) << r.distanceBonus;
        }
        else
        {
            EXPECT_EQ(r.score, baseScore);
            EXPECT_EQ(r.money, baseMoney);
            EXPECT_EQ(r.distanceBonus, "Distance Bonus: 0 points | $0");
        }

        // What the results do to the saved progress.
        score += r.score;
        money += r.money;
        lastMoney = r.money;
        const int top = int(cat.levelTops.size()) - 1;
        const bool levelUp = level < top && cat.levelTops[size_t(level)] < score;
        if (levelUp)
        {
            // Forward to the first level whose top is above the score, or to the last one.
            while (level < top && !(score < cat.levelTops[size_t(level)]))
                ++level;
            EXPECT_EQ(r.newLevelPopup, "New Level - " + std::to_string(level + 1) + "!");
        }
        else
            EXPECT_EQ(r.newLevelPopup, "(hidden)");
        if (r.victory && !cat.randomOpponents && opponent <= cat.opponents - 1)
            ++opponent;
    }

    EXPECT_EQ(StoredInt(store, "CurrentScore"), score);
    EXPECT_EQ(StoredInt(store, "CurrentMoney"), money - MoneySpent(log));
    EXPECT_EQ(StoredInt(store, "GeneralMoneyFinal"), lastMoney);
    EXPECT_EQ(StoredInt(store, "CurrentLevel"), level);
    EXPECT_EQ(StoredInt(store, "CurrentOpponent"), opponent);
    // Two ways out of a race were taken (restart, exit): the cadence counted 1, 2, no advert.
    EXPECT_EQ(StoredInt(store, "ContadorIntersticial"), 2);
    EXPECT_EQ(StoredInt(store, "npa"), 0);
}

TEST_F(RaceEndToEnd, AdvertsAreRequestedEveryRaceAndShownOnEveryThirdWayOut)
{
    // Seven races leave a race six times (restart, exit, ...): the third (a restart) and the sixth
    // (an exit to the garage) show the advert.
    const GameRun run = PlayRaces("ads", 7);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string>& log = run.log;
    ASSERT_LT(Find(log, "autoplay: 7 results screens seen; stopping"), log.size()) << Tail(log);

    // One request at each race scene start, carrying the stored answer of the consent dialog.
    EXPECT_EQ(CountLinesWith(log, "ads: interstitial requested (npa=0)"), 7) << Tail(log);
    EXPECT_EQ(CountLinesWith(log, "ads: interstitial requested"), 7);

    // The advert's events come from the advertising service's own thread; a headless autoplay
    // loads adverts at once, so each shown one has loaded long before the race is over.
    EXPECT_GE(CountLinesWith(log, "HandleAdLoaded event received"), 1);
    EXPECT_EQ(CountLinesWith(log, "HandleFailedToReceiveAd"), 0);
    for (const std::string& line : log)
    {
        if (line.find("Handle") != 0)
            continue;
        EXPECT_TRUE(line == "HandleAdLoaded event received" || line == "HandleAdOpened event received" ||
                    line == "HandleAdClosed event received")
            << line;
    }
    // Both adverts are seen, the one shown on the restart after the third race too: the next
    // race's request leaves it on screen. Each one that opened was on screen for the driver and was
    // closed, before the screen it covered was played on.
    EXPECT_EQ(CountLinesWith(log, "HandleAdOpened event received"), 2);
    EXPECT_EQ(CountLinesWith(log, "autoplay: an interstitial advert covers the screen"), 2);
    EXPECT_EQ(CountLinesWith(log, "autoplay: closed the interstitial advert"), 2);
    EXPECT_EQ(CountLinesWith(log, "HandleAdClosed event received"), 2);
    // The opened event comes from the advert's own thread, so its line may be written before the
    // driver's line for the press that showed it, or after the driver saw the advert cover the
    // screen: each is looked for from its results screen on, and before the driver goes on.
    struct WayOut
    {
        const char* results;
        const char* press;
        const char* next;   // what the driver does once the advert is closed
    };
    for (const WayOut w :
         {WayOut{"autoplay: results screen 3: ", "autoplay: pressed restart on results screen 3",
                 "autoplay: results screen 4: "},
          WayOut{"autoplay: results screen 6: ", "autoplay: pressed exit on results screen 6",
                 "autoplay: pressed start for race 7"}})
    {
        SCOPED_TRACE(w.press);
        const size_t results = Find(log, w.results);
        const size_t press = Find(log, w.press, results);
        ASSERT_LT(press, log.size()) << Tail(log);
        const size_t next = Find(log, w.next, press);
        const size_t covers = Find(log, "autoplay: an interstitial advert covers the screen", press);
        const size_t closed = Find(log, "autoplay: closed the interstitial advert", covers);
        EXPECT_LT(Find(log, "HandleAdOpened event received", results), next);
        EXPECT_LT(covers, closed);
        EXPECT_LT(closed, next);
    }

    const nlohmann::json store = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(store.is_object()) << run.out;
    EXPECT_EQ(StoredInt(store, "ContadorIntersticial"), 0) << "1, 2, advert, 1, 2, advert";
}

// The first screen's answer, and each later one given through the garage's "Ad choices", reaches
// the very next race's advert request; one press of "Ad choices" brings the question up.
TEST_F(RaceEndToEnd, EachRaceRequestCarriesTheAnswerGivenBeforeIt)
{
    const std::string toRaceAndBack = "click menuUI.mainMenu.startGameButton\n"
                                      "wait-visible inGameUI.preGameTimer.exitButton 5\n"
                                      "click inGameUI.preGameTimer.exitButton\n"
                                      "wait-scene Menu 3\n"
                                      "wait 0.2\n";
    const std::string askAgain = "click \"/Header/Advert Settings Button\"\n"
                                 "wait-visible \"/Consent Canvas/Dialog/Personalized Button\" 0.1\n"
                                 "expect-store npa -1\n";
    const fs::path script = root / "answers.txt";
    std::ofstream(script) << "# first launch: not personalised\n"
                             "wait-visible \"/Consent Canvas/Dialog/Non Personalized Button\"\n"
                             "click \"/Consent Canvas/Dialog/Non Personalized Button\"\n"
                             "wait-scene Menu 3\n"
                             "wait 0.2\n"
                             "click menuUI.mainMenu.selectCarButton\n"
                             "wait-visible menuUI.selectCarMenu.selectCarButton\n"
                             "click menuUI.selectCarMenu.selectCarButton\n"
                             "click menuUI.selectCarMenu.exitButton\n"
                          << toRaceAndBack << "# asked again: personalised\n"
                          << askAgain
                          << "click \"/Consent Canvas/Dialog/Personalized Button\"\n"
                             "wait-scene Menu 3\n"
                             "wait 0.2\n"
                          << toRaceAndBack << "# asked again: Escape declines\n"
                          << askAgain
                          << "key escape\n"
                             "wait-scene Menu 3\n"
                             "wait 0.2\n"
                          << toRaceAndBack << "expect-store npa 1\n";
    const fs::path dir = root / "answers";
    fs::create_directories(dir);
    const GameRun run = RunGame(dir, {"--headless", "--seed", "3", "--data-dir", (dir / "data").string(),
                                      "--script", script.string()});
    const std::vector<std::string> log = Lines(ReadFile(dir / "data" / "dragstrip.log"));
    ASSERT_EQ(run.status, 0) << run.err << Tail(log);

    std::vector<std::string> requests;
    for (const std::string& line : log)
        if (line.rfind("ads: interstitial requested", 0) == 0)
            requests.push_back(line);
    EXPECT_EQ(requests, (std::vector<std::string>{"ads: interstitial requested (npa=1)",
                                                  "ads: interstitial requested (npa=0)",
                                                  "ads: interstitial requested (npa=1)"}));
}

TEST_F(RaceEndToEnd, TheSameSeedPlaysTheSameRaces)
{
    const GameRun first = PlayRaces("first");
    const GameRun second = PlayRaces("second");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(first.out, second.out) << "the stores differ";

    // The driver's own lines and the run's random check; advert lines come on their own clock.
    const auto played = [](const std::vector<std::string>& log)
    {
        std::vector<std::string> kept;
        for (const std::string& line : log)
            if (line.rfind("autoplay: ", 0) == 0 || line.rfind("run ended", 0) == 0)
                kept.push_back(line);
        return kept;
    };
    EXPECT_EQ(played(first.log), played(second.log));
}

TEST_F(RaceEndToEnd, TheCountdownReadsFiveToOneThenGo)
{
    // From the moment the race display appears (the cars are on the line), each label is read a
    // quarter of a second into its second; "GO!" shows from half a second before zero.
    const fs::path script = root / "countdown.txt";
    std::ofstream(script) << "# the countdown of one race\n"
                             "wait-scene 1\n"
                             "wait-visible inGameUI.gameUI.countdownText 10\n"
                             "wait 0.25\n"
                             "expect-text inGameUI.gameUI.countdownText 05\n"
                             "wait 1\n"
                             "expect-text inGameUI.gameUI.countdownText 04\n"
                             "wait 1\n"
                             "expect-text inGameUI.gameUI.countdownText 03\n"
                             "wait 1\n"
                             "expect-text inGameUI.gameUI.countdownText 02\n"
                             "wait 1\n"
                             "expect-text inGameUI.gameUI.countdownText 01\n"
                             "wait 0.5\n"
                             "expect-text inGameUI.gameUI.countdownText GO!\n";
    const fs::path dir = root / "script";
    fs::create_directories(dir);
    const GameRun run = RunGame(dir, {"--headless", "--seed", "7", "--data-dir", (dir / "data").string(),
                                      "--scene", "1", "--script", script.string()});
    EXPECT_EQ(run.status, 0) << run.err;
}
