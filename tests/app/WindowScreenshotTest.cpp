// The real game binary with its window: a screenshot of the first scene taken under a virtual X
// display (xvfb-run, Mesa's software OpenGL), and the refusal when there is no display at all.
#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/GameScratch.h"
#include "support/Picture.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
class WindowScreenshot : public ::testing::Test
{
protected:
    const ScratchDir scratch{"dragstrip-window"};
    const std::filesystem::path& root = scratch.path;

    // Runs argv (no shell) with the environment less `remove` plus `add`.
    ProcessResult Run(const std::vector<std::string>& args, const std::set<std::string>& remove,
                      const std::map<std::string, std::string>& add = {})
    {
        ProcessOptions options;
        for (const std::string& name : remove)
            options.env[name] = "";
        for (const auto& [name, value] : add)
            options.env[name] = value;
        ProcessResult result = RunProcess(args, options);
        EXPECT_NE(result.status, -1) << args[0] << " did not exit normally (signal " << result.signal
                                     << "): " << result.err;
        return result;
    }
};

// Colour classes wide enough for any rasteriser's blending and the scenes' lighting.
bool Greenish(const Rgb& p)
{
    return p.g > 110 && p.g > p.r + 50 && p.g > p.b + 40;
}
bool Bluish(const Rgb& p)
{
    return p.b > 150 && p.b > p.r + 60;
}
bool Reddish(const Rgb& p)
{
    return p.r > 110 && p.r > p.g + 60 && p.r > p.b + 50;
}
bool NearWhite(const Rgb& p)
{
    return p.r > 215 && p.g > 215 && p.b > 215;
}
bool Warm(const Rgb& p)
{
    return p.r > 170 && p.r > p.b + 40;
}
bool Dark(const Rgb& p)
{
    return p.r + p.g + p.b < 150;
}
// The green of the labels' colour tag "#00FF21FF".
bool TagGreen(const Rgb& p)
{
    return p.g > 190 && p.r < 90 && p.b < 120;
}

// A part of a screenshot (fractions of its width and height) and the share of its pixels that
// must pass a colour test.
struct Region
{
    const char* what;
    double x0, y0, x1, y1;
    bool (*test)(const Rgb&);
    double atLeast, atMost;
};

void ExpectRegions(const Picture& picture, const std::vector<Region>& regions, const std::string& name)
{
    for (const Region& region : regions)
    {
        const double share = picture.Share(region.x0, region.y0, region.x1, region.y1, region.test);
        EXPECT_GE(share, region.atLeast) << name << ": " << region.what;
        EXPECT_LE(share, region.atMost) << name << ": " << region.what;
    }
}
}   // namespace

