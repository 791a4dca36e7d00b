// One whole race as a headless run plays it: the race scene is built from its file, the
// autoplayer waits out the pre-race wait, revs through the countdown, shifts, fires nitro and
// crosses the line; the race ends when the results screen has been shown. Reported per race:
// the CPU time and the number of 1/60 s frames it took. And one frame of that race at speed,
// the figure to hold against the 16.7 ms a 60 Hz display gives a frame.
#include "BenchContent.h"
#include "app/Autoplay.h"
#include "app/Scenes.h"
#include "car/CarController.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "race/GameManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr long kFrameLimit = 60L * 600;   // ten minutes of game time: a race that never ends

// One race of the first race scene, played by the autoplayer on a fresh in-memory player, as a
// headless run plays it: null renderer, null sound, frames of 1/60 s.
struct RaceRun
{
    Store store;   // in memory: a fresh player every race
    Input input;
    Random random{7};
    std::unique_ptr<Renderer> renderer = CreateNullRenderer();
    std::unique_ptr<AudioDevice> audio = CreateNullAudioDevice();
    World world;   // the current world from here on
    Autoplay driver{world, *TheUISystem(), AutoplayOptions{1}};

    RaceRun()
    {
        store.SetInt("npa", 0);
        world.store = &store;
        world.input = &input;
        world.random = &random;
        world.renderer = renderer.get();
        world.audio = audio.get();
        world.resources = &TheResources();
        TheUISystem()->Reset();
        driver.Install();
        InstallUISystem(world);
        world.SetBuildList(BuildList());
        world.LoadSceneNow(1);
    }
    ~RaceRun() { world.Clear(); }   // while the services it uses are still there

    // The car is racing and past second gear: the frames a player spends most of a race in.
    bool AtSpeed() const
    {
        const GameManager* race = world.FindObjectOfType<GameManager>();
        return race && race->gameStarted && !race->hasPlayerFinished && race->playerController &&
               race->playerController->currentTransmission >= 3;
    }
};

void WholeRace(benchmark::State& state)
{
    std::string why;
    if (!GameContentLoaded(why))
    {
        state.SkipWithError(("the game's content is refused: " + why).c_str());
        return;
    }
    long frames = 0;
    long races = 0;
    for (auto _ : state)
    {
        RaceRun run;
        long frame = 0;
        while (!run.driver.Done() && frame < kFrameLimit)
        {
            run.world.RunFrame(kFrame);
            ++frame;
        }
        if (!run.driver.Done())
        {
            state.SkipWithError("the race did not reach its results screen");
            break;
        }
        frames += frame;
        ++races;
    }
    if (races > 0)
    {
        state.counters["frames"] = benchmark::Counter(double(frames) / double(races));
        state.counters["races_per_second"] = benchmark::Counter(double(races), benchmark::Counter::kIsRate);
    }
}

// One frame of the race at speed, headless: each iteration is one 1/60 s frame while the player's
// car races in third gear or higher. When the car crosses the line a new race is set up and
// driven to speed outside the timing.
void RaceFrameAtSpeed(benchmark::State& state)
{
    std::string why;
    if (!GameContentLoaded(why))
    {
        state.SkipWithError(("the game's content is refused: " + why).c_str());
        return;
    }
    auto toSpeed = [&state]
    {
        auto run = std::make_unique<RaceRun>();
        long frame = 0;
        while (!run->AtSpeed() && frame < kFrameLimit)
        {
            run->world.RunFrame(kFrame);
            ++frame;
        }
        if (!run->AtSpeed())
            state.SkipWithError("the race never reached third gear");
        return run;
    };
    std::unique_ptr<RaceRun> run = toSpeed();
    const double toSpeedSeconds = run->world.time.unscaledTime;
    long races = 1;
    for (auto _ : state)
    {
        run->world.RunFrame(kFrame);
        if (!run->AtSpeed())
        {
            state.PauseTiming();
            run.reset();
            run = toSpeed();
            ++races;
            state.ResumeTiming();
        }
    }
    state.counters["races"] = double(races);
    state.counters["seconds_to_speed"] = toSpeedSeconds;   // of game time, from the scene load
}
}   // namespace

BENCHMARK(WholeRace)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(RaceFrameAtSpeed)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
