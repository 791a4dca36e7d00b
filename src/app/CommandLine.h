#pragma once
// The command line of the game, read into one record before anything else starts.

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* kGameVersion = "0.1.0";

struct Options
{
    bool headless = false;              // no window, no sound device, simulated clock
    std::string dataDir;                // "" = the default data directory
    std::optional<uint32_t> seed;       // none = drawn from the clock (and logged)
    std::string scene;                  // first scene, name or build index; "" = build index 0
    std::string scriptPath;             // "" = no script
    std::optional<double> maxSeconds;   // stop after this much unscaled game time
    std::string dumpStore;              // "" = none, "-" = stdout, else a file
    std::string configPath;             // "" = the default settings file
    std::string screenshotPath;         // "" = none
    long atFrame = 1;                   // the frame the screenshot is taken of
    bool autoplay = false;
    std::optional<int> races;   // with autoplay: results screens before stopping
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
