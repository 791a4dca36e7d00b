// The real game binary started over a copy of the assets with one file broken: start-up stops with
// exit status 2 before the first frame and says which file, entry and field are wrong.
#include "support/GameScratch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

// Starts the game executable as a child process over a scratch copy of the assets and judges it
// from outside, by exit status and stderr text. A test edits the copy through the shared scratch
// member, calls Run, then searches the captured text for fragments of the expected message. Edits
// stay in the copy until FreshAssets is called, so a test that runs the game over several variants
// must call it between them. Status 2 stands for refused content and for a missing display alike,
// so the status is checked together with the text.
class ContentStartup : public ::testing::Test
{
protected:
    GameScratch scratch;

    // Runs the game headless for a moment over the copied assets (or asks for its window, which
    // SDL's dummy driver cannot give); returns the exit status and what it wrote to stderr.
    int Run(std::string& err, bool headless = true)
    {
        // The half-second limit lets a start that succeeds end by itself, so the healthy case
        // returns a status instead of running on.
        std::vector<std::string> args{DRAGSTRIP_EXE, "--max-seconds", "0.5", "--data-dir", scratch.Data().string()};
        // Inserting at begin() + 1 keeps the executable path at args[0].
        if (headless)
            args.insert(args.begin() + 1, "--headless");
        const ProcessResult result = RunProcess(args, scratch.Options());
        // This replaces the caller's string, so after a second Run the same variable holds that
        // run's output alone.
        err = result.err;
        return result.status;
    }
};

// The control for the refusal tests: if the unedited copy did not exit with 0, a status of 2
// elsewhere could come from the copy and not from the edit.
TEST_F(ContentStartup, TheCopiedContentStarts)
{
    std::string err;
    EXPECT_EQ(Run(err), 0) << err;
}

