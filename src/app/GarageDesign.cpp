/*
 * Turns the garage's JSON into a GarageDesign record, judges it against the catalogue and the
 * number of race scenes, and publishes it in TheResources(). Load drives the sequence: Read parses
 * the file and hands it to ReadJson, Validate checks the rules between fields, and only then is
 * the registered object filled. Problems are appended to a list shared with the caller, so success
 * means that the list has not grown, not that it is empty. FillMenuManager later hands the
 * accepted design to the menu together with the catalogue's lists.
 */
#include "app/GarageDesign.h"

#include "data/GameAssets.h"
#include "menu/MenuManager.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

using nlohmann::json;

namespace
{
constexpr const char* kTopEntry = "GarageDesign";
// Tested for presence only; LoadRecord reads the values. A stage field missing from this table
// could be left out of the file unnoticed and would keep its default.
constexpr const char* kStageFields[] = {"price",           "level",         "addSpeedValue",
                                        "addAccelerationValue", "addPowerValue", "addNitroValue",
                                        "addMassValue"};

// Ties a JSON key to the list it fills, through a pointer to member, so that reading and
// validating walk the same table. A kind without a row here is refused as an unknown field by
// ReadJson and skipped by Validate.
struct Kind
{
    const char* name;
    std::vector<GameHelper::UpgradeParameter> GameHelper::AllUpgradeParameters::*stages;
};
constexpr Kind kKinds[] = {
    {"engineUpgrades", &GameHelper::AllUpgradeParameters::engineUpgrades},
    {"turboUpgrades", &GameHelper::AllUpgradeParameters::turboUpgrades},
    {"transmissionUpgrades", &GameHelper::AllUpgradeParameters::transmissionUpgrades},
    {"nitroUpgrades", &GameHelper::AllUpgradeParameters::nitroUpgrades},
    {"weightUpgrades", &GameHelper::AllUpgradeParameters::weightUpgrades},
};

// Reads one kind's list into `stages`. A wrong type or an excessive length ends it at once, while
// a fault in one stage does not stop the following ones, so a single run reports as much as
// possible.
void ReadStages(const std::string& file, const char* kind, const json& value,
                std::vector<GameHelper::UpgradeParameter>& stages, ContentErrors& errors)
{
    if (!value.is_array())
    {
        errors.push_back({file, "upgradeParameters", kind, "expected an array of stages, found " + JsonTypeName(value)});
        return;
    }
    // Checked before the list is sized, so an oversized array costs one message rather than an
    // allocation and a message per element.
    if (value.size() > kMaxContentListLength)
    {
        errors.push_back({file, "upgradeParameters", kind, ListTooLong(value.size())});
        return;
    }
    stages.assign(value.size(), GameHelper::UpgradeParameter{});
    for (size_t i = 0; i < value.size(); ++i)
    {
        const std::string entry = ElementEntry(kind, i);
        // Something other than an object skips this test, which would otherwise add seven
        // "missing" messages for one wrong value. A stage of just {"price": 450, "level": 1} gets
        // five, one per absent add value.
        if (value[i].is_object())
            for (const char* field : kStageFields)
                if (!value[i].contains(field))
                    errors.push_back({file, entry, field,
                                      "missing; every stage gives its price, required level and all five add "
                                      "values, 0 where it changes nothing"});
        LoadRecord(file, entry, value[i], stages[i], errors);
    }
}

// Fills `out` as it goes, so after a false result it may be half written; Load therefore passes a
// scratch object.
bool ReadJson(const json& doc, const std::string& file, GarageDesign& out, ContentErrors& errors)
{
    const size_t before = errors.size();
    if (!doc.is_object())
    {
        errors.push_back({file, kTopEntry, "", "expected an object with the garage's fields, found " + JsonTypeName(doc)});
        return false;
    }
    for (const char* required : {"levelsNames", "upgradesType", "upgradeParameters"})
        if (!doc.contains(required))
            errors.push_back({file, kTopEntry, required, "missing; the garage needs it"});

    // Collects the top-level fields other than upgradeParameters, including unknown ones, for
    // LoadRecord to judge.
    json rest = json::object();
    for (auto it = doc.begin(); it != doc.end(); ++it)
    {
        if (it.key() != "upgradeParameters")
        {
            rest[it.key()] = *it;
            continue;
        }
        const json& kinds = *it;
        if (!kinds.is_object())
        {
            errors.push_back({file, kTopEntry, "upgradeParameters",
                              "expected an object with the five stage lists, found " + JsonTypeName(kinds)});
            continue;
        }
        // Finds kinds that are absent; the loop after it finds keys that match no kind. A misspelt
        // "engineUpgrade" thus gives two messages: engineUpgrades is missing and engineUpgrade is
        // unknown.
        for (const Kind& kind : kKinds)
            if (!kinds.contains(kind.name))
                errors.push_back({file, "upgradeParameters", kind.name, "missing; every upgrade kind lists its stages"});
        for (auto k = kinds.begin(); k != kinds.end(); ++k)
        {
            const Kind* known = nullptr;
            for (const Kind& kind : kKinds)
                if (k.key() == kind.name)
                    known = &kind;
            if (!known)
                errors.push_back({file, "upgradeParameters", k.key(), "unknown field"});
            else
                ReadStages(file, known->name, *k, out.upgradeParameters.*(known->stages), errors);
        }
    }
    // The stage lists are read above, so `rest` leaves them out and the record's own list of
    // fields reads the rest.
    LoadRecord(file, kTopEntry, rest, out, errors);
    return errors.size() == before;
}
}   // namespace

