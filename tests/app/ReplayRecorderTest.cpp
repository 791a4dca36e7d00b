// The recorder and the player on the race fixture's scene, in one process: what a replay holds (the
// start as the scene was built, every frame's step, the inputs with their frame and the part of the
// frame they came in), which files a race leaves (the last race always, the best run per strip
// and car when it set a new best ET), and a race run again from its replay coming out the same,
// paused and resumed from the race loop and shifted from a frame-start hook on a varying clock.
#include "app/Replays.h"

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
    static void Play(RaceScene& race, ReplayRecorder* recorder, bool newBest)
    {
        int frame = 0;
        race.tw.world.frameStartHooks.push_back(
            [&race, &frame]
            {
                GameManager* gm = race.gm;
                if (gm == nullptr || !IsLive(gm) || !gm->gameStarted)
                    return;
                if (frame % 40 == 0)
                    gm->SwitchGear("+");
                if (frame == 150)
                    gm->EnableNitro();
            });
        if (recorder)
            recorder->Install();
        race.Load();
        if (newBest)
            race.gm->playerFinishedEvent.AddListener([&race] { race.gm->newBests.et = true; });
        ASSERT_TRUE(race.RunUntilCars());
        for (int i = 0; i < 4000 && !race.gm->raceTimed; ++i, ++frame)
        {
            const bool escape = frame == 30 || frame == 50 || frame == 350 || frame == 380;
            if (frame == 350)
                ASSERT_TRUE(race.gm->gameStarted && !race.gm->hasPlayerFinished) << "paused while racing";
            race.tw.input.SetKey(Key::Escape, escape);
            // A window's clock: steps that vary from frame to frame.
            race.tw.world.RunFrame(0.012f + 0.001f * float((frame * 7) % 11));
        }
        ASSERT_TRUE(race.gm->raceTimed);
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
        Play(race, &recorder, false);
        recordedSlip = SlipSummary(race.gm->slip);
    }
    const Replay replay = Read(kLastRaceReplay);
    ASSERT_EQ(replay.result, recordedSlip);

    // Another seed and another store to start with: the replay brings its own.
    RaceScene again(RaceSetup{}, 1000);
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
    EXPECT_EQ(player.Conclude(), "");
    EXPECT_EQ(SlipSummary(again.gm->slip), recordedSlip);
    EXPECT_TRUE(again.gm->slip.player.finished);
}

TEST_F(ReplayRecording, AReplayThatGoesAnotherWaySaysSo)
{
    {
        RaceScene race(RaceSetup{}, 5);
        ReplayRecorder recorder(race.tw.world, data.string(), content.string(), 5);
        Play(race, &recorder, false);
    }
    Replay replay = Read(kLastRaceReplay);
    // Without the recorded start the opponent's draws differ and so may the race; without the
    // shifts the player's run surely does.
    replay.inputs.clear();
    RaceScene again(RaceSetup{}, 5);
    again.tw.random.SetState(replay.random);
    ReplayPlayer player(again.tw.world, again.tw.input, replay);
    player.Install();
    again.Load(RaceScene::kRaceIndex);
    while (!player.Done())
        again.tw.world.RunFrame(player.NextStep());
    const std::string said = player.Conclude();
    EXPECT_NE(said, "");
    EXPECT_NE(said.find("recorded: " + replay.result), std::string::npos) << said;
}
