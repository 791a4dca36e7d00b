// The catalogue loader: a small valid catalogue over fixture car templates, and a table of broken
// variants, each of which must be refused with exactly one message naming file, entry and field.
#include "app/GameKinds.h"
#include "car/CarController.h"
#include "app/CatalogueLoader.h"
#include "data/GameAssets.h"
#include "platform/Render.h"
#include "platform/Resources.h"
#include "support/Files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using nlohmann::json;

namespace
{
// Feeds catalogues built as JSON to the loader and compares the records and messages that come
// out. The suite setup first registers the component kinds and a set of small car templates,
// because a catalogue names its cars by template, as in "@Fixture Alpha". Most tests start from
// Valid(), change their own copy and pass its text to Check, which reads and validates into a
// local GameAssets. The CatalogueLoad tests go through a file on disk and Load instead, which
// fills the one registered catalogue shared by later loads.
constexpr const char* kFixtureFile = "fixture.json";

// A car template as a designer writes it; `extra` goes into the CarController.
void LoadCarTemplate(const std::string& name, const std::string& carId, const json& extra = json::object(),
                     bool withBody = true)
{
    // The "#" paths point into the template's own tree, so they have to match the child names
    // given below: Body, with Brake Lights and Nitro Exhaust under it.
    json controller = {{"kind", "CarController"},
                       {"carId", carId},
                       {"brakeLights", "#Body/Brake Lights"},
                       {"nitroExhaustEffect", "#Body/Nitro Exhaust"}};
    // Without a body only the reference is left out. The Body child stays in the tree, so the
    // template still loads and rotationPart is simply empty, which is what the catalogue rule is
    // meant to catch.
    if (withBody)
        controller["rotationPart"] = "#Body";
    // Keys in `extra` replace those set above or are added to them, so a fixture can override a
    // controller field as well as add one such as carInfo.
    controller.update(extra);
    const json tree = {
        {"name", name},
        {"components", {controller}},
        {"children",
         {{{"name", "Body"}, {"children", {{{"name", "Brake Lights"}}, {{"name", "Nitro Exhaust"}}}}}}}};
    ContentErrors errors;
    // A failed ASSERT returns from this helper only, so the setup goes on to the next template and
    // the failure is reported with this one's errors.
    ASSERT_NE(LoadTemplateText(tree.dump(), name + ".json", errors), nullptr) << FormatContentErrors(errors);
}

// Shared ground for the tests: templates registered once per suite, a valid catalogue to start
// from, and the read-then-validate step.
class Catalogue : public ::testing::Test
{
protected:
    // Runs once for each suite that uses it. CatalogueLoad inherits it, so in a full run it
    // executes twice in the same process and must cope with resources that are already there.
    static void SetUpTestSuite()
    {
        RegisterGameKinds();
        // The second suite finds the texture from the first and keeps it, so pointers to it stay
        // the same.
        if (!TheResources().Find<Texture>("fixture_avatar"))
            TheResources().Add("fixture_avatar", std::make_unique<Texture>());
        LoadCarTemplate("Fixture Alpha", "alpha");
        LoadCarTemplate("Fixture Beta", "beta");
        // A different template with Alpha's carId, for showing that uniqueness goes by carId and
        // not by template name.
        LoadCarTemplate("Fixture Twin", "alpha");
        LoadCarTemplate("Fixture Money", "CurrentMoney");
        LoadCarTemplate("Fixture Npa", "npa");
        // This and the next four carIds are chosen to collide once a suffix is added: "Rocket"
        // plus "speed" is the whole carId of another template, and likewise for nitro, paintColor
        // and records.
        LoadCarTemplate("Fixture Rocket", "Rocket");
        LoadCarTemplate("Fixture Rocketspeed", "Rocketspeed");
        LoadCarTemplate("Fixture Rocketnitro", "Rocketnitro");
        LoadCarTemplate("Fixture Rocketpaint", "RocketpaintColor");
        LoadCarTemplate("Fixture Rocketrecords", "Rocketrecords");
        LoadCarTemplate("Fixture Nameless", "");
        LoadCarTemplate("Fixture Bodiless", "bodiless", json::object(), false);
        // Mass 0 is accepted when the template loads. It is refused only when a catalogue lists
        // the car, where the least allowed mass is 1.
        LoadCarTemplate("Fixture Massless", "massless", {{"carInfo", {{"Mass", 0}}}});
        ContentErrors errors;
        // Has no components at all, so a catalogue entry can name a template that exists and still
        // find no CarController on it.
        ASSERT_NE(LoadTemplateText(R"({"name": "Fixture Plain"})", "plain.json", errors), nullptr);
    }

