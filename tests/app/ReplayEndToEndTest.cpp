// Replays through the real game: a race played headless or in the window (under xvfb) is kept in
// the data directory and `--headless --replay` runs it again to the same slip, to the last digit,
// without touching the progress; a replay of other content, a damaged file and command lines that
// mix a replay with another driver are refused with status 2 before anything is written.
#include "support/GameScratch.h"

#include "data/Replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// The lines a run logged when a race was timed, in order.
std::vector<std::string> TimedLines(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.find("race timed: ") != std::string::npos)
            lines.push_back(line.substr(line.find("race timed: ")));
    return lines;
}

// Every file under the data directory but the log, with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string().rfind("dragstrip.log", 0) != 0)
            files[e.path().lexically_relative(dir).string()] = ReadFile(e.path());
    return files;
}

int LineCount(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// A race from the garage played on keys and widgets: the gas held and let go on the line, the back
// key pausing and resuming (the race loop reads it), the pause menu's resume, shifts and nitro on
// their keys, and the results left by a restart at once.
constexpr const char* kRaceScript = R"(wait 1
key escape
wait-visible menuUI.mainMenu.startGameButton
wait 0.5
key enter
wait-visible inGameUI.gameUI.gasButton 60
press inGameUI.gameUI.gasButton
wait 1
key escape
wait-visible inGameUI.pauseMenu.resumeButton
wait 0.5
key escape
wait 0.5
release inGameUI.gameUI.gasButton
wait 0.4
press inGameUI.gameUI.gasButton
wait 4
key e
wait 1.2
key e
wait 1.5
key escape
wait 0.4
click inGameUI.pauseMenu.resumeButton
wait 0.5
key n
key e
wait 2
key e
wait-visible inGameUI.gameOver.restart 60
click inGameUI.gameOver.restart
wait 1
)";

class ReplayEndToEnd : public ::testing::Test
{
protected:
    GameScratch game;
    fs::path LastRace() const { return game.Data() / kReplayFolder / kLastRaceReplay; }

    // Where the recording runs write their slips (--slips).
    fs::path RecordedSlips() const { return game.root / "recorded-slips.jsonl"; }
    std::vector<std::string> WithSlips(std::vector<std::string> args) const
    {
        args.insert(args.end(), {"--slips", RecordedSlips().string()});
        return args;
    }

    // Replays the last race headless and expects the recorded slip again, on --slips as printed
    // and in every digit of the logged summary, with the data directory untouched.
    void ExpectReplayedAlike(const std::string& recordedLine, const std::string& outName)
    {
        ASSERT_TRUE(fs::exists(LastRace()));
        const auto before = FilesOf(game.Data());
        const ProcessResult r = game.Run({"--replay", LastRace().string(), "--slips", "-"}, outName);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("the replayed race came out as recorded"), std::string::npos) << r.err;
        const std::vector<std::string> replayed = TimedLines(r.err);
        ASSERT_EQ(replayed.size(), 1u) << r.err;
        EXPECT_EQ(replayed[0], recordedLine);
        EXPECT_EQ(FilesOf(game.Data()), before) << "replaying changed a file of the data directory";

        // The printed slip: the recording's last line and the replay's only one. Only the race's
        // number in its run differs (a replay is the first race of its own).
        std::vector<std::string> recorded;
        std::istringstream lines(ReadFile(RecordedSlips()));
        for (std::string line; std::getline(lines, line);)
            recorded.push_back(line);
        ASSERT_FALSE(recorded.empty());
        ASSERT_EQ(LineCount(r.out), 1) << r.out;
        nlohmann::json expected = nlohmann::json::parse(recorded.back());
        nlohmann::json got = nlohmann::json::parse(r.out);
        EXPECT_EQ(got["race"], 1);
        expected.erase("race");
        got.erase("race");
        EXPECT_EQ(got.dump(), expected.dump());
    }
};
}   // namespace

