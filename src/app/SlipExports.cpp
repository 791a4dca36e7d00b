#include "app/SlipExports.h"

#include "car/CarController.h"
#include "data/SpeedUnits.h"
#include "platform/Engine.h"
#include "platform/FileWrite.h"
#include "platform/Log.h"
#include "race/GameManager.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

namespace
{
using Json = nlohmann::ordered_json;

// Every figure is rounded to the digits the slip prints, so the JSON, the CSV and the screen agree
// to the last one and a replay can be compared with them exactly.
double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::optional<double> Mph(std::optional<float> kmh)
{
    if (!kmh)
        return std::nullopt;
    return Rounded(double(*kmh) / double(kKmPerMile), 2);
}

// A car's time at a mark from its first move, when its slip has it.
std::optional<double> MarkEt(const CarSlip& car, float feet)
{
    for (const MarkTime& mark : car.marks)
        if (mark.feet == feet)
            return Rounded(mark.et, 3);
    return std::nullopt;
}

// The timed fields of one car, in the order the slip prints them; none for a figure it lacks.
using CarFields = std::vector<std::pair<const char*, std::optional<double>>>;

CarFields FieldsOf(const CarSlip& car)
{
    const auto whenFinished = [&car](double value) -> std::optional<double>
    {
        return car.finished ? std::optional<double>(value) : std::nullopt;
    };
    return {
        {"rt", whenFinished(Rounded(car.reaction, 3))},
        {"t60", MarkEt(car, 60.0f)},
        {"t330", MarkEt(car, 330.0f)},
        {"t660", MarkEt(car, 660.0f)},
        {"mph660", Mph(car.trapKmh660)},
        {"t1000", MarkEt(car, 1000.0f)},
        {"t1320", MarkEt(car, 1320.0f)},
        {"mph1320", Mph(car.trapKmh1320)},
        {"et", whenFinished(Rounded(car.et, 3))},
        {"trap_mph", car.finished ? Mph(car.trapKmh) : std::nullopt},
        {"trap_kmh", whenFinished(Rounded(car.trapKmh, 1))},
        {"elapsed", whenFinished(Rounded(car.elapsed, 3))},
        {"nitro_at_m", car.nitroMetres ? std::optional<double>(Rounded(*car.nitroMetres, 1)) : std::nullopt},
    };
}

Json NumberOrNull(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json CarJson(const CarSlip& car, const std::string& carId, const RunRecord* run)
{
    Json json;
    json["car"] = carId;
    json["finished"] = car.finished;
    for (const auto& [name, value] : FieldsOf(car))
        json[name] = NumberOrNull(value);
    json["top_gear"] = car.topGear;
    json["perfect_shifts"] = car.perfectShifts;
    // Each up-shift before the finish, from "GO!": how long each gear lasted.
    if (run)
    {
        Json shifts = Json::array();
        for (const ShiftEvent& shift : run->shifts)
            shifts.push_back(
                {{"t", Rounded(shift.time, 3)}, {"to", shift.toGear}, {"perfect", shift.perfect}});
        json["shifts"] = shifts;
    }
    return json;
}

const char* ResultOf(const TimeSlip& slip)
{
    return slip.playerWon ? "Victory" : "Defeat";
}

std::optional<double> MarginSeconds(const TimeSlip& slip)
{
    return slip.marginSeconds ? std::optional<double>(Rounded(*slip.marginSeconds, 3)) : std::nullopt;
}

// A CSV field as RFC 4180 quotes it: ids come from content files and may hold a comma or a quote.
std::string CsvText(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Numbers as the JSON writes them (the shortest form that reads back), empty for none.
std::string CsvNumber(const std::optional<double>& value)
{
    return value ? Json(*value).dump() : std::string();
}

std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
}   // namespace

std::string SlipJsonLine(const SlipEntry& entry)
{
    Json json;
    json["race"] = entry.race;
    json["scene"] = entry.scene;
    json["distance_m"] = Rounded(entry.slip.finishMetres, 1);
    json["strip"] = StripName(entry.slip.finishMetres);
    json["result"] = ResultOf(entry.slip);
    json["margin_s"] = NumberOrNull(MarginSeconds(entry.slip));
    json["margin_m"] = Rounded(entry.slip.marginMetres, 2);
    json["player"] = CarJson(entry.slip.player, entry.playerCar, entry.playerRun);
    json["opponent"] = CarJson(entry.slip.opponent, entry.opponentCar, entry.opponentRun);
    // Content text is not trusted to be UTF-8: a bad byte is replaced rather than failing the line.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string SlipCsvHeader()
{
    std::string header = "race,scene,distance_m,strip,result,margin_s,margin_m";
    for (const char* side : {"player", "opponent"})
    {
        header += std::string(",") + side + "_car," + side + "_finished";
        for (const auto& field : FieldsOf(CarSlip{}))
            header += std::string(",") + side + "_" + field.first;
        header += std::string(",") + side + "_top_gear," + side + "_perfect_shifts";
    }
    return header + "\n";
}

std::string SlipCsvLine(const SlipEntry& entry)
{
    const TimeSlip& slip = entry.slip;
    std::string line = std::to_string(entry.race) + "," + CsvText(entry.scene) + "," +
                       CsvNumber(Rounded(slip.finishMetres, 1)) + "," +
                       CsvText(StripName(slip.finishMetres)) + "," + ResultOf(slip) + "," +
                       CsvNumber(MarginSeconds(slip)) + "," + CsvNumber(Rounded(slip.marginMetres, 2));
    const auto addCar = [&line](const CarSlip& car, const std::string& carId)
    {
        line += "," + CsvText(carId) + "," + (car.finished ? "1" : "0");
        for (const auto& field : FieldsOf(car))
            line += "," + CsvNumber(field.second);
        line += "," + std::to_string(car.topGear) + "," + std::to_string(car.perfectShifts);
    };
    addCar(slip.player, entry.playerCar);
    addCar(slip.opponent, entry.opponentCar);
    return line + "\n";
}

std::string TelemetryCsv(const RunRecord& player, const RunRecord& opponent)
{
    std::string csv = "time_s,car,distance_m,speed_kmh,rpm,gear,nitro\n";
    csv.reserve(csv.size() + (player.samples.size() + opponent.samples.size()) * 40);
    const auto addRun = [&csv](const RunRecord& run, const char* car)
    {
        for (const RunSample& s : run.samples)
            csv += Fixed(s.time, 4) + "," + car + "," + Fixed(s.metres, 3) + "," + Fixed(s.kmh, 2) + "," +
                   Fixed(s.revs * kRpmAtFullRevs, 0) + "," + std::to_string(s.gear) + "," +
                   (s.nitro ? "1" : "0") + "\n";
    };
    addRun(player, "player");
    addRun(opponent, "opponent");
    return csv;
}

SlipExports::SlipExports(std::string slipsPath, std::string dataDir)
    : slipsPath(std::move(slipsPath)), dataDir(std::move(dataDir))
{
}

SlipExports::~SlipExports()
{
    CloseOutput(slipsFile);
}

bool SlipExports::Open(std::string& error)
{
    if (slipsPath.empty())
        return true;
    slipsFile = OpenOutput(slipsPath);
    if (!slipsFile)
        error = "--slips: cannot write " + slipsPath;
    return slipsFile != nullptr;
}

std::vector<std::string> SlipExports::FilesIn(const std::string& dataDir)
{
    const std::filesystem::path dir(dataDir);
    return {(dir / "slips.csv").string(), (dir / "last-race.csv").string()};
}

void SlipExports::Install(World& inWorld)
{
    world = &inWorld;
    world->sceneLoadedHooks.push_back(
        [this](int)
        {
            GameManager* race = world->FindObjectOfType<GameManager>();
            if (!race)
                return;
            // The listener runs while the race scene is torn down too (a race left before the
            // opponent arrived): the race's objects are still in memory until the unload ends.
            race->raceTimedEvent.AddListener(
                [this, race]
                {
                    SlipEntry entry;
                    entry.race = ++races;
                    entry.scene = world->ActiveSceneName();
                    entry.playerCar = race->playerController->carId;
                    entry.opponentCar = race->opponentController->carId;
                    entry.slip = race->slip;
                    entry.playerRun = &race->playerController->run;
                    entry.opponentRun = &race->opponentController->run;
                    Export(entry);
                });
        });
}

void SlipExports::EndRace()
{
    if (GameManager* race = world ? world->FindObjectOfType<GameManager>() : nullptr)
        race->EndTiming();
}

void SlipExports::Export(const SlipEntry& entry)
{
    if (slipsFile)
    {
        const std::string line = SlipJsonLine(entry) + "\n";
        std::fwrite(line.data(), 1, line.size(), slipsFile);
        std::fflush(slipsFile);
    }
    // A replayed race is no new race: it leaves nothing in the data directory.
    if (dataDir.empty())
        return;
    const std::vector<std::string> files = FilesIn(dataDir);
    std::string error;
    if (!AppendWholeLines(files[0], SlipCsvHeader(), SlipCsvLine(entry), error))
        LogWarning("the time slip was not added to slips.csv: " + error);
    if (!WriteFileAtomically(files[1], TelemetryCsv(*entry.playerRun, *entry.opponentRun), error))
        LogWarning("the last race's telemetry was not written: " + error);
}
