// The command line: what each option sets, and which command lines are refused before start.
#include "app/CommandLine.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Runs the parser on the given arguments as main would receive them, with a program name put in
// front. The arguments come by value, so inserting the name leaves the caller's list alone, as the
// refusal test needs when it prints its own list afterwards.
CommandLineResult Parse(std::vector<std::string> args, Options& options)
{
    args.insert(args.begin(), "dragstrip");
    // These pointers refer to the strings inside args, so args must not change once the loop has
    // begun. Both vectors die on return: whatever the tests read from options later has to be a
    // copy. Unlike main's argv, the array has no null pointer after its last element.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    return ParseCommandLine(int(argv.size()), argv.data(), options);
}

class CommandLineTest : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared: dir refers into scratch, and script
    // is built from dir, so the three must keep this order.
    const ScratchDir scratch{"dragstrip-cli-test"};
    const std::filesystem::path& dir = scratch.path;
    std::string script = (dir / "run.script").string();

    // The file has to exist before a test names it, since a --script or --config path that is
    // missing is refused while parsing.
    void SetUp() override { WriteFile(script, "wait 1\n"); }
};
}   // namespace

TEST_F(CommandLineTest, NoArgumentsMeansAWindowedRunWithDefaults)
{
    Options o;
    const CommandLineResult r = Parse({}, o);
    EXPECT_TRUE(r.run);
    EXPECT_FALSE(o.headless);
    // Empty strings and unset optionals stand for "not given", which is how the record tells a
    // missing --seed from --seed 0.
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.maxSeconds);
    EXPECT_TRUE(o.scene.empty());
    EXPECT_FALSE(o.autoplay);
    EXPECT_FALSE(o.races);
}

TEST_F(CommandLineTest, EveryOptionLandsInTheRecord)
{
    Options o;
    // 4294967295 is the largest 32-bit unsigned value; one more is refused in the table of bad
    // command lines. The script file also serves as --config although it holds no JSON, so parsing
    // is expected to accept it without judging its contents.
    const CommandLineResult r =
        Parse({"--headless", "--data-dir", "/tmp/d", "--seed", "4294967295", "--scene", "Menu", "--script",
               script, "--max-seconds", "2.5", "--dump-store", "-", "--config", script},
              o);
    ASSERT_TRUE(r.run) << r.text;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    // Asserted rather than expected, because the next line dereferences the optional.
    ASSERT_TRUE(o.seed);
    EXPECT_EQ(*o.seed, 4294967295u);
    EXPECT_EQ(o.scene, "Menu");
    EXPECT_EQ(o.scriptPath, script);
    ASSERT_TRUE(o.maxSeconds);
    EXPECT_DOUBLE_EQ(*o.maxSeconds, 2.5);
    EXPECT_EQ(o.dumpStore, "-");
    EXPECT_EQ(o.configPath, script);

    // A separate record and command line, because --autoplay cannot be combined with the --script
    // used above. Seed 0 must count as given, so the optional is checked before its value.
    Options a;
    ASSERT_TRUE(Parse({"--autoplay", "--races", "3", "--seed", "0"}, a).run);
    EXPECT_TRUE(a.autoplay);
    ASSERT_TRUE(a.races);
    EXPECT_EQ(*a.races, 3);
    ASSERT_TRUE(a.seed);
    EXPECT_EQ(*a.seed, 0u);

    // Parsed on its own as well: a screenshot needs a window and would be refused beside
    // --headless.
    Options s;
    ASSERT_TRUE(Parse({"--screenshot", "out.png", "--at-frame", "90"}, s).run);
    EXPECT_EQ(s.screenshotPath, "out.png");
    EXPECT_EQ(s.atFrame, 90);
}

