/*
 * Turns the catalogue's JSON into a GameAssets, checks it and puts it in use. Reader and ReadJson
 * handle the shape of the document and fill the records. Checker then looks at rules that need the
 * finished records, such as clashes between save keys or gaps between level bands. Both append to
 * the caller's error list and carry on where they can, so one run reports many problems. Load ties
 * the steps together: it reads into a local object, validates that, and touches the registered
 * catalogue only when no error was added.
 */
#include "app/CatalogueLoader.h"

#include "car/CarController.h"
#include "data/GameAssets.h"
#include "data/SaveKeys.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

using nlohmann::json;

namespace
{
constexpr const char* kTopEntry = "GameAssets";

// Global keys of the saved progress: a per-car key must never equal one of them.
constexpr const char* kGlobalKeys[] = {
    SaveKeys::kNpa,
    SaveKeys::kCurrentMoney,
    SaveKeys::kCurrentScore,
    SaveKeys::kCurrentLevel,
    SaveKeys::kCurrentOpponent,
    SaveKeys::kNickname,
    SaveKeys::kGraphicIndex,
    SaveKeys::kCurrentCarIndex,
    SaveKeys::kAvatarIndex,
    SaveKeys::kIsKmhOrMph,
    SaveKeys::kCurrentSpeed,
    SaveKeys::kOpponentNickname,
    SaveKeys::kContadorIntersticial,
    SaveKeys::kGeneralMoneyFinal,
};

// Holds the file name and the error list so that each message is labelled the same way. Both are
// references, so a Reader must not outlive the arguments it was built from.
struct Reader
{
    const std::string& file;
    ContentErrors& errors;

    void Add(const std::string& entry, const std::string& field, const std::string& message)
    {
        errors.push_back({file, entry, field, message});
    }

    // The fields an entry must give; the rest keep their defaults when left out.
    void RequireFields(const std::string& entry, const json& object,
                       std::initializer_list<const char*> required, const char* why)
    {
        if (!object.is_object())
            return;   // LoadRecord reports what it is instead
        // Each missing field gets its own error, so an entry that lacks three fields is reported
        // three times in one run.
        for (const char* field : required)
            if (!object.contains(field))
                Add(entry, field, std::string("missing; ") + why);
    }

    // Fills one list from a JSON array. A value that is not an array, or an array that is too
    // long, gives a single error against the top entry and leaves the list as it was. Otherwise
    // each element is checked for its required fields and then loaded, and a bad element does not
    // stop the ones after it.
    template<class Record>
    void ReadList(const char* name, const json& value, std::vector<Record>& list,
                  std::initializer_list<const char*> required, const char* why)
    {
        if (!value.is_array())
        {
            Add(kTopEntry, name, "expected an array, found " + JsonTypeName(value));
            return;
        }
        // The length is checked before the list is sized, so an oversized array never costs the
        // memory for its records.
        if (value.size() > kMaxContentListLength)
        {
            Add(kTopEntry, name, ListTooLong(value.size()));
            return;
        }
        // One default record per element is made up front. A record that fails to load still keeps
        // its place, so list[i] matches value[i] and the index in a later message is the index in
        // the file.
        list.assign(value.size(), Record{});
        for (size_t i = 0; i < value.size(); ++i)
        {
            const std::string entry = ElementEntry(name, i);
            RequireFields(entry, value[i], required, why);
            LoadRecord(file, entry, value[i], list[i], errors);
        }
    }

