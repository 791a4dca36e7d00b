// Cost of one drawn frame of a simple scene (a ground, forty boxes that cast shadows, a camera, a
// light and a few UI widgets with text) at each quality level, through the real OpenGL renderer:
// the engine frame, the scene, the shadows, the UI and the finish of every OpenGL command.
//
// Then the game's own screens, drawn in a 1280 x 720 window as the game draws them:
//   GameRaceDrawn/<quality>  one frame of the first race scene at speed (autoplayed past second
//                            gear), with its frames per second and draw calls per frame;
//   GarageFirstFrame/<quality>  from opening the window to the first drawn frame of the garage
//                            (the content already loaded; the game's own "first frame drawn N ms
//                            after start" log line adds the process start and the content load),
//                            with the share of each step: the window and its OpenGL context, the
//                            renderer (shaders, targets), the garage scene built, its first frame
//                            drawn and finished. At the game's standard level and at the lowest.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
//       build/bench/dragstrip_bench --benchmark_filter='GameRaceDrawn|GarageFirstFrame'
//
// (-noreset: the X server otherwise resets when a benchmark closes its window, the last client,
// and may refuse the next benchmark's window while it does.)
//
// Under a display server (xvfb-run -a) the window is an X11 one; without one, SDL's off-screen
// driver is used. Time is wall-clock time per frame, CPU is the processor time of every thread of
// the process (a software OpenGL draws on several).
#include "BenchGame.h"
#include "app/Autoplay.h"
#include "app/QualityLevels.h"
#include "app/Scenes.h"
#include "app/generated/MeshBuilder.h"
#include "platform/Engine.h"
#include "platform/GLRenderer.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/UIRenderer.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>

namespace
{
// A box about the origin, as the game's generated meshes build one.
Mesh* BoxMesh(Resources& resources, const char* name, glm::vec3 size)
{
    Generated::MeshBuilder builder;
    builder.Box(glm::vec3(0.0f), size);
    return resources.Add<Mesh>(name, builder.Make());
}

Material* MakeMaterial(Resources& resources, const char* name, Color color)
{
    auto m = std::make_unique<Material>();
    m->color = color;
    return resources.Add<Material>(name, std::move(m));
}

struct SimpleScene
{
    Resources resources;
    UISystem ui;
    World world;
    Input input;

