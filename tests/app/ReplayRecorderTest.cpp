// The recorder and the player on the race fixture's scene, in one process: what a replay holds (the
// start as the scene was built, every frame's step, the inputs with their frame and the part of the
// frame they came in), which files a race leaves (the last race always, the best run per strip
// and car when it set a new best ET), and a race run again from its replay coming out the same,
// paused and resumed from the race loop and shifted from a frame-start hook on a varying clock.
#include "app/Replays.h"

#include "app/Autoplay.h"

#include "platform/ContentHash.h"
#include "race/RaceFixture.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{
class ReplayRecording : public ::testing::Test
{
protected:
    ScratchDir scratch{"dragstrip-replays"};
    const fs::path data = scratch.path / "data";
    const fs::path content = scratch.path / "content";
    const fs::path folder = data / "replays";

    void SetUp() override
    {
        fs::create_directories(content);
        WriteFile(content / "catalogue.json", "{}");
    }

    Replay Read(const std::string& name) const
    {
        Replay replay;
        std::string error;
        EXPECT_EQ(ParseReplay(ReadFile(folder / name), replay, error), ReplayProblem::None)
            << name << ": " << error;
        return replay;
    }

    // A race played to its timing on a clock of uneven frames, with inputs from a frame-start hook
    // before the recorder's end mark (the shifts, the nitro) and the back key read by the race loop
    // (paused and resumed while the cars are on the line, and again while they drive: in the frame
    // of a pause the opponent's own step sees it or not by where in the frame it came).
    // Returns the slip as the race was timed ("" when it was not).
    static std::string Play(RaceScene& race, ReplayRecorder* recorder, bool newBest,
                            bool restartAtFinish = false)
    {
        int frame = 0;
        bool left = false;
        race.tw.world.frameStartHooks.push_back(
            [&race, &frame, &left, restartAtFinish]
            {
                GameManager* gm = race.gm;
                if (left || gm->playerController == nullptr)
                    return;
                const CarController& car = *gm->playerController;
                const GameUI& display = race.Display();
                // The gas on the line as the autoplayer holds it, for a perfect start.
                if (!gm->gameStarted)
                {
                    const bool hold = AutoplayPolicy::HoldGasOnLine(
                        car.currentTacho, gm->pressGas, display.perfectStartRange, display.tachometerLimits);
                    if (hold != gm->pressGas)
                        gm->PressGas(hold ? "+" : "-");
                    return;
                }
                // Shifts as the autoplayer judges them, and nitro in third.
                if (!restartAtFinish && car.currentTransmission < 6 &&
                    AutoplayPolicy::ShiftUpNow(car.currentTacho, display.perfectShiftRange,
                                               display.tachometerLimits))
                    gm->SwitchGear("+");
                if (car.currentTransmission == 3)
                    gm->EnableNitro();
                // Away as soon as the results show, before the opponent is in.
                if (restartAtFinish && gm->hasPlayerFinished && !gm->hasOpponentFinished)
                {
                    left = true;
                    race.Results().restart->onClick.Invoke();
                }
            });
        // Whether the run set a new best ET is the records' to say; here the test says it, told to
        // the race as it is timed, before the recorder hears of it.
        race.tw.world.sceneLoadedHooks.push_back(
            [&race, newBest](int)
            {
                if (GameManager* gm = race.tw.world.FindObjectOfType<GameManager>())
                    gm->raceTimedEvent.AddListener([gm, newBest] { gm->newBests.et = newBest; });
            });
        if (recorder)
            recorder->Install();
        race.Load();
        std::string slip;
        race.gm->raceTimedEvent.AddListener([&race, &slip] { slip = SlipSummary(race.gm->slip); });
        EXPECT_TRUE(race.RunUntilCars());
        for (; frame < 4000 && slip.empty(); ++frame)
        {
            const bool escape = frame == 30 || frame == 50 || frame == 350 || frame == 380;
            if (frame == 350)
                EXPECT_TRUE(race.gm->gameStarted && !race.gm->hasPlayerFinished) << "paused while racing";
            race.tw.input.SetKey(Key::Escape, escape);
            // A window's clock: steps that vary from frame to frame.
            race.tw.world.RunFrame(0.012f + 0.001f * float((frame * 7) % 11));
        }
        EXPECT_FALSE(slip.empty()) << "the race was timed";
        if (left)
            race.gm = nullptr;   // gone with its scene
        return slip;
    }

