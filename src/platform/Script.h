#pragma once
// Scripts that drive a run from a text file, one command a line:
//
//   wait SECONDS                    let SECONDS of game time pass
//   wait-scene NAME|INDEX [TIMEOUT] until that scene is the active one
//   wait-visible PATH [TIMEOUT]     until the widget exists and is active in the hierarchy
//   click PATH                      pointer down and up on the widget
//   press PATH / release PATH       pointer down / pointer up only (holding a button)
//   key NAME                        the key goes down for one frame (escape, enter, space, ...)
//   type PATH TEXT                  types TEXT into an input field, character by character
//   expect-text PATH TEXT           the label's (or input field's) text is exactly TEXT
//   expect-store KEY VALUE          the store holds VALUE under KEY (integer, else string)
//
// Blank lines are skipped and a line whose first non-blank character is '#' is a comment.
// Commands without free text also end at a word that starts with '#'. TEXT and VALUE are the
// rest of the line (spaces, '#' and UTF-8 included, trailing blanks dropped); wrapped in double
// quotes they keep leading and trailing blanks, and "" is the empty text. A VALUE in quotes is
// always a string ("5" expects the string 5). A PATH is one word, or in double quotes when an
// object name holds spaces.
//
// Paths: `menuUI.mainMenu.startGameButton` names designer fields, followed from the first
// component in the scene that has them; `buttons[3]` takes an element of a list. A path that
// starts with '/' names objects by name from a scene root: `/Canvas/Panel/Start`.
//
// Waits with a TIMEOUT give up after that many seconds (default 30) and fail the run.

#include "platform/Input.h"

#include <cstddef>
#include <string>
#include <vector>

inline constexpr double kDefaultScriptTimeout = 30.0;
// A script file is a regular file of at most this many bytes; anything else is refused unread.
inline constexpr size_t kMaxScriptBytes = 1024 * 1024;

enum class ScriptOp
{
    Wait,
    WaitScene,
    WaitVisible,
    Click,
    Press,
    Release,
    Key,
    Type,
    ExpectText,
    ExpectStore
};

struct WidgetPathStep
{
    std::string name;
    int index = -1;   // list element, -1 for none
};

struct WidgetPath
{
    bool objectPath = false;   // "/A/B": object names from a root; otherwise field names
    std::vector<WidgetPathStep> steps;
    std::string text;   // as written, for messages
};

struct ScriptCommand
{
    ScriptOp op = ScriptOp::Wait;
    int line = 0;              // 1-based line in the file
    std::string source;        // the line as written, without surrounding blanks or a comment
    double seconds = 0.0;      // Wait: how long; WaitScene, WaitVisible: the time-out
    std::string scene;         // WaitScene: the name, or the index as written
    int sceneIndex = -1;       // WaitScene: the index when the scene was given by number
    WidgetPath path;           // WaitVisible, Click, Press, Release, Type, ExpectText
    Key key = Key::Escape;     // Key
    std::string storeKey;      // ExpectStore
    std::string text;          // Type, ExpectText: the text; ExpectStore: a string value
    bool valueIsInt = false;   // ExpectStore
    int intValue = 0;          // ExpectStore
};

struct Script
{
    std::string name;   // the file as given, for messages
    std::vector<ScriptCommand> commands;
};

// Parses a whole script. A bad line is refused with "script NAME line N: <the line>: <why>".
bool ParseScript(const std::string& text, const std::string& name, Script& out, std::string& error);
// Reads the file, then parses it; a file that cannot be read is refused naming it.
bool LoadScript(const std::string& path, Script& out, std::string& error);

// Parses a widget path on its own ("a.b[2].c" or "/A/B"); false with the reason when malformed.
bool ParseWidgetPath(const std::string& text, WidgetPath& out, std::string& error);
// The key names scripts accept, e.g. "escape"; false for an unknown name.
bool ParseKeyName(const std::string& name, Key& out);
