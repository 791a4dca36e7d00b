/*
 * Turns the text of a script into a list of typed commands, refusing the whole script at its first
 * bad line. Control runs from the file read to a loop over the lines; a line's first word picks an
 * operation from a table, and a switch on that operation reads the remaining words or free text.
 * Failure travels as a reason string that starts empty: the line loop decides by that string
 * alone, so a step that refuses something must fill it. Results are built in local objects and
 * handed out only on success, so a refused script or widget path leaves the caller's object as it
 * was.
 */
#include "platform/Script.h"

#include "platform/FileRead.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace
{
// Newline is absent because getline has already removed it; the carriage return is listed so that
// lines ending in CR LF parse like the others.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Returns a view into the same characters, not a copy, so the string behind it must outlive the
// result.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads the words of one line. A word in double quotes runs to the closing quote and may hold
// blanks; there are no escapes, since nothing a script names needs a quote inside.
class LineReader
{
public:
    // Keeps only a view: the line's characters must stay in place for as long as the reader is
    // used.
    explicit LineReader(std::string_view line) : rest(line) {}

    // False at the end of the line, or (stopAtComment) at a word starting with '#'.
    bool Word(std::string& out, std::string& error, bool stopAtComment = true)
    {
        SkipBlanks();
        // Only a word's first character is tested, so a#b is one word, and a quoted "#b" is a word
        // too, since it starts with the quote. On this return `error` stays as it was, which is
        // how callers tell the end of the line from a bad quote.
        if (rest.empty() || (stopAtComment && rest.front() == '#'))
            return false;
        if (rest.front() == '"')
        {
            const size_t close = rest.find('"', 1);
            if (close == std::string_view::npos)
            {
                error = "a quote is not closed";
                return false;
            }
            // For "a b" c the closing quote is at 4: the word is the 3 characters from 1, and 5
            // characters are dropped, leaving the blank before c.
            out = std::string(rest.substr(1, close - 1));
            rest.remove_prefix(close + 1);
            // Refuses "a"b, which would otherwise be read silently as two words.
            if (!rest.empty() && !IsBlank(rest.front()))
            {
                error = "a closing quote must end its word";
                return false;
            }
            return true;
        }
        // An unquoted word ends only at a blank, so a quote in its middle is an ordinary
        // character.
        size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end]))
            ++end;
        out = std::string(rest.substr(0, end));
        rest.remove_prefix(end);
        return true;
    }

    // Everything after the blanks that follow the last word, trailing blanks dropped. Text wrapped
    // in double quotes is taken from inside them, so it may keep outer blanks or be empty.
    std::string Text(bool& quoted)
    {
        std::string_view text = Trim(rest);
        // The text takes the whole remainder, '#' included; a later read finds the line at its
        // end.
        rest = {};
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one. Only the outermost pair is removed; quotes between them stay in the text.
        quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
        if (quoted)
            text = text.substr(1, text.size() - 2);
        return std::string(text);
    }

private:
    void SkipBlanks()
    {
        while (!rest.empty() && IsBlank(rest.front()))
            rest.remove_prefix(1);
    }
    // The part not yet read. It only ever shrinks from the front, and is the reader's whole state.
    std::string_view rest;
};

// The entire word must be a number: 1.5 passes, while 1.5s, 1e3 and +2 are refused. After a false
// return `out` may still have been written, so it must not be used.
bool ParseNumber(const std::string& word, double& out)
{
#ifdef __EMSCRIPTEN__
    // Emscripten's libc++ reads no floating point with from_chars: the same fixed form (a sign,
    // digits and at most one point, no exponent) is checked here and read by strtod.
    size_t at = !word.empty() && word[0] == '-' ? 1 : 0;
    size_t digits = 0, points = 0;
    for (size_t i = at; i < word.size(); ++i)
    {
        if (std::isdigit(static_cast<unsigned char>(word[i])))
            ++digits;
        else if (word[i] == '.')
            ++points;
        else
            return false;
    }
    // A sign or a point alone, as in "-." has no digit and is no number.
    if (digits == 0 || points > 1)
        return false;
    out = std::strtod(word.c_str(), nullptr);
    return std::isfinite(out);
#else
    const char* first = word.data();
    const char* last = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::fixed);
    // from_chars also accepts the words inf and nan, so the finite test is what refuses them.
    return ec == std::errc() && ptr == last && std::isfinite(out);