    // The table's own name serves as the entry, so a missing reward is reported as entry
    // "scoreValues", field "winRace", not under the top entry.
    void ReadTable(const char* name, const json& value, GameHelper::ScoreAndMoneyValues& table)
    {
        RequireFields(name, value,
                      {"winRace", "loseRace", "perfectStart", "goodStart", "perfectShift", "distanceBonus"},
                      "every race event needs its reward, 0 when it pays nothing");
        LoadRecord(file, name, value, table, errors);
    }
};

// Requires a GameAssets that already holds its scoreValues and moneyValues objects, because both
// are dereferenced without a check.
bool ReadJson(const json& doc, const std::string& file, GameAssets& out, ContentErrors& errors)
{
    // The list may already hold errors from earlier work, so success is judged by whether it grew,
    // not by whether it is empty.
    const size_t before = errors.size();
    Reader reader{file, errors};
    // Must come before the loop below: on an array, asking the iterator for its key would throw.
    // It also spares the reader six "missing" messages for a document that is simply of the wrong
    // kind.
    if (!doc.is_object())
    {
        reader.Add(kTopEntry, "", "expected an object with the catalogue's fields, found " + JsonTypeName(doc));
        return false;
    }

    struct Section
    {
        const char* name;
        const char* why;
    };
    // The top-level fields that must be present. randomOpponents is not among them, so a catalogue
    // may leave it out. Presence is all that is tested here; an empty carsList passes and is
    // caught in Validate.
    const Section required[] = {
        {"carsList", "the showroom needs its cars"},
        {"opponentCarsList", "the races need their opponents"},
        {"avatarsList", "the profile and the results need the avatars"},
        {"scoreValues", "the results pay points from it"},
        {"moneyValues", "the results pay money from it"},
        {"levels", "the player's level follows these bands"},
    };
    for (const Section& s : required)
        if (!doc.contains(s.name))
            reader.Add(kTopEntry, s.name, std::string("missing; ") + s.why);

    // Lists of records are read entry by entry, so an error names its entry ("carsList[2]") and
    // the field inside it; the plain top-level fields are read together as the "GameAssets" entry.
    json rest = json::object();
    // Walks the keys the document has, so a section reported missing above is not reported again
    // here. Any key without a branch of its own, known or not, goes into rest and reaches
    // LoadRecord.
    for (auto it = doc.begin(); it != doc.end(); ++it)
    {
        const std::string& key = it.key();
        if (key == "carsList")
            reader.ReadList(key.c_str(), *it, out.carsList, {"carController", "price", "level"},
                            "every car of the showroom needs its template, price and required level");
        else if (key == "opponentCarsList")
            reader.ReadList(key.c_str(), *it, out.opponentCarsList, {"carController"},
                            "every opponent needs the template of its car");
        else if (key == "levels")
            reader.ReadList(key.c_str(), *it, out.levels, {"limits"}, "every level needs its score band");
        else if (key == "scoreValues")
            reader.ReadTable("scoreValues", *it, *out.scoreValues);
        else if (key == "moneyValues")
            reader.ReadTable("moneyValues", *it, *out.moneyValues);
        else
            rest[key] = *it;
    }
    LoadRecord(
        file, kTopEntry, rest,
        [&out](FieldVisitor& v)
        {
            v.Field("avatarsList", out.avatarsList);
            v.Field("randomOpponents", out.randomOpponents);
        },
        errors);
    return errors.size() == before;
}

// ---------------------------------------------------------------- rules

struct Checker
{
    const std::string& file;
    ContentErrors& errors;

    void Add(const std::string& entry, const std::string& field, const std::string& message)
    {
        errors.push_back({file, entry, field, message});
    }

    // Takes a reference, so the caller must have ruled out an empty carController. All parts and
    // statistics are gone through even after a failure.
    void CheckTemplate(const std::string& entry, const CarController& car)
    {
        const std::string name = car.HasOwner() ? Quote(car.gameObject().name) : std::string("of this car");
        // Required parts: the car component uses them without a check.
        const std::pair<const char*, const GameObject*> parts[] = {
            {"rotationPart", car.rotationPart},
            {"brakeLights", car.brakeLights},
            {"nitroExhaustEffect", car.nitroExhaustEffect},
        };
        for (const auto& [field, part] : parts)
            if (!part)
                Add(entry, std::string("carController.") + field,
                    "empty in the car template " + name + "; the car cannot drive without it");
        const std::pair<const char*, int> statistics[] = {
            {"MaxSpeed", car.carInfo.MaxSpeed}, {"Acceleration", car.carInfo.Acceleration},
            {"Power", car.carInfo.Power},       {"nitroTime", car.carInfo.nitroTime},
            {"Mass", car.carInfo.Mass},
        };
        for (const auto& [field, value] : statistics)
            if (value < 1)
                Add(entry, std::string("carController.carInfo.") + field,
                    std::to_string(value) + " in the car template " + name + "; statistics are at least 1");
    }

