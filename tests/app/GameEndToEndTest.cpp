// The real game binary, started headless in a scratch data directory: exit statuses, messages,
// the store dump, the log file and repeatable runs.
#include "platform/Store.h"
#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
// GoogleTest builds a new fixture for each test, so no saved progress, log or script passes from
// one test to the next. Within one test, runs made through Headless share `data`, and a later run
// finds what an earlier one saved.
class GameEndToEnd : public ::testing::Test
{
protected:
    // Declared first because members are initialised in this order: `root` is a reference into
    // `scratch`, and `data` is computed from `root`. Moving `scratch` below them would make both
    // read an object not yet built.
    const ScratchDir scratch{"dragstrip-e2e"};
    const std::filesystem::path& root = scratch.path;
    // Only a path at this point. Nothing creates the directory here, which lets a test check that
    // a refused launch did not make it. A test that needs it before the game runs creates it
    // itself.
    const std::filesystem::path data = root / "data";

    // Returns the path as a string because tests use it twice: as the argument of --script and
    // inside the error message they expect, which quotes the script's path.
    std::string WriteScript(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = root / name;
        WriteFile(path, text);
        return path.string();
    }

    // Starts the game with these arguments (no shell), the environment changed by `env`
    // (an empty value removes the variable), and collects what it printed.
    ProcessResult Run(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {})
    {
        // Every log line on stderr, where these tests read them.
        std::vector<std::string> argv = {DRAGSTRIP_EXE, "--verbose"};
        argv.insert(argv.end(), args.begin(), args.end());
        ProcessOptions options;
        options.env = env;
        // The output directory is `root` and not `data`, so collecting the output does not itself
        // create the directory whose absence the refusal test checks.
        options.outputDirectory = root.string();
        return RunProcess(argv, options);
    }

    // Works on its own copy of the arguments and puts the fixed options in front. With Run, the
    // order becomes the game, --verbose, --headless, --data-dir, the path, then the test's own
    // options. Tests that need another data directory, or none, call Run directly.
    std::vector<std::string> Headless(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--headless", "--data-dir", data.string()});
        return args;
    }
};
}   // namespace

// The cases share one `data` path, so if one of them created the directory, every case after it
// would report that as well. The first failing message is the one to follow.
TEST_F(GameEndToEnd, RefusedCommandLinesExitWithTwoBeforeTheGameStarts)
{
    const std::string badLine =
        WriteScript("bad.script", "wait 1\n\nclick menuUI.mainMenu.startGameButton extra\n");
    const std::string unknownScene = WriteScript("scene.script", "# which scene?\nwait-scene Garage 5\n");
    const std::string badConfig = (root / "settings.json").string();
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before any game reads it. The privacy address is the field the message
    // must name.
    std::ofstream(badConfig)
        << R"({"adUnitId": "u", "privacyPolicyUrl": "mailto:x", "probeUrl": "https://a.test/"})";
    struct Case
    {
        std::vector<std::string> args;
        std::string message;   // must appear on stderr
    };
    // Messages are matched as fragments, with the script or settings path where the game prints
    // one. The last case is refused because Headless adds --headless, which leaves no window to
    // take a picture of.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--seed", "many"}, "--seed"},
        {{"--script", (root / "missing.script").string()}, "missing.script"},
        {{"--script", badLine},
         "script " + badLine + " line 3: click menuUI.mainMenu.startGameButton extra: unexpected \"extra\""},
        {{"--script", unknownScene},
         "script " + unknownScene + " line 2: wait-scene Garage 5: there is no scene \"Garage\""},
        {{"--scene", "Garage"},
         "--scene: there is no scene \"Garage\" (the scenes: 0 \"Consent\", 1 \"Race1\", 2 \"Race2\", 3 "
         "\"Race3\", "
         "4 \"Menu\")"},
        {{"--scene", "7"}, "--scene: there is no scene \"7\""},
        {{"--config", badConfig}, "settings " + badConfig + ": field \"privacyPolicyUrl\""},
        {{"--screenshot", (root / "shot.png").string()}, "needs a window"},
    };
    for (const Case& c : cases)
    {
        // The checks are EXPECTs, so one wrong case does not hide the others. Standard output must
        // stay empty, which keeps a refusal apart from real output such as a store dump.
        const ProcessResult r = Run(Headless(c.args));
        EXPECT_EQ(r.status, 2) << c.message << "\n" << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << "expected: " << c.message << "\ngot: " << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(std::filesystem::exists(data)) << c.message << ": the data directory was made";
    }
}