TEST_F(WindowScreenshot, TheFirstSceneIsDrawnAndWrittenAsAPicture)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    const std::filesystem::path shot = root / "shot.png";
    // The tests run with SDL's dummy video driver; the game must find the virtual display itself.
    const ProcessResult r =
        Run(OnVirtualDisplay(xvfbRun, "1280x720x24",
                             {DRAGSTRIP_EXE, "--verbose", "--data-dir", (root / "data").string(), "--seed", "1", "--screenshot",
                              shot.string(), "--at-frame", "20"}),
            {"SDL_VIDEODRIVER"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "wrote frame 20 (1280 x 720)")) << r.err;
    EXPECT_TRUE(Contains(r.err, "first frame drawn")) << r.err;
    // A virtual display draws with Mesa's software rasteriser: a new player starts on the lowest level.
    EXPECT_TRUE(Contains(r.err, "quality level Low to start on, as the renderer \"")) << r.err;

    Picture picture;
    std::string error;
    ASSERT_TRUE(picture.Load(shot, error)) << error;
    EXPECT_EQ(picture.width, 1280);
    EXPECT_EQ(picture.height, 720);

    // Not a blank frame: many colours, and the glyphs of the labels: near-white pixels, each row
    // of them broken by darker ones as letters are.
    int whitish = 0, rowsWithText = 0;
    for (int y = 0; y < picture.height; ++y)
    {
        int whiteInRow = 0, edges = 0;
        bool wasWhite = false;
        for (int x = 0; x < picture.width; ++x)
        {
            const Rgb& p = picture.At(x, y);
            const bool white = p.r > 225 && p.g > 225 && p.b > 225;
            whiteInRow += white ? 1 : 0;
            edges += white != wasWhite ? 1 : 0;
            wasWhite = white;
        }
        whitish += whiteInRow;
        rowsWithText += whiteInRow > 0 && edges >= 10 ? 1 : 0;
    }
    EXPECT_GE(picture.Colours(), 12u);
    EXPECT_GT(whitish, 500);
    EXPECT_GE(rowsWithText, 10);

    // A run that ends before the asked frame says so and fails.
    const ProcessResult early =
        Run(OnVirtualDisplay(xvfbRun, "1280x720x24",
                             {DRAGSTRIP_EXE, "--data-dir", (root / "data").string(), "--max-seconds", "0.05",
                              "--screenshot", (root / "never.png").string(), "--at-frame", "100000"}),
            {"SDL_VIDEODRIVER"});
    EXPECT_EQ(early.status, 1) << early.err;
    EXPECT_TRUE(Contains(early.err, "before frame 100000")) << early.err;
    EXPECT_FALSE(std::filesystem::exists(root / "never.png"));
}

TEST_F(WindowScreenshot, WithoutADisplayTheGameSaysWhatIsMissingAndExitsWithTwo)
{
    const std::filesystem::path data = root / "data";
    struct Case
    {
        std::map<std::string, std::string> env;
        std::string missing;
    };
    const Case cases[] = {
        {{}, "no display"},   // no DISPLAY: SDL would fall back on an invisible window
        {{{"SDL_VIDEODRIVER", "dummy"}}, "no display"},
        {{{"SDL_VIDEODRIVER", "none-such"}}, "no display"},
    };
    for (const Case& c : cases)
    {
        const ProcessResult r = Run({DRAGSTRIP_EXE, "--data-dir", data.string(), "--max-seconds", "0.1"},
                                    {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, c.env);
        const std::string what = c.env.empty() ? "no DISPLAY" : c.env.begin()->second;
        EXPECT_EQ(r.status, 2) << what << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, c.missing)) << what << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, "--headless")) << what << ": " << r.err;
        // One message, before anything is started or written.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(data)) << what;
    }
}

