// The garage in the real game binary, headless, driven by scripts as a player's presses: the back
// key, and a car's paint kept from one run to the next.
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

TEST_F(GarageEndToEnd, APaintedCarIsStillPaintedInTheNextRun)
{
    const ProcessResult first = Play("paint.script", R"(wait-visible menuUI.mainMenu.selectCarButton
click menuUI.mainMenu.selectCarButton
wait-visible "/UI Manager/Showroom/Paint/Magenta Paint"
click "/UI Manager/Showroom/Paint/Magenta Paint"
expect-store dustrunnerpaintColor Magenta
)");
    ASSERT_EQ(first.status, 0) << first.err;
    const ProcessResult next = Play("next.script", "wait 0.5\nexpect-store dustrunnerpaintColor Magenta\n");
    ASSERT_EQ(next.status, 0) << next.err;
    const nlohmann::json dump = nlohmann::json::parse(next.out, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << next.out;
    EXPECT_EQ(dump["dustrunnerpaintColor"], "Magenta");
    EXPECT_FALSE(dump.contains("nightblazepaintColor")) << "only the painted car has a colour kept";
}
