// Content files written to break the game: nested too deep, numbers that would freeze or break a
// race, files that are no files (a named pipe, a device, a directory), files and lists too long.
// The real game, started over a copy of the assets with one file broken, refuses each with exit
// status 2 and a line naming the file (and the entry and field where there is one), before it makes
// anything on disk; it never crashes and never hangs.

#include "support/GameScratch.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

// The first component of the kind in an object tree.
json* ComponentOf(json& tree, const std::string& kind)
{
    for (json& component : tree["components"])
        if (component["kind"] == kind)
            return &component;
    for (json& child : tree["children"])
        if (json* found = ComponentOf(child, kind))
            return found;
    return nullptr;
}

json& SceneComponent(json& scene, const std::string& kind)
{
    for (json& root : scene["objects"])
        if (json* found = ComponentOf(root, kind))
            return *found;
    throw std::runtime_error("no " + kind + " in the scene");
}

json& TemplateComponent(json& tree, const std::string& kind)
{
    if (json* found = ComponentOf(tree, kind))
        return *found;
    throw std::runtime_error("no " + kind + " in the template");
}

json List(size_t count, const json& element)
{
    return json(std::vector<json>(count, element));
}

class HostileContent : public ::testing::Test
{
protected:
    GameScratch scratch;

    // The game over the copy, killed after a minute: a hang fails the case instead of the suite.
    ProcessResult Run(const std::vector<std::string>& more = {})
    {
        std::vector<std::string> args = scratch.Args(more);
        args.insert(args.end(), {"--max-seconds", "0.5"});
        if (const std::string timeout = FindOnPath("timeout"); !timeout.empty())
            args.insert(args.begin(), {timeout, "--signal=KILL", "60"});
        return RunProcess(args, scratch.Options());
    }

    // Started, refused with status 2 and the line, nothing made on disk.
    void ExpectRefused(const std::string& says, const std::vector<std::string>& more = {})
    {
        const ProcessResult r = Run(more);
        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.status, 2) << (r.signal != 0 || r.status == 137 ? "the game hung and was killed\n" : "")
                               << r.err;
        EXPECT_TRUE(Contains(r.err, says)) << "wanted: " << says << "\n" << r.err;
        EXPECT_FALSE(fs::exists(scratch.Data())) << "nothing is made on disk before the content is checked";
    }

    std::string Path(const std::string& assetFile) const { return (scratch.Assets() / assetFile).string(); }
};

TEST_F(HostileContent, NestingFarPastTheLimitIsRefusedInEveryKindOfFile)
{
    // 150,000 levels crashed the game while the document was copied; the limit is 256.
    const std::string deep = std::string(150000, '[') + std::string(150000, ']');
    const std::string nested =
        ": arrays and objects nest more than 256 levels deep; a content file nests at most 256";
    const char* files[] = {"catalogue.json",
                           "garage.json",
                           "privacy.json",
                           "templates/cars/dust_runner.json",
                           "templates/ui/ui_manager.json",
                           "scenes/consent.json",
                           "scenes/menu.json",
                           "scenes/race3.json",
                           "settings.json"};
    for (const std::string file : files)
    {
        SCOPED_TRACE(file);
        scratch.FreshAssets();
        json doc = scratch.ReadJson(file);
        doc["deep"] = "DEEP";
        std::string text = doc.dump();
        text.replace(text.find("\"DEEP\""), 6, deep);
        WriteFile(scratch.Assets() / file, text);
        ExpectRefused(file == "settings.json" ? "settings " + Path(file) + nested : file + nested);
    }
}