// Every kind of screen, as a newcomer sees it: each picture really drawn (many colours, no blank
// frame) with the expected colours where its scene puts them. Regions are fractions of the window
// and generous, so that lighting and a software rasteriser's blending do not matter.
TEST_F(WindowScreenshot, EveryKindOfScreenIsDrawnWithItsColoursInPlace)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        std::vector<Region> regions;
        // A script the game plays headless in the same data directory first, from the garage.
        const char* before = nullptr;
    };
    // The speed readout's digits, below the speedometer's hub.
    const Region readout{"the speed readout", 0.63, 0.915, 0.70, 0.945, NearWhite, 0.04, 0.7};
    const Case cases[] = {
        {"consent",
         {"--scene", "Consent", "--at-frame", "30"},
         {{"the personalised-adverts button", 0.24, 0.59, 0.46, 0.66, Greenish, 0.6, 1.0},
          {"the dialog's text", 0.2, 0.33, 0.8, 0.47, NearWhite, 0.04, 0.6},
          {"the dark dialog beside its text", 0.17, 0.22, 0.19, 0.78, Dark, 0.9, 1.0}}},
        {"garage",
         {"--scene", "Menu", "--at-frame", "90"},
         {{"the race button", 0.76, 0.86, 0.96, 0.97, Greenish, 0.5, 1.0},
          {"the header bar", 0.0, 0.0, 0.2, 0.08, Dark, 0.6, 1.0},
          {"the red car on its display spot", 0.25, 0.3, 0.75, 0.7, Reddish, 0.08, 1.0}}},
        {"countdown",
         {"--scene", "Race1", "--autoplay", "--at-frame", "200"},
         {{"the countdown's big digits", 0.42, 0.28, 0.58, 0.46, NearWhite, 0.08, 0.8},
          {"the gas button", 0.86, 0.74, 0.96, 0.94, Greenish, 0.35, 1.0},
          {"the nitro button", 0.04, 0.77, 0.13, 0.92, Bluish, 0.35, 1.0},
          readout}},
        {"race at speed",
         {"--scene", "Race2", "--autoplay", "--at-frame", "700"},
         {{"no gas button once the race runs", 0.86, 0.74, 0.96, 0.94, Greenish, 0.0, 0.1},
          {"the nitro button", 0.04, 0.77, 0.13, 0.92, Bluish, 0.35, 1.0},
          {"the warm sky of the dusk strip", 0.0, 0.02, 0.25, 0.2, Warm, 0.6, 1.0},
          readout}},
        // The same race after MPH was chosen in the garage's header.
        {"race at speed in mph",
         {"--scene", "Race2", "--autoplay", "--at-frame", "700"},
         {{"the nitro button", 0.04, 0.77, 0.13, 0.92, Bluish, 0.35, 1.0}, readout},
         "wait-visible menuUI.mainMenu.startGameButton\n"
         "click \"/Header/Mph Button\"\n"
         "expect-store IsKmhOrMph 1\n"},
        {"results",
         {"--scene", "Race1", "--autoplay", "--races", "1", "--at-frame", "1690"},
         {{"the race-again button", 0.53, 0.89, 0.72, 0.97, Greenish, 0.5, 1.0},
          {"the rewards in the labels' green colour tag", 0.3, 0.45, 0.7, 0.78, TagGreen, 0.01, 0.5},
          {"the rewards' white words", 0.3, 0.45, 0.7, 0.78, NearWhite, 0.01, 0.5}}},
    };
    for (const Case& c : cases)
    {
        const std::filesystem::path shot = root / (std::string(c.name) + ".png");
        std::vector<std::string> game{DRAGSTRIP_EXE, "--data-dir", (root / c.name).string(), "--seed", "3",
                                      "--screenshot", shot.string()};
        game.insert(game.end(), c.args.begin(), c.args.end());
        if (c.before)
        {
            const std::filesystem::path script = root / (std::string(c.name) + ".script");
            WriteFile(script, c.before);
            const ProcessResult prepared =
                Run({DRAGSTRIP_EXE, "--headless", "--data-dir", (root / c.name).string(), "--scene", "Menu",
                     "--script", script.string()},
                    {}, {{"ALSOFT_DRIVERS", "null"}});
            ASSERT_EQ(prepared.status, 0) << c.name << ": " << prepared.err;
        }
        const ProcessResult r =
            Run(OnVirtualDisplay(xvfbRun, "1280x720x24", game), {"SDL_VIDEODRIVER"}, {{"ALSOFT_DRIVERS", "null"}});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;

        Picture picture;
        std::string error;
        ASSERT_TRUE(picture.Load(shot, error)) << c.name << ": " << error;
        ASSERT_EQ(picture.width, 1280) << c.name;
        ASSERT_EQ(picture.height, 720) << c.name;
        EXPECT_GE(picture.Colours(), 40u) << c.name << ": hardly anything drawn";
        ExpectRegions(picture, c.regions, c.name);
    }

    // The unit changes nothing of the race but the speedometer: its scale and its readout, and
    // those plainly.
    Picture kmh, mph;
    std::string error;
    ASSERT_TRUE(kmh.Load(root / "race at speed.png", error)) << error;
    ASSERT_TRUE(mph.Load(root / "race at speed in mph.png", error)) << error;
    const double x0 = 0.6, y0 = 0.78, x1 = 0.73, y1 = 1.0;   // the speedometer
    int inside = 0, outside = 0;
    for (int y = 0; y < kmh.height; ++y)
        for (int x = 0; x < kmh.width; ++x)
        {
            const Rgb &a = kmh.At(x, y), &b = mph.At(x, y);
            if (a.r == b.r && a.g == b.g && a.b == b.b)
                continue;
            const double fx = double(x) / kmh.width, fy = double(y) / kmh.height;
            (fx >= x0 && fx < x1 && fy >= y0 && fy < y1 ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 500) << "the speedometer reads the same in km/h and mph";
    EXPECT_EQ(outside, 0) << "the unit changed the picture outside the speedometer";
}

