// What keeping every race as a replay costs: the size of a minute's replay (headless, where every
// frame's step is the same, and in the window at several refresh rates, where each frame's step is
// the wall clock's own), the time to write and to read one, and the content's fingerprint, taken
// once a run when its first race is kept.
#include "data/Replay.h"
#include "platform/Content.h"
#include "platform/ContentHash.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace
{
// A race of a 3 s wait, the 5.3 s countdown and a minute of racing at `fps` frames a second: the
// store of a player some races in, the gas pumped on the line, six shifts, nitro, a pause.
Replay RaceOfAMinute(int fps, bool windowed)
{
    Replay r;
    r.scene = "Race3";
    r.random = {0x9fbbf88d5e7305e6ULL, 0x6dULL};
    r.contentHash = 0x80f0487178d6a969ULL;
    for (int car = 0; car < 3; ++car)
        for (const char* stat : {"speed", "power", "acceleration", "mass", "nitro", "engineStage",
                                 "turboStage", "transmissionStage", "nitroStage", "weightStage"})
            r.store[std::string("car") + std::to_string(car) + stat] = 100 + car;
    r.store["Nickname"] = std::string("A player's name");
    r.store["CurrentMoney"] = 123456;
    const size_t frames = size_t(std::lround((3.0 + 5.3 + 60.0) * fps));
    uint32_t jitter = 12345;
    for (size_t i = 0; i < frames; ++i)
    {
        float step = 1.0f / float(fps);
        if (windowed)
        {
            // The wall clock's frame: the display's period give or take a few per cent, every one
            // different in its last bits.
            jitter = jitter * 1664525u + 1013904223u;
            step *= 0.95f + 0.1f * float(jitter >> 8) / 16777216.0f;
        }
        r.steps.push_back(step);
    }
    for (size_t f = size_t(3.2 * fps); f < size_t(8.0 * fps); f += size_t(fps / 4))
        r.inputs.push_back({f, (f / size_t(fps / 4)) % 2 ? RaceInput::GasUp : RaceInput::GasDown});
    for (int gear = 0; gear < 6; ++gear)
        r.inputs.push_back({size_t((10.0 + 6.0 * gear) * fps), RaceInput::ShiftUp});
    r.inputs.push_back({size_t(20.0 * fps), RaceInput::Nitro});
    r.inputs.push_back({size_t(30.0 * fps), RaceInput::Pause, InputPhase::RaceLoop});
    r.inputs.push_back({size_t(32.0 * fps), RaceInput::Resume});
    // In the order the race received them.
    std::stable_sort(r.inputs.begin(), r.inputs.end(),
                     [](const ReplayInput& a, const ReplayInput& b) { return a.frame < b.frame; });
    r.result = std::string(700, 'x');   // a slip summary's length
    return r;
}

void ReplayOfAMinute(benchmark::State& state)
{
    const int fps = int(state.range(0));
    const bool windowed = state.range(1) != 0;
    const Replay replay = RaceOfAMinute(fps, windowed);
    size_t bytes = 0;
    for (auto _ : state)
    {
        const std::string text = SerializeReplay(replay);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["replay_KiB"] = double(bytes) / 1024.0;
    state.counters["frames"] = double(replay.steps.size());
    state.SetLabel(windowed ? "windowed" : "headless");
}

void ReadReplayOfAMinute(benchmark::State& state)
{
    const std::string text = SerializeReplay(RaceOfAMinute(int(state.range(0)), true));
    for (auto _ : state)
    {
        Replay replay;
        std::string error;
        if (ParseReplay(text, replay, error) != ReplayProblem::None)
        {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(replay.steps.data());
    }
}

void ContentFingerprint(benchmark::State& state)
{
    for (auto _ : state)
    {
        uint64_t hash = 0;
        std::string error;
        if (!HashDirectory(AssetsDir(), hash, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(hash);
    }
}
}   // namespace

BENCHMARK(ReplayOfAMinute)
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({144, 1})
    ->Args({240, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadReplayOfAMinute)->Arg(60)->Arg(144)->Unit(benchmark::kMillisecond);
BENCHMARK(ContentFingerprint)->Unit(benchmark::kMillisecond);
