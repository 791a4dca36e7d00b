#pragma once
// Start-up and the main loop: the data directory, the log file, the store, the seed, the world
// with its services and build list, then frames until the run ends.
//
// A run ends when the game asks to quit, when a script has run its last command (or failed),
// or when --max-seconds of unscaled game time have passed.

#include "app/CommandLine.h"
#include "app/Settings.h"
#include "data/Replay.h"
#include "platform/Random.h"
#include "platform/Script.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class World;
class UISystem;
struct SceneDef;
class Store;
class Renderer;
class AudioDevice;
class Input;
class ScriptDriver;
class Window;
class GLRenderer;
class SDLInput;
class Autoplay;
class KeyControls;
class ReplayRecorder;
class ReplayPlayer;
class OpenALAudioDevice;
class SlipExports;
class FrameStats;

class Game
{
public:
    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Everything before the first frame. Returns 0 when the game can run; otherwise the reason has
    // been printed and the result is the exit status (2).
    int Start();
    // Runs frames until the run ends and returns the exit status: 0, or 1 when a script failed or
    // the autoplayer could not play on.
    int Run();

    // Frames on a simulated clock of 60 per second of game time, as fast as the machine allows.
    int RunHeadless();
    // Frames on the wall clock in the window opened by Start, drawn with OpenGL, with pointer, keys
    // and game controllers from SDL. With --screenshot, frames run on the simulated clock of
    // headless runs (only the last few before N drawn), frame N is written as a PNG and the run ends.
    int RunWindowed();

private:
    // The steps of Start, in order. Each returns 0 or the exit status of a refusal it has reported.
    // Settings, content (beside the window's opening), the first scene and the script.
    int CheckRun(std::vector<SceneDef>& scenes);
    int LoadContentAndOpenWindow();
    // The window's presence, the data directory, the dump file, the log, the seed, the store, the
    // renderer with its quality level, and the audio device.
    int OpenServices();
    int OpenRenderer();
    // The renderer in the window; a failure is kept in rendererError for OpenRenderer to report.
    void CreateRenderer();
    // The world with its services.
    void BuildWorld();
    // The script driver or the autoplayer, the UI's pointer handling and the key controls.
    void InstallDrivers();
    // --replay: the file read and checked against this game's content and scenes.
    int LoadReplay(const std::vector<SceneDef>& scenes);
    // The replayed race's frames, then whether it came out as recorded.
    int RunReplay();

    int Refuse(const std::string& message) const;
    // With a screenshot pending the run goes on after a finished script or autoplayer.
    bool ShouldStop(bool screenshotPending) const;
    // Writes the frame just drawn to --screenshot; returns 0, or 1 when it cannot be written.
    int WriteScreenshot() const;
    // Commits the store, writes the dump and the closing log line; returns the exit status.
    int Finish();

    Options options;
    Settings settings;
    Script script;
    bool hasScript = false;
    std::optional<Replay> replay;   // --replay, once read
    int firstScene = 0;
    uint32_t seed = 0;
    std::string dataDir;
    bool logStarted = false;
    std::ofstream dumpFile;

    // The window goes last: the renderer's OpenGL objects live in its context.
    std::unique_ptr<Window> window;
    std::string windowRefusal;   // why the window could not open, reported once the run is checked
    // Started beside the content once the window is open; what they say waits for the log.
    std::string rendererError;   // why the renderer could not start, reported once the log is open
    struct OpenedSound
    {
        std::unique_ptr<OpenALAudioDevice> device;
        std::string error;
    };
    std::future<OpenedSound> soundOpening;
    GLRenderer* glRenderer = nullptr;   // the renderer when it draws into the window
    bool rendererCreated = false;       // tried, whether or not it started
    bool mediaWaiting = false;          // generated sounds and pictures still to be made, one a frame
    std::chrono::steady_clock::time_point startedAt = std::chrono::steady_clock::now();

    Random random;   // the world's: every random draw of the run
    std::unique_ptr<Store> store;
    std::unique_ptr<Input> input;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<UISystem> ui;   // before the world: the world's frames use it
    // Before the world too: a race left running at quit is timed, and kept, as the world goes.
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<ReplayPlayer> replayPlayer;
    std::unique_ptr<SlipExports> slipExports;   // before the world: a race torn down still reports to it
    std::unique_ptr<FrameStats> frameStats;
    std::unique_ptr<World> world;
    std::unique_ptr<ScriptDriver> driver;
    std::unique_ptr<Autoplay> autoplay;
    std::unique_ptr<KeyControls> keyControls;
    std::unique_ptr<SDLInput> sdlInput;
};

// The whole program: reads the command line, starts the game and runs it. Returns the exit status.
int RunGame(int argc, const char* const* argv);
