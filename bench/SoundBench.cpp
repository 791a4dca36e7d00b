// Cost of making the game's sounds at start-up: all of them, and the two largest alone. It must
// stay well under 50 ms, in a debug build too.
#include "app/generated/SoundGenerator.h"
#include "platform/Audio.h"
#include "platform/Resources.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_GenerateSounds(benchmark::State& state)
{
    for (auto _ : state)
    {
        Resources resources;
        GenerateSounds(resources);
        benchmark::DoNotOptimize(resources.Find<AudioClip>(SoundGenerator::kEngineClip));
    }
}
BENCHMARK(BM_GenerateSounds)->Unit(benchmark::kMillisecond);

void BM_EngineLoop(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SoundGenerator::EngineLoop());
}
BENCHMARK(BM_EngineLoop)->Unit(benchmark::kMillisecond);

void BM_NitroHiss(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SoundGenerator::NitroHiss());
}
BENCHMARK(BM_NitroHiss)->Unit(benchmark::kMillisecond);
}   // namespace

namespace
{
void BM_MenuMusic(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SoundGenerator::MenuMusic());
}
BENCHMARK(BM_MenuMusic)->Unit(benchmark::kMillisecond);
}   // namespace
