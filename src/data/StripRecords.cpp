#include "data/StripRecords.h"

#include "data/SpeedUnits.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <tuple>

using json = nlohmann::json;

namespace
{
// A car's records are a few short entries; anything much longer was not written by the game.
constexpr size_t kMaxRecordsText = 64 * 1024;

constexpr const char* kEt = "et";
constexpr const char* kTrapKmh = "trap_kmh";
constexpr const char* kReaction = "rt";

// Rounded the way printf prints it, so the kept figure is the printed one to the last digit.
double RoundAsPrinted(double value, const char* format)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return std::strtod(text, nullptr);
}

// Keeps `candidate` when it is strictly better than `best` (or there is no best yet).
bool Improve(std::optional<double>& best, double candidate, bool lowerIsBetter)
{
    if (best && (lowerIsBetter ? candidate >= *best : candidate <= *best))
        return false;
    best = candidate;
    return true;
}

std::string Quoted(const std::string& text)
{
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// One figure of an entry: absent when the entry has none, or when it is no number a run gives.
std::optional<double> ReadFigure(const json& entry, const char* field, bool zeroAllowed,
                                 double (*round)(double), const std::string& strip,
                                 std::vector<std::string>& problems)
{
    const auto found = entry.find(field);
    if (found == entry.end())
        return std::nullopt;
    const bool number = found->is_number();
    const double value = number ? found->get<double>() : 0.0;
    if (!number || !std::isfinite(value) || value < 0.0 || (value == 0.0 && !zeroAllowed))
    {
        problems.push_back("the " + std::string(field) + " of " + Quoted(strip) + " is " +
                           found->dump(-1, ' ', false, json::error_handler_t::replace) +
                           ", not a figure a run gives; it is left out");
        return std::nullopt;
    }
    return round(value);
}

// Where a strip of this name finishes, for ordering; none for a name StripName does not give.
std::optional<float> StripMetres(const std::string& name)
{
    // The marks of a slip, then the longer strips StripName names.
    std::vector<float> feet(std::begin(kMarkFeet), std::end(kMarkFeet));
    feet.insert(feet.end(), {2640.0f, 5280.0f});
    for (float f : feet)
        if (StripName(f * kMetresPerFoot) == name)
            return f * kMetresPerFoot;
    char* end = nullptr;
    const long metres = std::strtol(name.c_str(), &end, 10);
    if (end != name.c_str() && std::string(end) == " m" && metres > 0 && StripName(float(metres)) == name)
        return float(metres);
    return std::nullopt;
}
}   // namespace

double RecordSeconds(double seconds)
{
    return RoundAsPrinted(seconds, "%.3f");
}

double RecordKmh(double kmh)
{
    return RoundAsPrinted(kmh, "%.1f");
}

KeptBests KeepBests(const StripRecord& old, const CarSlip& run, bool timed)
{
    KeptBests kept{old, {}};
    if (!timed || !run.finished)
        return kept;
    kept.beaten.et = Improve(kept.record.et, RecordSeconds(run.et), true);
    kept.beaten.reaction = Improve(kept.record.reaction, RecordSeconds(run.reaction), true);
    // A run too short for a trap has no trap speed (the slip shows 0): it sets none.
    if (const double trap = RecordKmh(run.trapKmh); trap > 0.0)
        kept.beaten.trap = Improve(kept.record.trapKmh, trap, false);
    return kept;
}

CarRecords ParseCarRecords(const std::string& text, std::vector<std::string>& problems)
{
    CarRecords records;
    if (text.empty())
        return records;
    if (text.size() > kMaxRecordsText)
    {
        problems.push_back("the records are " + std::to_string(text.size()) + " bytes long, more than " +
                           std::to_string(kMaxRecordsText) + "; they are read as none");
        return records;
    }
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object())
    {
        problems.push_back(doc.is_discarded() ? "the records are not JSON; they are read as none"
                                              : "the records are not a JSON object; they are read as none");
        return records;
    }
    for (const auto& [strip, entry] : doc.items())
    {
        if (!entry.is_object())
        {
            problems.push_back("the record of " + Quoted(strip) + " is not a JSON object; it is left out");
            continue;
        }
        StripRecord record;
        record.et = ReadFigure(entry, kEt, false, RecordSeconds, strip, problems);
        record.trapKmh = ReadFigure(entry, kTrapKmh, false, RecordKmh, strip, problems);
        record.reaction = ReadFigure(entry, kReaction, true, RecordSeconds, strip, problems);
        if (record.et || record.trapKmh || record.reaction)
            records.emplace(strip, record);
    }
    return records;
}

std::string CarRecordsJson(const CarRecords& records)
{
    json doc = json::object();
    for (const auto& [strip, record] : records)
    {
        json entry = json::object();
        if (record.et)
            entry[kEt] = *record.et;
        if (record.trapKmh)
            entry[kTrapKmh] = *record.trapKmh;
        if (record.reaction)
            entry[kReaction] = *record.reaction;
        doc[strip] = entry;
    }
    // A strip name from a hand-edited file may hold bytes that are not UTF-8: kept readable.
    return doc.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::vector<std::string> StripsByLength(const std::vector<const CarRecords*>& records)
{
    std::vector<std::string> strips;
    for (const CarRecords* car : records)
        if (car)
            for (const auto& entry : *car)
                if (std::find(strips.begin(), strips.end(), entry.first) == strips.end())
                    strips.push_back(entry.first);
    const auto key = [](const std::string& name)
    {
        const std::optional<float> metres = StripMetres(name);
        return std::make_tuple(!metres, metres.value_or(0.0f), name);
    };
    std::sort(strips.begin(), strips.end(),
              [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
    return strips;
}
