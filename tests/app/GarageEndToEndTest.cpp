// The garage in the real game binary, headless, driven by scripts as a player's presses: the back
// key, a car's paint kept from one run to the next, and the reset question with every way of
// answering it.
#include "data/SaveKeys.h"
#include "platform/Store.h"
#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Runs the built game as a child process and judges it by what it leaves behind: exit status,
// error output and the JSON store dump on standard output. The script does most of the checking
// while the game runs, and the C++ assertions then look at the final dump. Runs within one test
// share a data directory, so a later run starts from what an earlier one saved. A test that needs
// existing progress has to seed it before its first run.
class GarageEndToEnd : public ::testing::Test
{
protected:
    // Members are initialised in this order: root refers into scratch, and data is built from
    // root, so scratch has to come first.
    const ScratchDir scratch{"dragstrip-garage"};
    const std::filesystem::path& root = scratch.path;
    const std::filesystem::path data = root / "data";

    // The game on the garage scene with this script, its store printed at the end.
    ProcessResult Play(const std::string& name, const std::string& script)
    {
        const std::filesystem::path path = root / name;
        WriteFile(path, script);
        ProcessOptions options;
        options.outputDirectory = root.string();
        // The final "-" sends the dump to standard output, which is why the tests can parse the
        // result's out as JSON.
        return RunProcess({DRAGSTRIP_EXE, "--headless", "--verbose", "--data-dir", data.string(), "--seed", "3", "--scene",
                           "Menu", "--script", path.string(), "--dump-store", "-"},
                          options);
    }
    // Creates the directory itself because no game has run yet. The amounts differ from a fresh
    // start (money 4321 against 1000, level 2 against 0), so a reset and a refused reset can't
    // look alike.
    void SeedProgress()
    {
        std::filesystem::create_directories(data);
        Store store;
        ASSERT_TRUE(store.Open((data / "progress.db").string()));
        store.SetInt(SaveKeys::kCurrentMoney, 4321);
        store.SetInt(SaveKeys::kCurrentScore, 3000);
        store.SetInt(SaveKeys::kCurrentLevel, 2);
        store.Commit();
    }
};

// Ends with a newline, so a caller can append its next command directly.
constexpr const char* kToTheQuestion = R"(wait-visible menuUI.mainMenu.settingsButton
click menuUI.mainMenu.settingsButton
click menuUI.settingsMenu.resetButton
wait-visible menuUI.settingsMenu.resetQuestion.confirmButton
)";
}   // namespace

// The clicks are the checks. If the first Escape went two screens back, the profile's back button
// could not be clicked and the run would fail.
TEST_F(GarageEndToEnd, TheBackKeyStepsBackOneScreenAtATime)
{
    // From the avatar picker one press leads to the profile, not on to the main menu.
    const ProcessResult r = Play("back.script", R"(wait-visible menuUI.mainMenu.profileButton
click menuUI.mainMenu.profileButton
click menuUI.profileMenu.changeAvatar
wait-visible menuUI.avatarsMenu.backButton
key escape
wait 0.1
click menuUI.profileMenu.backButton
wait-visible menuUI.mainMenu.settingsButton
click menuUI.mainMenu.settingsButton
key escape
wait 0.1
click menuUI.mainMenu.profileButton
)");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(GarageEndToEnd, APaintedCarIsStillPaintedInTheNextRun)
{
    const ProcessResult first = Play("paint.script", R"(wait-visible menuUI.mainMenu.selectCarButton
click menuUI.mainMenu.selectCarButton
wait-visible "/UI Manager/Showroom/Paint/Magenta Paint"
click "/UI Manager/Showroom/Paint/Magenta Paint"
expect-store dustrunnerpaintColor Magenta
)");
    ASSERT_EQ(first.status, 0) << first.err;
    // This script paints nothing, so Magenta can only come from the data directory the first run
    // wrote.
    const ProcessResult next = Play("next.script", "wait 0.5\nexpect-store dustrunnerpaintColor Magenta\n");
    ASSERT_EQ(next.status, 0) << next.err;
    // With exceptions turned off, bad JSON gives a discarded value, and the next assertion can
    // print the raw output.
    const nlohmann::json dump = nlohmann::json::parse(next.out, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << next.out;
    EXPECT_EQ(dump["dustrunnerpaintColor"], "Magenta");
    EXPECT_FALSE(dump.contains("nightblazepaintColor")) << "only the painted car has a colour kept";
}

// All four answers happen in one run. Each new click on the reset button also proves that the
// previous answer closed the question. The header shows the stored level plus one: 2 reads "3
// Lvl", and 0 after the reset reads "1 Lvl".
TEST_F(GarageEndToEnd, TheResetQuestionIsAnsweredNoThreeWaysAndYesOnlyByItsButton)
{
    SeedProgress();
    const std::string script =
        std::string(kToTheQuestion) +
        R"(expect-text menuUI.settingsMenu.resetQuestion.message Reset all progress? This cannot be undone.
expect-text /Header/Level 3 Lvl
# No, with the pointer: the settings screen is the player's again.
click menuUI.settingsMenu.resetQuestion.cancelButton
expect-store CurrentMoney 4321
click menuUI.settingsMenu.resetButton
# No, with Escape: the question goes, the screen under it stays.
key escape
wait 0.1
expect-store CurrentMoney 4321
click menuUI.settingsMenu.resetButton
# No, with Enter: Cancel is the default.
key enter
wait 0.1
expect-store CurrentMoney 4321
expect-store CurrentLevel 2
click menuUI.settingsMenu.resetButton
# Yes: everything shows the fresh start at once.
click menuUI.settingsMenu.resetQuestion.confirmButton
expect-store CurrentMoney 1000
expect-store CurrentLevel 0
expect-text /Header/Level 1 Lvl
expect-text /Header/Money 1000 $
click menuUI.settingsMenu.backButton
wait-visible menuUI.mainMenu.profileButton
click menuUI.mainMenu.profileButton
expect-text menuUI.profileMenu.currentMoney 1000 $
)";
    const ProcessResult r = Play("answers.script", script);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json dump = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << r.out;
    EXPECT_EQ(dump[SaveKeys::kCurrentScore], 0);
    EXPECT_EQ(dump[SaveKeys::kCurrentCarIndex], -1);
    EXPECT_TRUE(Contains(r.err, "All player's data and purchases have been reset.")) << r.err;
}

// Seeding once is enough for three runs, since a refused press leaves the money at 4321 for the
// next one.
TEST_F(GarageEndToEnd, WhileTheQuestionIsUpNothingUnderItTakesAPress)
{
    SeedProgress();
    for (const char* under :
         {"menuUI.settingsMenu.backButton", "menuUI.settingsMenu.resetButton", "/Header/Quit Button"})
    {
        SCOPED_TRACE(under);
        // The target is quoted because "/Header/Quit Button" contains a space.
        const ProcessResult r =
            Play("under.script", std::string(kToTheQuestion) + "click \"" + under + "\"\n");
        EXPECT_EQ(r.status, 1) << r.err;
        // Status 1 alone could mean any failed step; the message pins it to the covered control.
        EXPECT_TRUE(Contains(r.err, "to take the pointer, found it covered")) << r.err;
        const nlohmann::json dump = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(dump.is_discarded()) << r.out;
        EXPECT_EQ(dump[SaveKeys::kCurrentMoney], 4321);
    }
}
