// What a timed race leaves behind: the JSON line of --slips, the row of slips.csv and the
// telemetry of last-race.csv, from a slip worked out by hand and from races the game plays.

#include "app/SlipExports.h"
#include "data/SpeedUnits.h"
#include "support/GameScratch.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
// The fields of a CSV line, with RFC 4180 quotes undone.
std::vector<std::string> CsvFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"')
            fields.back() += '"', ++i;
        else if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// A race on the 1/8 mile: the player finished and won, the opponent had not arrived.
SlipEntry EighthMileEntry()
{
    SlipEntry entry;
    entry.race = 3;
    entry.scene = "Race3";
    entry.playerCar = "dust,\"runner\"";   // content may hold what CSV must quote
    entry.opponentCar = "rival";
    TimeSlip& slip = entry.slip;
    slip.finishMetres = 660.0f * kMetresPerFoot;
    slip.playerWon = true;
    slip.marginMetres = 12.3456f;
    CarSlip& p = slip.player;
    p.finished = true;
    p.reaction = 0.41249;
    p.marks = {{60.0f, 18.288f, 2.0004}, {330.0f, 100.584f, 5.5556}, {660.0f, 201.168f, 8.12345}};
    p.et = 8.12345;
    p.elapsed = 8.53594;
    p.trapKmh660 = 138.2f;
    p.trapKmh = 138.2f;
    p.topGear = 4;
    p.perfectShifts = 3;
    p.nitroMetres = 120.04f;
    slip.opponent.topGear = 3;
    return entry;
}
}   // namespace

TEST(SlipExports, TheJsonLineHasEveryFieldRoundedAsPrintedAndNullBeyondTheFinish)
{
    const std::string line = SlipJsonLine(EighthMileEntry());
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const json j = json::parse(line);
    EXPECT_EQ(j["race"], 3);
    EXPECT_EQ(j["scene"], "Race3");
    EXPECT_EQ(j["distance_m"], 201.2);
    EXPECT_EQ(j["strip"], "1/8 mile");
    EXPECT_EQ(j["result"], "Victory");
    EXPECT_TRUE(j["margin_s"].is_null()) << "the opponent has no time to measure a margin by";
    EXPECT_EQ(j["margin_m"], 12.35);

    const json& p = j["player"];
    EXPECT_EQ(p["car"], "dust,\"runner\"");
    EXPECT_EQ(p["rt"], 0.412);
    EXPECT_EQ(p["t60"], 2.0);
    EXPECT_EQ(p["t330"], 5.556);
    EXPECT_EQ(p["t660"], 8.123);
    EXPECT_EQ(p["et"], 8.123);
    EXPECT_EQ(p["mph660"], 85.87);   // 138.2 km/h
    EXPECT_EQ(p["trap_mph"], p["mph660"]);
    EXPECT_EQ(p["elapsed"], 8.536);
    EXPECT_EQ(p["top_gear"], 4);
    EXPECT_EQ(p["perfect_shifts"], 3);
    EXPECT_EQ(p["nitro_at_m"], 120.0);
    for (const char* beyond : {"t1000", "t1320", "mph1320"})
        EXPECT_TRUE(p[beyond].is_null()) << beyond;

    const json& o = j["opponent"];
    EXPECT_FALSE(o["finished"]);
    for (const char* none : {"rt", "t60", "et", "trap_mph", "nitro_at_m"})
        EXPECT_TRUE(o[none].is_null()) << none;
    EXPECT_EQ(o["top_gear"], 3);
}

TEST(SlipExports, TheCsvRowMatchesTheHeaderAndTheJson)
{
    const SlipEntry entry = EighthMileEntry();
    const std::vector<std::string> header = CsvFields(Lines(SlipCsvHeader()).at(0));
    const std::string row = SlipCsvLine(entry);
    ASSERT_EQ(row.back(), '\n');
    ASSERT_EQ(Lines(row).size(), 1u);
    const std::vector<std::string> fields = CsvFields(Lines(row).at(0));
    ASSERT_EQ(fields.size(), header.size());

    // Every field of the JSON is a column, the same figure or empty where the JSON has null.
    const json j = json::parse(SlipJsonLine(entry));
    const auto cell = [&](const std::string& name)
    {
        return fields[size_t(std::find(header.begin(), header.end(), name) - header.begin())];
    };
    for (const auto& [key, value] : j.items())
    {
        if (!value.is_object())
        {
            EXPECT_EQ(cell(key), value.is_string() ? value.get<std::string>()
                                 : value.is_null() ? ""
                                                   : value.dump())
                << key;
        }
    }
    for (const char* side : {"player", "opponent"})
        for (const auto& [key, value] : j[side].items())
        {
            const std::string column = std::string(side) + "_" + key;
            ASSERT_NE(std::find(header.begin(), header.end(), column), header.end()) << column;
            const std::string expected = value.is_string()    ? value.get<std::string>()
                                         : value.is_null()    ? ""
                                         : value.is_boolean() ? (value.get<bool>() ? "1" : "0")
                                                              : value.dump();
            EXPECT_EQ(cell(column), expected) << column;
        }
}