    // Returns a fresh value on each call, so a test can damage its copy freely. It also leaves out
    // fields that may be absent: the second car has no name, and the opponent has no price or
    // level. The level bands join end to end from 0: 0 to 100, 100 to 300, 300 to 600.
    static json Valid()
    {
        // Copied into both scoreValues and moneyValues, so erasing a reward from one leaves the
        // other complete and yields a single message.
        const json rewards = {{"winRace", 100},  {"loseRace", 20},     {"perfectStart", 50},
                              {"goodStart", 25}, {"perfectShift", 10}, {"distanceBonus", 2}};
        return {
            {"carsList",
             {{{"carController", "@Fixture Alpha"}, {"price", 0}, {"level", 1}, {"name", "Alpha"}},
              {{"carController", "@Fixture Beta"}, {"price", 500}, {"level", 2}}}},
            {"opponentCarsList", {{{"carController", "@Fixture Alpha"}, {"avatar", "fixture_avatar"}}}},
            {"avatarsList", {"fixture_avatar"}},
            {"scoreValues", rewards},
            {"moneyValues", rewards},
            {"levels", {{{"limits", {0, 100}}}, {{"limits", {100, 300}}}, {{"limits", {300, 600}}}}},
            {"randomOpponents", false},
        };
    }

    // Read, then the rules when the read succeeded, as Load does.
    static ContentErrors Check(const std::string& text, GameAssets& out)
    {
        ContentErrors errors;
        // Validation is skipped after a failed read; otherwise half-filled records could add rule
        // messages on top of the read error and spoil the count of one.
        if (CatalogueLoader::ReadText(text, kFixtureFile, out, errors))
            CatalogueLoader::Validate(kFixtureFile, out, errors);
        return errors;
    }
};

TEST_F(Catalogue, ReadsAValidCatalogueIntoTheRecords)
{
    GameAssets assets;
    const ContentErrors errors = Check(Valid().dump(), assets);
    ASSERT_TRUE(errors.empty()) << FormatContentErrors(errors);
    ASSERT_EQ(assets.carsList.size(), 2u);
    // Fatal, because the lines below dereference the controller.
    ASSERT_NE(assets.carsList[1].carController, nullptr);
    EXPECT_EQ(assets.carsList[1].carController->carId, "beta");
    EXPECT_EQ(assets.carsList[1].carController->gameObject().name, "Fixture Beta");
    EXPECT_EQ(assets.carsList[1].price, 500);
    EXPECT_EQ(assets.carsList[1].level, 2);
    EXPECT_EQ(assets.carsList[0].name, "Alpha");
    ASSERT_EQ(assets.opponentCarsList.size(), 1u);
    // Compares pointers: the record must refer to the registered texture itself, not to an equal
    // one.
    EXPECT_EQ(assets.opponentCarsList[0].avatar, TheResources().Find<Texture>("fixture_avatar"));
    EXPECT_EQ(assets.avatarsList.size(), 1u);
    EXPECT_EQ(assets.scoreValues->perfectStart, 50);
    EXPECT_EQ(assets.moneyValues->distanceBonus, 2);
    ASSERT_EQ(assets.levels.size(), 3u);
    EXPECT_EQ(assets.levels[2].limits, glm::vec2(300, 600));
}

// Table-driven: each case applies one change to a valid catalogue and states where the single
// resulting message must point. A new rule needs a new row here, and a change that breaks two
// rules at once does not fit the table.
TEST_F(Catalogue, EachBrokenRuleGivesOneMessageNamingFileEntryAndField)
{
    struct Case
    {
        const char* what;
        std::function<void(json&)> breakIt;
        const char* entry;
        const char* field;
        // Matched as a substring, so the wording around it can change without touching the table.
        const char* says;   // a part of the message
    };
    // Swaps only the templates; prices and levels stay valid, so the carIds are the one thing
    // wrong. Capturing the bare pointers is sound because the arguments are string literals, which
    // outlive the returned function.
    const auto twoCars = [](const char* first, const char* second)
    {
        return [first, second](json& c)
        {
            c["carsList"][0]["carController"] = first;
            c["carsList"][1]["carController"] = second;
        };
    };
    // Replaces the whole level list. The list is captured by value, since the argument is gone by
    // the time the case runs.
    const auto bands = [](json list)
    {
        return [list](json& c)
        {
            c["levels"] = list;
        };
    };
    // A problem in a list item names the item as entry, such as "carsList[1]"; one in a top-level
    // field uses "GameAssets". Avatars are plain strings without fields, so there the index moves
    // into the field: "avatarsList[0]". When two cars clash, the later one is blamed, whichever
    // key is at fault: with RocketpaintColor first and Rocket second, it is Rocket's paint key
    // that meets the first car's ownership key. Follow-on faults stay silent: in "bands out of
    // order" the band 300 to 600 is reported for not starting at 100, but the next one, starting
    // at 100 after 600, is not.
    const Case cases[] = {
        // Fields every entry must give.
        {"car without a price", [](json& c) { c["carsList"][0].erase("price"); }, "carsList[0]", "price",
         "missing"},
        {"car without a template", [](json& c) { c["carsList"][1].erase("carController"); }, "carsList[1]",
         "carController", "missing"},
        {"no levels at all", [](json& c) { c.erase("levels"); }, "GameAssets", "levels", "missing"},
        {"reward left out", [](json& c) { c["scoreValues"].erase("goodStart"); }, "scoreValues", "goodStart",
         "missing"},
        {"band without limits", [](json& c) { c["levels"][2] = json::object(); }, "levels[2]", "limits",
         "missing"},
        // Types and names.
        {"price as text", [](json& c) { c["carsList"][1]["price"] = "cheap"; }, "carsList[1]", "price",
         "expected an integer"},
        {"limits as a number", [](json& c) { c["levels"][0]["limits"] = 5; }, "levels[0]", "limits",
         "expected"},
        {"flag as text", [](json& c) { c["randomOpponents"] = "yes"; }, "GameAssets", "randomOpponents",
         "expected true or false"},
        {"car list as an object", [](json& c) { c["carsList"] = json::object(); }, "GameAssets", "carsList",
         "expected an array"},
        {"misspelt field", [](json& c) { c["carsList"][0]["prise"] = 3; }, "carsList[0]", "prise",
         "unknown field"},
        {"unknown template", [](json& c) { c["carsList"][0]["carController"] = "@Nobody"; }, "carsList[0]",
         "carController", "no template"},
        {"template without a car",
         [](json& c) { c["opponentCarsList"][0]["carController"] = "@Fixture Plain"; }, "opponentCarsList[0]",
         "carController", "has no CarController"},
        {"unknown avatar", [](json& c) { c["avatarsList"][0] = "nobody_avatar"; }, "GameAssets",
         "avatarsList[0]", "no texture"},
        // Prices and levels.
        {"negative price", [](json& c) { c["carsList"][1]["price"] = -1; }, "carsList[1]", "price",
         "0 or more"},
        {"level 0", [](json& c) { c["carsList"][1]["level"] = 0; }, "carsList[1]", "level", "count from 1"},
        {"negative opponent price", [](json& c) { c["opponentCarsList"][0]["price"] = -5; },
         "opponentCarsList[0]", "price", "0 or more"},
        // Lists that must not be empty, templates that must be there.
        {"empty car list", [](json& c) { c["carsList"] = json::array(); }, "GameAssets", "carsList", "empty"},
        {"no opponents", [](json& c) { c["opponentCarsList"] = json::array(); }, "GameAssets",
         "opponentCarsList", "empty"},
        {"no avatars", [](json& c) { c["avatarsList"] = json::array(); }, "GameAssets", "avatarsList",
         "empty"},
        {"template set to null", [](json& c) { c["carsList"][0]["carController"] = nullptr; }, "carsList[0]",
         "carController", "empty"},
        {"template without a body", [](json& c) { c["carsList"][1]["carController"] = "@Fixture Bodiless"; },
         "carsList[1]", "carController.rotationPart", "Fixture Bodiless"},
        {"template with no mass", [](json& c) { c["carsList"][1]["carController"] = "@Fixture Massless"; },
         "carsList[1]", "carController.carInfo.Mass", "at least 1"},
        // carIds and the keys they make.
        {"empty carId", twoCars("@Fixture Alpha", "@Fixture Nameless"), "carsList[1]", "carController.carId",
         "empty"},
        {"same template twice", twoCars("@Fixture Alpha", "@Fixture Alpha"), "carsList[1]",
         "carController.carId", "already the carId of carsList[0]"},
        {"two templates, one carId", twoCars("@Fixture Alpha", "@Fixture Twin"), "carsList[1]",
         "carController.carId", "already the carId of carsList[0]"},
        // The ownership key is the carId itself, so a carId equal to a global key takes that key.
        {"carId CurrentMoney", twoCars("@Fixture Alpha", "@Fixture Money"), "carsList[1]",
         "carController.carId", "global key"},
        {"carId npa", twoCars("@Fixture Npa", "@Fixture Beta"), "carsList[0]", "carController.carId",
         "global key"},
        // No global key ends in a suffix, but one car's carId can be another's carId plus a suffix.
        {"ownership key is another car's speed key", twoCars("@Fixture Rocket", "@Fixture Rocketspeed"),
         "carsList[1]", "carController.carId", "the \"speed\" key of carsList[0]"},
        {"nitro key is another car's ownership key", twoCars("@Fixture Rocketnitro", "@Fixture Rocket"),
         "carsList[1]", "carController.carId", "the ownership key of carsList[0]"},
        // The paint is kept per car as well.
        {"ownership key is another car's paint key", twoCars("@Fixture Rocket", "@Fixture Rocketpaint"),
         "carsList[1]", "carController.carId", "the \"paintColor\" key of carsList[0]"},
        {"paint key is another car's ownership key", twoCars("@Fixture Rocketpaint", "@Fixture Rocket"),
         "carsList[1]", "carController.carId", "makes the key \"RocketpaintColor\" (its \"paintColor\" key)"},
        // And so are the player's bests.
        {"ownership key is another car's records key", twoCars("@Fixture Rocket", "@Fixture Rocketrecords"),
         "carsList[1]", "carController.carId", "the \"records\" key of carsList[0]"},
        {"records key is another car's ownership key", twoCars("@Fixture Rocketrecords", "@Fixture Rocket"),
         "carsList[1]", "carController.carId", "makes the key \"Rocketrecords\" (its \"records\" key)"},
        // Level bands.
        {"bands out of order",
         bands({{{"limits", {0, 100}}}, {{"limits", {300, 600}}}, {{"limits", {100, 300}}}}), "levels[1]",
         "limits", "starts where the previous one ends"},
        {"gap between bands", bands({{{"limits", {0, 100}}}, {{"limits", {150, 300}}}}), "levels[1]",
         "limits", "levels[0] ends at 100"},
        {"first band above 0", bands({{{"limits", {50, 100}}}, {{"limits", {100, 300}}}}), "levels[0]",
         "limits", "must start at 0"},
        {"empty band", bands({{{"limits", {0, 100}}}, {{"limits", {100, 100}}}, {{"limits", {100, 300}}}}),
         "levels[1]", "limits", "not above its start"},
    };
    for (const Case& c : cases)
    {
        json catalogue = Valid();
        c.breakIt(catalogue);
        GameAssets assets;
        const ContentErrors errors = Check(catalogue.dump(), assets);
        // Fatal and exact: errors[0] is read below, and a second message would mean that one
        // mistake is reported twice.
        ASSERT_EQ(errors.size(), 1u) << c.what << ":\n" << FormatContentErrors(errors);
        EXPECT_EQ(errors[0].file, kFixtureFile) << c.what;
        EXPECT_EQ(errors[0].entry, c.entry) << c.what << ": " << FormatContentError(errors[0]);
        EXPECT_EQ(errors[0].field, c.field) << c.what << ": " << FormatContentError(errors[0]);
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos)
            << c.what << ": " << FormatContentError(errors[0]);
    }
}

