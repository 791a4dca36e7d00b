// What timing every race costs: the samples each car records at every physics step, against the
// headless race frame (RaceFrameAtSpeed in RaceBench.cpp), and the room a long race's telemetry
// takes in memory and as last-race.csv.
#include "BenchGame.h"
#include "app/SlipExports.h"
#include "car/CarController.h"
#include "race/GameManager.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr long kFrameLimit = 60L * 600;

// A frame's share of the recording, at speed: a 1/60 s frame holds 0.83 physics steps of 0.02 s,
// each sampling both cars; this times one sample of each car, a little more than a frame records.
void TelemetryPerFrame(benchmark::State& state)
{
    if (!GameContentLoaded(state))
        return;
    const std::unique_ptr<Renderer> renderer = CreateNullRenderer();
    BenchGame game{*renderer, 1, 7, AutoplayOptions{1}};
    if (!game.DriveToSpeed(kFrameLimit))
    {
        state.SkipWithError("the race never reached third gear");
        return;
    }
    GameManager* race = game.world.FindObjectOfType<GameManager>();
    CarController& player = *race->playerController;
    CarController& opponent = *race->opponentController;
    const size_t kept = player.run.samples.size();
    for (auto _ : state)
    {
        player.RecordRun();
        opponent.RecordRun();
        // A race's samples grow without bound here; cut back now and then, outside the figure.
        if (player.run.samples.size() > kept + 100000)
        {
            state.PauseTiming();
            player.run.samples.resize(kept);
            opponent.run.samples.resize(kept);
            state.ResumeTiming();
        }
    }
}

// A race of 60 s of game time timed at every physics step: the bytes both cars' runs hold and the
// bytes of last-race.csv written from them.
void TelemetryOfAMinute(benchmark::State& state)
{
    RunRecord run;
    const int steps = int(60.0f / 0.02f);
    for (int i = 0; i <= steps; ++i)
        run.samples.push_back({i * 0.02, i * 0.75f, 180.25f, 0.875f, 6, i % 2 == 0});
    size_t csvBytes = 0;
    for (auto _ : state)
    {
        const std::string csv = TelemetryCsv(run, run);
        csvBytes = csv.size();
        benchmark::DoNotOptimize(csv.data());
    }
    state.counters["memory_KiB"] = double(2 * run.samples.capacity() * sizeof(RunSample)) / 1024.0;
    state.counters["csv_KiB"] = double(csvBytes) / 1024.0;
}
}   // namespace

BENCHMARK(TelemetryPerFrame)->Unit(benchmark::kNanosecond)->MeasureProcessCPUTime();
BENCHMARK(TelemetryOfAMinute)->Unit(benchmark::kMillisecond);
