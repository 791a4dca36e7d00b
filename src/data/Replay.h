#pragma once
// A replay: everything a race depends on, kept so that the race can be run again and come out the
// same to the last digit. The race is a function of where the random draws stood when its scene
// was built, of the saved progress it found, of each frame's time step and of the player's inputs
// in each frame; the content (templates, catalogue, scenes) must be the same too, which the hash
// checks. Plain records and pure functions: the recorder fills a Replay, the file is its text, the
// player reads it back.
//
// The file is one JSON object: {"dragstrip_replay": <format version>, "checksum": <16 hex digits,
// FNV-1a of the body as written>, "body": {...}}. The body's numbers that must come back bit for
// bit (the generator's state, the time steps) are written as hex digits of their bits, never as
// decimals. See SerializeReplay for every field.

#include "data/TimeSlip.h"
#include "platform/Random.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr int kReplayFormatVersion = 1;
// A replay file is read only up to this size; a minute's race takes 2 KiB headless and about 50 KiB
// in a window at 60 Hz (bench/ReplayBench.cpp).
inline constexpr size_t kMaxReplayBytes = 32u * 1024u * 1024u;
// A race kept paused for hours would keep growing its replay; past this many frames it is not kept.
inline constexpr size_t kMaxReplayFrames = 1u << 20;

// What the race controller receives from the player. The two ways out are kept too: leaving the
// race before the opponent arrives ends its timing, and the frame it happened in matters.
enum class RaceInput
{
    GasDown,
    GasUp,
    ShiftUp,
    ShiftDown,
    Nitro,
    Pause,
    Resume,
    Restart,
    Exit,
};

// Where in the frame an input reached the race: with the frame's first steps (a press on a widget,
// a key acting on one) or in the race loop's own step (the back key pauses there).
enum class InputPhase
{
    FrameStart,
    RaceLoop,
};

struct ReplayInput
{
    size_t frame = 0;   // counted from 0, the first frame of the race's scene
    RaceInput input = RaceInput::GasDown;
    InputPhase phase = InputPhase::FrameStart;
    bool operator==(const ReplayInput&) const = default;
};

using ReplayStoreValue = std::variant<int, std::string>;

struct Replay
{
    uint32_t seed = 0;    // the run's --seed (for the log; the state below is what counts)
    RandomState random;   // the generator as the race's scene was built
    uint64_t contentHash = 0;
    std::string scene;                               // the race scene's name
    float timeScale = 1.0f;                          // the world's clock as the scene was built
    double accumulator = 0.0;                        // physics time not yet stepped
    std::map<std::string, ReplayStoreValue> store;   // the saved progress as the scene was built
    std::vector<float> steps;                        // each frame's real time step, as the frame used it
    std::vector<ReplayInput> inputs;                 // in the order received
    std::string result;                              // SlipSummary of the race as it was timed
    bool operator==(const Replay&) const = default;
};

// The file's text (one line, ending in a newline).
std::string SerializeReplay(const Replay& replay);

enum class ReplayProblem
{
    None,
    NotAReplay,     // not JSON, or JSON of something else
    OtherVersion,   // a replay of a format this game does not read
    Damaged,        // the checksum does not match, or the body is not what it should be
};
// Reads a replay's text; on failure `error` is one line saying what is wrong.
ReplayProblem ParseReplay(std::string_view text, Replay& replay, std::string& error);

// The slip, every figure with the digits that bring it back exactly: two races timed the same
// give the same text, and any difference shows.
std::string SlipSummary(const TimeSlip& slip);

// File names in the replays folder of the data directory. Nothing read from the content or the
// store picks a path: the strip's scene name is cut down to letters and digits, the car is its index.
inline constexpr const char* kReplayFolder = "replays";
inline constexpr const char* kLastRaceReplay = "last-race.replay";
// "best-Race2-car0.replay"; "" for a negative car index (no car chosen).
std::string BestRunReplayName(std::string_view sceneName, int carIndex);

// The names the inputs have in the file ("gas_down", ...).
const char* RaceInputName(RaceInput input);
