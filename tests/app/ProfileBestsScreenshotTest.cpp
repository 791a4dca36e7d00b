// The profile's table of bests as the player sees it at 1280 x 720: after a race the row of the car
// is drawn below the profile card, its trap speeds in gold, and the card above looks as before.

#include "support/GameScratch.h"
#include "support/Picture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
bool Gold(const Rgb& p)
{
    return p.r > 200 && p.g > 160 && p.b < 140;
}
bool NearWhite(const Rgb& p)
{
    return p.r > 215 && p.g > 215 && p.b > 215;
}

// A screenshot of the profile screen on the game's data directory.
void ShootProfile(const GameScratch& game, const std::string& name, Picture& picture)
{
    const std::string xvfbRun = FindOnPath("xvfb-run");
    if (xvfbRun.empty())
        GTEST_SKIP() << "xvfb-run is not installed (./setup installs xvfb)";
    const auto script = game.root / (name + ".script");
    WriteFile(script, "wait-visible menuUI.mainMenu.profileButton\n"
                      "click menuUI.mainMenu.profileButton\n"
                      "wait-visible menuUI.profileMenu.bestsCars\n");
    const auto shot = game.root / (name + ".png");
    ProcessOptions options = game.Options(name);
    options.env["SDL_VIDEODRIVER"] = "";   // the window's own driver, not the dummy one
    const ProcessResult r = RunProcess(
        OnVirtualDisplay(xvfbRun, "1280x720x24",
                         {DRAGSTRIP_EXE, "--data-dir", game.Data().string(), "--seed", "3", "--scene", "Menu",
                          "--script", script.string(), "--screenshot", shot.string(), "--at-frame", "90"}),
        options);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string error;
    ASSERT_TRUE(picture.Load(shot, error)) << error;
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
}
}   // namespace

TEST(ProfileBestsScreenshot, AfterARaceTheCarsBestsAreDrawnBelowTheCard)
{
    const GameScratch game;
    Picture before;
    ShootProfile(game, "before", before);
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_EQ(game.Run({"--autoplay", "--races", "1", "--seed", "11"}, "race").status, 0);
    Picture after;
    ShootProfile(game, "after", after);
    if (HasFatalFailure())
        return;

    // The row under the headings, right of the car names: the first strip's figures, trap in gold.
    const double row[] = {0.35, 0.835, 0.98, 0.875};
    EXPECT_EQ(before.Share(row[0], row[1], row[2], row[3], Gold), 0.0) << "no bests before the first race";
    EXPECT_GT(after.Share(row[0], row[1], row[2], row[3], Gold), 0.002) << "the trap speed of the race";
    EXPECT_GT(after.Share(0.2, 0.835, 0.35, 0.875, NearWhite), 0.01) << "the car's name";
    // The card's title is where it was.
    for (const Picture* picture : {&before, &after})
        EXPECT_GT(picture->Share(0.42, 0.15, 0.58, 0.2, Gold), 0.05) << "PROFILE";
}