TEST_F(ContentStartup, ABrokenFileStopsTheStartWithStatusTwoNamingFileEntryAndField)
{
    // One row of the table: change edits the parsed JSON of file, and says is a fragment to be
    // found in stderr, not the whole message. Some rows stop at the field or the file name,
    // leaving the rest of the wording free.
    struct Case
    {
        const char* what;
        const char* file;
        std::function<void(json&)> change;
        const char* says;
    };
    // The second car of the showroom (Night Blaze) given another carId.
    const auto nightBlazeCarId = [](const char* carId)
    {
        // The pointer is captured by value, so the returned function stays usable after this call
        // ends; the callers pass string literals, which outlive it.
        return [carId](json& t)
        {
            for (json& component : t["components"])
                if (component["kind"] == "CarController")
                    component["carId"] = carId;
        };
    };
    // The file edited and the file named in the message can differ: clashes between carIds are
    // made in a car's template but reported against its catalogue entry. The ownership key is the
    // carId itself, so "dustrunnernitro" on the second car meets the first car's "dustrunner" +
    // "nitro".
    const Case cases[] = {
        {"missing field", "catalogue.json", [](json& c) { c["carsList"][0].erase("price"); },
         "catalogue.json: carsList[0]: price: missing"},
        {"wrong type", "catalogue.json", [](json& c) { c["carsList"][1]["price"] = "cheap"; },
         "catalogue.json: carsList[1]: price: expected an integer, found \"cheap\""},
        {"negative price", "catalogue.json", [](json& c) { c["carsList"][1]["price"] = -10; },
         "catalogue.json: carsList[1]: price: -10; a price is 0 or more"},
        {"negative stage price", "garage.json",
         [](json& g) { g["upgradeParameters"]["engineUpgrades"][0]["price"] = -5; },
         "garage.json: engineUpgrades[0]: price: -5; a price is 0 or more"},
        {"empty car list", "catalogue.json", [](json& c) { c["carsList"] = json::array(); },
         "catalogue.json: GameAssets: carsList: empty"},
        {"duplicate carIds", "templates/cars/night_blaze.json", nightBlazeCarId("dustrunner"),
         "catalogue.json: carsList[1]: carController.carId: carId \"dustrunner\" is already the carId of "
         "carsList[0]"},
        {"carId that is a global key of the progress", "templates/cars/night_blaze.json",
         nightBlazeCarId("CurrentMoney"),
         "catalogue.json: carsList[1]: carController.carId: carId \"CurrentMoney\" makes the key \"CurrentMoney\" "
         "(its ownership key), which is already a global key of the saved progress"},
        {"carId whose ownership key is another car's nitro key", "templates/cars/night_blaze.json",
         nightBlazeCarId("dustrunnernitro"),
         "catalogue.json: carsList[1]: carController.carId: carId \"dustrunnernitro\" makes the key "
         "\"dustrunnernitro\" (its ownership key), which is already the \"nitro\" key of carsList[0]"},
        {"rival odds above 100 %", "catalogue.json",
         [](json& c) { c["opponentCarsList"][6]["perfectShiftChance"] = 101; },
         "catalogue.json: opponentCarsList[6]: perfectShiftChance: 101; a chance is a percentage"},
        {"bands out of order", "catalogue.json", [](json& c) { std::swap(c["levels"][1], c["levels"][2]); },
         "catalogue.json: levels[1]: limits: "},
        {"misspelt car field", "templates/cars/night_blaze.json",
         [](json& t) { t["components"][0]["carIdd"] = "x"; },
         "templates/cars/night_blaze.json: Night Blaze: CarController.carIdd: unknown field"},
        {"consent dialog without its answer", "scenes/consent.json",
         [](json& s)
         {
             // The button is renamed, not removed, so the refusal has to come from looking it up
             // by name. If a name on this path stopped matching, nothing would be edited and the
             // case would fail on its exit status.
             for (json& o : s["objects"])
                 if (o["name"] == "Consent Canvas")
                     for (json& child : o["children"])
                         if (child["name"] == "Dialog")
                             for (json& button : child["children"])
                                 if (button["name"] == "Personalized Button")
                                     button["name"] = "Yes Button";
         },
         "scenes/consent.json: Consent Canvas/Dialog: Personalized Button: missing"},
        {"garage header without its quit button", "scenes/menu.json",
         [](json& s)
         {
             for (json& o : s["objects"])
                 if (o["name"] == "Header")
                     for (json& child : o["children"])
                         if (child["name"] == "Quit Button")
                             child["name"] = "Exit Button";
         },
         "scenes/menu.json: Header: Quit Button: missing"},
        {"paint button renamed", "templates/ui/ui_manager.json",
         [](json& t)
         {
             // The template's root is itself the UI Manager object, so the walk begins at its
             // children. The paint button is picked by position: index 1 must remain Red Paint for
             // the expected message to hold.
             for (json& panel : t["children"])
                 if (panel["name"] == "Showroom")
                     for (json& child : panel["children"])
                         if (child["name"] == "Paint")
                             child["children"][1]["name"] = "Rose Paint";
         },
         "UI Manager: UI Manager/Showroom/Paint: Red Paint: missing"},
        {"race without its camera", "scenes/race2.json",
         [](json& s)
         {
             for (json& o : s["objects"])
                 if (o["name"] == "Main Camera")
                     o["name"] = "Camera";
         },
         "scenes/race2.json: "},
    };
    for (const Case& c : cases)
    {
        // All rows share the same assertions, so this label is what tells which row failed.
        SCOPED_TRACE(c.what);
        // Restoring comes before editing so that breakages do not pile up: the price erased by the
        // first row would otherwise still be missing in the second.
        scratch.FreshAssets();
        scratch.EditJson(c.file, c.change);
        std::string err;
        EXPECT_EQ(Run(err), 2) << err;
        EXPECT_NE(err.find("content is refused"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(scratch.Data())) << "nothing is made on disk before the content is checked";
    }
}
TEST_F(ContentStartup, TwoTemplatesOfOneNameAreRefused)
{
    // Only the file name differs; the name inside stays Dust Runner, which causes the clash. The
    // expected message also relies on dust_runner.json being loaded before the copy.
    fs::copy_file(scratch.Assets() / "templates/cars/dust_runner.json",
                  scratch.Assets() / "templates/cars/dust_runner_copy.json");
    std::string err;
    EXPECT_EQ(Run(err), 2) << err;
    EXPECT_NE(err.find("templates/cars/dust_runner_copy.json: Dust Runner: name: the template Dust Runner is "
                       "already loaded from templates/cars/dust_runner.json"),
              std::string::npos)
        << err;
}
TEST_F(ContentStartup, AWindowedStartRefusesBrokenContentBeforeSayingTheDisplayIsMissing)
{
    // A windowed start loads the content while the window opens; the content's refusal still
    // comes first, and nothing is made on disk.
    scratch.EditJson("catalogue.json", [](json& c) { c["carsList"][0].erase("price"); });
    std::string err;
    EXPECT_EQ(Run(err, false), 2) << err;
    EXPECT_NE(err.find("content is refused"), std::string::npos) << err;
    // The display is missing in this run too and would also give status 2, so the absence of its
    // message shows that the content was reported instead.
    EXPECT_EQ(err.find("no display"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(scratch.Data()));

    // With the content mended the same start gets as far as the window.
    scratch.FreshAssets();
    // The status is again 2 but for the other reason, which proves that the display failure was
    // really waiting behind the refusal in the first run.
    EXPECT_EQ(Run(err, false), 2) << err;
    EXPECT_EQ(err.find("content is refused"), std::string::npos) << err;
    EXPECT_NE(err.find("no display to open the game window on"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(scratch.Data()));
}
}   // namespace