TEST_F(ReplayEndToEnd, AHeadlessRaceRunsAgainToTheSameSlipAndLeavesTheProgressAsItWas)
{
    const ProcessResult r = game.Run(WithSlips({"--seed", "7", "--autoplay", "--races", "2"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> timed = TimedLines(r.err);
    ASSERT_EQ(timed.size(), 2u) << r.err;
    ExpectReplayedAlike(timed.back(), "replay");

    // The first race on a fresh store sets the car's first bests: it is kept as the best run on
    // its strip too, and runs again to its own slip.
    int bestRuns = 0;
    for (const auto& e : fs::directory_iterator(game.Data() / kReplayFolder))
    {
        const std::string name = e.path().filename().string();
        if (name.rfind("best-", 0) != 0)
            continue;
        ++bestRuns;
        const ProcessResult again =
            game.Run({"--replay", e.path().string()}, "best-" + std::to_string(bestRuns));
        EXPECT_EQ(again.status, 0) << name << "\n" << again.err;
        const std::vector<std::string> replayed = TimedLines(again.err);
        ASSERT_EQ(replayed.size(), 1u) << again.err;
        EXPECT_NE(std::find(timed.begin(), timed.end(), replayed[0]), timed.end())
            << name << ": a race of the run";
    }
    EXPECT_GE(bestRuns, 1);
}

TEST_F(ReplayEndToEnd, ARaceOnKeysAndWidgetsWithPausesRunsAgainToTheSameSlip)
{
    WriteFile(game.root / "race.script", kRaceScript);
    const ProcessResult r =
        game.Run(WithSlips({"--seed", "5", "--script", (game.root / "race.script").string()}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> timed = TimedLines(r.err);
    ASSERT_EQ(timed.size(), 1u) << r.err;

    Replay replay;
    std::string error;
    ASSERT_EQ(ParseReplay(ReadFile(LastRace()), replay, error), ReplayProblem::None) << error;
    std::multiset<RaceInput> inputs;
    int fromTheRaceLoop = 0;
    for (const ReplayInput& in : replay.inputs)
    {
        inputs.insert(in.input);
        fromTheRaceLoop += in.phase == InputPhase::RaceLoop;
    }
    EXPECT_EQ(inputs.count(RaceInput::Pause), 2u);
    EXPECT_EQ(inputs.count(RaceInput::Resume), 2u);
    EXPECT_EQ(fromTheRaceLoop, 3) << "two pauses and a resume by the back key; a resume on the menu";
    EXPECT_GE(inputs.count(RaceInput::GasDown), 2u);
    EXPECT_GE(inputs.count(RaceInput::ShiftUp), 3u);
    EXPECT_EQ(inputs.count(RaceInput::Nitro), 1u);
    ExpectReplayedAlike(timed[0], "replay");
}

// Its own suite: a windowed game is run under the sanitizers without the leak check, like the
// other suites that open a window (see ./test).
class WindowReplay : public ReplayEndToEnd
{
};

TEST_F(WindowReplay, ARacePlayedInTheWindowRunsAgainHeadlessToTheSameSlip)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    WriteFile(game.root / "race.script", kRaceScript);
    ProcessOptions options = game.Options("window");
    options.env["SDL_VIDEODRIVER"] = "";   // the virtual display, not the tests' dummy driver
    const ProcessResult r = RunProcess(
        OnVirtualDisplay(xvfbRun, "1280x720x24",
                         WithSlips({DRAGSTRIP_EXE, "--verbose", "--data-dir", game.Data().string(), "--seed",
                                    "5", "--script", (game.root / "race.script").string()})),
        options);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.err.find("window on the x11 video driver"), std::string::npos) << r.err;
    const std::vector<std::string> timed = TimedLines(r.err);
    ASSERT_EQ(timed.size(), 1u) << r.err;

    // The window's frames follow the wall clock: their steps differ from one another.
    Replay replay;
    std::string error;
    ASSERT_EQ(ParseReplay(ReadFile(LastRace()), replay, error), ReplayProblem::None) << error;
    const std::set<float> steps(replay.steps.begin(), replay.steps.end());
    EXPECT_GT(steps.size(), 10u) << "a windowed race on the simulated clock would not test much";
    ExpectReplayedAlike(timed[0], "replay");
}

TEST_F(ReplayEndToEnd, AReplayOfOtherContentIsRefusedWithTwoAndTheSameContentTakesItAgain)
{
    ASSERT_EQ(game.Run({"--seed", "3", "--autoplay", "--races", "1"}).status, 0);
    ASSERT_TRUE(fs::exists(LastRace()));
    const std::string replayFile = (game.root / "race.replay").string();
    fs::copy_file(LastRace(), replayFile);

    const struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a reward changed",
         [&]
         {
             game.EditJson("catalogue.json",
                           [](nlohmann::json& doc) { doc["scoreValues"]["winRace"] = 101; });
         }},
        {"one byte of a scene",
         [&]
         {
             WriteFile(game.Assets() / "scenes/race2.json",
                       ReadFile(game.Assets() / "scenes/race2.json") + " ");
         }},
        {"a shader",
         [&]
         {
             WriteFile(game.Assets() / "shaders/ui.frag", ReadFile(game.Assets() / "shaders/ui.frag") + "\n");
         }},
    };
    for (const auto& c : cases)
    {
        game.FreshAssets();
        c.change();
        const fs::path data = game.root / "refused-data";
        const ProcessResult r =
            RunProcess({DRAGSTRIP_EXE, "--headless", "--data-dir", data.string(), "--replay", replayFile},
                       game.Options());
        EXPECT_EQ(r.status, 2) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find("this replay was recorded with other content"), std::string::npos)
            << c.name << "\n"
            << r.err;
        EXPECT_EQ(LineCount(r.err), 1) << c.name << "\n" << r.err;
        EXPECT_FALSE(fs::exists(data)) << c.name << ": refused before anything is written";
    }
    game.FreshAssets();
    EXPECT_EQ(game.Run({"--replay", replayFile}, "again").status, 0);
}

