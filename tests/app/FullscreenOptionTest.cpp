// --fullscreen and --window-size on the real game binary under a virtual X display: full screen
// covers the whole display from the first frame, a given size is the window's size, and without
// either the window keeps its own. The size is read back from a screenshot, which is the drawable
// the player sees.
#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
class WindowOptions : public ::testing::Test
{
protected:
    const ScratchDir scratch{"dragstrip-fullscreen"};
    const std::filesystem::path& root = scratch.path;
};

// Width and height of a PNG, or 0 x 0 when it cannot be read.
SDL_Point PictureSize(const std::filesystem::path& file)
{
    SDL_Surface* picture = IMG_Load(file.c_str());
    if (!picture)
        return {0, 0};
    const SDL_Point size{picture->w, picture->h};
    SDL_FreeSurface(picture);
    return size;
}
}   // namespace

TEST_F(WindowOptions, TheWindowHasTheSizeAskedForAndCoversTheDisplayInFullScreen)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";

    // A display of another shape than the 1280 x 720 window, so full screen cannot pass by chance.
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        SDL_Point expected;
    };
    const Case cases[] = {
        {"window", {}, {1280, 720}},
        {"full", {"--fullscreen"}, {1600, 900}},
        {"sized", {"--window-size", "800x500"}, {800, 500}},
        // Full screen wins over a size; the size is what F11 goes back to.
        {"sized-full", {"--window-size", "800x500", "--fullscreen"}, {1600, 900}},
    };
    for (const Case& c : cases)
    {
        const std::filesystem::path shot = root / (std::string(c.name) + ".png");
        std::vector<std::string> game = {
            DRAGSTRIP_EXE, "--data-dir", (root / "data").string(), "--screenshot", shot.string(),
            "--at-frame",  "3"};
        game.insert(game.end(), c.options.begin(), c.options.end());
        const std::vector<std::string> argv = OnVirtualDisplay(xvfbRun, "1600x900x24", game);
        // The tests run with SDL's dummy video driver; the game must find the virtual display.
        ProcessOptions options;
        options.env["SDL_VIDEODRIVER"] = "";
        const ProcessResult r = RunProcess(argv, options);
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
        const SDL_Point size = PictureSize(shot);
        EXPECT_EQ(size.x, c.expected.x) << c.name << "\n" << r.err;
        EXPECT_EQ(size.y, c.expected.y) << c.name << "\n" << r.err;
    }
}

// F11 from a small window, on a display with a window manager and on one without (where the game
// covers the display itself): the frame fills the display, laid out for it, and F11 again brings
// back the window's own size and layout. The garage is drawn across the whole picture: its header
// at the top left and the green RACE button at the bottom right, whatever the size.
TEST_F(WindowOptions, F11FillsTheDisplayAndF11AgainGivesTheWindowBackWithOrWithoutAWindowManager)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    const std::string openbox = FindOnPath("openbox");

    struct Case
    {
        const char* name;
        bool windowManager;
        int presses;
        SDL_Point expected;
    };
    const Case cases[] = {
        {"bare-full", false, 1, {1600, 900}},
        {"bare-back", false, 2, {800, 450}},
        {"managed-full", true, 1, {1600, 900}},
        {"managed-back", true, 2, {800, 450}},
    };
    for (const Case& c : cases)
    {
        if (c.windowManager && openbox.empty())
        {
            ADD_FAILURE() << "openbox is not installed (./setup installs it): " << c.name << " not tried";
            continue;
        }
        std::string script = "wait 0.5\nkey escape\nwait 1\n";
        for (int i = 0; i < c.presses; ++i)
            script += "key f11\nwait 3\n";
        const std::filesystem::path scriptFile = root / (std::string(c.name) + ".txt");
        WriteFile(scriptFile, script);
        const std::filesystem::path shot = root / (std::string(c.name) + ".png");
        std::vector<std::string> game = {DRAGSTRIP_EXE,
                                         "--data-dir",
                                         (root / c.name).string(),
                                         "--window-size",
                                         "800x450",
                                         "--script",
                                         scriptFile.string(),
                                         "--screenshot",
                                         shot.string(),
                                         "--at-frame",
                                         std::to_string(int((1.5 + 3.0 * c.presses) * 60) + 30)};
        if (c.windowManager)
            // The window manager first, given a moment to take the display before the game's window.
            game.insert(
                game.begin(),
                {"/bin/sh", "-c", "\"$0\" >/dev/null 2>&1 & sleep 1; shift; exec \"$@\"", openbox, "--"});
        ProcessOptions options;
        options.env["SDL_VIDEODRIVER"] = "";
        const ProcessResult r = RunProcess(OnVirtualDisplay(xvfbRun, "1600x900x24", game), options);
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;

        Picture picture;
        std::string error;
        ASSERT_TRUE(picture.Load(shot, error)) << c.name << ": " << error;
        EXPECT_EQ(picture.width, c.expected.x) << c.name;
        EXPECT_EQ(picture.height, c.expected.y) << c.name;
        const auto green = [](const Rgb& p)
        {
            return p.g > 140 && p.r < 90 && p.b < 120;
        };
        const auto lit = [](const Rgb& p)
        {
            return p.r + p.g + p.b > 60;
        };
        EXPECT_GT(picture.Share(0.80, 0.88, 0.95, 0.95, green), 0.8)
            << c.name << ": RACE in the bottom right";
        EXPECT_GT(picture.Share(0.0, 0.0, 1.0, 1.0, lit), 0.9) << c.name << ": the whole picture is drawn";
    }
}
