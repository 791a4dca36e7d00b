#pragma once
// The two ends of a replay (data/Replay.h): the recorder, which keeps every race of a run as it
// is played (in the window or headless), and the player behind --replay, which runs one again.
//
// The recorder takes what a race starts from as its scene is built (the random generator, the
// whole store, the clock), then every frame's time step and every input the race controller
// receives, with the frame and the part of the frame it came in, until the race is timed. Then it
// keeps the replay in the data directory's replays/ folder: always as last-race.replay, and as
// the best run on that strip with that car when the run set a new best ET. Files are replaced
// whole (written beside and renamed).
//
// The player builds the race's scene on the recorded start and, frame by frame, gives the world
// the recorded step and the race the recorded inputs, at the same point of the frame: a widget's
// input from the first frame-start hook, the back key's pause by pressing the key the race loop
// reads. It stops when the race is timed and says whether the slip came out as recorded.

#include "data/Replay.h"

#include <cstddef>
#include <optional>
#include <string>

class World;
class Input;
class GameManager;

class ReplayRecorder
{
public:
    // Replays go to <dataDir>/replays; the content hash is taken of contentDir the first time a
    // race is kept.
    ReplayRecorder(World& world, std::string dataDir, std::string contentDir, uint32_t seed);
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Hooks into the world. Call it after every other frame-start hook is installed: the recorder
    // marks the start and the end of them, which is how it tells which part of a frame an input
    // came in.
    void Install();

    // Where the replays are kept.
    std::string Folder() const;

private:
    void OnSceneBuilding();
    void OnSceneLoaded();
    void Note(RaceInput input);
    void Keep();
    bool WriteReplay(const std::string& name, const std::string& text) const;

    World& world;
    std::string dataDir;
    std::string contentDir;
    uint32_t seed = 0;
    std::optional<uint64_t> contentHash;

    Replay replay;
    GameManager* race = nullptr;   // the race being recorded, while it is
    bool recording = false;
    InputPhase phase = InputPhase::FrameStart;
};

class ReplayPlayer
{
public:
    ReplayPlayer(World& world, Input& input, Replay replay);
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Hooks into the world: the first frame-start hook (before the UI's), and the scene's race.
    void Install();

    // Whether the race is over: timed, or the recorded frames all run.
    bool Done() const;
    // The step of the coming frame (0 once the recording has none left).
    float NextStep();

    // After the last frame: a race the recording left running (the run ended with it) is timed as
    // the end of that run timed it. Returns "" when the slip came out as recorded, else why not.
    std::string Conclude();

private:
    void ApplyInputs();

    World& world;
    Input& input;
    Replay replay;
    GameManager* race = nullptr;
    size_t frame = 0;       // frames given so far
    size_t nextInput = 0;   // the first input not given yet
    bool escapeHeld = false;
    std::optional<std::string> result;   // the slip as this run timed it
};

// The line both ends log when a race is timed, so two runs can be held side by side.
void LogRaceTimed(const std::string& summary);