TEST_F(HostileContent, ANumberOutsideItsRangeIsRefusedNamingFileEntryAndField)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::function<void(json&)> change;
        const char* entryAndField;
        const char* message;
    };
    const auto consent = [](json value)
    {
        return [value](json& s)
        {
            SceneComponent(s, "UserConsent")["loadingDelay"] = value;
        };
    };
    const auto race = [](const char* field, json value)
    {
        return [field, value](json& s)
        {
            SceneComponent(s, "GameManager")[field] = value;
        };
    };
    const auto car = [](const char* field, json value)
    {
        return [field, value](json& t)
        {
            TemplateComponent(t, "CarController")[field] = value;
        };
    };
    const auto gauges = [](const char* field, json value)
    {
        return [field, value](json& t)
        {
            TemplateComponent(t, "UIManager")["inGameUI"]["gameUI"][field] = value;
        };
    };
    const char* raceController = "Race Controller: GameManager.";
    const Case cases[] = {
        // The consent question skipped and game time left stopped: every race waited for ever.
        {"no wait after the consent question", "scenes/consent.json", consent(0),
         "Consent: UserConsent.loadingDelay", "expected a number from 0.1 to 30, found 0"},
        {"a negative wait", "scenes/consent.json", consent(-1), "Consent: UserConsent.loadingDelay",
         "expected a number from 0.1 to 30, found -1"},
        // Every race an instant victory.
        {"a race of no length", "scenes/race1.json", race("finishFlagDistance", 0), "finishFlagDistance",
         "expected a number from 10 to 10000, found 0"},
        {"a race of negative length", "scenes/race2.json", race("finishFlagDistance", -5),
         "finishFlagDistance", "expected a number from 10 to 10000, found -5"},
        // Four road pieces laid every frame.
        {"road pieces of no length", "scenes/race1.json", race("roadLength", 0), "roadLength",
         "expected a number from 5 to 1000, found 0"},
        {"road pieces of a millionth", "scenes/race3.json", race("roadLength", 1e-6), "roadLength",
         "expected a number from 5 to 1000, found 1e-06"},
        {"a road type that does not exist", "scenes/race1.json", race("roadType", 5), "roadType",
         "expected a whole number from 0 to 1, found 5"},
        {"an axis past Z", "templates/cars/dust_runner.json", car("bodyRotationAxis", 7),
         "Dust Runner: CarController.bodyRotationAxis", "expected a whole number from 0 to 2, found 7"},
        {"an axis before X", "templates/cars/dust_runner.json", car("bodyRotationAxis", -1),
         "Dust Runner: CarController.bodyRotationAxis", "expected a whole number from 0 to 2, found -1"},
        {"a lean that settles in no time", "templates/cars/dust_runner.json", car("bodyRotationSpeed", 0),
         "Dust Runner: CarController.bodyRotationSpeed", "expected a number from 0.1 to 2, found 0"},
        {"a statistic past any car's", "templates/cars/night_blaze.json",
         [](json& t) { TemplateComponent(t, "CarController")["carInfo"]["MaxSpeed"] = 2147483647; },
         "Night Blaze: CarController.carInfo.MaxSpeed",
         "expected a whole number from 0 to 1000, found 2147483647"},
        // Gauge limits that overflowed the arrows' arithmetic.
        {"a rev counter to the ends of the floats", "templates/ui/ui_manager.json",
         gauges("tachometerLimits", {-3e38, 3e38}), "UI Manager: UIManager.inGameUI.gameUI.tachometerLimits",
         "expected numbers from -180 to 180, found -3e+38"},
        {"a speedometer beyond a turn", "templates/ui/ui_manager.json",
         gauges("speedometerLimits", {-100, 3e38}), "UI Manager: UIManager.inGameUI.gameUI.speedometerLimits",
         "expected numbers from -180 to 180, found 3e+38"},
        {"a nitro gauge beyond a turn", "templates/ui/ui_manager.json",
         gauges("nitrometerLimits", {200, 100}), "UI Manager: UIManager.inGameUI.gameUI.nitrometerLimits",
         "expected numbers from -180 to 180, found 200"},
        {"a speedometer scale to the end of the floats", "templates/ui/ui_manager.json",
         gauges("maxSpeed", 3e38), "UI Manager: UIManager.inGameUI.gameUI.maxSpeed",
         "expected a number from 0 to 1000, found 3e+38"},
        // Rewards are paid, never taken, and never so large that a race's sum overflows.
        {"a negative reward", "catalogue.json", [](json& c) { c["scoreValues"]["winRace"] = -1; },
         "scoreValues: winRace", "-1; a reward is 0 or more (0 to 100000)"},
        {"a reward at the top of the integers", "catalogue.json",
         [](json& c) { c["moneyValues"]["distanceBonus"] = 2147483647; }, "moneyValues: distanceBonus",
         "2147483647; a reward is 0 or more (0 to 1000)"},
        {"a price at the top of the integers", "catalogue.json",
         [](json& c) { c["carsList"][1]["price"] = 2147483647; }, "carsList[1]: price",
         "2147483647; a price is 0 or more (0 to 100000000)"},
        {"a level band to the end of the floats", "catalogue.json",
         [](json& c) {
             c["levels"][10]["limits"] = {8000, 3e38};
         },
         "levels[10]: limits", "expected numbers from 0 to 1000000000, found 3e+38"},
        {"an upgrade at the top of the integers", "garage.json",
         [](json& g) { g["upgradeParameters"]["engineUpgrades"][0]["addSpeedValue"] = 2147483647; },
         "engineUpgrades[0]: addSpeedValue", "expected a whole number from -1000 to 1000, found 2147483647"},
        {"an upgrades type that does not exist", "garage.json", [](json& g) { g["upgradesType"] = 2; },
         "GarageDesign: upgradesType", "2; 0 adds percentages, 1 adds whole values (0 to 1)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scratch.FreshAssets();
        scratch.EditJson(c.file, c.change);
        // The race scenes' fields are all the race controller's.
        const std::string where = std::string(c.file).rfind("scenes/race", 0) == 0
                                      ? raceController + std::string(c.entryAndField)
                                      : c.entryAndField;
        ExpectRefused(std::string(c.file) + ": " + where + ": " + c.message);
    }
}