TEST_F(CommandLineTest, HelpAndVersionAnswerAndExitCleanly)
{
    Options o;
    const CommandLineResult version = Parse({"--version"}, o);
    EXPECT_FALSE(version.run);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.text, "dragstrip 0.1.0\n");

    const CommandLineResult help = Parse({"--help"}, o);
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--headless", "--data-dir", "--seed", "--scene", "--script", "--max-seconds", "--dump-store",
          "--config", "--screenshot", "--at-frame", "--autoplay", "--races"})
        EXPECT_NE(help.text.find(option), std::string::npos) << option;
}

TEST_F(CommandLineTest, HelpListsThePlayersOptionsBeforeTheTools)
{
    Options o;
    const std::string help = Parse({"--help"}, o).text;
    const size_t playing = help.find("Playing:");
    const size_t tools = help.find("Testing and recording:");
    // Both headings must be found before their positions are compared; npos is the largest size_t
    // and would make the order checks below meaningless.
    ASSERT_NE(playing, std::string::npos) << help;
    ASSERT_NE(tools, std::string::npos) << help;
    ASSERT_LT(playing, tools) << help;
    // Each option in its group: a player's between the two headings, a tool's after the second.
    for (const char* option : {"--fullscreen", "--window-size", "--quality", "--data-dir", "--version", "--help"})
    {
        // find gives the first mention, so naming an option above its own group moves the position
        // tested here. An option that is absent gives npos, which fails the upper bound.
        const size_t at = help.find(option);
        EXPECT_TRUE(at > playing && at < tools) << option << " is not among the players' options\n" << help;
    }
    for (const char* option :
         {"--headless", "--script", "--autoplay", "--races", "--dump-store", "--screenshot"})
        EXPECT_GT(help.find(option), tools) << option << " is not among the tools\n" << help;
}

TEST_F(CommandLineTest, AQualityIsOneOfTheLevelsByNameInAnyCase)
{
    struct Case
    {
        const char* text;
        const char* level;   // nullptr: refused
    };
    // The record takes the level's own spelling, whatever case was typed: "MEDIUM" becomes
    // "Medium". A number is no name, and an explicit empty value is refused, although an empty
    // quality is what the record holds when the option is left out.
    for (const Case c : {Case{"High", "High"}, Case{"low", "Low"}, Case{"MEDIUM", "Medium"}, Case{"Ultra", nullptr},
                         Case{"", nullptr}, Case{"2", nullptr}})
    {
        Options o;
        const CommandLineResult r = Parse({"--quality", c.text}, o);
        EXPECT_EQ(r.run, c.level != nullptr) << c.text << ": " << r.text;
        if (c.level)
            EXPECT_EQ(o.quality, c.level) << c.text;
        else
            EXPECT_EQ(r.exitCode, 2) << c.text;
    }
    Options none;
    ASSERT_TRUE(Parse({}, none).run);
    EXPECT_EQ(none.quality, "") << "no option lets the machine choose";
}

TEST_F(CommandLineTest, AWindowSizeIsReadAsWidthByHeight)
{
    struct Case
    {
        const char* text;
        int width, height;
    };
    // The last two rows are the smallest and largest sizes accepted, limits included. Their
    // neighbours 319, 179 and 16385 are refused in the table of bad command lines, so a changed
    // limit must be changed in both tests.
    for (const Case c : {Case{"1600x900", 1600, 900}, Case{"1024X576", 1024, 576}, Case{"320x180", 320, 180},
                         Case{"16384x16384", 16384, 16384}})
    {
        Options o;
        const CommandLineResult r = Parse({"--window-size", c.text}, o);
        ASSERT_TRUE(r.run) << c.text << ": " << r.text;
        EXPECT_EQ(o.windowWidth, c.width) << c.text;
        EXPECT_EQ(o.windowHeight, c.height) << c.text;
    }
    Options none;
    ASSERT_TRUE(Parse({}, none).run);
    EXPECT_EQ(none.windowWidth, 0) << "no option keeps the window's own default";
    EXPECT_EQ(none.windowHeight, 0);
}

