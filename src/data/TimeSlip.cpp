/*
 * Turns two sampled runs into one slip. TimeRace times each car with TimeCar, which rests on two
 * searches of the samples, the first move and the distance crossings, and then compares the cars
 * by elapsed time. The searches take the first sample that meets a condition and interpolate back
 * to the one before, so samples must be in time order. Nothing is kept between calls.
 */
#include "data/TimeSlip.h"

#include "data/SpeedUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace
{
// The second of the two samples around the first time the run reaches metres, or end.
std::vector<RunSample>::const_iterator FirstAtOrPast(const std::vector<RunSample>& samples, float metres)
{
    return std::find_if(samples.begin(), samples.end(), [metres](const RunSample& s) { return s.metres >= metres; });
}

double Between(double a, double b, double fraction)
{
    return a + (b - a) * fraction;
}
}   // namespace

std::optional<double> CrossingTime(const std::vector<RunSample>& samples, float metres)
{
    const auto at = FirstAtOrPast(samples, metres);
    if (at == samples.end())
        return std::nullopt;
    // With no earlier sample to interpolate from, a run that begins at or past the distance takes
    // its first sample's time.
    if (at == samples.begin())
        return at->time;
    const RunSample& before = *std::prev(at);
    // The sample before is short of the distance and this one is not, so the divisor is above
    // zero. From 10 m at 1.0 s to 14 m at 1.2 s, 11 m gives a fraction of 0.25 and a time of 1.05
    // s.
    const double fraction = double(metres - before.metres) / double(at->metres - before.metres);
    return Between(before.time, at->time, fraction);
}

float DistanceAt(const std::vector<RunSample>& samples, double time)
{
    if (samples.empty())
        return 0.0f;
    const auto after =
        std::find_if(samples.begin(), samples.end(), [time](const RunSample& s) { return s.time >= time; });
    if (after == samples.end())
        return samples.back().metres;
    if (after == samples.begin())
        return after->metres;
    const RunSample& before = *std::prev(after);
    const double fraction = (time - before.time) / (after->time - before.time);
    return float(Between(before.metres, after->metres, fraction));
}

std::optional<double> FirstMoveTime(const std::vector<RunSample>& samples)
{
    if (samples.empty())
        return std::nullopt;
    const float start = samples.front().metres;
    // Movement seen in a sample happened during the step that ends there, so the previous sample's
    // time is returned: 0 m at 0.00 s and 0.02 s, then 0.1 m at 0.04 s, gives 0.02 s.
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i].metres > start)
            return samples[i - 1].time;
    return std::nullopt;
}

std::optional<float> TrapSpeedKmh(const std::vector<RunSample>& samples, float markMetres)
{
    const float trapMetres = kTrapFeet * kMetresPerFoot;
    const std::optional<double> end = CrossingTime(samples, markMetres);
    const std::optional<double> start = CrossingTime(samples, std::max(0.0f, markMetres - trapMetres));
    if (!end || !start || *end <= *start)
        return std::nullopt;
    // A mark nearer than 66 ft has its trap start held at the line, so only the mark's own
    // distance is covered. Otherwise 20.1168 m in 0.4 s gives about 181 km/h.
    const float covered = std::min(trapMetres, markMetres);
    return float(double(covered) / (*end - *start) * 3.6);
}

CarSlip TimeCar(const RunRecord& run, float finishMetres)
{
    CarSlip slip;
    for (const ShiftEvent& shift : run.shifts)
    {
        slip.topGear = std::max(slip.topGear, shift.toGear);
        slip.perfectShifts += shift.perfect ? 1 : 0;
    }
    slip.nitroMetres = run.nitroMetres;
    const std::optional<double> moved = FirstMoveTime(run.samples);
    const std::optional<double> finish = CrossingTime(run.samples, finishMetres);
    // An unfinished run still reports its gears, perfect shifts and nitro, but no times or marks.
    if (!moved || !finish)
        return slip;

    slip.finished = true;
    slip.reaction = *moved;
    slip.elapsed = *finish;
    slip.et = *finish - *moved;
    for (float feet : kMarkFeet)
    {
        const float metres = feet * kMetresPerFoot;
        if (metres >= finishMetres - 0.01f)
            break;   // a mark at the finish is the finish
        // The finish was reached and this mark is short of it, so the crossing exists and can be
        // dereferenced. Breaking out above relies on kMarkFeet ascending.
        slip.marks.push_back({feet, metres, *CrossingTime(run.samples, metres) - *moved});
    }
    // The finish is a mark of its own; at a standard distance it carries that mark's name.
    MarkTime finishMark{0.0f, finishMetres, slip.et};
    for (float feet : kMarkFeet)
        if (std::fabs(feet * kMetresPerFoot - finishMetres) < 1.0f)
            finishMark.feet = feet;
    slip.marks.push_back(finishMark);
    for (const MarkTime& mark : slip.marks)
    {
        if (mark.feet == 660.0f)
            slip.trapKmh660 = TrapSpeedKmh(run.samples, mark.metres);
        else if (mark.feet == 1320.0f)
            slip.trapKmh1320 = TrapSpeedKmh(run.samples, mark.metres);
    }
    // Zero stands for a trap speed that could not be measured.
    slip.trapKmh = TrapSpeedKmh(run.samples, finishMetres).value_or(0.0f);
    return slip;
}

TimeSlip TimeRace(const RunRecord& player, float playerFinishMetres, const RunRecord& opponent,
                  float opponentFinishMetres)
{
    TimeSlip slip;
    slip.finishMetres = playerFinishMetres;
    slip.player = TimeCar(player, playerFinishMetres);
    slip.opponent = TimeCar(opponent, opponentFinishMetres);
    // Elapsed time includes the reaction, so a slower ET can win: 0.3 s + 12.4 s beats 0.6 s +
    // 12.2 s.
    slip.playerWon = slip.player.finished && (!slip.opponent.finished || slip.player.elapsed <= slip.opponent.elapsed);
    const CarSlip& winner = slip.playerWon ? slip.player : slip.opponent;
    const RunRecord& loserRun = slip.playerWon ? opponent : player;
    const CarSlip& loser = slip.playerWon ? slip.opponent : slip.player;
    const float loserFinish = slip.playerWon ? opponentFinishMetres : playerFinishMetres;
    if (winner.finished)
    {
        // Clamped because a loser that ties, or has a sample past its line, would otherwise give a
        // negative gap. If neither car finished, both margins keep their defaults.
        slip.marginMetres = std::max(0.0f, loserFinish - DistanceAt(loserRun.samples, winner.elapsed));
        if (loser.finished)
            slip.marginSeconds = loser.elapsed - winner.elapsed;
    }
    return slip;
}

std::string StripName(float metres)
{
    const struct
    {
        float metres;
        const char* name;
    } standard[] = {
        {660.0f * kMetresPerFoot, "1/8 mile"},
        {1000.0f * kMetresPerFoot, "1000 ft"},
        {1320.0f * kMetresPerFoot, "1/4 mile"},
        {2640.0f * kMetresPerFoot, "1/2 mile"},
        {5280.0f * kMetresPerFoot, "1 mile"},
    };
    for (const auto& s : standard)
        if (std::fabs(metres - s.metres) < 1.0f)
            return s.name;
    return std::to_string(int(std::lround(metres))) + " m";
}

std::string SlipSeconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}