TEST_F(HostileContent, AFileThatIsNoRegularFileOrTooLargeIsRefusedWithoutReadingIt)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::function<void(const fs::path&)> breakIt;
        std::string says;
    };
    const auto fifo = [](const fs::path& path)
    {
        fs::remove(path);
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    };
    const auto zero = [](const fs::path& path)
    {
        fs::remove(path);
        fs::create_symlink("/dev/zero", path);
    };
    const auto padded = [](size_t bytes)
    {
        return [bytes](const fs::path& path)
        {
            std::string text = ReadFile(path);
            text.resize(bytes, ' ');
            WriteFile(path, text);
        };
    };
    const std::string cannot = ": cannot read the file ";
    const Case cases[] = {
        // A named pipe hung the start; /dev/zero was read until memory ran out.
        {"the catalogue a named pipe", "catalogue.json", fifo,
         "catalogue.json" + cannot + Path("catalogue.json") +
             ": it is a named pipe (FIFO), not a regular file"},
        {"a template a named pipe", "templates/road/finish_flag.json", fifo,
         "templates/road/finish_flag.json" + cannot + Path("templates/road/finish_flag.json") +
             ": it is a named pipe (FIFO), not a regular file"},
        {"the garage a link to /dev/zero", "garage.json", zero,
         "garage.json" + cannot + Path("garage.json") + ": it is a device, not a regular file"},
        {"a scene a directory", "scenes/race2.json",
         [](const fs::path& path)
         {
             fs::remove(path);
             fs::create_directory(path);
         },
         "scenes/race2.json" + cannot + Path("scenes/race2.json") + ": it is a directory, not a file"},
        {"the privacy statement a byte too long", "privacy.json", padded(1024 * 1024 + 1),
         "privacy.json" + cannot + Path("privacy.json") +
             ": it holds 1048577 bytes; a file may have at most 1048576"},
        {"the settings a named pipe", "settings.json", fifo,
         "settings " + Path("settings.json") + ": cannot be read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scratch.FreshAssets();
        c.breakIt(scratch.Assets() / c.file);
        ExpectRefused(c.says);
    }

    // A script given on the command line is held to the same rules.
    scratch.FreshAssets();
    const fs::path script = scratch.root / "script.txt";
    fifo(script);
    ExpectRefused("script " + script.string() + ": cannot be read", {"--script", script.string()});
    zero(script);
    ExpectRefused("script " + script.string() + ": cannot be read", {"--script", script.string()});
    fs::remove(script);
    WriteFile(script, "wait 1\n" + std::string(1024 * 1024, '#'));
    ExpectRefused("script " + script.string() +
                      ": cannot be read: it holds 1048583 bytes; a file may have at most "
                      "1048576",
                  {"--script", script.string()});
}

TEST_F(HostileContent, AListLongerThanTheLimitIsRefusedNamingIt)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::function<void(json&)> change;
        const char* says;
    };
    const char* tooLong = "1001 elements; a list holds at most 1000";
    const Case cases[] = {
        {"1001 avatars", "catalogue.json", [](json& c) { c["avatarsList"] = List(1001, "avatar_01"); },
         "catalogue.json: GameAssets: avatarsList: "},
        {"1001 cars", "catalogue.json", [](json& c) { c["carsList"] = List(1001, c["carsList"][0]); },
         "catalogue.json: GameAssets: carsList: "},
        {"1001 stages", "garage.json",
         [](json& g)
         {
             json& stages = g["upgradeParameters"]["engineUpgrades"];
             stages = List(1001, stages[0]);
         },
         "garage.json: upgradeParameters: engineUpgrades: "},
        {"1001 paragraphs", "privacy.json", [](json& p) { p["paragraphs"] = List(1001, "a"); },
         "privacy.json: PrivacyText: paragraphs: "},
        {"1001 children of a road piece", "templates/road/road_straight.json",
         [](json& t) { t["children"] = List(1001, t["children"][0]); },
         "templates/road/road_straight.json: Road Straight: children: "},
        {"1001 objects in a scene", "scenes/race1.json",
         [](json& s) {
             s["objects"] = List(1001, json{{"name", "Filler"}});
         },
         "scenes/race1.json: objects: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        scratch.FreshAssets();
        scratch.EditJson(c.file, c.change);
        ExpectRefused(std::string(c.says) + tooLong);
    }

    // A million avatars never finished the start; so long a list cannot fit in a content file.
    scratch.FreshAssets();
    scratch.EditJson("catalogue.json", [](json& c) { c["avatarsList"] = List(1000000, "avatar_01"); });
    ExpectRefused("catalogue.json: cannot read the file " + Path("catalogue.json") + ": it holds ");
}
}   // namespace
