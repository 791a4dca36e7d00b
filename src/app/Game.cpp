#include "app/Game.h"

#include "app/Autoplay.h"
#include "app/FrameStats.h"
#include "app/GameContent.h"
#include "app/GeneratedAssets.h"
#include "app/HouseAdvert.h"
#include "app/KeyControls.h"
#include "app/QualityLevels.h"
#include "app/Replays.h"
#include "app/Scenes.h"
#include "app/SlipExports.h"
#include "data/SaveKeys.h"
#include "data/SoundSettings.h"
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/ContentHash.h"
#include "platform/DataDir.h"
#include "platform/Engine.h"
#include "platform/FileRead.h"
#include "platform/GLRenderer.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/OpenALAudio.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/SDLInput.h"
#include "platform/Screenshot.h"
#include "platform/ScriptDriver.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <future>

namespace
{
constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
// Drawn frames up to and with the one of --screenshot: enough for effects that read the frame
// before (motion blur) to have one.
constexpr long kDrawnBeforeScreenshot = 3;

// A seed nobody chose: the clock's nanoseconds folded into 32 bits. It is logged, so a run
// worth repeating can be started again with --seed.
uint32_t SeedFromClock()
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    const uint64_t v = static_cast<uint64_t>(ns);
    return static_cast<uint32_t>(v ^ (v >> 32));
}

// Whether two paths name one file: the same file on disk (a link or another spelling of it), or,
// where neither exists yet, the same place once "." and ".." and links above it are resolved.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    const auto resolved = [&ec](const std::string& path)
    { return std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec); };
    const std::filesystem::path left = resolved(a);
    if (ec)
        return false;
    const std::filesystem::path right = resolved(b);
    return !ec && left == right;
}

std::string SceneListText(const std::vector<SceneDef>& scenes)
{
    std::string text;
    for (size_t i = 0; i < scenes.size(); ++i)
        text += (i ? ", " : "") + std::to_string(i) + " \"" + scenes[i].name + "\"";
    return text;
}

// -1 when the text names no scene of the list; a number is a build index.
int FindScene(const std::vector<SceneDef>& scenes, const std::string& text)
{
    int index = -1;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (!text.empty() && ec == std::errc() && ptr == text.data() + text.size())
        return index >= 0 && index < int(scenes.size()) ? index : -1;
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == text)
            return int(i);
    return -1;
}
}   // namespace

Game::Game(Options options) : options(std::move(options)) {}

Game::~Game() = default;

int Game::Refuse(const std::string& message) const
{
    // Once the log is open the refusal belongs in it too (it also reaches stderr from there).
    if (logStarted)
        LogError(message);
    else
        std::fprintf(stderr, "dragstrip: %s\n", message.c_str());
    return 2;
}

// Everything that can refuse the run is checked before anything is created on disk; then the
// services open, the world is built around them and the drivers are installed.
int Game::Start()
{
    std::vector<SceneDef> scenes;
    if (const int refused = CheckRun(scenes); refused != 0)
        return refused;
    if (const int refused = OpenServices(); refused != 0)
        return refused;
    BuildWorld();
    InstallDrivers();
    world->SetBuildList(std::move(scenes));
    world->LoadSceneNow(firstScene);
    return 0;
}

