// The balance of the packaged content, played by the real game: a new player with the first car
// who starts and shifts perfectly every time beats the first rival in most races. The rival races
// with the player's statistics and shifts near full revs with a boost half the time, so a
// perfect-shift window that pays less than that loses every race however well it is hit.
#include "support/Files.h"
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct FirstRace
{
    int seed = 0;
    bool finished = false;   // a results screen was seen
    bool victory = false;
    bool perfectStart = false;
    int shifts = 0;          // up-shifts the autoplayer pressed
    int perfectShifts = 0;   // as the results counted them
    std::string log;
};

FirstRace Read(int seed, const ProcessResult& run)
{
    FirstRace race;
    race.seed = seed;
    race.log = run.err;
    const std::regex results(R"(autoplay: results screen 1: (Victory|Defeat), ([a-z ]+), (\d+) perfect shifts)");
    std::smatch m;
    if (std::regex_search(run.err, m, results))
    {
        race.finished = true;
        race.victory = m[1] == "Victory";
        race.perfectStart = m[2] == "perfect start";
        race.perfectShifts = std::stoi(m[3]);
    }
    const std::regex shift("autoplay: shifted up from gear");
    race.shifts = int(std::distance(std::sregex_iterator(run.err.begin(), run.err.end(), shift),
                                    std::sregex_iterator()));
    return race;
}
}   // namespace

TEST(FirstRaceBalance, APerfectPlayerWithTheFirstCarWinsMostFirstRaces)
{
    const ScratchDir scratch("dragstrip-balance");
    const fs::path& root = scratch.path;
    constexpr int kSeeds = 10;
    constexpr int kAtOnce = 2;   // two games side by side; each is a second or two of work

    std::vector<FirstRace> races;
    for (int first = 1; first <= kSeeds; first += kAtOnce)
    {
        std::vector<std::pair<int, pid_t>> running;
        for (int seed = first; seed < first + kAtOnce && seed <= kSeeds; ++seed)
        {
            const fs::path dir = root / std::to_string(seed);
            fs::create_directories(dir / "data");
            ProcessOptions options;
            options.outputDirectory = dir.string();
            const pid_t pid = StartProcess({DRAGSTRIP_EXE, "--headless", "--verbose", "--autoplay", "--races", "1", "--seed",
                                            std::to_string(seed), "--data-dir", (dir / "data").string()},
                                           options);
            ASSERT_GT(pid, 0) << "seed " << seed;
            running.push_back({seed, pid});
        }
        for (const auto& [seed, pid] : running)
        {
            const ProcessResult run = WaitProcess(pid, (root / std::to_string(seed)).string());
            EXPECT_EQ(run.status, 0) << "seed " << seed << "\n" << run.err;
            races.push_back(Read(seed, run));
        }
    }

    int wins = 0;
    for (const FirstRace& race : races)
    {
        SCOPED_TRACE("seed " + std::to_string(race.seed));
        ASSERT_TRUE(race.finished) << race.log;
        // The player is as good as the windows allow: a perfect start, and every shift perfect.
        EXPECT_TRUE(race.perfectStart) << race.log;
        EXPECT_GE(race.shifts, 2) << race.log;
        EXPECT_EQ(race.perfectShifts, race.shifts) << race.log;
        wins += race.victory;
    }
    EXPECT_GE(wins, kSeeds / 2) << "a perfect player won " << wins << " of " << kSeeds << " first races";
}