void GarageDesign::Fields(FieldVisitor& v)
{
    v.Field("levelsNames", levelsNames);
    v.Field("upgradesType", upgradesType, GameHelper::kUpgradesTypeRange);
    v.Field("upgradeParameters", upgradeParameters);
}

GarageDesign* FindGarageDesign()
{
    return TheResources().Find<GarageDesign>(GarageDesign::kResourceName);
}

bool GarageDesignLoader::ReadText(const std::string& text, const std::string& file, GarageDesign& out,
                                  ContentErrors& errors)
{
    json doc;
    // The && keeps ReadJson away from a document that failed to parse. Read does the same for a
    // file, so both apply identical checks.
    return ParseContent(text, file, doc, errors) && ReadJson(doc, file, out, errors);
}

bool GarageDesignLoader::Read(const std::string& file, GarageDesign& out, ContentErrors& errors)
{
    json doc;
    return ReadContentFile(file, doc, errors) && ReadJson(doc, file, out, errors);
}

// Reports every broken rule rather than stopping at the first. It expects a design that Read
// accepted, as the lower bound of a level is not tested here.
void GarageDesignLoader::Validate(const std::string& file, const GarageDesign& design, size_t raceScenes,
                                  const GameAssets& catalogue, ContentErrors& errors)
{
    const auto add = [&](const std::string& entry, const std::string& field, const std::string& message)
    {
        errors.push_back({file, entry, field, message});
    };

    // The start button loads one of build indices 1 to the count of this list: a list longer
    // than the race scenes would load the menu itself, or a scene that does not exist.
    if (design.levelsNames.size() != raceScenes)
        add(kTopEntry, "levelsNames",
            std::to_string(design.levelsNames.size()) + " entries for " + std::to_string(raceScenes) +
                " race scenes; the start button picks a race scene by this count");
    for (size_t i = 0; i < design.levelsNames.size(); ++i)
        if (design.levelsNames[i].empty())
            add(kTopEntry, ElementEntry("levelsNames", i), "empty; every race scene needs its name");

    const bool percent = design.upgradesType == GameHelper::UpgradesType::AddPercent;

    // Levels count from 1, so the size of the list is also the last level: with 10 levels, a stage
    // asking for 10 passes and one asking for 11 is refused.
    const int lastLevel = static_cast<int>(catalogue.levels.size());
    for (const Kind& kind : kKinds)
    {
        const std::vector<GameHelper::UpgradeParameter>& stages = design.upgradeParameters.*(kind.stages);
        if (stages.empty())
            add("upgradeParameters", kind.name, "empty; every upgrade kind needs at least one stage");
        for (size_t i = 0; i < stages.size(); ++i)
        {
            const GameHelper::UpgradeParameter& stage = stages[i];
            const std::string entry = ElementEntry(kind.name, i);
            if (stage.level > lastLevel)
                add(entry, "level",
                    std::to_string(stage.level) + "; required levels run from 1 to " + std::to_string(lastLevel) +
                        ", the catalogue's last level");
            // Equal neighbours pass: prices 450, 450, 600 are fine, while 450, 400 is reported at
            // the second stage. The i > 0 test comes first because the first stage has no
            // predecessor.
            if (i > 0 && stage.price < stages[i - 1].price)
                add(entry, "price",
                    std::to_string(stage.price) + " is below the " + std::to_string(stages[i - 1].price) +
                        " of the stage before; stages are bought in order and never get cheaper");
            if (i > 0 && stage.level < stages[i - 1].level)
                add(entry, "level",
                    std::to_string(stage.level) + " is below the " + std::to_string(stages[i - 1].level) +
                        " of the stage before; stages are bought in order");
            // The limit below makes sense only for percentages; in another mode the add values are
            // not checked here.
            if (!percent)
                continue;
            const std::pair<const char*, int> values[] = {
                {"addSpeedValue", stage.addSpeedValue}, {"addAccelerationValue", stage.addAccelerationValue},
                {"addPowerValue", stage.addPowerValue}, {"addNitroValue", stage.addNitroValue},
                {"addMassValue", stage.addMassValue},
            };
            // At -100 nothing is left of the statistic (100% - 100% = 0), so -99 is the lowest
            // value accepted.
            for (const auto& [field, value] : values)
                if (value <= -100)
                    add(entry, field, std::to_string(value) + "%; a change of -100% or less wipes the statistic out");
        }
    }
}