int Game::CheckRun(std::vector<SceneDef>& scenes)
{
    // The log file keeps every line; the terminal shows warnings and errors unless asked for all.
    SetLogVerbose(options.verbose);
    std::string error;
    const std::string settingsPath = options.configPath.empty() ? DefaultSettingsPath() : options.configPath;
    if (!LoadSettings(settingsPath, settings, error))
        return Refuse(error);
    SetBuildSettings(settings);

    if (const int refused = LoadContentAndOpenWindow(); refused != 0)
        return refused;

    scenes = BuildList();
    if (!options.scene.empty())
    {
        firstScene = FindScene(scenes, options.scene);
        if (firstScene < 0)
            return Refuse("--scene: there is no scene \"" + options.scene +
                          "\" (the scenes: " + SceneListText(scenes) + ")");
    }

    if (!options.scriptPath.empty())
    {
        if (!LoadScript(options.scriptPath, script, error))
            return Refuse(error);
        for (const ScriptCommand& c : script.commands)
            if (c.op == ScriptOp::WaitScene && FindScene(scenes, c.scene) < 0)
                return Refuse("script " + script.name + " line " + std::to_string(c.line) + ": " + c.source +
                              ": there is no scene \"" + c.scene +
                              "\" (the scenes: " + SceneListText(scenes) + ")");
        hasScript = true;
    }
    if (!options.replayPath.empty())
        return LoadReplay(scenes);
    return 0;
}

int Game::LoadReplay(const std::vector<SceneDef>& scenes)
{
    const std::string refused = "--replay " + options.replayPath + ": ";
    std::string text, problem;
    if (ReadRegularFile(options.replayPath, kMaxReplayBytes, text, problem) != FileReadStatus::Read)
        return Refuse(refused + problem);
    Replay read;
    if (ParseReplay(text, read, problem) != ReplayProblem::None)
        return Refuse(refused + problem);
    uint64_t hash = 0;
    if (!HashDirectory(AssetsDir(), hash, problem))
        return Refuse(refused + "cannot fingerprint the content to compare: " + problem);
    if (hash != read.contentHash)
        return Refuse(refused + "this replay was recorded with other content (content " + Hex64(read.contentHash) +
                      ", this game's " + Hex64(hash) + " in " + AssetsDir() +
                      "); run it with the content it was recorded with");
    firstScene = FindScene(scenes, read.scene);
    if (firstScene < 0)
        return Refuse(refused + "it races on a scene this game does not have (\"" + read.scene + "\")");
    replay = std::move(read);
    return 0;
}