// The time slip after a race driven by a script, as a player opens it from the results: the
// two traces, the perfect shifts and the nitro's stretch on the chart, the slip's figures beside
// it and its Back button where the results' buttons were, in a window and at full screen.
TEST_F(WindowScreenshot, TheTimeSlipIsDrawnAfterAScriptedRace)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    // The script that makes the documentation's picture of the slip: the gas held through the
    // countdown, each shift at the top of the revs, nitro in second, then the slip opened.
    const std::filesystem::path script =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "docs" / "images" /
        "time-slip.script";
    ASSERT_TRUE(std::filesystem::is_regular_file(script)) << script;
    const auto orange = [](const Rgb& p) { return p.r > 200 && p.g > 120 && p.g < 200 && p.b < 90; };
    const auto cyan = [](const Rgb& p) { return p.b > 200 && p.g > 150 && p.r < 120; };
    const auto nitroShade = [](const Rgb& p) { return p.b > p.r + 35 && p.b < 120 && p.g < 90; };
    const auto slate = [](const Rgb& p) { return p.r > 40 && p.r < 90 && p.b > p.r + 5 && p.b < 110; };
    const std::vector<Region> regions = {
        {"the title", 0.35, 0.03, 0.65, 0.09, Warm, 0.05, 0.6},
        {"the slip's figures", 0.03, 0.15, 0.46, 0.52, NearWhite, 0.02, 0.4},
        {"the player's speed trace", 0.53, 0.22, 0.93, 0.77, orange, 0.003, 0.1},
        {"the opponent's speed trace", 0.53, 0.22, 0.93, 0.77, cyan, 0.003, 0.1},
        {"the perfect shifts' markers", 0.53, 0.22, 0.93, 0.77, TagGreen, 0.0003, 0.02},
        {"the nitro's stretch", 0.53, 0.22, 0.93, 0.77, nitroShade, 0.04, 0.5},
        {"the Back button", 0.41, 0.89, 0.59, 0.97, slate, 0.5, 1.0},
        {"no results' race-again button", 0.53, 0.89, 0.72, 0.97, Greenish, 0.0, 0.02},
    };
    for (const auto& [screen, fullscreen] : {std::pair{"1280x720", false}, std::pair{"1920x1080", true}})
    {
        SCOPED_TRACE(screen);
        const std::filesystem::path shot = root / (std::string("slip-") + screen + ".png");
        std::vector<std::string> game{DRAGSTRIP_EXE, "--data-dir", (root / (std::string("slip-") + screen)).string(),
                                      "--seed", "3", "--scene", "Race1", "--script", script.string(),
                                      "--screenshot", shot.string(), "--at-frame", "2400"};
        if (fullscreen)
            game.push_back("--fullscreen");
        const ProcessResult r = Run(OnVirtualDisplay(xvfbRun, std::string(screen) + "x24", game),
                                    {"SDL_VIDEODRIVER"}, {{"ALSOFT_DRIVERS", "null"}});
        ASSERT_EQ(r.status, 0) << r.err;
        Picture picture;
        std::string error;
        ASSERT_TRUE(picture.Load(shot, error)) << error;
        EXPECT_EQ(std::to_string(picture.width) + "x" + std::to_string(picture.height), screen);
        ExpectRegions(picture, regions, screen);
    }
}

