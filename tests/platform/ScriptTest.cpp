// The script parser: what each command line becomes, and how bad lines are refused.
#include "platform/Script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A fresh directory of its own for each test: ctest runs tests in parallel processes.
std::filesystem::path MakeScratchDir(const std::string& prefix)
{
    // mkdtemp overwrites the six X characters in place, so it needs a string of its own that can
    // be modified. If it fails the result is an empty path, which the caller has to check.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// Reports a refused line without stopping the test, then returns a default command, since calling
// front() on an empty list would be undefined. The caller's own checks go on with that default.
ScriptCommand ParseOne(const std::string& line)
{
    Script script;
    std::string error;
    EXPECT_TRUE(ParseScript(line + "\n", "t.script", script, error)) << line << ": " << error;
    EXPECT_EQ(script.commands.size(), 1u) << line;
    return script.commands.empty() ? ScriptCommand{} : script.commands.front();
}

// Flattens a path so that a table can hold it as one string: rows[0].label becomes
// "fields:rows[0];label;" and /Canvas/Gas becomes "object:Canvas;Gas;". A negative index means
// that the step had none.
std::string PathSteps(const WidgetPath& path)
{
    std::string text = path.objectPath ? "object:" : "fields:";
    for (const WidgetPathStep& s : path.steps)
        text += s.name + (s.index >= 0 ? "[" + std::to_string(s.index) + "]" : "") + ";";
    return text;
}
}   // namespace

TEST(ScriptParse, GoodLinesBecomeCommands)
{
    struct Case
    {
        std::string line;
        ScriptOp op;
        double seconds;
        std::string path;   // PathSteps of the command's path, "" when it has none
        std::string text;   // text, scene name or store key, by command
    };
    // A # ends the line for "wait", but where free text is expected it belongs to the text.
    // Unquoted text loses the blanks around it, quoted text keeps them, and a pair of quotes with
    // nothing between is an empty text. A wait without a time-out gets the default, while commands
    // that do not wait carry 0 seconds.
    const Case cases[] = {
        {"wait 2.5", ScriptOp::Wait, 2.5, "", ""},
        {"wait 0", ScriptOp::Wait, 0.0, "", ""},
        {"  wait 3   # settle", ScriptOp::Wait, 3.0, "", ""},
        {"wait-scene Menu", ScriptOp::WaitScene, kDefaultScriptTimeout, "", "Menu"},
        {"wait-scene 2 5", ScriptOp::WaitScene, 5.0, "", "2"},
        {"wait-scene \"Race One\" 10", ScriptOp::WaitScene, 10.0, "", "Race One"},
        {"wait-visible menuUI.mainMenu.startGameButton", ScriptOp::WaitVisible, kDefaultScriptTimeout,
         "fields:menuUI;mainMenu;startGameButton;", ""},
        {"wait-visible inGameUI.gameUI.gasButton 4.5", ScriptOp::WaitVisible, 4.5,
         "fields:inGameUI;gameUI;gasButton;", ""},
        {"click avatars[3]", ScriptOp::Click, 0.0, "fields:avatars[3];", ""},
        {"click rows[0].label", ScriptOp::Click, 0.0, "fields:rows[0];label;", ""},
        {"press inGameUI.gameUI.gasButton", ScriptOp::Press, 0.0, "fields:inGameUI;gameUI;gasButton;", ""},
        {"release /Canvas/Gas", ScriptOp::Release, 0.0, "object:Canvas;Gas;", ""},
        {"click \"/UI Manager/Start Button\"", ScriptOp::Click, 0.0, "object:UI Manager;Start Button;", ""},
        {"type menuUI.profile.nickname Ana María 7", ScriptOp::Type, 0.0, "fields:menuUI;profile;nickname;",
         "Ana María 7"},
        {"type f \"  padded  \"", ScriptOp::Type, 0.0, "fields:f;", "  padded  "},
        {"expect-text t <color=#00FF21FF>100</color> # not a comment", ScriptOp::ExpectText, 0.0, "fields:t;",
         "<color=#00FF21FF>100</color> # not a comment"},
        {"expect-text t \"\"", ScriptOp::ExpectText, 0.0, "fields:t;", ""},
        {"expect-text\tt\tTabbed text\t", ScriptOp::ExpectText, 0.0, "fields:t;", "Tabbed text"},
    };
    for (const Case& c : cases)
    {
        const ScriptCommand cmd = ParseOne(c.line);
        EXPECT_EQ(cmd.op, c.op) << c.line;
        EXPECT_DOUBLE_EQ(cmd.seconds, c.seconds) << c.line;
        // PathSteps writes its prefix even for a path without steps, so commands that have no path
        // are handled apart to match the empty string in the table.
        EXPECT_EQ(cmd.path.steps.empty() ? "" : PathSteps(cmd.path), c.path) << c.line;
        // WaitScene keeps its argument in a field of its own; the other commands in this table use
        // text.
        const std::string& text = cmd.op == ScriptOp::WaitScene ? cmd.scene : cmd.text;
        EXPECT_EQ(text, c.text) << c.line;
    }
}

