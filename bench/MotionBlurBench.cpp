// Cost of the race camera's motion blur, in the game's 1280 x 720 window, on the first race scene
// autoplayed up to speed (the camera travelling, so the blur has work to do):
//
//   MotionBlurRaceFrame/0   one whole frame at the top quality level with the blur switched off
//   MotionBlurRaceFrame/1   the same frame with the blur's two passes
//   MotionBlurPasses        the two passes alone (blur into the small target, composite), on the
//                           frame drawn last, each run finished on the graphics side
//   MotionBlurRaceFramePaired  frames with and without the blur in turns, each timed on its own:
//                           both figures taken under the same load of a shared machine, which the
//                           two runs of MotionBlurRaceFrame, one after the other, are not
//
//   xvfb-run -a -s "-screen 0 1280x720x24 -noreset" build/bench/dragstrip_bench --benchmark_filter=MotionBlur
//
// Without a display server SDL's off-screen driver is used. Time is wall-clock time per frame, CPU
// the processor time of every thread of the process (a software OpenGL draws on several).
#include "BenchGame.h"
#include "app/Autoplay.h"
#include "app/QualityLevels.h"
#include "effects/FastMotionBlur.h"
#include "platform/Engine.h"
#include "platform/GLRenderer.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace
{
// The window, the renderer with the game's levels plus the top one without motion blur, and the
// first race autoplayed up to third gear without drawing.
struct BlurredRace
{
    GameScreen screen;
    GLRenderer* renderer = nullptr;    // screen's
    std::unique_ptr<BenchGame> game;   // after the screen, so it goes first
    FastMotionBlur* blur = nullptr;
    int blurred = 0, plain = 0;

    // False, with the benchmark skipped for the reason, when the race cannot be set up here.
    bool Open(benchmark::State& state)
    {
        std::string error;
        if (!Setup(error))
        {
            state.SkipWithError(error.c_str());
            return false;
        }
        return true;
    }

    bool Setup(std::string& error)
    {
        if (!GameContentLoaded(error))
            return false;
        screen.window = OpenGameWindow(error);
        if (!screen.window)
            return false;
        screen.renderer = GLRenderer::Create(*screen.window, error);
        renderer = screen.renderer.get();
        if (!renderer)
            return false;
        renderer->qualityLevels = StandardQualityLevels();
        QualityLevel noBlur = renderer->qualityLevels.back();
        noBlur.name += " without motion blur";
        noBlur.motionBlur = false;
        renderer->qualityLevels.push_back(noBlur);
        blurred = int(renderer->qualityLevels.size()) - 2;
        plain = blurred + 1;
        renderer->SetQualityLevel(blurred);

        game = std::make_unique<BenchGame>(*renderer, 1, 3, AutoplayOptions{});
        World* world = &game->world;

        renderer->SetDrawing(false);
        const bool atSpeed = game->DriveToSpeed(60L * 120);
        renderer->SetDrawing(true);
        blur = world->FindObjectOfType<FastMotionBlur>();
        if (!atSpeed || !blur)
        {
            error =
                blur ? "the autoplayed race did not get up to speed" : "the race camera has no motion blur";
            return false;
        }
        for (int i = 0; i < 3; ++i)   // uploads and first compiles stay out of the figures
            Frame();
        return true;
    }

    void Frame() { screen.ShowFrame(game->world); }
};

void MotionBlurRaceFrame(benchmark::State& state)
{
    BlurredRace race;
    if (!race.Open(state))
        return;
    race.renderer->SetQualityLevel(state.range(0) ? race.blurred : race.plain);
    state.SetLabel(race.renderer->ActiveQuality().name);
    race.Frame();
    for (auto _ : state)
        race.Frame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void MotionBlurRaceFramePaired(benchmark::State& state)
{
    BlurredRace race;
    if (!race.Open(state))
        return;
    using Clock = std::chrono::steady_clock;
    double blurredSeconds = 0.0, plainSeconds = 0.0;
    for (auto _ : state)
    {
        for (const bool blurred : {true, false})
        {
            race.renderer->SetQualityLevel(blurred ? race.blurred : race.plain);
            const Clock::time_point start = Clock::now();
            race.Frame();
            (blurred ? blurredSeconds : plainSeconds) +=
                std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["blurred_ms"] = blurredSeconds / n * 1000.0;
    state.counters["plain_ms"] = plainSeconds / n * 1000.0;
}

void MotionBlurPasses(benchmark::State& state)
{
    BlurredRace race;
    if (!race.Open(state))
        return;
    const glm::ivec2 size = FastMotionBlur::BlurSize(race.renderer->ScreenWidth(),
                                                     race.renderer->ScreenHeight(), race.blur->FastFilter);
    state.SetLabel(std::to_string(race.renderer->ScreenWidth()) + " x " +
                   std::to_string(race.renderer->ScreenHeight()) + ", blurred at " + std::to_string(size.x) +
                   " x " + std::to_string(size.y));
    for (auto _ : state)
    {
        race.blur->OnAfterRender();
        glFinish();
    }
    state.counters["taken_targets"] = race.renderer->TakenTemporaryCount();
}
}   // namespace

BENCHMARK(MotionBlurRaceFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(MotionBlurRaceFramePaired)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(MotionBlurPasses)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
