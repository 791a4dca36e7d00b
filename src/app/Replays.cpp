/*
 * Records a race into a Replay while it is played, and plays a Replay back to compare the two
 * slips. The recorder resets its state when a scene is being built, attaches to the race once the
 * scene is loaded, adds a step per frame and an entry per input, and writes its files when the
 * race is timed. The player works in step with its caller: NextStep has to hand out a frame's step
 * before that frame runs, because the frame-start hook uses the same counter to find the inputs
 * due. Both sides learn of the end through the race's raceTimedEvent.
 */
#include "app/Replays.h"

#include "data/SaveKeys.h"
#include "platform/ContentHash.h"
#include "platform/DataDir.h"
#include "platform/Engine.h"
#include "platform/FileWrite.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "race/GameManager.h"

#include <filesystem>
#include <utility>

void LogRaceTimed(const std::string& summary)
{
    Log("race timed: " + summary);
}

// ---------------------------------------------------------------- recording

ReplayRecorder::ReplayRecorder(World& world, std::string dataDir, std::string contentDir, uint32_t seed)
    : world(world), dataDir(std::move(dataDir)), contentDir(std::move(contentDir)), seed(seed)
{
}

std::string ReplayRecorder::Folder() const
{
    return (std::filesystem::path(dataDir) / kReplayFolder).string();
}

void ReplayRecorder::Install()
{
    world.sceneBuildingHooks.push_back([this](int) { OnSceneBuilding(); });
    world.sceneLoadedHooks.push_back([this](int) { OnSceneLoaded(); });
    // First of the frame: the frame's step, and the inputs from here on come with the frame's start.
    world.frameStartHooks.insert(world.frameStartHooks.begin(),
                                 [this]
                                 {
                                     phase = InputPhase::FrameStart;
                                     if (!recording)
                                         return;
                                     // Tested before the push, so a replay holds at most
                                     // kMaxReplayFrames steps. With recording off, Keep returns at
                                     // its first check and this race writes no file.
                                     if (replay.steps.size() >= kMaxReplayFrames)
                                     {
                                         Log("this race has run too many frames to be kept as a replay");
                                         recording = false;
                                         return;
                                     }
                                     // One step is added per recorded frame, so the index of the
                                     // last step is the number of the current frame; Note relies
                                     // on this.
                                     replay.steps.push_back(world.time.unscaledDeltaTime);
                                 });
    // Last of the frame-start hooks: what arrives after it comes from the components' own steps.
    world.frameStartHooks.push_back([this] { phase = InputPhase::RaceLoop; });
}

void ReplayRecorder::OnSceneBuilding()
{
    // What any scene starts from; kept only if the scene turns out to hold a race.
    recording = false;
    // Forgets the race of the scene before, so nothing here reaches for it once a new scene is
    // being built.
    race = nullptr;
    replay = Replay{};
    replay.seed = seed;
    if (world.random)
        replay.random = world.random->State();
    // Copied entry by entry, so what the race writes to the store later does not alter the
    // recorded start.
    if (world.store)
        for (const auto& [key, value] : world.store->Entries())
            replay.store.emplace(key, value);
    replay.timeScale = world.time.timeScale;
    replay.accumulator = world.time.accumulator;
}

void ReplayRecorder::OnSceneLoaded()
{
    // In a scene without a GameManager recording stays false, and the frame hook and Note then add
    // nothing.
    race = world.FindObjectOfType<GameManager>();
    if (!race)
        return;
    replay.scene = world.ActiveSceneName();
    recording = true;
    // The observer and the listener below both capture this recorder, so it has to outlive the
    // race that holds them.
    race->inputObserver = [this](RaceInput input)
    {
        Note(input);
    };
    race->raceTimedEvent.AddListener([this] { Keep(); });
}

void ReplayRecorder::Note(RaceInput input)
{
    if (!recording)
        return;
    // Nothing reaches the race before its first frame; should it, it counts with that frame.
    const size_t frame = replay.steps.empty() ? 0 : replay.steps.size() - 1;
    // With three steps stored the input gets frame 2. Before the first step, phase may still hold
    // the value left by the previous scene's last frame, so FrameStart is given outright.
    replay.inputs.push_back({frame, input, replay.steps.empty() ? InputPhase::FrameStart : phase});
}