TEST_F(Catalogue, TextThatIsNoCatalogueIsRefusedNamingTheFile)
{
    // The first text breaks off and is not JSON; the other two parse, but their root is an array
    // or a number instead of an object.
    for (const char* text : {"{\"carsList\": [", "[1, 2]", "17"})
    {
        GameAssets assets;
        const ContentErrors errors = Check(text, assets);
        ASSERT_EQ(errors.size(), 1u) << text << ":\n" << FormatContentErrors(errors);
        EXPECT_EQ(errors[0].file, kFixtureFile);
        // The formatted message, not just the record's file field, has to carry the name.
        EXPECT_NE(FormatContentError(errors[0]).find("fixture.json: "), std::string::npos);
    }
}

// Adds a scratch directory for the tests that need a real file. GoogleTest builds a new fixture
// object per test, so each test has its own ScratchDir member.
class CatalogueLoad : public Catalogue
{
protected:
    const ScratchDir scratch{"dragstrip-catalogue"};
    // Refers into `scratch`, so it has to stay declared after it: members are initialised in
    // declaration order.
    const std::filesystem::path& dir = scratch.path;

    // Uses the same file name each time, so a later call replaces the earlier catalogue on disk.
    // The returned path is what a refused load must name in its message.
    std::string Write(const json& catalogue)
    {
        const std::filesystem::path path = dir / "catalogue.json";
        WriteFile(path, catalogue.dump(2));
        return path.string();
    }
};