int Game::LoadContentAndOpenWindow()
{
    // Designer content (templates, catalogue, scene files) is loaded and checked here: a refused
    // file stops the start-up with messages naming the file, the entry and the field. It needs no
    // OpenGL context (pictures, sounds and meshes reach the renderer on first use), so a windowed
    // run makes it on a second thread while this one opens the window and its context, which take
    // about as long. Its refusals still come first, as if it had been loaded before the window.
    // SDL's video starts first: it may fork a helper, which must not happen beside the thread.
    WindowFailure windowFailure = WindowFailure::None;
    std::string windowError;
    if (!options.headless)
        Window::StartVideo(windowFailure, windowError);   // a failure is reported by Open below
    ContentErrors contentErrors;
    // A headless run shows no picture and plays no sound: those are registered by name alone.
    // Without threads (the browser) each picture and sound is made when it is first drawn or
    // played, or in a later frame, so that the first frame waits only for its own.
    const GeneratedAssets::Media media = options.headless   ? GeneratedAssets::Media::NamesOnly
                                         : HostHasThreads() ? GeneratedAssets::Media::Made
                                                            : GeneratedAssets::Media::Deferred;
    mediaWaiting = media == GeneratedAssets::Media::Deferred;
    // Without threads (the browser) the content is made in place too.
    const bool inPlace = options.headless || !HostHasThreads();
    std::future<bool> content = std::async(inPlace ? std::launch::deferred : std::launch::async,
                                           [&contentErrors, media] { return LoadGameContent(contentErrors, media); });

    // Without --headless the game needs its window: with no display or no OpenGL 3.3 it says what
    // is missing and how to run without one, before anything is written to disk.
    if (!options.headless)
    {
        WindowOptions windowOptions;
        if (options.windowWidth > 0 && options.windowHeight > 0)
        {
            windowOptions.width = options.windowWidth;
            windowOptions.height = options.windowHeight;
        }
        window = Window::Open(windowOptions, windowFailure, windowError);
        if (!window)
            windowRefusal = WindowFailureMessage(windowFailure, windowError, options.command);
        else
        {
            // Meanwhile the sound device opens on a thread of its own; it is reported where it
            // was opened before. Without threads it opens when it is asked for.
            soundOpening = std::async(HostHasThreads() ? std::launch::async : std::launch::deferred,
                                      []
                                      {
                                          OpenedSound opened;
                                          opened.device = OpenALAudioDevice::Open({}, opened.error);
                                          return opened;
                                      });
            // The renderer compiles its programs on this thread, which holds the window's context:
            // while the content is still being made if it is, else beside the store's opening
            // (OpenServices), which must wait for the content to be accepted.
            if (content.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                CreateRenderer();
        }
    }

    if (!content.get())
    {
        std::string text = FormatContentErrors(contentErrors);
        if (!text.empty())
            text.pop_back();   // Refuse ends the last line itself
        return Refuse("the game's content is refused:\n" + text);
    }
    return 0;
}

void Game::CreateRenderer()
{
    std::unique_ptr<GLRenderer> gl = GLRenderer::Create(*window, rendererError);
    glRenderer = gl.get();
    renderer = std::move(gl);
    rendererCreated = true;
}

int Game::OpenServices()
{
    // A missing window is reported after the scene list and the script have been checked.
    if (!options.headless)
    {
        if (!window)
            return Refuse(windowRefusal);
        // Asked for on the command line; F11 still switches back while playing.
        if (options.fullscreen)
            window->ToggleFullscreen();
    }

    std::string error;
    // The autoplayer buys upgrades with what it wins: it plays on a player's progress only when
    // --data-dir names it, and otherwise on a fresh directory of its own.
    const bool freshForAutoplay = options.autoplay && options.dataDir.empty();
    if (freshForAutoplay)
    {
        dataDir = MakeFreshDirectory("dragstrip-autoplay", error);
        if (dataDir.empty())
            return Refuse("--autoplay: no fresh data directory to play on: " + error);
    }
    else
        dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    if (dataDir.empty())
        return Refuse("no data directory: set XDG_DATA_HOME or HOME, or give --data-dir");
    if (!EnsureDirectory(dataDir, error))
        return Refuse("data directory " + dataDir + ": " + error);

    const std::string storePath = (std::filesystem::path(dataDir) / "progress.db").string();
    const std::string logPath = (std::filesystem::path(dataDir) / "dragstrip.log").string();
    // An output named on the command line must not be one of the game's own files, which opening
    // it would empty.
    std::vector<std::string> ownFiles = Store::FilesOf(storePath);
    ownFiles.push_back(logPath);
    for (const std::string& exported : SlipExports::FilesIn(dataDir))
        ownFiles.push_back(exported);
    const auto ownFileNamed = [&ownFiles](const std::string& path) -> std::string
    {
        for (const std::string& own : ownFiles)
            if (SameFile(path, own))
                return own;
        return {};
    };
    for (const auto& [option, path] :
         {std::pair<const char*, const std::string&>{"--dump-store", options.dumpStore},
          std::pair<const char*, const std::string&>{"--slips", options.slips},
          std::pair<const char*, const std::string&>{"--frame-stats", options.frameStats}})
        if (!path.empty() && path != "-")
            if (const std::string own = ownFileNamed(path); !own.empty())
                return Refuse(std::string(option) + ": " + path + " is the game's own " + own +
                              ", which the output would overwrite; name another file");
    if (!options.dumpStore.empty() && options.dumpStore != "-")
    {
        dumpFile.open(options.dumpStore, std::ios::binary | std::ios::trunc);
        if (!dumpFile.is_open())
            return Refuse("--dump-store: cannot write " + options.dumpStore);
    }
    // A replay writes its slip to --slips only: the data directory keeps the races played.
    slipExports = std::make_unique<SlipExports>(options.slips, replay ? std::string() : dataDir);
    if (!slipExports->Open(error))
        return Refuse(error);
    frameStats = std::make_unique<FrameStats>(options.frameStats);
    if (!frameStats->Open(error))
        return Refuse(error);

    if (!OpenLogFile(logPath))
        LogWarning("cannot open the log file " + logPath + "; logging to stderr only");
    logStarted = true;
    Log(std::string("dragstrip ") + kGameVersion + " starting" + (options.headless ? " headless" : "") +
        ", data directory " + dataDir);
    if (freshForAutoplay)
        LogNotice("autoplay: playing on a fresh data directory, " + dataDir +
                  ", not on your saved progress (--data-dir DIR plays on the progress in DIR)");

    store = std::make_unique<Store>();
    store->SetLogFunction([](const std::string& line) { LogWarning(line); });
    if (replay)
    {
        // The race runs on the progress it was recorded on, in memory: the player's stays as it is.
        seed = replay->seed;
        random.SetState(replay->random);
        for (const auto& [key, value] : replay->store)
        {
            if (const int* i = std::get_if<int>(&value))
                store->SetInt(key, *i);
            else
                store->SetString(key, std::get<std::string>(value));
        }
        Log("replaying " + options.replayPath + ": " + replay->scene + ", " + std::to_string(replay->steps.size()) +
            " frames, " + std::to_string(replay->inputs.size()) + " inputs, on the recorded progress in memory (" +
            storePath + " is not opened)");
    }
    else
    {
        seed = options.seed ? *options.seed : SeedFromClock();
        random.Seed(seed);
        Log("random seed " + std::to_string(seed) +
            (options.seed ? "" : " (repeat this run with --seed " + std::to_string(seed) + ")"));
        // Creating a new database takes several flushes to disk: the renderer, when it is still to
        // be made, compiles its programs meanwhile. Nothing else touches the store until it is open.
        std::future<bool> opening = std::async(
            window && !rendererCreated && HostHasThreads() ? std::launch::async : std::launch::deferred,
            [this, &storePath] { return store->Open(storePath); });
        if (window && !rendererCreated)
            CreateRenderer();
        if (!opening.get())
            LogError("the progress database " + storePath + " cannot be used; progress is kept in memory only");
    }
    if (window && !rendererCreated)   // a replay opens no database
        CreateRenderer();

    input = std::make_unique<Input>();
    if (const int refused = OpenRenderer(); refused != 0)
        return refused;
    // Headless runs have no sound device; a windowed one plays through OpenAL, or silently (after
    // one log line) when the machine has no sound device.
    if (soundOpening.valid())   // opened beside the content
    {
        OpenedSound opened = soundOpening.get();
        audio = AdoptOpenALAudioDevice(std::move(opened.device), opened.error);
    }
    else
        audio = CreateNullAudioDevice();
    return 0;
}

int Game::OpenRenderer()
{
    if (window)
    {
        Log("window on the " + window->VideoDriver() + " video driver; OpenGL: " + window->GLDescription());
        if (!glRenderer)   // made beside the content
            return Refuse("the renderer cannot start: " + rendererError);
        // The card of the advert stand-in shows the game's sponsor.
        glRenderer->UI().advert = HouseAdvertArtwork();
    }
    else
        renderer = CreateNullRenderer();
    // The same levels with and without a window, so the settings screen and the saved choice agree.
    renderer->qualityLevels = StandardQualityLevels();
    // The level a new player starts on suits the machine; a level chosen in the settings is saved
    // and replaces it when the garage starts.
    QualityChoice quality =
        window ? ChooseStartingQuality(window->GLRendererName(), int(renderer->qualityLevels.size()))
               : QualityChoice{kStandardQualityIndex, "nothing is drawn without a window"};
    for (size_t i = 0; i < renderer->qualityLevels.size(); ++i)
        if (!options.quality.empty() && renderer->qualityLevels[i].name == options.quality)
            quality = QualityChoice{int(i), "--quality asked for it"};
    renderer->SetQualityLevel(quality.index);
    {
        const std::string level = renderer->qualityLevels[size_t(renderer->QualityLevelIndex())].name;
        if (store->HasKey(SaveKeys::kGraphicIndex))
            Log("quality level: the one chosen in the settings (" + std::to_string(store->GetInt(SaveKeys::kGraphicIndex)) +
                "); without it " + level + ", as " + quality.reason);
        else
            Log("quality level " + level + " to start on, as " + quality.reason);
    }
    return 0;
}

void Game::BuildWorld()
{
    ui = std::make_unique<UISystem>();
    world = std::make_unique<World>();
    world->store = store.get();
    world->random = &random;
    world->input = input.get();
    world->renderer = renderer.get();
    world->audio = audio.get();
    world->resources = &TheResources();
    if (replay)
    {
        world->time.timeScale = replay->timeScale;
        world->time.accumulator = replay->accumulator;
    }
    SoundSettings::ApplyStoredVolumes(*store, *audio);
}

void Game::InstallDrivers()
{
    // The driver's hook comes first, so what it presses is seen by the UI in the same frame.
    if (hasScript)
    {
        driver = std::make_unique<ScriptDriver>(*world, *ui, script);
        driver->Install();
        Log("running script " + script.name + " (" + std::to_string(script.commands.size()) + " commands)");
    }
    if (options.autoplay)
    {
        // Headless frames outrun the advert stand-in's wall-clock load by far: a whole race is over
        // before an advert would have loaded. Played headless, adverts load at once, so the cadence
        // has one to show and the log has the advert's events.
        if (options.headless)
        {
            AdsSimulation ads = GetAdsSimulation();
            ads.loadDelaySeconds = 0.0;
            SetAdsSimulation(ads);
        }
        autoplay = std::make_unique<Autoplay>(*world, *ui, AutoplayOptions{options.races});
        autoplay->Install();
        Log("autoplay: playing" +
            (options.races ? " " + std::to_string(*options.races) + " races" : std::string()));
    }
    InstallUISystem(*world, *ui);
    slipExports->Install(*world);
    // Keys act on the on-screen controls after the pointer has acted in the same frame.
    keyControls = std::make_unique<KeyControls>(*world);
    keyControls->Install();
    // F11 switches full screen whether a player or a script pressed it.
    if (window)
        world->frameStartHooks.push_back(
            [this]
            {
                if (input->KeyDown(Key::F11))
                    window->ToggleFullscreen();
                if (input->KeyDown(Key::F3) && glRenderer)   // the frame figures
                    glRenderer->SetFrameStatsShown(!glRenderer->FrameStatsShown());
            });
    if (replay)
    {
        replayPlayer = std::make_unique<ReplayPlayer>(*world, *input, std::move(*replay));
        replayPlayer->Install();
    }
    else
    {
        // Last: it marks where the frame-start hooks end.
        recorder = std::make_unique<ReplayRecorder>(*world, dataDir, AssetsDir(), seed);
        recorder->Install();
    }
}

bool Game::ShouldStop(bool screenshotPending) const
{
    if (world->quitRequested)
        return true;
    if (driver && driver->GetState() == ScriptDriver::State::Failed)
        return true;
    // A screenshot waits for its frame: a script that has run its course or an autoplayer that has
    // seen its races leaves the game standing where it is (the results screen, say) until then.
    if (!screenshotPending && driver && driver->Done())
        return true;
    if (!screenshotPending && autoplay && autoplay->Done())
        return true;
    if (replayPlayer && replayPlayer->Done())
        return true;
    // Frame times are sums of floats: a hair of slack so 60 frames make one second.
    return options.maxSeconds && world->time.unscaledTime + 1e-6 >= *options.maxSeconds;
}

int Game::Run()
{
    if (replayPlayer)
        return RunReplay();
    return options.headless ? RunHeadless() : RunWindowed();
}

int Game::RunReplay()
{
    while (!ShouldStop(false))
        world->RunFrame(replayPlayer->NextStep());
    const std::string differs = replayPlayer->Conclude();
    if (differs.empty())
        Log("the replayed race came out as recorded");
    else
        LogError(differs);
    const int finished = Finish();
    return !differs.empty() ? 1 : finished;
}

int Game::RunHeadless()
{
    if (!options.screenshotPath.empty())
        return Refuse("--screenshot needs a window, and this run has none");
    while (!ShouldStop(false))
    {
        frameStats->Begin();
        world->RunFrame(kHeadlessFrameSeconds);
        frameStats->End(*world, kHeadlessFrameSeconds, 0);
    }
    return Finish();
}

namespace
{
// What the windowed loop measures of the frames it draws, for its closing log line. Busy time is
// a frame's work without the wait for the next one; processor time counts every thread of the
// process (a software OpenGL draws on several).
struct DrawnFrames
{
    long frames = 0;
    long drawCalls = 0;
    double busySeconds = 0.0;
    double slowestSeconds = 0.0;
    std::clock_t cpuStart = std::clock();

    void Add(double busy, int calls)
    {
        ++frames;
        drawCalls += calls;
        busySeconds += busy;
        slowestSeconds = std::max(slowestSeconds, busy);
    }

    void LogSummary(int lastFrameDrawCalls) const
    {
        const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        char text[320];
        std::snprintf(
            text, sizeof text,
            "drew %ld frames: %.2f ms busy per frame (%.1f frames per second of work), slowest %.2f ms, "
            "%.2f ms of processor time per frame, %d draw calls in the last frame (%.1f per frame)",
            frames, busySeconds / double(frames) * 1000.0, double(frames) / std::max(busySeconds, 1e-9),
            slowestSeconds * 1000.0, cpu / double(frames) * 1000.0, lastFrameDrawCalls,
            double(drawCalls) / double(frames));
        Log(text);
    }
};
}   // namespace

int Game::RunWindowed()
{
    // Game controllers start once the first frame is on the screen (or, for a screenshot, made):
    // nobody can use one before it.
    sdlInput =
        std::make_unique<SDLInput>(*window, *input, &glRenderer->Overlay(), SDLInput::Controllers::Later);
    const bool screenshot = !options.screenshotPath.empty();
    const double frequency = double(SDL_GetPerformanceFrequency());
    // Swapping may not wait for the display (a virtual one never does): the loop keeps to the
    // display's rate itself.
    const double frameSeconds = 1.0 / double(window->RefreshRate());

    int status = 0;
    bool screenshotTaken = false;
    DrawnFrames drawn;
    uint64_t last = SDL_GetPerformanceCounter();
    while (!screenshotTaken && !ShouldStop(screenshot))
    {
        const uint64_t start = SDL_GetPerformanceCounter();
        frameStats->Begin();
        // A screenshot is frame N of a run on the simulated clock of headless runs (every frame
        // 1/60 s of game time, as fast as the machine allows), so a seed and N always give the
        // same picture on any machine. Only the last frames before it are drawn: nobody watches
        // the others, and a software renderer would take minutes to draw a whole race.
        const long upcoming = world->time.frameCount + 1;
        const bool draw = !screenshot || upcoming + kDrawnBeforeScreenshot > options.atFrame;
        glRenderer->SetDrawing(draw);
        if (world->time.frameCount > 0)
        {
            sdlInput->StartControllers();   // once, after the first frame
            if (mediaWaiting)               // a sound or picture a frame, where they wait to be made
                mediaWaiting = GeneratedAssets::MakeNextDeferred();
        }
        sdlInput->PumpEvents(*world);
        const float delta = screenshot ? kHeadlessFrameSeconds : float(double(start - last) / frequency);
        world->RunFrame(delta);
        last = start;
        if (!draw)
        {
            frameStats->End(*world, delta, 0);
            continue;
        }
        glRenderer->Present();

        if (screenshot && world->time.frameCount >= options.atFrame)
        {
            screenshotTaken = true;
            status = WriteScreenshot();
        }
        window->Swap();
        frameStats->End(*world, delta, glRenderer->DrawCallsThisFrame());

        const double busy = double(SDL_GetPerformanceCounter() - start) / frequency;
        drawn.Add(busy, glRenderer->DrawCallsThisFrame());
        if (drawn.frames == 1)
        {
            const auto sinceStart =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt);
            char text[96];
            std::snprintf(text, sizeof text, "first frame drawn %.0f ms after start",
                          sinceStart.count() * 1000.0);
            Log(text);
        }
        if (!screenshot && busy < frameSeconds)
            SDL_Delay(uint32_t((frameSeconds - busy) * 1000.0));
    }
    if (screenshot && !screenshotTaken)
    {
        LogError("the run ended at frame " + std::to_string(world->time.frameCount) + ", before frame " +
                 std::to_string(options.atFrame) + " of --screenshot");
        status = 1;
    }
    if (drawn.frames > 0)
        drawn.LogSummary(glRenderer->DrawCallsThisFrame());
    const int finished = Finish();
    return status != 0 ? status : finished;
}