void ReplayRecorder::Keep()
{
    if (!recording || !race)
        return;
    // Switched off before anything can fail: a second timed event stops at the check above, and
    // inputs after the timing stay out of the replay.
    recording = false;
    race->inputObserver = nullptr;
    replay.result = SlipSummary(race->slip);
    LogRaceTimed(replay.result);

    // Only a successful hash is remembered, so after a failure the next race tries again, while
    // after a success the directory is not read a second time.
    if (!contentHash)
    {
        uint64_t hash = 0;
        std::string error;
        if (!HashDirectory(contentDir, hash, error))
        {
            LogWarning("the race is not kept as a replay: " + error);
            return;
        }
        contentHash = hash;
    }
    replay.contentHash = *contentHash;

    std::string error;
    if (!EnsureDirectory(Folder(), error))
    {
        LogWarning("the race is not kept as a replay: " + Folder() + ": " + error);
        return;
    }
    // Serialised once, so the last race and the best run are written from the same text. A failed
    // write of the first does not hold back the second.
    const std::string text = SerializeReplay(replay);
    if (WriteReplay(kLastRaceReplay, text))
        Log("kept the race as the replay " + (std::filesystem::path(Folder()) / kLastRaceReplay).string() +
            " (" + std::to_string(text.size()) + " bytes, " + std::to_string(replay.steps.size()) +
            " frames)");
    if (race->newBests.et)
    {
        // The car as the race found it in the store, not as anything during the race left it.
        const auto car = replay.store.find(SaveKeys::kCurrentCarIndex);
        // A missing entry, or one that holds something other than an int, counts as car 0.
        const int carIndex = car != replay.store.end() && std::holds_alternative<int>(car->second)
                                 ? std::get<int>(car->second)
                                 : 0;
        if (const std::string name = BestRunReplayName(replay.scene, carIndex);
            !name.empty() && WriteReplay(name, text))
            Log("kept the race as the best run " + (std::filesystem::path(Folder()) / name).string());
    }
}

// Logs its own failure, so callers need only act on true.
bool ReplayRecorder::WriteReplay(const std::string& name, const std::string& text) const
{
    std::string error;
    if (WriteFileAtomically((std::filesystem::path(Folder()) / name).string(), text, error))
        return true;
    LogWarning("the race is not kept as a replay: " + error);
    return false;
}

// ---------------------------------------------------------------- playing

ReplayPlayer::ReplayPlayer(World& world, Input& input, Replay replay)
    : world(world), input(input), replay(std::move(replay))
{
}

void ReplayPlayer::Install()
{
    world.sceneLoadedHooks.push_back(
        [this](int)
        {
            // Only the recorded race: a restart replayed at its end builds another, which is not run.
            if (race || result)
                return;
            race = world.FindObjectOfType<GameManager>();
            if (race)
                race->raceTimedEvent.AddListener(
                    [this]
                    {
                        // The first timing stands. From here Done is true, and Conclude compares
                        // this text with the recorded one.
                        if (!result && race)
                            result = SlipSummary(race->slip);
                    });
        });
    world.frameStartHooks.insert(world.frameStartHooks.begin(), [this] { ApplyInputs(); });
}

bool ReplayPlayer::Done() const
{
    // With three recorded steps this turns true as soon as the third is handed out, before its
    // frame has run; that last frame still has to be run.
    return result.has_value() || frame >= replay.steps.size();
}

float ReplayPlayer::NextStep()
{
    // The first call returns steps[0] and leaves frame at 1, which is why ApplyInputs subtracts
    // one.
    return frame < replay.steps.size() ? replay.steps[frame++] : 0.0f;
}

void ReplayPlayer::ApplyInputs()
{
    // The frame being run is the one whose step was given last.
    const size_t now = frame == 0 ? 0 : frame - 1;
    // Lets go of the key pressed in the previous call before this frame's inputs are looked at, so
    // one recorded pause holds it for a single frame.
    if (escapeHeld)
    {
        input.SetKey(Key::Escape, false);
        escapeHeld = false;
    }
    // The recorder appends inputs in frame order, so one cursor is enough. At frame 5 this hands
    // out what is left of frames 4 and 5 and stops at the first input of frame 6.
    for (; nextInput < replay.inputs.size() && replay.inputs[nextInput].frame <= now; ++nextInput)
    {
        const ReplayInput& in = replay.inputs[nextInput];
        // An input without a live race is used up all the same, as continue still advances the
        // cursor.
        if (!race || !IsLive(race))
            continue;
        if (in.phase == InputPhase::RaceLoop)
        {
            // Only the back key reaches the race from its own step; the race loop reads it there.
            if (in.input == RaceInput::Pause || in.input == RaceInput::Resume)
            {
                input.SetKey(Key::Escape, true);
                escapeHeld = true;
            }
            continue;
        }
        switch (in.input)
        {
        case RaceInput::GasDown:
            race->PressGas("+");
            break;
        case RaceInput::GasUp:
            race->PressGas("-");
            break;
        case RaceInput::ShiftUp:
            race->SwitchGear("+");
            break;
        case RaceInput::ShiftDown:
            race->SwitchGear("-");
            break;
        case RaceInput::Nitro:
            race->EnableNitro();
            break;
        // Both kinds make the same call, so the recorded kind does not choose between pausing and
        // resuming here.
        case RaceInput::Pause:
        case RaceInput::Resume:
            race->Pause();
            break;
        case RaceInput::Restart:
            race->Restart();
            break;
        case RaceInput::Exit:
            race->Exit();
            break;
        }
    }
}

std::string ReplayPlayer::Conclude()
{
    // The recorded run ended with the race still on (the game quit): its end timed the race.
    if (!result && race && IsLive(race))
        race->EndTiming();
    // EndTiming can supply a result only through the listener added in Install, so the result is
    // tested again after it.
    if (!result)
        return "the replayed race was never timed (the player did not finish it as recorded)";
    LogRaceTimed(*result);
    // The summaries are compared as whole strings, so a difference of one character counts as a
    // different race.
    if (*result != replay.result)
        return "the replayed race came out differently from its recording:\n  recorded: " + replay.result +
               "\n  replayed: " + *result;
    return "";
}
