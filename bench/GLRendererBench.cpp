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
#include "platform/Engine.h"
#include "platform/GLRenderer.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "platform/UIRenderer.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <utility>

namespace
{
Mesh* BoxMesh(Resources& resources, const char* name, glm::vec3 size)
{
    auto mesh = std::make_unique<Mesh>();
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sign : {-1.0f, 1.0f})
        {
            const glm::vec3 n = axes[a] * sign;
            // Wound clockwise as seen from outside, the way the game's meshes are.
            glm::vec3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            if (sign < 0.0f)
                std::swap(u, v);
            const glm::vec3 c = n * h;
            const glm::vec3 du = u * h, dv = v * h;
            const auto base = unsigned(mesh->vertices.size());
            mesh->vertices.push_back({c - du - dv, n, {0, 0}});
            mesh->vertices.push_back({c + du - dv, n, {1, 0}});
            mesh->vertices.push_back({c + du + dv, n, {1, 1}});
            mesh->vertices.push_back({c - du + dv, n, {0, 1}});
            for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
                mesh->indices.push_back(base + i);
        }
    return resources.Add<Mesh>(name, std::move(mesh));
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
        InstallUISystem(world);
    }
    ~SimpleScene()
    {
        world.Clear();
        SetCurrentWorld(nullptr);
    }
};

void DrawnFrame(benchmark::State& state)
{
    std::string error;
    std::unique_ptr<Window> window = OpenGameWindow(error);
    if (!window)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<GLRenderer> renderer = GLRenderer::Create(*window, error);
    if (!renderer)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        SimpleScene scene;
        scene.world.renderer = renderer.get();
        renderer->qualityLevels = StandardQualityLevels();
        renderer->SetQualityLevel(int(state.range(0)));
        state.SetLabel(renderer->ActiveQuality().name);
        for (int i = 0; i < 3; ++i)   // uploads and first compiles stay out of the figures
        {
            scene.world.RunFrame(1.0f / 60.0f);
            renderer->Present();
        }
        for (auto _ : state)
        {
            scene.world.RunFrame(1.0f / 60.0f);
            renderer->Present();
            window->Swap();
            glFinish();
        }
        state.counters["draw_calls"] = renderer->DrawCallsLastFrame();
    }
    renderer.reset();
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
    std::string error;
    if (!GameContentLoaded(error))
    {
        state.SkipWithError(("the game's content is refused: " + error).c_str());
        return;
    }
    std::unique_ptr<Window> window = OpenGameWindow(error);
    std::unique_ptr<GLRenderer> renderer = window ? GLRenderer::Create(*window, error) : nullptr;
    if (!renderer)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    renderer->qualityLevels = StandardQualityLevels();
    renderer->SetQualityLevel(int(state.range(0)));
    state.SetLabel(renderer->ActiveQuality().name);
    {
        BenchGame race(*renderer, 1, 3, AutoplayOptions{});
        // Up to speed without drawing (as a screenshot run does), then a few drawn frames so that
        // uploads and first compiles stay out of the figures.
        renderer->SetDrawing(false);
        for (long frame = 0; frame < 60L * 120 && !race.AtSpeed(); ++frame)
            race.world.RunFrame(1.0f / 60.0f);
        renderer->SetDrawing(true);
        if (!race.AtSpeed())
        {
            state.SkipWithError("the autoplayed race did not get up to speed");
            return;
        }
        for (int i = 0; i < 3; ++i)
        {
            race.world.RunFrame(1.0f / 60.0f);
            renderer->Present();
        }
        long drawCalls = 0;
        for (auto _ : state)
        {
            race.world.RunFrame(1.0f / 60.0f);
            renderer->Present();
            drawCalls += renderer->DrawCallsThisFrame();
            window->Swap();
            glFinish();
        }
        state.counters["draw_calls"] =
            benchmark::Counter(double(drawCalls), benchmark::Counter::kAvgIterations);
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    renderer.reset();
}

void GarageFirstFrame(benchmark::State& state)
{
    std::string error;
    if (!GameContentLoaded(error))
    {
        state.SkipWithError(("the game's content is refused: " + error).c_str());
        return;
    }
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
        std::unique_ptr<Window> window = OpenGameWindow(error);
        const Clock::time_point windowOpen = Clock::now();
        std::unique_ptr<GLRenderer> renderer = window ? GLRenderer::Create(*window, error) : nullptr;
        if (!renderer || menu < 0)
        {
            state.SkipWithError(renderer ? "the build list has no scene \"Menu\"" : error.c_str());
            break;
        }
        renderer->qualityLevels = StandardQualityLevels();
        renderer->SetQualityLevel(int(state.range(0)));
        state.SetLabel(renderer->ActiveQuality().name);
        const Clock::time_point rendererMade = Clock::now();
        {
            BenchGame garage(*renderer, menu, 3, std::nullopt);
            const Clock::time_point sceneBuilt = Clock::now();
            garage.world.RunFrame(1.0f / 60.0f);
            renderer->Present();
            window->Swap();
            glFinish();
            const Clock::time_point drawn = Clock::now();
            windowMs += ms(start, windowOpen);
            rendererMs += ms(windowOpen, rendererMade);
            sceneMs += ms(rendererMade, sceneBuilt);
            frameMs += ms(sceneBuilt, drawn);
        }
        renderer.reset();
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
