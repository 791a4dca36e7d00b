#pragma once
// What a timed race leaves for designers and tools: a JSON line per race on --slips, a row per
// race in slips.csv, and the last race's telemetry in last-race.csv (both in the data directory).
// The formats are pure functions of the slip; SlipExports is the adapter that hears each race's
// end (GameManager::raceTimedEvent) and writes them.

#include "data/TimeSlip.h"

#include <cstdio>
#include <string>
#include <vector>

class World;

// One timed race as the exports describe it.
struct SlipEntry
{
    int race = 1;   // counted from 1 in this run
    std::string scene;
    std::string playerCar;   // car ids
    std::string opponentCar;
    TimeSlip slip;
    // The runs the slip was worked out from, for the shifts and the telemetry; none in a slip
    // made by hand.
    const RunRecord* playerRun = nullptr;
    const RunRecord* opponentRun = nullptr;
};

// One JSON object on one line (no newline): the race, the strip, the result, the margin, and each
// car's reaction time, mark times, trap speeds, top gear, perfect shifts and where nitro fired.
// Marks beyond the strip's finish, and those of a car that has not finished, are null. With the
// runs, each car's up-shifts too.
std::string SlipJsonLine(const SlipEntry& entry);

// slips.csv: the header line and one line for a race, the same fields as the JSON, empty where
// the JSON has null.
std::string SlipCsvHeader();
std::string SlipCsvLine(const SlipEntry& entry);

// last-race.csv: a header and a row per physics step of each car.
std::string TelemetryCsv(const RunRecord& player, const RunRecord& opponent);

class SlipExports
{
public:
    // slipsPath: "" for no JSON lines, "-" for stdout, else a file (emptied when opened). dataDir:
    // "" for no CSV files (a replay).
    SlipExports(std::string slipsPath, std::string dataDir);
    ~SlipExports();
    SlipExports(const SlipExports&) = delete;
    SlipExports& operator=(const SlipExports&) = delete;

    // The files the game writes beside its progress, which --slips must not name.
    static std::vector<std::string> FilesIn(const std::string& dataDir);
    // Opens the --slips file; false with `error` set when it cannot be written.
    bool Open(std::string& error);
    // Listens to every race scene the world loads.
    void Install(World& world);
    // Ends the timing of a race still on the strip, so the run's last race is exported before
    // the game closes.
    void EndRace();

private:
    void Export(const SlipEntry& entry);

    World* world = nullptr;
    std::string slipsPath;
    std::string dataDir;
    std::FILE* slipsFile = nullptr;
    int races = 0;
};
