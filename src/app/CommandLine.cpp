#include "app/CommandLine.h"

#include "app/QualityLevels.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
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

// Window sizes a desktop can show and the layout still reads at, written "1600x900".
constexpr int kMinWindowWidth = 320, kMinWindowHeight = 180, kMaxWindowSide = 16384;

bool ParseWindowSize(const std::string& text, int& width, int& height)
{
    const size_t cut = text.find_first_of("xX");
    if (cut == std::string::npos || cut == 0 || cut + 1 >= text.size())
        return false;
    const std::string w = text.substr(0, cut), h = text.substr(cut + 1);
    const auto digits = [](const std::string& part)
    {
        return part.size() <= 5 && part.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(w) || !digits(h))
        return false;
    width = std::stoi(w);
    height = std::stoi(h);
    return width >= kMinWindowWidth && height >= kMinWindowHeight && width <= kMaxWindowSide &&
           height <= kMaxWindowSide;
}

const CLI::Validator kWindowSize(
    [](std::string& text)
    {
        int width = 0, height = 0;
        if (ParseWindowSize(text, width, height))
            return std::string();
        return "expected WIDTHxHEIGHT from " + std::to_string(kMinWindowWidth) + "x" +
               std::to_string(kMinWindowHeight) + " to " + std::to_string(kMaxWindowSide) + "x" +
               std::to_string(kMaxWindowSide) + ", found \"" + text + "\"";
    },
    "");

// The same check as CLI11's ExistingFile, without the ":FILE" it adds to every help line.
CLI::Validator ExistingFile()
{
    CLI::Validator v = CLI::ExistingFile;
    v.description("");
    return v;
}

// Shows an option with its value name only: which options need or exclude each other is told in
// the descriptions, in words, instead of CLI11's "Needs:"/"Excludes:" lists between the columns.
class HelpFormatter : public CLI::Formatter
{
public:
    HelpFormatter() { column_width(24); }

    std::string make_option_opts(const CLI::Option* option) const override
    {
        if (option->get_type_size() == 0 || option->get_type_name().empty())
            return "";
        return " " + option->get_type_name();
    }

    // The description, the usage line, each group after one blank line (CLI11's own layout puts
    // two between groups), the footer. The game has no subcommands, so there is only one mode.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const override
    {
        std::string out = make_description(app) + make_usage(app, name);
        for (const std::string& group : app->get_groups())
        {
            const std::vector<const CLI::Option*> options =
                app->get_options([&group](const CLI::Option* option)
                                 { return option->get_group() == group && option->nonpositional(); });
            if (!group.empty() && !options.empty())
                out += make_group(group, false, options);   // starts with its blank line
        }
        return out + "\n" + make_footer(app);
    }
};

constexpr const char* kPlaying = "Playing";
constexpr const char* kTools = "Testing and recording";

constexpr const char* kDescription =
    "dragstrip: a drag-racing game\n"
    "\n"
    "With no options the game opens its window at the first screen; F11 switches between the\n"
    "window and full screen while playing. Progress is saved as you play.\n";

constexpr const char* kFooter =
    "The game reads its assets from $DRAGSTRIP_ASSETS when set, else from share/dragstrip beside\n"
    "the bin/ directory it was installed to, else from the source tree it was built from.";