TEST_F(GameEndToEnd, HelpAndVersion)
{
    // The version is compared whole, not searched for, so --verbose, which Run adds, must put
    // nothing on standard output. Raising the version number means changing this text.
    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "dragstrip 0.1.0\n");
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Contains(help.out, "--dump-store"));
}

TEST_F(GameEndToEnd, AScriptAnswersTheConsentDialogAndStopsInTheGarageAfterItsLastCommand)
{
    const std::string script =
        WriteScript("menu.script", "# from the consent scene into the garage\n"
                                   "wait-visible \"/Consent Canvas/Dialog/Personalized Button\"\n"
                                   "click \"/Consent Canvas/Dialog/Personalized Button\"\n"
                                   "wait-scene Menu 3\n"
                                   "wait-visible menuUI.mainMenu.startGameButton\n"
                                   "expect-store npa 0\n"
                                   "wait 1\n");
    // No --max-seconds is given, so the run ends when the script does. The expected count is
    // exact: a headless frame is 1/60 s of game time, and 123 / 60 = 2.050 s. A change that costs
    // or saves a single frame on the way to the garage shows here.
    const ProcessResult r = Run(Headless({"--script", script, "--seed", "3"}));
    EXPECT_EQ(r.status, 0) << r.err;
    // The dialog is answered in frame 1; the consent scene's one-second delay, then a second of
    // waiting in the garage.
    EXPECT_TRUE(Contains(r.err, "run ended after 123 frames (2.050 s of game time) in scene \"Menu\""))
        << r.err;
    EXPECT_TRUE(std::filesystem::exists(data / "progress.db"));
}

