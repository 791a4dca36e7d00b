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

// The bound of a log file's size.
constexpr std::uintmax_t kLogRotateBytes = 4u * 1024u * 1024u;

// Opens path for appending; the previous log file, if any, is closed on success and kept on
// failure. Returns false when the file cannot be opened. A file of rotateAt bytes or more is
// first renamed to "<path>.old" (replacing the one before), and so is the open file whenever the
// next line would take it past rotateAt bytes, a fresh file then taking its place: a game played
// every day, or left running for days, keeps its latest lines in two files of at most rotateAt
// bytes each (a single longer line is written whole).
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
