// --frame-stats: a JSON line per frame from the real game binary, headless and in a window under
// a virtual display, and the line's own format.
#include "app/FrameStats.h"

#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
std::vector<json> ReadFrames(const fs::path& path)
{
    std::vector<json> frames;
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);)
        frames.push_back(json::parse(line));
    return frames;
}

// The frame count of the log's closing line, or -1.
long FramesRun(const std::string& err)
{
    std::smatch m;
    return std::regex_search(err, m, std::regex("run ended after ([0-9]+) frames")) ? std::stol(m[1]) : -1;
}

// Every frame of the run once, in order, with the five fields.
void ExpectEveryFrame(const std::vector<json>& frames, long framesRun)
{
    ASSERT_EQ(long(frames.size()), framesRun);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const json& f = frames[i];
        ASSERT_EQ(f.size(), 5u) << f.dump();
        ASSERT_EQ(f["frame"], long(i) + 1) << f.dump();
        ASSERT_TRUE(f["dt_ms"].is_number() && f["cpu_ms"].is_number() &&
                    f["draw_calls"].is_number_integer() && f["quality"].is_string())
            << f.dump();
        ASSERT_GE(f["cpu_ms"].get<double>(), 0.0) << f.dump();
    }
}

class FrameStatsRun : public ::testing::Test
{
protected:
    const ScratchDir scratch{"dragstrip-frame-stats"};
    const fs::path& root = scratch.path;
    const fs::path stats = root / "frames.jsonl";

    ProcessResult Run(const std::vector<std::string>& argv, bool display = false)
    {
        ProcessOptions options;
        options.outputDirectory = root.string();
        if (display)
            options.env["SDL_VIDEODRIVER"] = "";   // the game finds the virtual display itself
        return RunProcess(argv, options);
    }
};

// The windowed runs: a suite of its own, as every one that draws with OpenGL (./test runs those
// under the sanitizers without the leak check, which the OpenGL drivers' own allocations fail).
class WindowFrameStats : public FrameStatsRun
{
};
}   // namespace

TEST(FrameStatsLine, IsOneJsonObjectWithTheFieldsInOrder)
{
    EXPECT_EQ(FrameStatsLine({12, 1000.0 / 60.0, 0.0421, 97, "High"}),
              R"({"frame":12,"dt_ms":16.667,"cpu_ms":0.042,"draw_calls":97,"quality":"High"})");
    // A level named in content is quoted as JSON, whatever it holds.
    const std::string line = FrameStatsLine({1, 0, 0, 0, "Mine \"best\"\n\\"});
    EXPECT_EQ(json::parse(line)["quality"], "Mine \"best\"\n\\") << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST_F(FrameStatsRun, AHeadlessRaceWritesEveryFrameOnTheSimulatedClock)
{
    const ProcessResult r =
        Run({DRAGSTRIP_EXE, "--verbose", "--headless", "--data-dir", (root / "data").string(), "--seed", "3",
             "--autoplay", "--races", "1", "--quality", "Medium", "--frame-stats", stats.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<json> frames = ReadFrames(stats);
    ExpectEveryFrame(frames, FramesRun(r.err));
    ASSERT_GT(frames.size(), 600u) << "a race is more than ten seconds";
    for (const json& f : frames)
    {
        ASSERT_NEAR(f["dt_ms"].get<double>(), 16.667, 0.0005) << f.dump();
        ASSERT_EQ(f["draw_calls"], 0) << f.dump();
        ASSERT_EQ(f["quality"], "Medium") << f.dump();
    }

    // To stdout, with nothing else there.
    const ProcessResult out = Run({DRAGSTRIP_EXE, "--verbose", "--headless", "--data-dir",
                                   (root / "data").string(), "--max-seconds", "0.5", "--frame-stats", "-"});
    ASSERT_EQ(out.status, 0) << out.err;
    WriteFile(root / "stdout.jsonl", out.out);
    ExpectEveryFrame(ReadFrames(root / "stdout.jsonl"), FramesRun(out.err));
}

TEST_F(WindowFrameStats, AWindowedRunWritesItsDrawCallsAndRealFrameTimes)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    const std::string data = (root / "data").string();

    // On the real clock: each frame's time as measured, every frame drawn.
    const ProcessResult played =
        Run(OnVirtualDisplay(xvfbRun, "1280x720x24",
                             {DRAGSTRIP_EXE, "--verbose", "--data-dir", data, "--scene", "Menu",
                              "--max-seconds", "1", "--frame-stats", stats.string()}),
            true);
    ASSERT_EQ(played.status, 0) << played.err;
    std::vector<json> frames = ReadFrames(stats);
    ExpectEveryFrame(frames, FramesRun(played.err));
    // A virtual display draws on the processor: the starting level is the lowest.
    for (size_t i = 1; i < frames.size(); ++i)
    {
        ASSERT_GT(frames[i]["draw_calls"].get<int>(), 0) << frames[i].dump();
        ASSERT_GT(frames[i]["dt_ms"].get<double>(), 0.0) << frames[i].dump();
        ASSERT_EQ(frames[i]["quality"], "Low") << frames[i].dump();
    }

    // A screenshot run is on the simulated clock and draws only its last frames.
    const ProcessResult shot = Run(
        OnVirtualDisplay(xvfbRun, "1280x720x24",
                         {DRAGSTRIP_EXE, "--verbose", "--data-dir", data, "--scene", "Menu", "--screenshot",
                          (root / "shot.png").string(), "--at-frame", "12", "--frame-stats", stats.string()}),
        true);
    ASSERT_EQ(shot.status, 0) << shot.err;
    frames = ReadFrames(stats);
    ASSERT_EQ(frames.size(), 12u);
    for (const json& f : frames)
    {
        EXPECT_NEAR(f["dt_ms"].get<double>(), 16.667, 0.0005) << f.dump();
        EXPECT_EQ(f["draw_calls"].get<int>() > 0, f["frame"].get<long>() > 9) << f.dump();
    }
}
