#pragma once
// The time slip as the slip screen prints it: one row a line, the label and each car's figure,
// worked out from the race's TimeSlip. Pure functions: the race controller passes the slip, the
// names the results show, the player's new bests and the unit the player chose.
//
// Rows come in a slip's order: reaction time, the standard marks the strip reaches (60 ft, 330 ft,
// 1/8 mile with its trap speed, 1000 ft, 1/4 mile with its trap speed), the finish's ET and trap
// speed, then top gear, perfect shifts and nitro. Times carry three decimals, trap speeds two in
// mph and one in km/h. A car still on the strip shows the marks it has passed, a dash for the rest.

#include "data/TimeSlip.h"

#include <string>
#include <vector>

struct SlipRow
{
    std::string label;
    std::string player;
    std::string opponent;
    bool playerNewBest = false;   // the player's figure beat the player's best
};

struct SlipSheet
{
    std::string title;   // "Time slip - 1/4 mile"
    std::vector<SlipRow> rows;
    std::string margin;   // the margin of victory, time and distance, and who won
    std::string strip;    // the strip's name and length
};

inline constexpr const char* kNewBest = "New best";
inline constexpr const char* kNoFigure = "-";

// A speed in the chosen unit, as slips print it: "110.23" mph, "177.4" km/h.
std::string SlipSpeed(float kmh, bool mph);
// "km/h" or "mph".
std::string SpeedUnitName(bool mph);
// A place on the strip in the chosen unit's length: "250 m" with km/h, "820 ft" with mph.
std::string SlipDistance(float metres, bool mph);
// A mark's name by its distance in feet: "60 ft", "330 ft", "1/8 mile", "1000 ft", "1/4 mile".
std::string MarkName(float feet);

// What a car still on the strip has timed so far: its reaction time once it moved, and the
// standard marks short of finishMetres it has passed (not the finish). A finished car's slip is
// the race's own (TimeCar), as it stands.
CarSlip SlipSoFar(const RunRecord& run, float finishMetres);

// The three columns of the printed slip, a line a row under a heading line (the labels' heading is
// empty): the player's figures that beat a best carry the green kNewBestTag before them.
struct SlipColumns
{
    std::string labels;
    std::string player;
    std::string opponent;
};
extern const std::string kNewBestTag;
SlipColumns ColumnsOf(const SlipSheet& sheet, const std::string& playerHeading,
                      const std::string& opponentHeading);

SlipSheet MakeSlipSheet(const TimeSlip& slip, const NewBests& bests, bool mph, const std::string& playerName,
                        const std::string& opponentName);