TEST_F(CommandLineTest, BadCommandLinesAreRefusedNamingTheCulprit)
{
    struct Case
    {
        std::vector<std::string> args;
        // For a combination that is refused, this may be the option that is lacking: --races alone
        // must point to --autoplay, and --at-frame alone to --screenshot. For a size out of range
        // it is the limit that was broken.
        std::string named;   // must appear in the message
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--seed", "seven"}, "--seed"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed"}, "--seed"},
        {{"--max-seconds", "0"}, "--max-seconds"},
        {{"--max-seconds", "-3"}, "--max-seconds"},
        {{"--max-seconds", "soon"}, "--max-seconds"},
        {{"--script", (dir / "missing.script").string()}, "missing.script"},
        {{"--config", (dir / "missing.json").string()}, "missing.json"},
        {{"--races", "3"}, "--autoplay"},
        {{"--autoplay", "--races", "0"}, "--races"},
        {{"--at-frame", "5"}, "--screenshot"},
        {{"--autoplay", "--script", script}, "--script"},
        {{"--headless", "--screenshot", "a.png"}, "needs a window"},
        {{"--headless", "--screenshot", "a.png", "--at-frame", "3"}, "needs a window"},
        {{"--headless", "--fullscreen"}, "--fullscreen needs a window"},
        {{"--headless", "--window-size", "800x600"}, "--window-size needs a window"},
        {{"--window-size", "800"}, "--window-size"},
        {{"--window-size", "x600"}, "--window-size"},
        {{"--window-size", "800x"}, "--window-size"},
        {{"--window-size", "800x-600"}, "--window-size"},
        {{"--window-size", "800 x 600"}, "--window-size"},
        {{"--window-size", "319x600"}, "320x180"},
        {{"--window-size", "800x179"}, "320x180"},
        {{"--window-size", "16385x900"}, "16384x16384"},
        {{"--window-size", "99999999999x1"}, "--window-size"},
    };
    for (const Case& c : cases)
    {
        Options o;
        // A marker set before parsing. No row passes --data-dir, so it changes only if a refused
        // parse resets or replaces the record.
        o.dataDir = "untouched";
        const CommandLineResult r = Parse(c.args, o);
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        EXPECT_FALSE(r.run) << joined;
        EXPECT_EQ(r.exitCode, 2) << joined;
        EXPECT_NE(r.text.find(c.named), std::string::npos) << joined << "gave: " << r.text;
        EXPECT_EQ(o.dataDir, "untouched") << joined << ": a refused command line must not fill the record";
    }
}

TEST_F(CommandLineTest, TheCommandInMessagesIsOneAPlayerCanTypeAnywhere)
{
    // Relative paths are expected to be resolved against the working directory, so the expected
    // text is built at run time. The rows put no quotes around it, so the tests must run from a
    // directory whose path needs none.
    const std::string here = std::filesystem::current_path().string();
    struct Case
    {
        const char* argv0;
        std::string expected;
    };
    // A bare name stays as it is, while a path with a slash becomes absolute with its "." and ".."
    // steps folded away. A space or a quote puts the whole path in single quotes; a quote inside
    // closes the string, adds an escaped quote and opens it again, so it's turns into it'\''s.
    const Case cases[] = {
        {"dragstrip", "dragstrip"},   // found on the PATH: the name works anywhere
        {"build/dragstrip", here + "/build/dragstrip"},   // as ./play starts it from the checkout
        {"./build/../build/dragstrip", here + "/build/dragstrip"},
        {"/opt/my games/dragstrip", "'/opt/my games/dragstrip'"},
        {"/tmp/it's/dragstrip", "'/tmp/it'\\''s/dragstrip'"},
    };
    for (const Case& c : cases)
    {
        Options o;
        // Built by hand because Parse always passes "dragstrip" as the program name, which is the
        // very thing varied here.
        const char* argv[] = {c.argv0, "--headless"};
        ASSERT_TRUE(ParseCommandLine(2, argv, o).run) << c.argv0;
        EXPECT_EQ(o.command, c.expected) << c.argv0;
    }
}