// The garage's reset question as the player sees it: over the settings screen, which it dims, with
// its question in white and the red button that resets beside the default Cancel.
TEST_F(WindowScreenshot, TheResetQuestionIsDrawnOverTheDimmedSettings)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    const std::filesystem::path script = root / "question.script";
    WriteFile(script, "wait-visible menuUI.mainMenu.settingsButton\n"
                      "click menuUI.mainMenu.settingsButton\n"
                      "click menuUI.settingsMenu.resetButton\n"
                      "wait-visible menuUI.settingsMenu.resetQuestion.confirmButton\n");
    const std::filesystem::path shot = root / "question.png";
    const ProcessResult r =
        Run(OnVirtualDisplay(xvfbRun, "1280x720x24",
                             {DRAGSTRIP_EXE, "--data-dir", (root / "data").string(), "--seed", "3", "--scene",
                              "Menu", "--script", script.string(), "--screenshot", shot.string(),
                              "--at-frame", "90"}),
            {"SDL_VIDEODRIVER"}, {{"ALSOFT_DRIVERS", "null"}});
    ASSERT_EQ(r.status, 0) << r.err;

    Picture picture;
    std::string error;
    ASSERT_TRUE(picture.Load(shot, error)) << error;
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    struct Region
    {
        const char* what;
        double x0, y0, x1, y1;
        bool (*test)(const Rgb&);
        double atLeast, atMost;
    };
    const Region regions[] = {
        {"the question's words", 0.22, 0.40, 0.78, 0.46, NearWhite, 0.04, 0.6},
        {"the red reset button", 0.53, 0.57, 0.74, 0.65, Reddish, 0.6, 1.0},
        {"the settings' back button, dimmed", 0.04, 0.88, 0.18, 0.96, NearWhite, 0.0, 0.01},
        {"the dark dialog beside its words", 0.21, 0.31, 0.23, 0.69, Dark, 0.9, 1.0},
    };
    for (const Region& region : regions)
    {
        const double share = picture.Share(region.x0, region.y0, region.x1, region.y1, region.test);
        EXPECT_GE(share, region.atLeast) << region.what;
        EXPECT_LE(share, region.atMost) << region.what;
    }
}

TEST_F(WindowScreenshot, WithItsWindowOpenTheGameStillWritesNothingBeforeTheContentIsAccepted)
{
    // On a display the window opens and the renderer may start while the content is checked; the
    // progress database is made beside the renderer only once the content is accepted.
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    const GameScratch game;   // a copy of the assets to break
    const auto runOnDisplay = [&](std::string& err)
    {
        ProcessOptions options = game.Options();
        options.env["SDL_VIDEODRIVER"] = "";   // the game finds the virtual display itself
        const ProcessResult result = RunProcess(OnVirtualDisplay(xvfbRun, "1280x720x24",
                                                                 {DRAGSTRIP_EXE, "--verbose", "--max-seconds",
                                                                  "0.3", "--data-dir", game.Data().string()}),
                                                options);
        err = result.err;
        return result.status;
    };
    game.EditJson("catalogue.json", [](nlohmann::json& c) { c["carsList"][0].erase("price"); });
    std::string err;
    EXPECT_EQ(runOnDisplay(err), 2) << err;
    EXPECT_NE(err.find("content is refused"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(game.Data())) << err;

    game.FreshAssets();
    EXPECT_EQ(runOnDisplay(err), 0) << err;
    EXPECT_NE(err.find("first frame drawn"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(game.Db())) << err;

    // What the store says while it opens beside the renderer reaches the log, and the game plays on
    // a fresh database.
    std::filesystem::remove_all(game.Data());
    std::filesystem::create_directories(game.Db());   // a directory where the file should be
    EXPECT_EQ(runOnDisplay(err), 0) << err;
    EXPECT_NE(err.find("cannot be used (it is a directory); moved it to"), std::string::npos) << err;
    EXPECT_NE(err.find("first frame drawn"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_regular_file(game.Db())) << err;
}