TEST_F(ReplayEndToEnd, ADamagedReplayOrAReplayMixedWithAnotherDriverIsRefusedWithTwo)
{
    ASSERT_EQ(game.Run({"--seed", "3", "--autoplay", "--races", "1"}).status, 0);
    const std::string good = ReadFile(LastRace());
    ASSERT_FALSE(good.empty());
    std::string oneByte = good;
    oneByte[oneByte.find("\"steps\"") + 12] ^= 1;   // inside the first step's hex digits
    const fs::path dir = game.root / "damaged";
    fs::create_directories(dir / "a-directory.replay");
    const struct
    {
        const char* name;
        std::string bytes;   // "" with write false: the file is not written
        bool write;
        const char* says;
    } files[] = {
        {"cut-in-half", good.substr(0, good.size() / 2), true, "damaged"},
        {"last-byte-gone", good.substr(0, good.size() - 2), true, "damaged"},
        {"one-byte-changed", oneByte, true, "damaged"},
        {"empty", "", true, "empty"},
        {"not-json", "this is not a replay\n", true, "not a replay"},
        {"other-json", R"({"race": 1, "scene": "Race2"})", true, "not a replay"},
        {"a-directory", "", false, "a directory"},
        {"missing", "", false, "No such file"},
    };
    for (const auto& f : files)
    {
        const fs::path file = dir / (std::string(f.name) + ".replay");
        if (f.write)
            WriteFile(file, f.bytes);
        const fs::path data = game.root / "refused-data";
        const ProcessResult r =
            RunProcess({DRAGSTRIP_EXE, "--headless", "--data-dir", data.string(), "--replay", file.string()},
                       game.Options());
        EXPECT_EQ(r.status, 2) << f.name << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("dragstrip: --replay " + file.string() + ": ", 0), 0u) << f.name << "\n"
                                                                                     << r.err;
        EXPECT_NE(r.err.find(f.says), std::string::npos) << f.name << "\n" << r.err;
        EXPECT_EQ(LineCount(r.err), 1) << f.name << "\n" << r.err;
        EXPECT_FALSE(fs::exists(data)) << f.name << ": refused before anything is written";
    }

    const std::string replay = LastRace().string();
    const std::vector<std::string> mixed[] = {
        {"--replay", replay},   // a window is not offered: the replay runs headless
        {"--headless", "--replay", replay, "--autoplay"},
        {"--headless", "--replay", replay, "--script", replay},
        {"--headless", "--replay", replay, "--seed", "3"},
        {"--headless", "--replay", replay, "--scene", "Race1"},
        {"--headless", "--replay", replay, "--max-seconds", "3"},
    };
    for (const auto& args : mixed)
    {
        std::vector<std::string> argv = {DRAGSTRIP_EXE, "--data-dir", (game.root / "mixed").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult r = RunProcess(argv, game.Options());
        EXPECT_EQ(r.status, 2) << args.back() << "\n" << r.err;
        EXPECT_FALSE(fs::exists(game.root / "mixed")) << args.back();
    }
}