#endif
}

// Accepts a minus sign but no plus, and the whole word must be used up. A value too large for int
// returns false, which callers treat as "not an integer" and not as an error of its own.
bool ParseInt(const std::string& word, int& out)
{
    const char* first = word.data();
    const char* last = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(first, last, out);
    return !word.empty() && ec == std::errc() && ptr == last;
}

// The casts matter: the character functions are undefined for negative values, which bytes of
// UTF-8 text can be where char is signed.
bool IsIdentifier(std::string_view s)
{
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front())))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

struct KeyName
{
    const char* name;
    Key key;
};

// Names must be in lower case here, because ParseKeyName lowers the word it looks up.
constexpr KeyName kKeyNames[] = {
    {"escape", Key::Escape}, {"space", Key::Space}, {"w", Key::W}, {"up", Key::Up},       {"down", Key::Down},
    {"e", Key::E},           {"q", Key::Q},         {"n", Key::N}, {"enter", Key::Enter}, {"f11", Key::F11},
    {"f3", Key::F3},
};

struct CommandName
{
    const char* name;
    ScriptOp op;
};

// Matched exactly, case included, unlike key names. A command added here also needs a case in
// ParseArguments.
constexpr CommandName kCommands[] = {
    {"wait", ScriptOp::Wait},
    {"wait-scene", ScriptOp::WaitScene},
    {"wait-visible", ScriptOp::WaitVisible},
    {"click", ScriptOp::Click},
    {"press", ScriptOp::Press},
    {"release", ScriptOp::Release},
    {"key", ScriptOp::Key},
    {"type", ScriptOp::Type},
    {"expect-text", ScriptOp::ExpectText},
    {"expect-store", ScriptOp::ExpectStore},
};

