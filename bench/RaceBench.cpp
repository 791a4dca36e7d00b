// One whole race as a headless run plays it: the race scene is built from its file, the
// autoplayer waits out the pre-race wait, revs through the countdown, shifts, fires nitro and
// crosses the line; the race ends when the results screen has been shown. Reported per race:
// the CPU time and the number of 1/60 s frames it took.
#include "app/Autoplay.h"
#include "app/GameContent.h"
#include "app/Scenes.h"
#include "app/Settings.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Store.h"
#include "platform/UI.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr long kFrameLimit = 60L * 600;   // ten minutes of game time: a race that never ends

// The game's content, loaded once for the process as the game loads it at start-up.
bool LoadContentOnce(std::string& why)
{
    static bool loaded = false;
    static std::string error;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        SetLogQuiet(true);
        Settings settings;
        if (LoadSettings(DefaultSettingsPath(), settings, error))
            SetBuildSettings(settings);
        ContentErrors errors;
        loaded = LoadGameContent(errors);
        if (!loaded)
            error = FormatContentErrors(errors);
    }
    why = error;
    return loaded;
}

void WholeRace(benchmark::State& state)
{
    std::string why;
    if (!LoadContentOnce(why))
    {
        state.SkipWithError(("the game's content is refused: " + why).c_str());
        return;
    }
    long frames = 0;
    long races = 0;
    for (auto _ : state)
    {
        Store store;   // in memory: a fresh player every race
        store.SetInt("npa", 0);
        Input input;
        Random random(7);
        auto renderer = CreateNullRenderer();
        auto audio = CreateNullAudioDevice();
        World world;   // the current world from here on
        world.store = &store;
        world.input = &input;
        world.random = &random;
        world.renderer = renderer.get();
        world.audio = audio.get();
        world.resources = &TheResources();

        TheUISystem()->Reset();
        Autoplay driver(world, *TheUISystem(), AutoplayOptions{1});
        driver.Install();
        InstallUISystem(world);
        world.SetBuildList(BuildList());
        world.LoadSceneNow(1);

        long frame = 0;
        while (!driver.Done() && frame < kFrameLimit)
        {
            world.RunFrame(kFrame);
            ++frame;
        }
        if (!driver.Done())
        {
            state.SkipWithError("the race did not reach its results screen");
            break;
        }
        frames += frame;
        ++races;
        world.Clear();   // while the services it uses are still there
    }
    if (races > 0)
        state.counters["frames"] = benchmark::Counter(double(frames) / double(races));
}
}   // namespace

BENCHMARK(WholeRace)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
