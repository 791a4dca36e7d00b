#pragma once
// The diagnostic log: plain-text lines for developers, never shown to the player.
//
// Every line goes to the log file, when one is open, as "<line>". The terminal (stderr) gets
// "[dragstrip] <line>" for warnings, errors and notices only, unless verbose (then every line) or
// quiet (then none). Warnings and errors carry "warning: " and "error: " in front of the line.
// Safe to call from any thread: the advert SDK reports from its own.

#include <cstdint>
#include <string>
#include <vector>

void Log(const std::string& line);
// A line for whoever started the game from a terminal, though nothing is wrong (where a run keeps
// its progress, say): it reaches the terminal as warnings and errors do.
void LogNotice(const std::string& line);
void LogWarning(const std::string& line);
void LogError(const std::string& line);

// The size from which a log file is started afresh when it is opened.
constexpr std::uintmax_t kLogRotateBytes = 4u * 1024u * 1024u;

// Opens path for appending; the previous log file, if any, is closed on success and kept on
// failure. Returns false when the file cannot be opened. A file of rotateAt bytes or more is
// first renamed to "<path>.old" (replacing the one before), so a game played every day keeps
// its last runs' lines without the file growing for ever.
bool OpenLogFile(const std::string& path, std::uintmax_t rotateAt = kLogRotateBytes);
void CloseLogFile();
// Stops (or resumes) the copy on stderr, for tests.
void SetLogQuiet(bool quiet);
// Every line on stderr too, not only warnings, errors and notices (--verbose).
void SetLogVerbose(bool verbose);

// The last 1000 lines logged, oldest first, as written to the log file ("warning: ..."), so
// tests and the headless driver can read what was logged.
std::vector<std::string> RecentLogLines();
void ClearRecentLog();