    SimpleScene()
    {
        SetCurrentWorld(&world);
        world.input = &input;
        Mesh* ground = BoxMesh(resources, "ground", {80, 0.2f, 80});
        Mesh* box = BoxMesh(resources, "box", {1.8f, 1.2f, 4.2f});
        Material* grass = MakeMaterial(resources, "grass", {0.3f, 0.5f, 0.2f, 1});
        Material* paint = MakeMaterial(resources, "paint", {0.8f, 0.1f, 0.1f, 1});

        GameObject* cameraObject = world.CreateObject("Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->AddComponent<Camera>();
        cameraObject->transform.localPosition = {0, 4, -12};
        cameraObject->transform.LookAt({0, 0, 10});
        GameObject* sun = world.CreateObject("Sun");
        sun->AddComponent<Light>();
        sun->transform.SetEulerAngles({50, -30, 0});

        auto* g = world.CreateObject("Ground")->AddComponent<MeshRenderer>();
        g->mesh = ground;
        g->material = grass;
        for (int i = 0; i < 40; ++i)
        {
            GameObject* o = world.CreateObject("Box");
            o->transform.localPosition = {float(i % 8) * 4.0f - 14.0f, 0.7f, float(i / 8) * 8.0f};
            auto* r = o->AddComponent<MeshRenderer>();
            r->mesh = box;
            r->material = paint;
        }

        GameObject* canvas = world.CreateObject("Canvas");
        auto* rt = canvas->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        const char* labels[] = {"Speed <color=#00FF21FF>212</color> km/h", "Gear 3", "Perfect Shift"};
        for (int i = 0; i < 3; ++i)
        {
            GameObject* o = world.CreateObject("Label", canvas);
            auto* r = o->AddComponent<RectTransform>();
            r->anchoredPosition = {0, -250.0f + 60.0f * float(i)};
            r->sizeDelta = {500, 50};
            auto* t = o->AddComponent<Text>();
            t->text = labels[i];
            t->fontSize = 36;
            t->alignment = Text::Align::MiddleCenter;
        }
        GameObject* button = world.CreateObject("Button", canvas);
        auto* br = button->AddComponent<RectTransform>();
        br->anchoredPosition = {0, 250};
        br->sizeDelta = {300, 80};
        button->AddComponent<Image>()->color = {0.2f, 0.4f, 0.8f, 1};
        button->AddComponent<Button>();
        InstallUISystem(world, ui);
    }
    ~SimpleScene()
    {
        world.Clear();
        SetCurrentWorld(nullptr);
    }
};

void DrawnFrame(benchmark::State& state)
{
    GameScreen screen;
    if (!screen.Open(state))
        return;
    SimpleScene scene;
    scene.world.renderer = screen.renderer.get();
    screen.WarmUp(scene.world);
    for (auto _ : state)
        screen.ShowFrame(scene.world);
    state.counters["draw_calls"] = screen.renderer->DrawCallsLastFrame();
}
}   // namespace

BENCHMARK(DrawnFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

namespace
{
void GameRaceDrawn(benchmark::State& state)
{
    GameScreen screen;
    if (!GameContentLoaded(state) || !screen.Open(state))
        return;
    GLRenderer& renderer = *screen.renderer;
    BenchGame race(renderer, 1, 3, AutoplayOptions{});
    // Up to speed without drawing (as a screenshot run does), then a few drawn frames so that
    // uploads and first compiles stay out of the figures.
    renderer.SetDrawing(false);
    const bool atSpeed = race.DriveToSpeed(60L * 120);
    renderer.SetDrawing(true);
    if (!atSpeed)
    {
        state.SkipWithError("the autoplayed race did not get up to speed");
        return;
    }
    screen.WarmUp(race.world);
    long drawCalls = 0;
    for (auto _ : state)
    {
        screen.ShowFrame(race.world);
        drawCalls += renderer.DrawCallsThisFrame();
    }
    state.counters["draw_calls"] = benchmark::Counter(double(drawCalls), benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void GarageFirstFrame(benchmark::State& state)
{
    if (!GameContentLoaded(state))
        return;
    std::string error;
    int menu = -1;
    const std::vector<SceneDef> scenes = BuildList();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == "Menu")
            menu = int(i);
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    double windowMs = 0.0, rendererMs = 0.0, sceneMs = 0.0, frameMs = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        GameScreen screen;
        screen.window = OpenGameWindow(error);
        const Clock::time_point windowOpen = Clock::now();
        screen.renderer = screen.window ? OpenGameRenderer(*screen.window, state, error) : nullptr;
        if (!screen.renderer || menu < 0)
        {
            state.SkipWithError(screen.renderer ? "the build list has no scene \"Menu\"" : error.c_str());
            break;
        }
        const Clock::time_point rendererMade = Clock::now();
        {
            BenchGame garage(*screen.renderer, menu, 3, std::nullopt);
            const Clock::time_point sceneBuilt = Clock::now();
            screen.ShowFrame(garage.world);
            const Clock::time_point drawn = Clock::now();
            windowMs += ms(start, windowOpen);
            rendererMs += ms(windowOpen, rendererMade);
            sceneMs += ms(rendererMade, sceneBuilt);
            frameMs += ms(sceneBuilt, drawn);
        }
    }
    const auto average = [](double total)
    {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["window_ms"] = average(windowMs);
    state.counters["renderer_ms"] = average(rendererMs);
    state.counters["scene_ms"] = average(sceneMs);
    state.counters["first_frame_ms"] = average(frameMs);
}
}   // namespace

// Software OpenGL draws a game frame in a tenth of a second or more: a fixed number of frames keeps
// the run short and the figure steady.
BENCHMARK(GameRaceDrawn)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(GarageFirstFrame)
    ->Arg(kStandardQualityIndex)
    ->Arg(0)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