    void CheckCars(const char* list, const std::vector<GameHelper::Car>& cars, bool playerCars)
    {
        for (size_t i = 0; i < cars.size(); ++i)
        {
            const GameHelper::Car& car = cars[i];
            const std::string entry = ElementEntry(list, i);
            // The checks that follow dereference the template, so the entry is left after this one
            // error.
            if (!car.carController)
            {
                Add(entry, "carController", "empty; every car needs the template it is made from");
                continue;
            }
            CheckTemplate(entry, *car.carController);
            // Only player cars need a carId here; opponents are let through without one, and
            // Validate does not pass them to CheckCarKeys either.
            if (playerCars && car.carController->carId.empty())
                Add(entry, "carController.carId",
                    "empty; the car's saved progress is kept under keys that start with its carId");
        }
    }

    // Distinct carIds, and no per-car key that another key already is. Each car gets at most one
    // message: the first clash found names the key and who else has it.
    void CheckCarKeys(const std::vector<GameHelper::Car>& cars)
    {
        std::map<std::string, std::string> owners;   // key -> who has it
        for (const char* key : kGlobalKeys)
            owners.emplace(key, "a global key of the saved progress");

        // The empty suffix stands for the key that is the carId alone, and being first it is
        // tested first. A new kind of per-car key needs its suffix in this list, or its clashes go
        // unnoticed.
        std::vector<std::pair<const char*, std::string>> suffixes = {{"", "ownership key"}};
        for (const char* s : SaveKeys::kStageSuffixes)
            suffixes.emplace_back(s, Quote(s) + " key");
        for (const char* s : SaveKeys::kStatisticSuffixes)
            suffixes.emplace_back(s, Quote(s) + " key");
        suffixes.emplace_back(SaveKeys::kPaintColor, Quote(SaveKeys::kPaintColor) + " key");
        suffixes.emplace_back(SaveKeys::kRecords, Quote(SaveKeys::kRecords) + " key");

        std::map<std::string, size_t> firstWithId;
        for (size_t i = 0; i < cars.size(); ++i)
        {
            // CheckCars has already reported these entries, and without a carId there are no keys
            // to build.
            if (!cars[i].carController || cars[i].carController->carId.empty())
                continue;
            const std::string& id = cars[i].carController->carId;
            const std::string entry = ElementEntry("carsList", i);
            // A repeated carId would clash on every one of its keys, so it gets this clearer
            // message and adds no keys of its own.
            if (const auto seen = firstWithId.find(id); seen != firstWithId.end())
            {
                Add(entry, "carController.carId",
                    "carId " + Quote(id) + " is already the carId of " +
                        ElementEntry("carsList", seen->second) + "; every car needs its own");
                continue;
            }
            firstWithId.emplace(id, i);

            bool reported = false;
            for (const auto& [suffix, what] : suffixes)
            {
                const std::string key = id + suffix;
                // Catches clashes between different carIds too. If "S" were a suffix, a car "A"
                // would own "AS", and a later car with carId "AS" would be reported through its
                // ownership key.
                if (const auto owner = owners.find(key); owner != owners.end() && !reported)
                {
                    Add(entry, "carController.carId",
                        "carId " + Quote(id) + " makes the key " + Quote(key) + " (its " + what +
                            "), which is already " + owner->second);
                    reported = true;
                }
            }
            // Runs after the whole check, so a car is never compared with its own keys. Keys are
            // added even when a clash was reported, so later cars are still checked against them;
            // emplace keeps the first owner of a key.
            for (const auto& [suffix, what] : suffixes)
                owners.emplace(id + suffix, "the " + what + " of " + entry + " (carId " + Quote(id) + ")");
        }
    }

