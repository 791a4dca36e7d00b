/*
 * Turns a race's TimeSlip into the printed slip's text. Small formatters make the cells,
 * MakeSlipSheet gathers them into rows with a title, a margin and a strip line, and ColumnsOf
 * joins the rows into three columns with matching lines. SlipSoFar works a step earlier: from the
 * samples of a car still running it fills a CarSlip with the marks passed, so they can be printed
 * beside the other car's. Figures stay metric until a cell is written, and no call leaves state
 * behind for the next.
 */
#include "ui/SlipSheet.h"

#include "data/SpeedUnits.h"

#include <cmath>
#include <cstdio>

// Built at program start, so another file's static initialiser must not read it. The two trailing
// spaces part the tag from the figure that follows it.
const std::string kNewBestTag = std::string("<color=#00FF21FF>") + kNewBest + "</color>  ";

namespace
{
std::string Fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Finds the same mark on the other car's slip. A mark with a distance in feet must match exactly,
// which works while both cars' marks come from the same constants; one with feet of 0 is matched
// by metres, within half a metre. The pointer leads into car.marks and lasts only as long as that
// list is unchanged.
const MarkTime* MarkAt(const CarSlip& car, float feet, float metres)
{
    for (const MarkTime& mark : car.marks)
        if ((feet > 0.0f && mark.feet == feet) || (feet == 0.0f && std::fabs(mark.metres - metres) < 0.5f))
            return &mark;
    return nullptr;
}

std::string MarkCell(const CarSlip& car, float feet, float metres)
{
    const MarkTime* mark = MarkAt(car, feet, metres);
    return mark ? SlipSeconds(mark->et) : kNoFigure;
}

std::string SpeedCell(const std::optional<float>& kmh, bool mph)
{
    return kmh ? SlipSpeed(*kmh, mph) : kNoFigure;
}

std::string NitroCell(const CarSlip& car, bool mph)
{
    return car.nitroMetres ? "at " + SlipDistance(*car.nitroMetres, mph) : "no nitro";
}

// marginSeconds has three cases: exactly 0.0 is a dead heat and names no winner, empty means the
// other car has no time yet so only the distance is given, and any other value prints both.
std::string MarginText(const TimeSlip& slip, bool mph, const std::string& playerName,
                       const std::string& opponentName)
{
    if (slip.marginSeconds && *slip.marginSeconds == 0.0)
        return "Dead heat";
    const std::string winner = "\nWinner: " + (slip.playerWon ? playerName : opponentName);
    const std::string distance = SlipDistance(slip.marginMetres, mph);
    if (!slip.marginSeconds)
        return "Margin of victory: " + distance + " (the other car is still running)" + winner;
    return "Margin of victory: " + SlipSeconds(*slip.marginSeconds) + " s, " + distance + winner;
}
}   // namespace

std::string SlipSpeed(float kmh, bool mph)
{
    return mph ? Fixed(kmh / kKmPerMile, 2) : Fixed(kmh, 1);
}

std::string SpeedUnitName(bool mph)
{
    return mph ? "mph" : "km/h";
}

std::string SlipDistance(float metres, bool mph)
{
    // Feet are rounded to whole numbers: 250 m is 820.2 ft and prints as "820 ft". Metres keep one
    // decimal below 100, so 60.5 gives "60.5 m".
    if (mph)
        return std::to_string(long(std::lround(metres / kMetresPerFoot))) + " ft";
    return Fixed(metres, metres < 100.0f ? 1 : 0) + " m";
}

std::string MarkName(float feet)
{
    if (feet == 660.0f)
        return "1/8 mile";
    if (feet == 1320.0f)
        return "1/4 mile";
    return std::to_string(int(std::lround(feet))) + " ft";
}

