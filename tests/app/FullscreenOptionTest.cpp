// --fullscreen and --window-size on the real game binary under a virtual X display: full screen
// covers the whole display from the first frame, a given size is the window's size, and without
// either the window keeps its own. The size is read back from a screenshot, which is the drawable
// the player sees.
#include "support/Files.h"
#include "support/GameProcess.h"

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
        std::vector<std::string> game = {DRAGSTRIP_EXE, "--data-dir", (root / "data").string(), "--screenshot",
                                         shot.string(), "--at-frame", "3"};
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
