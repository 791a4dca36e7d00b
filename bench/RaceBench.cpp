// One whole race as a headless run plays it: the race scene is built from its file, the
// autoplayer waits out the pre-race wait, revs through the countdown, shifts, fires nitro and
// crosses the line; the race ends when the results screen has been shown. Reported per race:
// the CPU time and the number of 1/60 s frames it took. And one frame of that race at speed,
// the figure to hold against the 16.7 ms a 60 Hz display gives a frame.
#include "BenchGame.h"
#include "app/Autoplay.h"
#include "platform/Engine.h"
#include "platform/Render.h"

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
    std::unique_ptr<Renderer> renderer = CreateNullRenderer();
    BenchGame game{*renderer, 1, 7, AutoplayOptions{1}};
    Autoplay& driver = *game.driver;
    World& world = game.world;
};

void WholeRace(benchmark::State& state)
{
    if (!GameContentLoaded(state))
        return;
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
    if (!GameContentLoaded(state))
        return;
    auto toSpeed = [&state]
    {
        auto run = std::make_unique<RaceRun>();
        if (!run->game.DriveToSpeed(kFrameLimit))
            state.SkipWithError("the race never reached third gear");
        return run;
    };
    std::unique_ptr<RaceRun> run = toSpeed();
    const double toSpeedSeconds = run->world.time.unscaledTime;
    long races = 1;
    for (auto _ : state)
    {
        run->world.RunFrame(kFrame);
        if (!run->game.AtSpeed())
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