int Game::WriteScreenshot() const
{
    const glm::ivec2 size = window->DrawableSize();
    std::string error;
    if (!SaveScreenshot(options.screenshotPath, size.x, size.y, error))
    {
        LogError("cannot write the screenshot " + options.screenshotPath + ": " + error);
        return 1;
    }
    Log("wrote frame " + std::to_string(world->time.frameCount) + " (" + std::to_string(size.x) + " x " +
        std::to_string(size.y) + ") to " + options.screenshotPath);
    return 0;
}

int Game::Finish()
{
    int status = 0;
    if (driver && driver->GetState() == ScriptDriver::State::Failed)
    {
        LogError(driver->Failure());
        status = 1;
    }
    if (autoplay && !autoplay->Failure().empty())
    {
        LogError(autoplay->Failure());
        status = 1;
    }
    // The race on the strip when the run ends is exported with the rest.
    slipExports->EndRace();
    store->CommitAll();
    // Said plainly at the end, as the warnings that came during the run may be long gone.
    if (const std::string unsaved = store->UnsavedProgress(); !unsaved.empty())
    {
        if (const std::string why = store->WhyWritesFailed(); !why.empty())
        {
            LogError("progress not saved to " + store->Path() + " (" + why + "): " + unsaved);
            status = status ? status : 1;
        }
        else if (!replayPlayer)   // a replay's progress is never saved, by design
            LogWarning("progress of this run kept in memory only, not saved to " + store->Path() + ": " + unsaved);
    }

    if (!options.dumpStore.empty())
    {
        const std::string json = store->DumpJson() + "\n";
        if (options.dumpStore == "-")
        {
            std::fwrite(json.data(), 1, json.size(), stdout);
            std::fflush(stdout);
        }
        else
        {
            dumpFile << json;
            dumpFile.close();
            if (!dumpFile)
            {
                LogError("cannot write the store dump to " + options.dumpStore);
                status = status ? status : 1;
            }
        }
    }

    // The next draw of the seeded source sums up every draw of the run: two runs with the same
    // seed and input end on the same check, or they went different ways somewhere.
    char check[16];
    std::snprintf(check, sizeof check, "%08x", random.NextU32());
    char gameTime[32];
    std::snprintf(gameTime, sizeof gameTime, "%.3f", world->time.unscaledTime);
    Log("run ended after " + std::to_string(world->time.frameCount) + " frames (" + gameTime +
        " s of game time) in scene \"" + world->ActiveSceneName() + "\"; random check " + check);
    return status;
}

int RunGame(int argc, const char* const* argv)
{
    Options options;
    const CommandLineResult parsed = ParseCommandLine(argc, argv, options);
    if (!parsed.run)
    {
        std::fputs(parsed.text.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    Game game(std::move(options));
    if (const int status = game.Start(); status != 0)
        return status;
    return game.Run();
}
