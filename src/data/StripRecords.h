#pragma once
// The player's bests, per car and strip: the lowest ET, the highest trap speed and the lowest
// reaction time. Pure functions of plain records; the race reads a car's records from the store,
// asks KeepBests at the player's finish and writes what comes back, and the profile lists them.
//
// A car's records are saved under one key (SaveKeys::CarRecordsKey) as one JSON object keyed by the
// strip's name (StripName), so every record of a car lands in a single write, whole or not at all:
//   {"1/4 mile": {"et": 12.345, "trap_kmh": 180.2, "rt": 0.412}, "1/8 mile": {...}}
// Times are kept to the thousandth and the trap speed to the tenth of a km/h, as the slip prints
// them: a record reads back exactly as it was shown, and only a better printed figure beats it.

#include "data/TimeSlip.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// One car's bests on one strip; a figure the player has not set yet is absent.
struct StripRecord
{
    std::optional<double> et;         // seconds from the first move to the finish
    std::optional<double> trapKmh;    // over the last 66 ft before the finish
    std::optional<double> reaction;   // seconds from the start signal to the first move
    bool operator==(const StripRecord&) const = default;
};

// A car's records by strip name.
using CarRecords = std::map<std::string, StripRecord>;

struct KeptBests
{
    StripRecord record;   // the bests after the run
    NewBests beaten;      // which figures the run set (a first figure on a strip counts)
};

// The bests after a run: each figure is replaced only by a strictly better one, once rounded as
// the slip prints it. A run that did not finish, or a race that was not timed, changes nothing.
KeptBests KeepBests(const StripRecord& old, const CarSlip& run, bool timed);

// The figures as they are kept and shown: seconds to 0.001, km/h to 0.1.
double RecordSeconds(double seconds);
double RecordKmh(double kmh);

// A stored value read back. Damaged or hand-edited parts never stop the game: text that is no JSON
// object reads as no records, an entry that is no object as no record on that strip, and a figure
// that is not a positive finite number (zero allowed for the reaction) as absent. Each such part
// adds a line to `problems`; figures off the kept precision are rounded to it.
CarRecords ParseCarRecords(const std::string& text, std::vector<std::string>& problems);
// The stored value: one object, strips in name order, absent figures left out.
std::string CarRecordsJson(const CarRecords& records);

// The strips named in some car's records, shortest first (a name StripName never gives last, by
// name): the order in which the profile lists them.
std::vector<std::string> StripsByLength(const std::vector<const CarRecords*>& records);
