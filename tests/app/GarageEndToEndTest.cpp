// The garage in the real game binary, headless, driven by scripts as a player's presses.
#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
class GarageEndToEnd : public ::testing::Test
{
protected:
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
        return RunProcess({DRAGSTRIP_EXE, "--headless", "--data-dir", data.string(), "--seed", "3", "--scene",
                           "Menu", "--script", path.string(), "--dump-store", "-"},
                          options);
    }
};
}   // namespace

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