CarSlip SlipSoFar(const RunRecord& run, float finishMetres)
{
    // The race's own timing gives the gears, shifts and nitro of any run, and all of a finished one.
    CarSlip slip = TimeCar(run, finishMetres);
    // A finished slip is returned as it is, and so is that of a car that has not moved, since
    // there is no start to count from.
    const std::optional<double> moved = FirstMoveTime(run.samples);
    if (slip.finished || !moved)
        return slip;
    slip.reaction = *moved;
    // Stopping at the first mark not crossed relies on kMarkFeet rising in distance.
    for (float feet : kMarkFeet)
    {
        const float metres = feet * kMetresPerFoot;
        const std::optional<double> crossed = CrossingTime(run.samples, metres);
        // The centimetre of slack keeps a mark lying at the finish off the list despite rounding
        // in the conversion from feet.
        if (metres >= finishMetres - 0.01f || !crossed)
            break;
        // Elapsed time counts from the car's first movement: moving at 0.4 s and crossing at 2.6 s
        // gives 2.2 s.
        slip.marks.push_back({feet, metres, *crossed - *moved});
        if (feet == 660.0f)
            slip.trapKmh660 = TrapSpeedKmh(run.samples, metres);
        else if (feet == 1320.0f)
            slip.trapKmh1320 = TrapSpeedKmh(run.samples, metres);
    }
    return slip;
}

SlipSheet MakeSlipSheet(const TimeSlip& slip, const NewBests& bests, bool mph, const std::string& playerName,
                        const std::string& opponentName)
{
    const CarSlip& p = slip.player;
    const CarSlip& o = slip.opponent;
    const std::string unit = SpeedUnitName(mph);
    const std::string strip = StripName(slip.finishMetres);

    SlipSheet sheet;
    sheet.title = "Time slip - " + strip;
    sheet.rows.push_back({"Reaction time", SlipSeconds(p.reaction), SlipSeconds(o.reaction), bests.reaction});
    // The marks short of the finish (the player's slip lists them; the opponent's may not have
    // reached them yet), then the finish.
    for (const MarkTime& mark : p.marks)
    {
        // The player's last mark is taken as the finish, which gets its own rows below. The test
        // compares addresses, so the loop must go by reference; a copy would never match.
        const bool finish = &mark == &p.marks.back();
        if (finish)
            break;
        sheet.rows.push_back(
            {MarkName(mark.feet), SlipSeconds(mark.et), MarkCell(o, mark.feet, mark.metres)});
        if (mark.feet == 660.0f)
            sheet.rows.push_back(
                {"1/8 mile " + unit, SpeedCell(p.trapKmh660, mph), SpeedCell(o.trapKmh660, mph)});
        else if (mark.feet == 1320.0f)
            sheet.rows.push_back(
                {"1/4 mile " + unit, SpeedCell(p.trapKmh1320, mph), SpeedCell(o.trapKmh1320, mph)});
    }
    // The player's ET and trap speed are printed unconditionally, so the slip is meant for a
    // player who has finished; the opponent's wait for its finished flag.
    sheet.rows.push_back(
        {strip + " ET", SlipSeconds(p.et), o.finished ? SlipSeconds(o.et) : kNoFigure, bests.et});
    sheet.rows.push_back({strip + " " + unit, SlipSpeed(p.trapKmh, mph),
                          o.finished ? SlipSpeed(o.trapKmh, mph) : kNoFigure, bests.trap});
    sheet.rows.push_back({"Top gear", std::to_string(p.topGear), std::to_string(o.topGear)});
    sheet.rows.push_back(
        {"Perfect shifts", std::to_string(p.perfectShifts), std::to_string(o.perfectShifts)});
    sheet.rows.push_back({"Nitro", NitroCell(p, mph), NitroCell(o, mph)});
    sheet.margin = MarginText(slip, mph, playerName, opponentName);
    sheet.strip = "Strip: " + strip + " (" + Fixed(slip.finishMetres, 1) + " m)";
    return sheet;
}

SlipColumns ColumnsOf(const SlipSheet& sheet, const std::string& playerHeading,
                      const std::string& opponentHeading)
{
    SlipColumns columns{"", playerHeading, opponentHeading};
    for (const SlipRow& row : sheet.rows)
    {
        // Each row adds one line break to all three columns, even for a dash, so the lines stay
        // level across the screen. A line break inside a cell would shift the rest of its column.
        columns.labels += "\n" + row.label;
        columns.player += "\n" + (row.playerNewBest ? kNewBestTag + row.player : row.player);
        columns.opponent += "\n" + row.opponent;
    }
    return columns;
}