    // The race of the last replay run again on a fresh fixture of another seed and store.
    std::string Replayed(const Replay& replay, RaceSetup setup = {}) const
    {
        RaceScene again(setup, 1000);
        again.tw.store.SetString(SaveKeys::kNickname, "Someone else");
        again.tw.random.SetState(replay.random);
        for (const auto& [key, value] : replay.store)
            std::holds_alternative<int>(value) ? again.tw.store.SetInt(key, std::get<int>(value))
                                               : again.tw.store.SetString(key, std::get<std::string>(value));
        again.tw.world.time.timeScale = replay.timeScale;
        again.tw.world.time.accumulator = replay.accumulator;
        ReplayPlayer player(again.tw.world, again.tw.input, replay);
        player.Install();
        again.Load(RaceScene::kRaceIndex);
        while (!player.Done())
            again.tw.world.RunFrame(player.NextStep());
        return player.Conclude();
    }
};
}   // namespace

TEST_F(ReplayRecording, ARaceKeepsItsStartItsStepsAndItsInputsAsTheLastRace)
{
    RaceScene race;
    race.tw.store.SetInt(SaveKeys::kCurrentMoney, 1234);
    const RandomState atBuild = race.tw.random.State();
    ReplayRecorder recorder(race.tw.world, data.string(), content.string(), 77);
    const long framesBefore = race.tw.world.time.frameCount;
    Play(race, &recorder, false);

    ASSERT_TRUE(fs::exists(folder / kLastRaceReplay));
    EXPECT_FALSE(fs::exists(folder / BestRunReplayName("Race 1", 0))) << "no new best, no best run";
    const Replay replay = Read(kLastRaceReplay);
    EXPECT_EQ(replay.scene, "Race 1");
    EXPECT_EQ(replay.seed, 77u);
    EXPECT_EQ(replay.random, atBuild) << "the generator as the scene was built, before its draws";
    uint64_t hash = 0;
    std::string error;
    ASSERT_TRUE(HashDirectory(content.string(), hash, error));
    EXPECT_EQ(replay.contentHash, hash);
    // The store as the race found it: the scene's own writes (the rival's name) come after.
    EXPECT_EQ(replay.store.at(SaveKeys::kCurrentMoney), ReplayStoreValue(1234));
    EXPECT_EQ(replay.store.at(SaveKeys::kNickname), ReplayStoreValue(std::string("Ace")));
    EXPECT_EQ(replay.store.count(SaveKeys::kOpponentNickname), 0u);
    EXPECT_EQ(long(replay.steps.size()), race.tw.world.time.frameCount - framesBefore);
    EXPECT_EQ(replay.result, SlipSummary(race.gm->slip));

    // The pause and the resume came from the race loop, the shifts from the frame's start.
    std::vector<ReplayInput> loop;
    int shifts = 0;
    for (const ReplayInput& in : replay.inputs)
    {
        if (in.phase == InputPhase::RaceLoop)
            loop.push_back(in);
        shifts += in.input == RaceInput::ShiftUp && in.phase == InputPhase::FrameStart;
    }
    ASSERT_EQ(loop.size(), 4u);
    for (size_t i = 0; i < loop.size(); ++i)
        EXPECT_EQ(loop[i].input, i % 2 ? RaceInput::Resume : RaceInput::Pause) << i;
    EXPECT_GT(shifts, 1);
}