TEST_F(CatalogueLoad, AnAcceptedFileFillsTheRegisteredCatalogueAndARefusedOneChangesNothing)
{
    // Shared by all three loads. After the refused one it must hold that load's message and
    // nothing else.
    ContentErrors errors;
    ASSERT_TRUE(CatalogueLoader::Load(Write(Valid()), errors)) << FormatContentErrors(errors);
    // Kept to compare addresses after each later load.
    GameAssets* registered = FindGameAssets();
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->carsList.size(), 2u);

    // A second good file goes into the same object: controllers may hold it for the whole run.
    json threeLevels = Valid();
    // Drops the second car. The expected size of 1 shows that a load replaces the old list, as
    // appending would give 3.
    threeLevels["carsList"].erase(1);
    ASSERT_TRUE(CatalogueLoader::Load(Write(threeLevels), errors)) << FormatContentErrors(errors);
    EXPECT_EQ(FindGameAssets(), registered);
    EXPECT_EQ(registered->carsList.size(), 1u);

    json broken = Valid();
    // Differs from the price of 0 already loaded, so the last check below can tell whether any of
    // the refused file got through.
    broken["carsList"][0]["price"] = -3;
    const std::string path = Write(broken);
    EXPECT_FALSE(CatalogueLoader::Load(path, errors));
    ASSERT_EQ(errors.size(), 1u) << FormatContentErrors(errors);
    EXPECT_EQ(errors[0].file, path);
    EXPECT_EQ(FindGameAssets(), registered);
    EXPECT_EQ(registered->carsList.size(), 1u);
    EXPECT_EQ(registered->carsList[0].price, 0);
}

// Nothing calls Write here, so the path lies in an existing directory but has no file behind it.
TEST_F(CatalogueLoad, AMissingFileIsReportedByItsName)
{
    ContentErrors errors;
    EXPECT_FALSE(CatalogueLoader::Load((dir / "nowhere.json").string(), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find("cannot read"), std::string::npos) << FormatContentError(errors[0]);
}
}   // namespace
