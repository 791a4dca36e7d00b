#include "BenchGame.h"

#include "app/GameContent.h"
#include "app/Scenes.h"
#include "app/Settings.h"
#include "car/CarController.h"
#include "platform/Content.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "race/GameManager.h"

#include <SDL.h>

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

std::unique_ptr<Window> OpenGameWindow(std::string& error)
{
    if (!std::getenv("DISPLAY"))
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    WindowFailure failure;
    WindowOptions options;   // the game's 1280 x 720
    options.vsync = false;
    std::unique_ptr<Window> window = Window::Open(options, failure, error);
    if (!window)
        error = WindowFailureMessage(failure, error);
    return window;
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
    TheUISystem()->Reset();
    if (autoplay)
    {
        driver = std::make_unique<Autoplay>(world, *TheUISystem(), *autoplay);
        driver->Install();
    }
    InstallUISystem(world);
    world.SetBuildList(BuildList());
    world.LoadSceneNow(sceneIndex);
}

BenchGame::~BenchGame()
{
    world.Clear();
}

bool BenchGame::AtSpeed() const
{
    const GameManager* race = world.FindObjectOfType<GameManager>();
    return race && race->gameStarted && !race->hasPlayerFinished && race->playerController &&
           race->playerController->currentTransmission >= 3;
}