TEST(ScriptParse, SceneIndexKeysAndStoreValues)
{
    // A bare number is a build index. For a scene given by name the index is -1, so 0 stays free
    // for the first scene.
    EXPECT_EQ(ParseOne("wait-scene 0").sceneIndex, 0);
    EXPECT_EQ(ParseOne("wait-scene Menu").sceneIndex, -1);

    EXPECT_EQ(ParseOne("key escape").key, Key::Escape);
    // Key names are matched without regard to case.
    EXPECT_EQ(ParseOne("key Escape").key, Key::Escape);
    EXPECT_EQ(ParseOne("key enter").key, Key::Enter);

    struct Case
    {
        std::string line, key;
        bool isInt;
        int intValue;
        std::string text;
    };
    // An unquoted value that fits an int becomes an integer, and quotes keep it a string, as with
    // "5". The text is filled in either way, so Delta has both -20 and "-20".
    const Case cases[] = {
        {"expect-store CurrentMoney 1500", "CurrentMoney", true, 1500, "1500"},
        {"expect-store Delta -20", "Delta", true, -20, "-20"},
        {"expect-store PlayerName Ana María", "PlayerName", false, 0, "Ana María"},
        {"expect-store Code \"5\"", "Code", false, 0, "5"},
        {"expect-store Empty \"\"", "Empty", false, 0, ""},
        {"expect-store Big 99999999999", "Big", false, 0, "99999999999"},   // beyond 32 bits: a string
    };
    for (const Case& c : cases)
    {
        const ScriptCommand cmd = ParseOne(c.line);
        EXPECT_EQ(cmd.op, ScriptOp::ExpectStore) << c.line;
        EXPECT_EQ(cmd.storeKey, c.key) << c.line;
        EXPECT_EQ(cmd.valueIsInt, c.isInt) << c.line;
        // For a string value the integer has no meaning, so it is not compared.
        if (c.isInt)
        {
            EXPECT_EQ(cmd.intValue, c.intValue) << c.line;
        }
        EXPECT_EQ(cmd.text, c.text) << c.line;
    }
}

TEST(ScriptParse, CommentsAndBlankLinesKeepLineNumbers)
{
    Script script;
    std::string error;
    // Seven lines, of which the third, sixth and seventh are commands. Comments and blank lines
    // still count, or the line numbers in messages would not match the file.
    const std::string text = "# a script\n"
                             "\n"
                             "wait 1\r\n"
                             "   # indented comment\n"
                             "\t\n"
                             "click a.b\n"
                             "expect-store k 3";   // no newline at the end
    ASSERT_TRUE(ParseScript(text, "s", script, error)) << error;
    ASSERT_EQ(script.commands.size(), 3u);
    EXPECT_EQ(script.commands[0].line, 3);
    // The source is the line without its ending: the \r of a Windows line break must not turn up
    // in messages.
    EXPECT_EQ(script.commands[0].source, "wait 1");
    EXPECT_EQ(script.commands[1].line, 6);
    EXPECT_EQ(script.commands[2].line, 7);
    EXPECT_EQ(script.name, "s");

    // Parses into the script that still holds three commands, so this also checks that a parse
    // replaces the old contents and does not add to them.
    ASSERT_TRUE(ParseScript("# nothing but comments\n\n", "empty", script, error));
    EXPECT_TRUE(script.commands.empty());
}

