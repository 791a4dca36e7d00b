// Cost of drawing every one of the game's generated pictures, as the start-up does before the
// first frame (dials, avatars, buttons, skies, road and stand textures).
#include "app/generated/Pictures.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_GenerateAllPictures(benchmark::State& state)
{
    const std::vector<std::string> names = Generated::PictureNames();
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(Generated::MakePicture(name));
    state.counters["pictures"] = double(names.size());
}
BENCHMARK(BM_GenerateAllPictures)->Unit(benchmark::kMillisecond);
}   // namespace
