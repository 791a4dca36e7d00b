#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace
{
// CLI11's own PositiveNumber message prints the whole range of a double; this one says it plainly.
const CLI::Validator kPositive(
    [](std::string& text)
    {
        double value = 0.0;
        if (CLI::detail::lexical_cast(text, value) && value > 0.0)
            return std::string();
        return "must be a positive number, found \"" + text + "\"";
    },
    "");

// The same check as CLI11's ExistingFile, without the ":FILE" it adds to every help line.
CLI::Validator ExistingFile()
{
    CLI::Validator v = CLI::ExistingFile;
    v.description("");
    return v;
}
}   // namespace

CommandLineResult ParseCommandLine(int argc, const char* const* argv, Options& options)
{
    CLI::App app{"dragstrip: a drag-racing game", "dragstrip"};
    app.set_version_flag("--version", std::string("dragstrip ") + kGameVersion);

    Options o;
    uint32_t seed = 0;
    double maxSeconds = 0.0;
    int races = 0;

    app.add_flag("--headless", o.headless,
                 "No window and no sound; frames run on a simulated clock "
                 "(60 per second of game time) as fast as possible");
    app.add_option("--data-dir", o.dataDir,
                   "Where the progress database and the log live "
                   "(default $XDG_DATA_HOME/dragstrip, else ~/.local/share/dragstrip)")
        ->type_name("DIR");
    CLI::Option* seedOption =
        app.add_option("--seed", seed, "Seeds every random draw, so a run can be repeated")->type_name("N");
    app.add_option("--scene", o.scene, "The first scene, by name or build index (default build index 0)")
        ->type_name("NAME|INDEX");
    CLI::Option* scriptOption = app.add_option("--script", o.scriptPath, "Drive the game from a script file")
                                    ->type_name("FILE")
                                    ->check(ExistingFile());
    CLI::Option* maxOption = app.add_option("--max-seconds", maxSeconds, "Stop after S seconds of game time")
                                 ->type_name("S")
                                 ->check(kPositive);
    app.add_option("--dump-store", o.dumpStore,
                   "At exit, write the whole store as JSON to FILE, or - for stdout")
        ->type_name("FILE|-");
    app.add_option("--config", o.configPath, "Build settings (JSON: adUnitId, privacyPolicyUrl, probeUrl)")
        ->type_name("FILE")
        ->check(ExistingFile());
    CLI::Option* shotOption =
        app.add_option("--screenshot", o.screenshotPath, "Write a frame as a PNG and exit (needs a window)")
            ->type_name("FILE");
    app.add_option("--at-frame", o.atFrame, "The frame --screenshot writes (default 1)")
        ->type_name("N")
        ->check(kPositive)
        ->needs(shotOption);
    // One driver at a time: the script and the autoplayer would fight over the same buttons.
    CLI::Option* autoplayOption =
        app.add_flag("--autoplay", o.autoplay, "A built-in driver plays the game")->excludes(scriptOption);
    CLI::Option* racesOption =
        app.add_option("--races", races, "With --autoplay: stop after N results screens")
            ->type_name("N")
            ->check(kPositive)
            ->needs(autoplayOption);

    CommandLineResult result;
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& e)
    {
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        result.run = false;
        // Help and version are answers, not failures; everything else refuses the command line.
        result.exitCode = code == 0 ? 0 : 2;
        result.text = code == 0 ? out.str() : err.str();
        return result;
    }

    if (*seedOption)
        o.seed = seed;
    if (*maxOption)
        o.maxSeconds = maxSeconds;
    if (*racesOption)
        o.races = races;
    if (o.headless && !o.screenshotPath.empty())
    {
        result.run = false;
        result.exitCode = 2;
        result.text = "--screenshot needs a window: run without --headless "
                      "(under xvfb-run on a machine without a display)\n";
        return result;
    }
    options = o;
    return result;
}