// Fills everything after the command word; false with the reason on a bad line. One case per
// command: the script language's grammar in one place, in the order the manual lists it.
bool ParseArguments(LineReader& reader, ScriptCommand& c, std::string& why)
{
    std::string word;
    std::vector<std::string> words;
    const auto readAllWords = [&]()
    {
        while (reader.Word(word, why))
            words.push_back(word);
        // Word returns false both at the end of the line and on a bad quote; an empty `why` means
        // it was the end. This relies on `why` being empty beforehand.
        return why.empty();
    };
    const auto readPath = [&](const char* command)
    {
        if (!reader.Word(word, why))
        {
            // Keeps the more exact message when Word has already reported a bad quote.
            if (why.empty())
                why = std::string(command) + " needs a widget path";
            return false;
        }
        return ParseWidgetPath(word, c.path, why);
    };
    const auto readTimeout = [&](const std::string& text)
    {
        if (!ParseNumber(text, c.seconds) || c.seconds <= 0.0)
        {
            why = "the time-out must be a positive number of seconds, found \"" + text + "\"";
            return false;
        }
        return true;
    };

    switch (c.op)
    {
    case ScriptOp::Wait:
        if (!readAllWords())
            return false;
        if (words.size() != 1)
        {
            why = words.empty() ? "wait needs a number of seconds" : "unexpected \"" + words[1] + "\"";
            return false;
        }
        // Zero is allowed here, while a time-out must be above zero.
        if (!ParseNumber(words[0], c.seconds) || c.seconds < 0.0)
        {
            why = "wait needs a number of seconds, found \"" + words[0] + "\"";
            return false;
        }
        return true;

    case ScriptOp::WaitScene:
    {
        if (!readAllWords())
            return false;
        if (words.empty())
        {
            why = "wait-scene needs a scene name or build index";
            return false;
        }
        double timeout = 0.0;
        // A last word that is a number is the time-out only when another word precedes it.
        // "wait-scene 3" names index 3; "wait-scene 3 10" waits 10 seconds for it; "wait-scene
        // Level 2" waits 2 seconds for a scene called Level. To name the scene "Level 2", quote it
        // or add a time-out after it.
        if (words.size() >= 2 && ParseNumber(words.back(), timeout))
        {
            if (!readTimeout(words.back()))
                return false;
            words.pop_back();
        }
        else
            c.seconds = kDefaultScriptTimeout;
        // Unquoted words are joined by single spaces, so a name with wider gaps must be quoted.
        for (size_t i = 0; i < words.size(); ++i)
            c.scene += (i ? " " : "") + words[i];
        int index = -1;
        // Anything that isn't a whole int, such as 2.5, stays a name and leaves sceneIndex at -1.
        if (ParseInt(c.scene, index))
        {
            if (index < 0)
            {
                why = "a build index cannot be negative";
                return false;
            }
            c.sceneIndex = index;
        }
        return true;
    }

    case ScriptOp::WaitVisible:
        // The path must be read first: readAllWords would take it along with the rest.
        if (!readPath("wait-visible") || !readAllWords())
            return false;
        c.seconds = kDefaultScriptTimeout;
        if (words.size() > 1)
        {
            why = "unexpected \"" + words[1] + "\"";
            return false;
        }
        return words.empty() || readTimeout(words[0]);

    case ScriptOp::Click:
    case ScriptOp::Press:
    case ScriptOp::Release:
        if (!readPath(c.op == ScriptOp::Click   ? "click"
                      : c.op == ScriptOp::Press ? "press"
                                                : "release") ||
            !readAllWords())
            return false;
        if (!words.empty())
        {
            why = "unexpected \"" + words[0] + "\"";
            return false;
        }
        return true;

    case ScriptOp::Key:
        if (!readAllWords())
            return false;
        if (words.size() != 1)
        {
            why = words.empty() ? "key needs a key name, e.g. escape" : "unexpected \"" + words[1] + "\"";
            return false;
        }
        if (!ParseKeyName(words[0], c.key))
        {
            why = "unknown key \"" + words[0] + "\"";
            return false;
        }
        return true;

    case ScriptOp::Type:
    case ScriptOp::ExpectText:
    {
        const bool typing = c.op == ScriptOp::Type;
        if (!readPath(typing ? "type" : "expect-text"))
            return false;
        bool quoted = false;
        c.text = reader.Text(quoted);
        // `quoted` separates "" from nothing written at all. expect-text accepts the former as an
        // empty label; type refuses both.
        if (c.text.empty() && !quoted)
        {
            why = typing ? "type needs the text to type"
                         : "expect-text needs the expected text (\"\" for none)";
            return false;
        }
        if (typing && c.text.empty())
        {
            why = "type needs the text to type";
            return false;
        }
        return true;
    }

    case ScriptOp::ExpectStore:
    {
        // A store key may begin with '#', so the comment rule is off for this word.
        if (!reader.Word(c.storeKey, why, /*stopAtComment=*/false))
        {
            if (why.empty())
                why = "expect-store needs a key and a value";
            return false;
        }
        bool quoted = false;
        c.text = reader.Text(quoted);
        if (c.text.empty() && !quoted)
        {
            why = "expect-store needs a value after the key (\"\" for the empty string)";
            return false;
        }
        // 5 is compared as an integer, "5" as a string, and so is a number too large for int.
        // intValue has meaning only when valueIsInt is set.
        c.valueIsInt = !quoted && ParseInt(c.text, c.intValue);
        return true;
    }
    }
    return false;
}
}   // namespace

bool ParseKeyName(const std::string& name, Key& out)
{
    std::string lower = name;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const KeyName& k : kKeyNames)
        if (lower == k.name)
        {
            out = k.key;
            return true;
        }
    return false;
}