bool GarageDesignLoader::Load(const std::string& file, size_t raceScenes, const GameAssets& catalogue,
                              ContentErrors& errors)
{
    const size_t before = errors.size();
    // Read and checked apart from the registered design, which stays as it was if anything is
    // refused.
    GarageDesign loaded;
    if (!Read(file, loaded, errors))
        return false;
    Validate(file, loaded, raceScenes, catalogue, errors);
    if (errors.size() != before)
        return false;

    // An existing object is refilled in place, so pointers obtained earlier from FindGarageDesign
    // stay valid and see the new values. The fields are carried over one by one: a field added to
    // GarageDesign must be added here too.
    GarageDesign* design = FindGarageDesign();
    if (!design)
        design = TheResources().Add(GarageDesign::kResourceName, std::make_unique<GarageDesign>());
    design->levelsNames = std::move(loaded.levelsNames);
    design->upgradesType = loaded.upgradesType;
    design->upgradeParameters = std::move(loaded.upgradeParameters);
    return true;
}

// Does no checking of its own and relies on what the loaders accepted. Both sources are const, so
// they remain intact for the next menu to be filled.
void FillMenuManager(MenuManager& menu, const GameAssets& catalogue, const GarageDesign& design)
{
    menu.cars = catalogue.carsList;
    menu.opponentCars = catalogue.opponentCarsList;
    menu.levels = catalogue.levels;
    menu.defaultAvatars = catalogue.avatarsList;
    // The records themselves: the menu hands them back to the catalogue at every launch.
    menu.scoreValues = catalogue.scoreValues;
    menu.moneyValues = catalogue.moneyValues;
    menu.randomOpponents = catalogue.randomOpponents;
    menu.levelsNames = design.levelsNames;
    menu.upgradesType = design.upgradesType;
    menu.upgradeParameters = design.upgradeParameters;
}