TEST_F(ReplayRecording, ANewBestEtKeepsTheRunAsTheBestOnThatStripWithThatCar)
{
    {
        RaceScene race;
        ReplayRecorder recorder(race.tw.world, data.string(), content.string(), 1);
        Play(race, &recorder, true);
    }
    const std::string best = BestRunReplayName("Race 1", 0);
    ASSERT_TRUE(fs::exists(folder / best));
    EXPECT_EQ(ReadFile(folder / best), ReadFile(folder / kLastRaceReplay));
    const std::string bestRun = ReadFile(folder / best);

    // The next race on another car without a new best: the best run stays, the last race changes.
    {
        RaceScene race(RaceSetup{}, 2);
        race.tw.store.SetInt(SaveKeys::kCurrentCarIndex, 1);
        ReplayRecorder recorder(race.tw.world, data.string(), content.string(), 2);
        Play(race, &recorder, false);
    }
    EXPECT_EQ(ReadFile(folder / best), bestRun);
    EXPECT_NE(ReadFile(folder / kLastRaceReplay), bestRun);
    EXPECT_FALSE(fs::exists(folder / BestRunReplayName("Race 1", 1)));

    // A new best on that car: a file of its own beside the first car's.
    {
        RaceScene race(RaceSetup{}, 3);
        race.tw.store.SetInt(SaveKeys::kCurrentCarIndex, 1);
        ReplayRecorder recorder(race.tw.world, data.string(), content.string(), 3);
        Play(race, &recorder, true);
    }
    EXPECT_TRUE(fs::exists(folder / BestRunReplayName("Race 1", 1)));
    EXPECT_EQ(ReadFile(folder / best), bestRun);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 3) << "the last race and two best runs, no temporary files";
}

TEST_F(ReplayRecording, TheRaceRunAgainFromItsReplayComesOutTheSame)
{
    std::string recordedSlip;
    {
        RaceScene race(RaceSetup{}, 9);
        ReplayRecorder recorder(race.tw.world, data.string(), content.string(), 9);
        recordedSlip = Play(race, &recorder, false);
    }
    const Replay replay = Read(kLastRaceReplay);
    ASSERT_EQ(replay.result, recordedSlip);
    EXPECT_EQ(Replayed(replay), "");
}

TEST_F(ReplayRecording, ARaceLeftByARestartBeforeTheOpponentArrivesIsRunAgainToTheSameEnd)
{
    // A short strip run in first gear and a seed on which the player is in first, so the restart
    // comes while the opponent still drives.
    RaceSetup shortStrip;
    shortStrip.finishFlagDistance = 12.0f;
    bool tried = false;
    for (uint32_t seed = 1; seed <= 12 && !tried; ++seed)
    {
        RaceScene race(shortStrip, seed);
        ReplayRecorder recorder(race.tw.world, data.string(), content.string(), seed);
        const std::string slip = Play(race, &recorder, false, true);
        const Replay replay = Read(kLastRaceReplay);
        if (replay.inputs.empty() || replay.inputs.back().input != RaceInput::Restart)
            continue;
        tried = true;
        EXPECT_EQ(replay.result, slip);
        EXPECT_NE(slip.find("opponent running"), std::string::npos) << slip;
        EXPECT_EQ(Replayed(replay, shortStrip), "") << "seed " << seed;
    }
    EXPECT_TRUE(tried) << "no seed put the player in first";
}

TEST_F(ReplayRecording, AReplayThatGoesAnotherWaySaysSo)
{
    {
        RaceScene race(RaceSetup{}, 5);
        ReplayRecorder recorder(race.tw.world, data.string(), content.string(), 5);
        Play(race, &recorder, false);
    }
    Replay replay = Read(kLastRaceReplay);
    // Without the shifts the player's run goes another way.
    replay.inputs.clear();
    const std::string said = Replayed(replay);
    EXPECT_TRUE(said.find("recorded: " + replay.result) != std::string::npos ||
                said.find("never timed") != std::string::npos)
        << said;
}