TEST(ScriptParse, BadLinesAreRefusedNamingTheLine)
{
    struct Case
    {
        std::string line;
        std::string why;   // must appear in the message
    };
    // Some refusals have an accepted neighbour. "wait 0" is fine but a time-out of 0 is not, and
    // an empty text can be expected but not typed. "wait inf" is refused because that wait would
    // never end, and "wait-scene -1" because -1 marks a scene given by name.
    const Case cases[] = {
        {"clikc a.b", "unknown command \"clikc\""},
        {"wait", "wait needs a number of seconds"},
        {"wait soon", "found \"soon\""},
        {"wait -1", "found \"-1\""},
        {"wait 1 2", "unexpected \"2\""},
        {"wait inf", "found \"inf\""},
        {"wait-scene", "needs a scene name or build index"},
        {"wait-scene Menu 0", "time-out must be a positive number"},
        {"wait-scene -1", "cannot be negative"},
        {"wait-visible", "needs a widget path"},
        {"wait-visible a.b soon", "time-out must be a positive number"},
        {"wait-visible a.b 1 2", "unexpected \"2\""},
        {"click", "click needs a widget path"},
        {"click a..b", "is not a widget path"},
        {"click 3a", "is not a widget path"},
        {"click a.b-c", "is not a widget path"},
        {"click a[x]", "not a list element"},
        {"click a[-1]", "not a list element"},
        {"click a[2", "not a list element"},
        {"click /", "has an empty name"},
        {"click /A//B", "has an empty name"},
        {"click a b", "unexpected \"b\""},
        {"click \"/A B", "quote is not closed"},
        {"press", "press needs a widget path"},
        {"release", "release needs a widget path"},
        {"key", "key needs a key name"},
        {"key tab", "unknown key \"tab\""},
        {"key escape escape", "unexpected \"escape\""},
        {"type a.b", "type needs the text to type"},
        {"type a.b \"\"", "type needs the text to type"},
        {"type", "type needs a widget path"},
        {"expect-text a.b", "needs the expected text"},
        {"expect-store", "expect-store needs a key and a value"},
        {"expect-store CurrentMoney", "needs a value after the key"},
    };
    for (const Case& c : cases)
    {
        Script script;
        std::string error;
        // The bad line comes third, after a command and a comment, so a parser that counted
        // commands instead of lines would report the wrong number.
        const std::string text = "wait 1\n# comment\n" + c.line + "\nwait 1\n";
        EXPECT_FALSE(ParseScript(text, "bad.script", script, error)) << c.line;
        // rfind with position 0 looks only at the start of the string, so this demands that the
        // message begin with the script name, the line number and the line itself.
        EXPECT_EQ(error.rfind("script bad.script line 3: " + c.line + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.line << " gave: " << error;
    }
}

TEST(ScriptParse, LoadScriptReadsAFileAndNamesAMissingOne)
{
    const std::filesystem::path dir = MakeScratchDir("dragstrip-script-test");
    // Stops here on failure: with an empty path the files below would be written to the current
    // directory.
    ASSERT_FALSE(dir.empty());
    const std::string path = (dir / "ok.script").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadScript opens it.
    std::ofstream(path) << "wait 1\nclick a.b\n";

    Script script;
    std::string error;
    ASSERT_TRUE(LoadScript(path, script, error)) << error;
    EXPECT_EQ(script.commands.size(), 2u);
    // The path as given becomes the script's name, and that name is what messages about its lines
    // begin with.
    EXPECT_EQ(script.name, path);

    const std::string missing = (dir / "missing.script").string();
    EXPECT_FALSE(LoadScript(missing, script, error));
    EXPECT_EQ(error, "script " + missing + ": cannot be read");
    EXPECT_FALSE(LoadScript(dir.string(), script, error));   // a directory is not a script
    std::filesystem::remove_all(dir);
}