bool ParseWidgetPath(const std::string& text, WidgetPath& out, std::string& error)
{
    WidgetPath path;
    path.text = text;
    if (text.empty())
    {
        error = "the widget path is empty";
        return false;
    }
    if (text.front() == '/')
    {
        path.objectPath = true;
        std::string_view rest = std::string_view(text).substr(1);
        while (true)
        {
            const size_t slash = rest.find('/');
            // Without another slash the position is npos and substr takes all that is left, the
            // last name. "/A/B" gives A, then B; "/" and "/A/" end in an empty name and are
            // refused.
            const std::string_view name = rest.substr(0, slash);
            if (name.empty())
            {
                error = "object path \"" + text + "\" has an empty name";
                return false;
            }
            path.steps.push_back({std::string(name), -1});
            if (slash == std::string_view::npos)
                break;
            rest.remove_prefix(slash + 1);
        }
        out = path;
        return true;
    }

    std::string_view rest = text;
    while (true)
    {
        const size_t dot = rest.find('.');
        std::string_view step = rest.substr(0, dot);
        WidgetPathStep parsed;
        if (const size_t open = step.find('['); open != std::string_view::npos)
        {
            // For buttons[3] the bracket is at 7 of 10 characters, so one character from 8 is
            // taken: "3". For a step ending in '[' the length wraps round and substr stops at the
            // end; the test for ']' then refuses it.
            const std::string digits(step.substr(open + 1, step.size() - open - 2));
            // The digits-only test catches "-0", which ParseInt reads as 0. A second index, as in
            // a[1][2], fails too, since "1][2" is no integer.
            if (step.back() != ']' || !ParseInt(digits, parsed.index) || parsed.index < 0 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
            {
                error =
                    "\"" + std::string(step) + "\" in \"" + text + "\" is not a list element like name[3]";
                return false;
            }
            step = step.substr(0, open);
        }
        // Runs after the index is cut off, so "[3]", "a..b" and "a." are refused here for their
        // empty name.
        if (!IsIdentifier(step))
        {
            error = "\"" + text + "\" is not a widget path (field names joined by dots, or /Object/Child)";
            return false;
        }
        parsed.name = std::string(step);
        path.steps.push_back(parsed);
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    out = path;
    return true;
}

bool ParseScript(const std::string& text, const std::string& name, Script& out, std::string& error)
{
    Script script;
    script.name = name;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw))
    {
        // Counted before blank and comment lines are skipped, so messages give the line's place in
        // the file.
        ++lineNumber;
        // A view into `raw`, valid only until the next getline; what the command keeps is copied
        // out of it.
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#')
            continue;

        ScriptCommand c;
        c.line = lineNumber;
        c.source = std::string(line);
        LineReader reader(line);
        std::string word, why;
        reader.Word(word, why);
        bool known = false;
        for (const CommandName& command : kCommands)
            if (word == command.name)
            {
                c.op = command.op;
                known = true;
            }
        if (!known)
            why = "unknown command \"" + word + "\"";
        else
            ParseArguments(reader, c, why);
        // The result of ParseArguments is not looked at; a non-empty reason is what marks the line
        // as bad.
        if (!why.empty())
        {
            error = "script " + name + " line " + std::to_string(lineNumber) + ": " + c.source + ": " + why;
            return false;
        }
        script.commands.push_back(std::move(c));
    }
    // Reached only when no line was refused. A text with nothing but blanks and comments succeeds
    // with no commands.
    out = std::move(script);
    return true;
}

bool LoadScript(const std::string& path, Script& out, std::string& error)
{
    std::string text, problem;
    const FileReadStatus status = ReadRegularFile(path, kMaxScriptBytes, text, problem);
    if (status != FileReadStatus::Read)
    {
        error = "script " + path + ": cannot be read" +
                (status == FileReadStatus::TooLarge ? ": " + problem : "");
        return false;
    }
    // The path doubles as the script's name, so parse errors say which file they come from.
    return ParseScript(text, path, out, error);
}