// argv[0] as a command a player can type anywhere: a name found on the PATH as it is, a path made
// absolute (./play starts build/dragstrip from the checkout), in single quotes where a shell
// would split or expand it.
std::string CommandOf(const char* argv0)
{
    std::string command = argv0 != nullptr && *argv0 ? argv0 : "dragstrip";
    if (command.find('/') != std::string::npos)
    {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(command, ec);
        if (!ec)
            command = absolute.lexically_normal().string();
    }
    const bool plain = std::all_of(
        command.begin(), command.end(),
        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-+", c); });
    if (plain)
        return command;
    std::string quoted = "'";
    for (char c : command)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
}   // namespace

// Long because it is one table: the options in the order --help lists them, each with its
// checks, then the combinations CLI11 cannot state. Split, the table would no longer read as the
// help it prints.
CommandLineResult ParseCommandLine(int argc, const char* const* argv, Options& options)
{
    CLI::App app{kDescription, "dragstrip"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(kFooter);

    Options o;
    o.command = CommandOf(argc > 0 ? argv[0] : nullptr);
    uint32_t seed = 0;
    double maxSeconds = 0.0;
    int races = 0;

    // Players' options first, then the ones for tests, recordings and automation. CLI11 lists
    // the groups in the order their first option was added.
    app.get_help_ptr()->description("Print this help and exit")->group(kPlaying);
    app.set_version_flag("--version", std::string("dragstrip ") + kGameVersion, "Print the version and exit")
        ->group(kPlaying);
    app.add_flag("--fullscreen", o.fullscreen, "Start in full screen instead of a window")->group(kPlaying);
    std::string windowSize;
    CLI::Option* windowOption =
        app.add_option("--window-size", windowSize, "Open the window at this size (default 1280x720)")
            ->type_name("WxH")
            ->check(kWindowSize)
            ->group(kPlaying);
    std::vector<std::string> levelNames;
    for (const QualityLevel& level : StandardQualityLevels())
        levelNames.push_back(level.name);
    app.add_option("--quality", o.quality,
                   "The graphics quality to start on until one is chosen in the settings\n"
                   "(default Low where OpenGL draws on the processor, else High)")
        ->type_name(CLI::detail::join(levelNames, "|"))
        ->transform(CLI::IsMember(levelNames, CLI::ignore_case).description(""))
        ->group(kPlaying);
    CLI::Option* dataDirOption =
        app.add_option("--data-dir", o.dataDir,
                       "Where the progress database and the log live\n"
                       "(default $XDG_DATA_HOME/dragstrip, else ~/.local/share/dragstrip)")
            ->type_name("DIR")
            ->group(kPlaying);

    app.add_flag("--headless", o.headless,
                 "No window and no sound; frames run on a simulated clock\n"
                 "(60 per second of game time) as fast as possible")
        ->group(kTools);
    CLI::Option* seedOption =
        app.add_option("--seed", seed, "Seeds every random draw, so a run can be repeated")
            ->type_name("N")
            ->group(kTools);
    CLI::Option* sceneOption =
        app.add_option("--scene", o.scene, "The first scene, by name or build index (default build index 0)")
            ->type_name("NAME|INDEX")
            ->group(kTools);
    CLI::Option* scriptOption = app.add_option("--script", o.scriptPath, "Drive the game from a script file")
                                    ->type_name("FILE")
                                    ->check(ExistingFile())
                                    ->group(kTools);
    // One driver at a time: the script and the autoplayer would fight over the same buttons.
    CLI::Option* autoplayOption =
        app.add_flag("--autoplay", o.autoplay,
                     "A built-in driver plays the game (not with --script), on a fresh\n"
                     "data directory unless --data-dir names one")
            ->excludes(scriptOption)
            ->group(kTools);
    CLI::Option* racesOption =
        app.add_option("--races", races, "With --autoplay: stop after N results screens")
            ->type_name("N")
            ->check(kPositive)
            ->needs(autoplayOption)
            ->group(kTools);
    CLI::Option* maxOption = app.add_option("--max-seconds", maxSeconds, "Stop after S seconds of game time")
                                 ->type_name("S")
                                 ->check(kPositive)
                                 ->group(kTools);
    // A replay brings its own start, steps and inputs: nothing else may drive or seed the run.
    app.add_option("--replay", o.replayPath,
                       "Run a recorded race again (with --headless) and check that its slip\n"
                       "comes out the same; the progress is not touched")
            ->type_name("FILE")
            ->excludes(scriptOption)
            ->excludes(autoplayOption)
            ->excludes(seedOption)
            ->excludes(maxOption)
            ->excludes(sceneOption)
            ->group(kTools);
    app.add_option("--dump-store", o.dumpStore,
                   "At exit, write the whole store as JSON to FILE, or - for stdout")
        ->type_name("FILE|-")
        ->group(kTools);
    app.add_option("--slips", o.slips, "Write each timed race's slip as a JSON line to FILE, or - for stdout")
        ->type_name("FILE|-")
        ->group(kTools);
    app.add_option("--frame-stats", o.frameStats,
                   "Write each frame's figures (time, work, draw calls, quality) as a JSON\n"
                   "line to FILE, or - for stdout")
        ->type_name("FILE|-")
        ->group(kTools);
    CLI::Option* shotOption =
        app.add_option("--screenshot", o.screenshotPath, "Write a frame as a PNG and exit (needs a window)")
            ->type_name("FILE")
            ->group(kTools);
    app.add_option("--at-frame", o.atFrame, "With --screenshot: the frame it writes (default 1)")
        ->type_name("N")
        ->check(kPositive)
        ->needs(shotOption)
        ->group(kTools);
    app.add_option("--config", o.configPath, "Build settings (JSON: adUnitId, privacyPolicyUrl, probeUrl)")
        ->type_name("FILE")
        ->check(ExistingFile())
        ->group(kTools);
    app.add_flag("--verbose", o.verbose, "Every log line on the terminal too (by default only warnings and errors)")
        ->group(kTools);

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

    if (*windowOption)
        ParseWindowSize(windowSize, o.windowWidth, o.windowHeight);
    if (*seedOption)
        o.seed = seed;
    if (*maxOption)
        o.maxSeconds = maxSeconds;
    if (*racesOption)
        o.races = races;
    // An empty --data-dir is a slip (an unset variable, say), not a wish for the default directory.
    if (*dataDirOption && o.dataDir.empty())
    {
        result.run = false;
        result.exitCode = 2;
        result.text = "--data-dir: an empty path names no directory\n";
        return result;
    }
    if (o.headless && !o.screenshotPath.empty())
    {
        result.run = false;
        result.exitCode = 2;
        result.text = "--screenshot needs a window: run without --headless "
                      "(under xvfb-run on a machine without a display)\n";
        return result;
    }
    if (!o.replayPath.empty() && !o.headless)
    {
        result.run = false;
        result.exitCode = 2;
        result.text = "--replay runs the race headless: add --headless\n";
        return result;
    }
    for (const auto& [given, option] :
         {std::pair{o.fullscreen, "--fullscreen"}, std::pair{bool(*windowOption), "--window-size"}})
        if (o.headless && given)
        {
            result.run = false;
            result.exitCode = 2;
            result.text = std::string(option) + " needs a window: run without --headless\n";
            return result;
        }
    options = o;
    return result;
}