// Every screen of the garage, reached through its own buttons as a player would, and what the
// visit leaves in the saved progress.
TEST_F(GameEndToEnd, AScriptWalksThroughEveryGarageScreenAndStartsARace)
{
    // The steps build on each other. Next and previous car cancel out, so the first car is the one
    // bought and index 0 is saved. Money reads "0 $" before and after, so that car costs nothing.
    // "Avatar 3" is stored as 2, since the names count from 1 and the saved index from 0. The
    // nickname typed in the profile must reach the header before the race starts.
    const std::string script = WriteScript("garage.script", R"(wait-visible menuUI.mainMenu.startGameButton
wait 0.1
expect-text /Header/Level "1 Lvl"
expect-text /Header/Money "0 $"
click menuUI.mainMenu.selectCarButton
wait-visible menuUI.selectCarMenu.selectCarButton
expect-text menuUI.selectCarMenu.nameText "Dust Runner"
expect-text menuUI.selectCarMenu.selectButtonText Buy
click menuUI.selectCarMenu.nextCar
expect-text menuUI.selectCarMenu.nameText "Night Blaze"
click menuUI.selectCarMenu.previousCar
click menuUI.selectCarMenu.selectCarButton
expect-store dustrunner 1
expect-text menuUI.selectCarMenu.selectButtonText Selected
click "/UI Manager/Showroom/Paint/Yellow Paint"
click menuUI.selectCarMenu.exitButton
click menuUI.mainMenu.profileButton
wait-visible menuUI.profileMenu.nickname
click menuUI.profileMenu.nickname
type menuUI.profileMenu.nickname Ace
expect-store Nickname Ace
expect-text menuUI.profileMenu.currentMoney "0 $"
click menuUI.profileMenu.changeAvatar
wait-visible menuUI.avatarsMenu.backButton
click "/UI Manager/Avatars/Card/Grid/Avatar 3"
expect-store AvatarIndex 2
click menuUI.avatarsMenu.backButton
wait-visible menuUI.profileMenu.backButton
click menuUI.profileMenu.backButton
click menuUI.mainMenu.settingsButton
click menuUI.settingsMenu.graphicsButtons[2].button
expect-store GraphicIndex 2
click menuUI.settingsMenu.backButton
click "/Header/Mph Button"
expect-store IsKmhOrMph 1
click menuUI.mainMenu.upgradeButton
expect-text menuUI.upgradeMenu.nameText "Engine - Stage 1 | 5"
click menuUI.upgradeMenu.turboButton
expect-text menuUI.upgradeMenu.nameText "Turbo - Stage 1 | 5"
click menuUI.upgradeMenu.backButton
expect-text /Header/Nickname Ace
click menuUI.mainMenu.startGameButton
wait 0.1
)");
    // Starting in Menu skips the consent scene. The dump goes to standard output and the log to
    // standard error, so `r.out` can be parsed as JSON without picking out lines.
    const ProcessResult r =
        Run(Headless({"--scene", "Menu", "--seed", "5", "--script", script, "--dump-store", "-"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // The name is left open after "Race" so that Race1, Race2 and Race3 all match. The script's
    // last wait of 0.1 s, 6 frames, gives the scene time to change after the click.
    EXPECT_TRUE(Contains(r.err, "in scene \"Race")) << "start opens a race scene: " << r.err;
    // The third argument turns parse exceptions off. Bad text then gives a discarded value, and
    // the next line can fail with the output printed.
    const nlohmann::json dump = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << "not JSON: " << r.out;
    EXPECT_EQ(dump["CurrentCarIndex"], 0);
    EXPECT_EQ(dump["dustrunner"], 1);
    EXPECT_EQ(dump["Nickname"], "Ace");
    EXPECT_EQ(dump["GraphicIndex"], 2);
    EXPECT_EQ(dump["IsKmhOrMph"], 1);
    EXPECT_EQ(dump["AvatarIndex"], 2);
    // The launch saved the shown car's statistics for the race.
    EXPECT_TRUE(dump.contains("dustrunnerspeed")) << r.out;
}

// Exit status 1 means a script that started but whose expectation failed, as against 2 for a
// command line refused before the game starts.
TEST_F(GameEndToEnd, AFailedExpectationEndsTheRunWithOne)
{
    const std::string script = WriteScript("fail.script", "wait-visible menuUI.mainMenu.startGameButton\n"
                                                          "wait 0.1\n"
                                                          "expect-text /Header/Level \"2 Lvl\"\n"
                                                          "wait 5\n");
    const ProcessResult r = Run(Headless({"--scene", "Menu", "--script", script}));
    EXPECT_EQ(r.status, 1);
    const std::string message =
        "script " + script +
        " line 3: expect-text /Header/Level \"2 Lvl\": expected \"2 Lvl\", found \"1 Lvl\"";
    EXPECT_TRUE(Contains(r.err, message)) << r.err;
    EXPECT_TRUE(Contains(ReadFile(data / "dragstrip.log"), message));
    // The wait of 0.1 s takes 6 frames and the failure comes in the next one. Had the script gone
    // on, "wait 5" would have added 300 more.
    EXPECT_TRUE(Contains(r.err, "run ended after 7 frames")) << "the run must stop at the failure: " << r.err;

    // Nothing answers the consent dialog, so the scene stays Consent until the half second is
    // over. This works in the data directory of the run above because that run began in Menu and
    // left the question unanswered.
    const std::string timeout = WriteScript("timeout.script", "wait-scene Menu 0.5\n");
    const ProcessResult t = Run(Headless({"--script", timeout}));
    EXPECT_EQ(t.status, 1);
    EXPECT_TRUE(Contains(t.err,
                         "line 1: wait-scene Menu 0.5: expected scene \"Menu\" within 0.5 s, found scene "
                         "\"Consent\" (build index 0)"))
        << t.err;
}

TEST_F(GameEndToEnd, DumpStorePrintsTheStoreKeptInTheDataDirectory)
{
    // The store is written before the game's first launch, so the directory has to be made here,
    // and the file must have the name the game opens, progress.db.
    std::filesystem::create_directories(data);
    {
        // The inner block ends the store's life before the game is started on the same file.
        Store store;
        ASSERT_TRUE(store.Open((data / "progress.db").string()));
        store.SetInt("CurrentMoney", 1500);
        // The name holds a letter outside ASCII, a space and quotation marks, so it tests the
        // database, the script reader and the JSON escaping together. In the script below it is
        // written bare, with the space and quotes as part of the value.
        store.SetString("PlayerName", "Zoë \"Z\"");
        store.Commit();
    }
    const std::string script = WriteScript("store.script", "expect-store CurrentMoney 1500\n"
                                                           "expect-store PlayerName Zoë \"Z\"\n");
    const ProcessResult r = Run(Headless({"--script", script, "--dump-store", "-"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json dump = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << "not JSON: " << r.out;
    // The whole object is compared, so the run must not add keys of its own, for example a default
    // setting written at start.
    EXPECT_EQ(dump, nlohmann::json::parse(R"({"CurrentMoney": 1500, "PlayerName": "Zoë \"Z\""})"));

    const std::string file = (root / "dump.json").string();
    // The second run uses the same data directory, so an equal dump also shows that the first run
    // left the store as it was.
    const ProcessResult toFile = Run(Headless({"--max-seconds", "0.1", "--dump-store", file}));
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(toFile.out.empty());
    EXPECT_EQ(nlohmann::json::parse(ReadFile(file), nullptr, false), dump);
}

TEST_F(GameEndToEnd, TheSameSeedGivesTheSameRun)
{
    const std::string script =
        WriteScript("seed.script", "wait 0.5\n"
                                   "click \"/Consent Canvas/Dialog/Personalized Button\"\n"
                                   "wait-scene Menu\n"
                                   "wait 0.25\n");
    // Each run starts from a new player's empty data directory, as the consent dialog asks only once.
    const auto fresh = [&](const std::string& seed)
    {
        std::filesystem::remove_all(data);
        return Run(Headless({"--seed", seed, "--script", script, "--dump-store", "-"}));
    };
    const ProcessResult first = fresh("12345");
    const ProcessResult second = fresh("12345");
    ASSERT_EQ(first.status, 0) << first.err;
    // Replaces the first mention of the data directory in a copy of the log. The path must occur
    // there: with no match, `replace` gets npos as its position and throws.
    const auto withoutDataDir = [this](std::string err)
    {
        return err.replace(err.find(data.string()), data.string().size(), "DATA");
    };
    EXPECT_EQ(first.out, second.out);
    // Everything printed is compared, so a log line with a clock time, a process number or a
    // measured duration would break this test even when the game itself repeats exactly.
    EXPECT_EQ(withoutDataDir(first.err), withoutDataDir(second.err));
    EXPECT_TRUE(Contains(first.err, "random seed 12345"));

    const ProcessResult other = fresh("54321");
    // Only the text from "run ended" onward is compared. The full logs would differ through their
    // "random seed" line alone and prove nothing, while the frame count at the end differs only if
    // the seed changed how the run went. The text must be present, as `substr` throws on npos.
    const auto endLine = [](const std::string& err)
    {
        return err.substr(err.find("run ended"));
    };
    EXPECT_NE(endLine(first.err), endLine(other.err)) << "the seed must reach the random source";

    // Without a seed one is drawn and logged so the run can be repeated.
    const ProcessResult unseeded = Run(Headless({"--max-seconds", "0.1"}));
    EXPECT_TRUE(Contains(unseeded.err, "(repeat this run with --seed ")) << unseeded.err;
}

TEST_F(GameEndToEnd, MaxSecondsAndTheFirstScene)
{
    const ProcessResult r = Run(Headless({"--max-seconds", "2", "--scene", "Menu"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "run ended after 120 frames (2.000 s of game time) in scene \"Menu\""))
        << r.err;

    // A scene can be given by build index as well as by name, and 4 is Menu. Half a second at 60
    // frames a second is 30 frames.
    const ProcessResult byIndex = Run(Headless({"--max-seconds", "0.5", "--scene", "4"}));
    EXPECT_TRUE(Contains(byIndex.err, "after 30 frames (0.500 s of game time) in scene \"Menu\""))
        << byIndex.err;
}

TEST_F(GameEndToEnd, TheHeadersQuitButtonEndsTheRun)
{
    // The click must end the run in its first frame and with status 0, although a command is still
    // waiting. If it did not, "wait 60" would carry the run on for 3600 frames.
    const std::string script = WriteScript("quit.script", "click \"/Header/Quit Button\"\nwait 60\n");
    const ProcessResult r = Run(Headless({"--scene", "Menu", "--script", script}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "Salimos del juego")) << r.err;
    EXPECT_TRUE(Contains(r.err, "run ended after 1 frames")) << r.err;
}

// A player who starts the game from a terminal sees its warnings and errors there, not the log's
// plain lines (the consent value, rival names, the quit line); the log file keeps every line, and
// --verbose shows them all on the terminal too.
TEST_F(GameEndToEnd, TheTerminalShowsWarningsAndErrorsAndEveryLineOnlyWhenVerbose)
{
    // Visits the places that log plain lines: Escape leaves the consent scene, the race is started
    // and left through its pause menu, and the header's button quits.
    const std::string script = WriteScript("race-and-quit.script", R"(wait 0.5
key escape
wait-scene Menu
wait 0.5
click menuUI.mainMenu.startGameButton
wait-visible inGameUI.gameUI.gasButton
key escape
click inGameUI.pauseMenu.exitButton
wait-scene Menu
wait 0.5
click "/Header/Quit Button"
wait 60
)");
    struct Case
    {
        bool verbose;
        bool plainLinesOnTheTerminal;
    };
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        // Each case has its own data directory, so the consent question is asked both times and
        // the two log files do not mix.
        const std::filesystem::path dir = root / (c.verbose ? "verbose" : "quiet");
        // Built by hand because Run always adds --verbose, which is the very option under test
        // here.
        std::vector<std::string> argv = {DRAGSTRIP_EXE, "--headless", "--data-dir", dir.string(),
                                         "--seed",      "4",          "--script",   script};
        if (c.verbose)
            argv.push_back("--verbose");
        ProcessOptions options;
        options.outputDirectory = root.string();
        const ProcessResult r = RunProcess(argv, options);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string log = ReadFile(dir / "dragstrip.log");
        // The newline in front of each text ties it to the start of a line, and "\n0\n" matches
        // only a line that is exactly 0, not a digit inside another.
        for (const char* line : {"\n0\n", "\nSalimos del juego\n", "\nrun ended after "})
        {
            EXPECT_TRUE(Contains(log, line)) << "the log file keeps " << line;
            // `line + 1` skips that leading newline so the terminal's prefix can go between:
            // "\n0\n" becomes "\n[dragstrip] 0\n". The newline put before `r.err` below lets the
            // first line of the output match too.
            const std::string onTerminal = std::string("\n[dragstrip] ") + (line + 1);
            EXPECT_EQ(Contains("\n" + r.err, onTerminal), c.plainLinesOnTheTerminal)
                << (c.verbose ? "verbose: " : "quiet: ") << line << "\n"
                << r.err;
        }
        if (!c.verbose)
        {
            // `rfind` with position 0 can match only at the start, so it tests for a prefix. Each
            // line left on the quiet terminal must be a warning or an error; no lines at all
            // passes as well.
            std::istringstream lines(r.err);
            for (std::string l; std::getline(lines, l);)
                EXPECT_TRUE(l.rfind("[dragstrip] warning: ", 0) == 0 ||
                            l.rfind("[dragstrip] error: ", 0) == 0)
                    << "a plain line on the terminal: " << l;
        }
    }
}

TEST_F(GameEndToEnd, DefaultDataDirectory)
{
    // No --data-dir: $XDG_DATA_HOME/dragstrip. (A run without --headless and without a display is
    // refused instead: WindowScreenshotTest.)
    const std::filesystem::path xdg = root / "xdg";
    // Calls Run without Headless, which would name a data directory and defeat the test. 0.25 s is
    // 15 frames.
    const ProcessResult r = Run({"--headless", "--max-seconds", "0.25"}, {{"XDG_DATA_HOME", xdg.string()}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "after 15 frames")) << r.err;
    EXPECT_TRUE(std::filesystem::exists(xdg / "dragstrip" / "progress.db"));
    EXPECT_TRUE(std::filesystem::exists(xdg / "dragstrip" / "dragstrip.log"));
}

TEST_F(GameEndToEnd, TheAutoplayerLeavesTheSavedProgressAloneUnlessADataDirectoryIsNamed)
{
    // Without --data-dir it races on a fresh directory of its own and says which.
    const std::filesystem::path xdg = root / "xdg";
    const ProcessResult fresh =
        Run({"--headless", "--autoplay", "--races", "1", "--seed", "7"}, {{"XDG_DATA_HOME", xdg.string()}});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    // Checked before the second run, which creates this same directory on purpose.
    EXPECT_FALSE(std::filesystem::exists(xdg / "dragstrip")) << "the saved progress was touched";
    const std::string said = "autoplay: playing on a fresh data directory, ";
    const size_t at = fresh.err.find(said);
    ASSERT_NE(at, std::string::npos) << fresh.err;
    // Cuts out the path between the end of `said` and the next comma. `said` has 45 characters, so
    // with it at 100 and the comma at 160 the path starts at 145 and is 15 long. The message must
    // keep a comma after the path, and a path that holds a comma would be cut short.
    const std::string where =
        fresh.err.substr(at + said.size(), fresh.err.find(',', at + said.size()) - at - said.size());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(where) / "progress.db")) << where;
    // This directory lies outside the scratch directory and is still there after the game ends, as
    // the check above requires, so the test removes it itself.
    std::filesystem::remove_all(where);

    // Named, the directory is the one it plays on, even when it is the default one.
    const ProcessResult named = Run({"--headless", "--autoplay", "--races", "1", "--seed", "7", "--data-dir",
                                     (xdg / "dragstrip").string()},
                                    {{"XDG_DATA_HOME", xdg.string()}});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(std::filesystem::exists(xdg / "dragstrip" / "progress.db"));
    EXPECT_FALSE(Contains(named.err, said)) << named.err;
}

// The privacy buttons of the first screen and of the garage's header, played by a script: the
// shipped build names no privacy page, so both show the game's own statement over their screen;
// it closes with Escape and with its button, and Escape does not answer the advert question
// below it. A build whose page cannot be opened (xdg-open finds no browser) says so on screen.
TEST_F(GameEndToEnd, ThePrivacyButtonsShowTheGamesOwnStatementOnBothScreens)
{
    // The quotation marks belong to the value: the object's path contains a space, and the script
    // needs it quoted to read it as one word.
    const std::string statement = "\"/Privacy Statement/Screen\"";
    const std::string script =
        WriteScript("privacy.script",
                    "wait-visible \"/Consent Canvas/Dialog/Privacy Policy Button\"\n"
                    "click \"/Consent Canvas/Dialog/Privacy Policy Button\"\n"
                    "wait-visible " +
                        statement +
                        " 0.1\n"
                        "expect-text \"/Privacy Statement/Screen/Card/Title\" \"Your privacy in this game\"\n"
                        "key escape\n"
                        "wait 0.1\n"
                        "# the dialog is still there, unanswered, and no longer covered\n"
                        "click \"/Consent Canvas/Dialog/Personalized Button\"\n"
                        "expect-store npa 0\n"
                        "wait-scene Menu 3\n"
                        "click \"/Header/Privacy Policy Button\"\n"
                        "wait-visible " +
                        statement +
                        " 0.1\n"
                        "click \"/Privacy Statement/Screen/Card/Close Button\"\n"
                        "click menuUI.mainMenu.settingsButton\n"
                        "wait-visible menuUI.settingsMenu.backButton 0.1\n");
    // The exit status is enough here, since any expectation that fails or times out ends the run
    // with 1. The 0.1 s limits allow about 6 frames, so the statement must open at once, and the
    // settings click at the end shows that it no longer covers the garage.
    const ProcessResult shipped = Run(Headless({"--script", script}));
    EXPECT_EQ(shipped.status, 0) << shipped.err;

    // No browser on this machine: xdg-open is there but has nothing to start.
    const std::filesystem::path bin = root / "bin";
    std::filesystem::create_directories(bin);
    WriteFile(bin / "xdg-open", "#!/bin/sh\nexit 3\n");
    // The game can start the file only if it is marked executable, which writing its text does not
    // do.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string config = (root / "settings.json").string();
    WriteFile(config, R"({"adUnitId": "u", "privacyPolicyUrl": "https://privacy.test/policy",
                          "probeUrl": "https://a.test/"})");
    // xdg-open ends in real time, and a headless run passes game time as fast as it can (a few
    // microseconds a frame): the wait is long in game time so that it is long enough in real time.
    const std::string failing = WriteScript(
        "browser.script",
        "wait-visible \"/Consent Canvas/Dialog/Privacy Policy Button\"\n"
        "click \"/Consent Canvas/Dialog/Privacy Policy Button\"\n"
        "wait-visible " +
            statement +
            " 3600\n"
            "expect-text \"/Privacy Statement/Screen/Card/Notice\" \"The privacy policy could not be "
            "opened in a web browser. Its address is https://privacy.test/policy. The game's own "
            "statement follows.\"\n");
    const std::filesystem::path firstLaunch = root / "first-launch";   // the question is asked again
    // PATH is this one directory, so an xdg-open installed on the machine is not found and no real
    // browser opens. The script's limit of 3600 s is 216,000 frames, about one real second at 5
    // microseconds each, and the wait ends as soon as the statement appears.
    const ProcessResult noBrowser =
        Run({"--headless", "--data-dir", firstLaunch.string(), "--config", config, "--script", failing},
            {{"PATH", bin.string()}});
    EXPECT_EQ(noBrowser.status, 0) << noBrowser.err;
    // The player gets the notice on screen, while the cause, with the exit status, is looked for
    // in the log file of this run's own data directory.
    EXPECT_TRUE(
        Contains(ReadFile(firstLaunch / "dragstrip.log"),
                 "warning: browser: xdg-open could not open https://privacy.test/policy (exit status 3)"));
}
