// A designer's balance run must not change when the code is tidied or made faster: the same seeds
// play the same races. Each golden file holds, for one seed of `--headless --autoplay --races N`,
// the store at exit and the log lines that carry every outcome (each results screen's labels, each
// purchase, the frame count and the random check of the run's end). Two sets: three seeds of
// twelve races (autoplay-seed-S.txt), and seeds 1 to 5 of five races each
// (autoplay-5-races-seed-S.txt), which hold the engine's shortcuts for a headless run (per-kind
// component lists, hover tests only on change, lazy store writes) to the frames of the plain
// engine they were recorded on. A change that is meant to change the races (new content, a new
// rule) writes the files anew:
//
//   DRAGSTRIP_UPDATE_GOLDEN=1 build-test/tests/dragstrip_tests --gtest_filter='*HeadlessResults*:*HeadlessFiveRaces*'
//
// and the diff of tests/app/golden/ shows what it changed.

#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
constexpr int kRaces = 12;
const fs::path kGolden = fs::path(__FILE__).parent_path() / "golden";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Starts(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// The store dump, then the outcome lines of the log in their order.
std::string Outcomes(const std::string& dump, const std::string& log)
{
    std::string text = dump;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if ((Starts(line, "autoplay: results screen ") && line.find(" labels: ") != std::string::npos) ||
            Starts(line, "autoplay: bought ") || Starts(line, "run ended after "))
            text += line + "\n";
    return text;
}

// Plays `races` autoplayed races of `seed` headless and compares the outcomes with the golden
// file `name` (or writes it when DRAGSTRIP_UPDATE_GOLDEN=1).
void ExpectGoldenRun(int seed, int races, const std::string& name)
{
    std::string pattern = (fs::temp_directory_path() / "dragstrip-golden-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path data = pattern;

    ProcessOptions options;
    options.outputDirectory = data.string();
    const ProcessResult run = RunProcess({DRAGSTRIP_EXE, "--headless", "--data-dir", (data / "game").string(),
                                          "--seed", std::to_string(seed), "--autoplay", "--races",
                                          std::to_string(races), "--dump-store", "-"},
                                         options);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string found = Outcomes(run.out, ReadFile(data / "game" / "dragstrip.log"));
    fs::remove_all(data);

    const fs::path golden = kGolden / name;
    if (const char* update = std::getenv("DRAGSTRIP_UPDATE_GOLDEN"); update != nullptr && *update == '1')
    {
        std::ofstream(golden, std::ios::binary) << found;
        GTEST_SKIP() << "wrote " << golden;
    }
    EXPECT_EQ(found, ReadFile(golden)) << "seed " << seed << " played differently from " << golden;
}

class HeadlessResults : public ::testing::TestWithParam<int>
{
};

class HeadlessFiveRaces : public ::testing::TestWithParam<int>
{
};
}   // namespace

TEST_P(HeadlessResults, TheSameSeedPlaysTheSameRaces)
{
    ExpectGoldenRun(GetParam(), kRaces, "autoplay-seed-" + std::to_string(GetParam()) + ".txt");
}

TEST_P(HeadlessFiveRaces, TheSameSeedPlaysTheSameRaces)
{
    ExpectGoldenRun(GetParam(), 5, "autoplay-5-races-seed-" + std::to_string(GetParam()) + ".txt");
}

INSTANTIATE_TEST_SUITE_P(Seeds, HeadlessResults, ::testing::Values(1, 11, 42));
INSTANTIATE_TEST_SUITE_P(Seeds, HeadlessFiveRaces, ::testing::Values(1, 2, 3, 4, 5));
