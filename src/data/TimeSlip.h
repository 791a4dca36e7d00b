#pragma once
// A race timed the way a drag strip times it, worked out from each car's run as it was sampled
// at every physics step: the reaction time, the time at each mark, the trap speeds, the winner
// and the margin. Pure functions of plain records: the cars record their runs, the race asks for
// the slip at the finish, and the results, the slip screen and the exports show what comes out.
//
// Times count from the start signal, the frame in which the countdown shows "GO!". A car's run
// starts with a sample at that instant; each physics step adds one at its end. Between two samples
// the car is taken to have moved at an even pace, so a crossing is placed inside the step in which
// it happened, never on a step's or a frame's edge: two cars share a time only when they truly tie.

#include <optional>
#include <string>
#include <vector>

// One moment of a run.
struct RunSample
{
    double time = 0.0;      // seconds since the start signal
    float metres = 0.0f;    // travelled from the start line along the strip
    float kmh = 0.0f;       // the speed the readout shows once the car has left the line, 0 before
    float revs = 0.0f;      // the tachometer: 0 at rest, 1 at the gear's limit
    int gear = 1;
    bool nitro = false;
};

struct ShiftEvent
{
    double time = 0.0;
    int toGear = 1;
    bool perfect = false;
};

// What a car records of its race.
struct RunRecord
{
    std::vector<RunSample> samples;   // in time order, the first at the start signal
    std::vector<ShiftEvent> shifts;   // up-shifts, in order
    std::optional<double> nitroTime;  // when nitro first burned
    std::optional<float> nitroMetres; // and where
};

// The marks of a slip, in feet as a strip names them: 60 ft, 330 ft, 1/8 mile, 1000 ft, 1/4 mile.
inline constexpr float kMarkFeet[] = {60.0f, 330.0f, 660.0f, 1000.0f, 1320.0f};
// Trap speed is taken over the last 66 ft before a mark.
inline constexpr float kTrapFeet = 66.0f;
// The tachometer's face reads 0 to 8 thousand revs from rest to the gear's limit.
inline constexpr float kRpmAtFullRevs = 8000.0f;

struct MarkTime
{
    float feet = 0.0f;     // the standard mark; 0 for a finish at no standard distance
    float metres = 0.0f;
    double et = 0.0;       // from the car's first move
};

struct CarSlip
{
    bool finished = false;
    double reaction = 0.0;        // from the start signal to the first move
    std::vector<MarkTime> marks;  // the standard marks short of the finish, then the finish itself
    double et = 0.0;              // to the finish, from the first move
    double elapsed = 0.0;         // to the finish, from the start signal: what decides the race
    std::optional<float> trapKmh660;   // over 66 ft before 660 ft, when the strip reaches it
    std::optional<float> trapKmh1320;
    float trapKmh = 0.0f;         // over 66 ft before the finish
    int topGear = 1;
    int perfectShifts = 0;
    std::optional<float> nitroMetres;
};

struct TimeSlip
{
    float finishMetres = 0.0f;
    CarSlip player;
    CarSlip opponent;
    bool playerWon = false;
    // How far ahead the winner was at its finish: the loser's time to the line less the winner's
    // (when the loser has finished), and the gap along the strip at the winner's finish.
    std::optional<double> marginSeconds;
    float marginMetres = 0.0f;
};

// Which of the player's bests on this car and strip the run beat (set at the player's finish by
// the records, shown on the slip as "New best").
struct NewBests
{
    bool et = false;
    bool trap = false;
    bool reaction = false;
};

// The time at which the run first reaches the distance, or none when it does not.
std::optional<double> CrossingTime(const std::vector<RunSample>& samples, float metres);
// Where the run is at a time (its last distance after its last sample).
float DistanceAt(const std::vector<RunSample>& samples, double time);
// The start of the first step in which the car moved, or none while it has not.
std::optional<double> FirstMoveTime(const std::vector<RunSample>& samples);
// kTrapFeet divided by the time taken to cover them, before the mark, in km/h.
std::optional<float> TrapSpeedKmh(const std::vector<RunSample>& samples, float markMetres);

// One car's slip on a strip of finishMetres; marks it has not reached are left out.
CarSlip TimeCar(const RunRecord& run, float finishMetres);
// Both cars, the winner (the earlier finish from the start signal; the player on a true tie, as a
// finish in the same frame always was) and the margin. Each lane has its own finish distance (the
// same on every strip built square to its start line); the slip names the player's.
TimeSlip TimeRace(const RunRecord& player, float playerFinishMetres, const RunRecord& opponent,
                  float opponentFinishMetres);

// A strip's name for its length: "1/8 mile", "1000 ft", "1/4 mile", "1/2 mile", "1 mile" within a
// metre of them, else the metres ("750 m").
std::string StripName(float metres);
// A time as slips print it: seconds with three decimals ("12.345").
std::string SlipSeconds(double seconds);
