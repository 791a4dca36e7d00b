// The game's own frames drawn in its window under a virtual X display (xvfb-run, Mesa's software
// OpenGL): the race at speed at every quality level and the garage match frames recorded before the
// renderer merged and instanced its meshes (tests/app/frames/, 640 x 360), and the race takes at
// most 100 draw calls a frame; F3 shows the frame figures in the corner and F3 again hides them.
//
// To record the frames anew (only where the picture is meant to change), write the screenshots the
// cases below take into tests/app/frames/ under their names and look at them first.
#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Picture.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const std::filesystem::path kFrames = std::filesystem::path(__FILE__).parent_path() / "frames";

// How far two pictures of one frame are apart: the mean difference of a channel, and the share of
// pixels where some channel differs by more than `far`.
struct Difference
{
    double meanChannel = 0.0;
    double farShare = 0.0;
};

Difference Compare(const Picture& a, const Picture& b, int far, double x0 = 0, double y0 = 0, double x1 = 1,
                   double y1 = 1)
{
    Difference d;
    long n = 0, farPixels = 0;
    double sum = 0.0;
    for (int y = int(y0 * a.height); y < int(y1 * a.height); ++y)
        for (int x = int(x0 * a.width); x < int(x1 * a.width); ++x, ++n)
        {
            const Rgb& p = a.At(x, y);
            const Rgb& q = b.At(x, y);
            const int dr = std::abs(p.r - q.r), dg = std::abs(p.g - q.g), db = std::abs(p.b - q.b);
            sum += double(dr + dg + db) / 3.0;
            farPixels += std::max({dr, dg, db}) > far ? 1 : 0;
        }
    if (n > 0)
    {
        d.meanChannel = sum / double(n);
        d.farShare = double(farPixels) / double(n);
    }
    return d;
}

class DrawnFrames : public ::testing::Test
{
protected:
    const ScratchDir scratch{"dragstrip-frames"};
    std::string xvfbRun = FindOnPath("xvfb-run");

    // Frame `frame` of a seeded run in a 640 x 360 window; the game's terminal output in `err`.
    bool Shoot(const std::string& name, std::vector<std::string> args, int frame, Picture& picture,
               std::string& err)
    {
        const std::filesystem::path shot = scratch.path / (name + ".png");
        std::vector<std::string> game = {
            DRAGSTRIP_EXE,  "--verbose",   "--window-size", "640x360",
            "--seed",       "3",           "--data-dir",    (scratch.path / name).string(),
            "--screenshot", shot.string(), "--at-frame",    std::to_string(frame)};
        game.insert(game.end(), args.begin(), args.end());
        ProcessOptions options;
        options.env["SDL_VIDEODRIVER"] = "";
        const ProcessResult r = RunProcess(OnVirtualDisplay(xvfbRun, "1280x720x24", game), options);
        err = r.err;
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        std::string error;
        const bool loaded = r.status == 0 && picture.Load(shot, error);
        EXPECT_TRUE(loaded) << name << ": " << error;
        return loaded;
    }
};

// The draw calls of the last frame, from the closing line of a windowed run; -1 without it.
int DrawCallsOf(const std::string& err)
{
    const std::string mark = " draw calls in the last frame";
    const size_t at = err.find(mark);
    if (at == std::string::npos)
        return -1;
    size_t start = at;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(err[start - 1])))
        --start;
    return std::atoi(err.substr(start, at - start).c_str());
}
}   // namespace

TEST_F(DrawnFrames, TheRaceAndTheGarageLookAsRecordedAndTheRaceTakesAtMost100DrawCalls)
{
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        int frame;
        bool race;
    };
    // Frame 600 of the autoplayed first race: in fourth gear at 198 km/h just after a perfect shift,
    // the rival alongside.
    const Case cases[] = {
        {"race-Low", {"--scene", "Race1", "--autoplay", "--quality", "Low"}, 600, true},
        {"race-Medium", {"--scene", "Race1", "--autoplay", "--quality", "Medium"}, 600, true},
        {"race-High", {"--scene", "Race1", "--autoplay", "--quality", "High"}, 600, true},
        {"garage-High", {"--scene", "Menu", "--quality", "High"}, 90, false},
    };
    for (const Case& c : cases)
    {
        Picture recorded, drawn;
        std::string error, err;
        ASSERT_TRUE(recorded.Load(kFrames / (std::string(c.name) + ".png"), error)) << error;
        if (!Shoot(c.name, c.args, c.frame, drawn, err))
            continue;
        ASSERT_EQ(drawn.width, recorded.width) << c.name;
        ASSERT_EQ(drawn.height, recorded.height) << c.name;
        // Rounding may move an edge by a pixel here and there; nothing more.
        const Difference d = Compare(recorded, drawn, 48);
        EXPECT_LT(d.meanChannel, 1.0) << c.name;
        EXPECT_LT(d.farShare, 0.005) << c.name;
        if (c.race)
        {
            const int calls = DrawCallsOf(err);
            EXPECT_GT(calls, 0) << c.name << "\n" << err;
            EXPECT_LE(calls, 100) << c.name;
        }
    }
}

TEST_F(DrawnFrames, F3ShowsTheFrameFiguresInTheCornerAndF3AgainHidesThem)
{
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    // One frame of the garage, after the consent question, with F3 pressed no, one and two times.
    Picture shots[3];
    for (int presses = 0; presses < 3; ++presses)
    {
        std::string script = "wait 0.5\nkey escape\nwait 0.5\n";
        for (int i = 0; i < presses; ++i)
            script += "key f3\nwait 0.5\n";
        const std::filesystem::path file = scratch.path / ("f3-" + std::to_string(presses) + ".txt");
        WriteFile(file, script);
        std::string err;
        ASSERT_TRUE(
            Shoot("f3-" + std::to_string(presses), {"--script", file.string()}, 180, shots[presses], err));
    }
    // The figures: white text on a dark plate at the top left, and nowhere else.
    const Difference shown = Compare(shots[0], shots[1], 48, 0.0, 0.0, 0.2, 0.18);
    EXPECT_GT(shown.farShare, 0.05);
    const Difference elsewhere = Compare(shots[0], shots[1], 48, 0.0, 0.25, 1.0, 1.0);
    EXPECT_LT(elsewhere.farShare, 0.005);
    const double letters =
        shots[1].Share(0.0, 0.0, 0.2, 0.18, [](const Rgb& p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    EXPECT_GT(letters, 0.015);   // the figures' digits vary with the machine's speed
    // Pressed again, gone.
    const Difference hidden = Compare(shots[0], shots[2], 48, 0.0, 0.0, 0.2, 0.18);
    EXPECT_LT(hidden.farShare, 0.005);
}