TEST(SlipExports, TelemetryHasARowPerStepOfEachCar)
{
    RunRecord player, opponent;
    player.samples = {{0.0, 0.0f, 0.0f, 0.5f, 1, false}, {0.02, 0.5f, 40.25f, 0.75f, 2, true}};
    opponent.samples = {{0.0, 0.0f, 0.0f, 0.0f, 1, false}};
    EXPECT_EQ(TelemetryCsv(player, opponent), "time_s,car,distance_m,speed_kmh,rpm,gear,nitro\n"
                                              "0.0000,player,0.000,0.00,4000,1,0\n"
                                              "0.0200,player,0.500,40.25,6000,2,1\n"
                                              "0.0000,opponent,0.000,0.00,0,1,0\n");
}

// The game's own races: a JSON line per timed race on --slips, the same races in slips.csv (kept
// across runs, one header), the last race's telemetry, and the results rows' times the slip's.
// Started on each strip in turn.
TEST(SlipExports, RacesThePlayerRunsAreExportedOnEveryStrip)
{
    const GameScratch game;
    const fs::path slips = game.root / "slips.jsonl";
    int racesRun = 0;
    for (const std::string scene : {"Race1", "Race2", "Race3"})
    {
        const ProcessResult r = game.Run(
            {"--autoplay", "--races", "2", "--seed", "7", "--scene", scene, "--slips", slips.string()},
            scene);
        ASSERT_EQ(r.status, 0) << r.err;
        racesRun += 2;
        const std::vector<std::string> lines = Lines(ReadFile(slips));
        ASSERT_EQ(lines.size(), 2u) << scene;

        // The results rows print the slip's elapsed times.
        std::vector<std::string> rowTimes;
        const std::regex row("firstPlayerStats: ([^|;]*) \\|  Time - ([0-9.]+)");
        for (std::sregex_iterator it(r.err.begin(), r.err.end(), row), end; it != end; ++it)
            rowTimes.push_back((*it)[2]);
        ASSERT_EQ(rowTimes.size(), 2u) << r.err;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const json j = json::parse(lines[i]);
            EXPECT_EQ(j["race"], int(i) + 1);
            // The first race is on the scene asked for; the garage may send the next elsewhere.
            if (i == 0)
            {
                EXPECT_EQ(j["scene"], scene);
            }
            const json& winner = j["result"] == "Victory" ? j["player"] : j["opponent"];
            ASSERT_TRUE(winner["finished"]) << lines[i];
            char shown[32];
            std::snprintf(shown, sizeof shown, "%.3f", winner["elapsed"].get<double>());
            EXPECT_EQ(rowTimes[i], shown) << lines[i];
            EXPECT_TRUE(j["player"]["et"].is_number()) << lines[i];
            // The up-shifts in time order, the last into the top gear.
            const json& shifts = j["player"]["shifts"];
            ASSERT_FALSE(shifts.empty()) << lines[i];
            for (size_t s = 1; s < shifts.size(); ++s)
                EXPECT_LT(shifts[s - 1]["t"].get<double>(), shifts[s]["t"].get<double>()) << lines[i];
            EXPECT_EQ(shifts.back()["to"], j["player"]["top_gear"]) << lines[i];
        }
    }

    const std::vector<std::string> csv = Lines(ReadFile(game.Data() / "slips.csv"));
    ASSERT_EQ(csv.size(), size_t(racesRun) + 1) << "one header and a row per race, across runs";
    EXPECT_EQ(csv[0] + "\n", SlipCsvHeader());
    const std::vector<std::string> telemetry = Lines(ReadFile(game.Data() / "last-race.csv"));
    ASSERT_GT(telemetry.size(), 100u);
    EXPECT_EQ(telemetry[0], "time_s,car,distance_m,speed_kmh,rpm,gear,nitro");
    EXPECT_TRUE(Contains(ReadFile(game.Data() / "last-race.csv"), ",opponent,"));
}
