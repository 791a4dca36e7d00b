#pragma once
// The command line of the game, read into one record before anything else starts.

#include <cstdint>
#include <optional>
#include <string>

// The one version string lives in CMakeLists.txt (project VERSION), which defines this.
#ifndef DRAGSTRIP_VERSION
#error "DRAGSTRIP_VERSION is defined by the build (CMakeLists.txt)"
#endif
inline constexpr const char* kGameVersion = DRAGSTRIP_VERSION;

struct Options
{
    bool headless = false;     // no window, no sound device, simulated clock
    bool fullscreen = false;   // start in borderless full screen
    int windowWidth = 0;       // --window-size, in screen coordinates; 0 = the default size
    int windowHeight = 0;
    std::string quality;       // --quality: a level's name to start on while none is saved; "" = by the machine
    std::string dataDir;                // "" = the default data directory
    std::optional<uint32_t> seed;       // none = drawn from the clock (and logged)
    std::string scene;                  // first scene, name or build index; "" = build index 0
    std::string scriptPath;             // "" = no script
    std::optional<double> maxSeconds;   // stop after this much unscaled game time
    std::string dumpStore;              // "" = none, "-" = stdout, else a file
    std::string slips;                  // a JSON line per timed race: "" = none, "-" = stdout, else a file
    std::string frameStats;             // a JSON line per frame: "" = none, "-" = stdout, else a file
    std::string configPath;             // "" = the default settings file
    std::string screenshotPath;         // "" = none
    long atFrame = 1;                   // the frame the screenshot is taken of
    bool verbose = false;   // every log line on the terminal, not only warnings and errors
    bool autoplay = false;
    std::optional<int> races;   // with autoplay: results screens before stopping
    std::string replayPath;     // --replay: a race to run again, headless; "" = none
    // How this program was started, for messages that suggest a command: the name it was found by
    // on the PATH, or its absolute path, quoted for a shell where it needs it.
    std::string command = "dragstrip";
};

struct CommandLineResult
{
    bool run = true;    // false: print `text` and exit with `exitCode`
    int exitCode = 0;   // 0 after --help or --version, 2 for a refused command line
    std::string text;   // the help or version text (stdout), or why it was refused (stderr)
};

// Reads argv into options. Checks that need no game: option syntax and ranges, existing
// --script and --config files, options that need each other, and a screenshot without a window.
CommandLineResult ParseCommandLine(int argc, const char* const* argv, Options& options);
