/*
 * Prepares what a benchmark draws: the content, a window, a renderer that needs that window's
 * OpenGL context, and a world with its services. Setup failures come back as an error string or as
 * a skipped benchmark. BenchGame connects the services to the world before it loads the scene;
 * frames then run through WarmUp, ShowFrame or DriveToSpeed, the last without presenting them.
 */
#include "BenchGame.h"

#include "app/GameContent.h"
#include "app/QualityLevels.h"
#include "app/Scenes.h"
#include "app/Settings.h"
#include "car/CarController.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "race/GameManager.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

bool GameContentLoaded(std::string& why)
{
    static bool tried = false, loaded = false;
    static std::string error;
    if (!tried)
    {
        tried = true;
        SetLogQuiet(true);
        Settings settings;
        // A settings failure does not stop the load: the content is still tried, without new build
        // settings.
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

bool GameContentLoaded(benchmark::State& state)
{
    std::string why;
    if (GameContentLoaded(why))
        return true;
    state.SkipWithError(("the game's content is refused: " + why).c_str());
    return false;
}

std::unique_ptr<Window> OpenGameWindow(std::string& error)
{
    // The override priority beats an SDL_VIDEODRIVER environment variable; the hint has to be in
    // place before SDL starts its video.
    if (!std::getenv("DISPLAY"))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    WindowFailure failure;
    WindowOptions options;   // the game's 1280 x 720
    options.vsync = false;
    std::unique_ptr<Window> window = Window::Open(options, failure, error);
    if (!window)
        error = WindowFailureMessage(failure, error, "the benchmarks");
    return window;
}

std::unique_ptr<GLRenderer> OpenGameRenderer(Window& window, benchmark::State& state, std::string& error)
{
    std::unique_ptr<GLRenderer> renderer = GLRenderer::Create(window, error);
    if (!renderer)
        return nullptr;
    // The levels go in before one is selected, because the benchmark's argument is an index into
    // them.
    renderer->qualityLevels = StandardQualityLevels();
    renderer->SetQualityLevel(int(state.range(0)));
    state.SetLabel(renderer->ActiveQuality().name);
    return renderer;
}

bool GameScreen::Open(benchmark::State& state)
{
    std::string error;
    window = OpenGameWindow(error);
    renderer = window ? OpenGameRenderer(*window, state, error) : nullptr;
    if (!renderer)
        state.SkipWithError(error.c_str());
    return renderer != nullptr;
}

void GameScreen::WarmUp(World& world)
{
    for (int i = 0; i < 3; ++i)
    {
        world.RunFrame(1.0f / 60.0f);
        renderer->Present();
    }
}

void GameScreen::ShowFrame(World& world)
{
    world.RunFrame(1.0f / 60.0f);
    renderer->Present();
    window->Swap();
    // Waits until the OpenGL commands are done, so the caller's timing covers the drawing and not
    // just its submission.
    glFinish();
}

BenchGame::BenchGame(Renderer& renderer, int sceneIndex, uint32_t seed, std::optional<AutoplayOptions> autoplay)
    : random(seed)
{
    store.SetInt("npa", 0);
    world.store = &store;
    world.input = &input;
    world.random = &random;
    world.renderer = &renderer;
    world.audio = audio.get();
    world.resources = &TheResources();
    world.ui = &ui;
    if (autoplay)
    {
        driver = std::make_unique<Autoplay>(world, ui, *autoplay);
        driver->Install();
    }
    InstallUISystem(world, ui);
    world.SetBuildList(BuildList());
    world.LoadSceneNow(sceneIndex);
}

BenchGame::~BenchGame()
{
    // Done in the body because driver is declared after world and would otherwise be destroyed
    // before the world's objects.
    world.Clear();
}

bool BenchGame::AtSpeed() const
{
    const GameManager* race = world.FindObjectOfType<GameManager>();
    return race && race->gameStarted && !race->hasPlayerFinished && race->playerController &&
           race->playerController->currentTransmission >= 3;
}

bool BenchGame::DriveToSpeed(long maxFrames)
{
    // With maxFrames at 7200 this gives up after 120 s of game time; a race already at speed runs
    // no frame.
    for (long frame = 0; frame < maxFrames && !AtSpeed(); ++frame)
        world.RunFrame(1.0f / 60.0f);
    return AtSpeed();
}