    // An empty list passes, since there is no band to break a rule.
    void CheckLevels(const std::vector<GameHelper::LevelParameters>& levels)
    {
        for (size_t i = 0; i < levels.size(); ++i)
        {
            const glm::vec2 band = levels[i].limits;
            const std::string entry = ElementEntry("levels", i);
            // A stream prints 200 as "200", where std::to_string would give "200.000000".
            const auto number = [](float v)
            {
                std::ostringstream text;
                text << v;
                return text.str();
            };
            const float start = i == 0 ? 0.0f : levels[i - 1].limits.y;
            // The comparison is exact, which works because equal numbers in the file give equal
            // floats. With [0, 200] then [200, 500], start is 200 for the second band and it
            // passes; [210, 500] would be reported as levels[1].
            if (band.x != start)
            {
                Add(entry, "limits",
                    i == 0
                        ? "the first band starts at " + number(band.x) +
                              "; it must start at 0, the score of a new player"
                        : "the band starts at " + number(band.x) + " but " + ElementEntry("levels", i - 1) +
                              " ends at " + number(start) + "; each band starts where the previous one ends");
                return;
            }
            // Written as a negated "greater than" so that a NaN end is refused as well as an end
            // equal to or below the start.
            if (!(band.y > band.x))
            {
                Add(entry, "limits",
                    "the band ends at " + number(band.y) + ", not above its start " + number(band.x));
                return;
            }
        }
    }
};
}   // namespace

// The file name only labels the errors here; the content comes from text. If parsing fails,
// ReadJson is not run.
bool CatalogueLoader::ReadText(const std::string& text, const std::string& file, GameAssets& out,
                               ContentErrors& errors)
{
    json doc;
    return ParseContent(text, file, doc, errors) && ReadJson(doc, file, out, errors);
}

bool CatalogueLoader::Read(const std::string& file, GameAssets& out, ContentErrors& errors)
{
    json doc;
    return ReadContentFile(file, doc, errors) && ReadJson(doc, file, out, errors);
}

// Runs every check whatever the earlier ones found, and changes nothing in the catalogue.
void CatalogueLoader::Validate(const std::string& file, const GameAssets& catalogue, ContentErrors& errors)
{
    Checker check{file, errors};
    if (catalogue.carsList.empty())
        check.Add(kTopEntry, "carsList", "empty; the showroom needs at least one car");
    if (catalogue.opponentCarsList.empty())
        check.Add(kTopEntry, "opponentCarsList", "empty; every race needs an opponent's car");
    if (catalogue.avatarsList.empty())
        check.Add(kTopEntry, "avatarsList", "empty; a new player starts with the first avatar");
    for (size_t i = 0; i < catalogue.avatarsList.size(); ++i)
        if (!catalogue.avatarsList[i])
            check.Add(kTopEntry, ElementEntry("avatarsList", i), "empty; every avatar needs its picture");
    check.CheckCars("carsList", catalogue.carsList, true);
    check.CheckCars("opponentCarsList", catalogue.opponentCarsList, false);
    check.CheckCarKeys(catalogue.carsList);
    check.CheckLevels(catalogue.levels);
}

bool CatalogueLoader::Load(const std::string& file, ContentErrors& errors)
{
    const size_t before = errors.size();
    // Reading goes into a local object, so a refused file leaves the registered catalogue
    // untouched.
    GameAssets loaded;
    if (!Read(file, loaded, errors))
        return false;
    Validate(file, loaded, errors);
    if (errors.size() != before)
        return false;

    // The catalogue is one object for the whole run: controllers may already hold it.
    GameAssets* catalogue = FindGameAssets();
    // On the first load nothing is registered yet, so an empty catalogue is added and then filled
    // like an existing one.
    if (!catalogue)
        catalogue = TheResources().Add(GameAssets::kResourceName, std::make_unique<GameAssets>());
    // Content is moved field by field to keep the object's address. A field added to GameAssets
    // needs a line here, or its loaded value is lost. References to elements of the old lists do
    // not survive a reload.
    catalogue->carsList = std::move(loaded.carsList);
    catalogue->opponentCarsList = std::move(loaded.opponentCarsList);
    catalogue->avatarsList = std::move(loaded.avatarsList);
    catalogue->scoreValues = std::move(loaded.scoreValues);
    catalogue->moneyValues = std::move(loaded.moneyValues);
    catalogue->levels = std::move(loaded.levels);
    catalogue->randomOpponents = loaded.randomOpponents;
    return true;
}
