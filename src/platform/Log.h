#pragma once
// The diagnostic log: plain-text lines for developers, never shown to the player.
//
// Each line goes to stderr as "[dragstrip] <line>" (unless quiet) and, when a log file is open,
// to that file as "<line>". Warnings and errors carry "warning: " and "error: " in front of the
// line. Safe to call from any thread: the advert SDK reports from its own.

#include <string>
#include <vector>

void Log(const std::string& line);
void LogWarning(const std::string& line);
void LogError(const std::string& line);

// Opens path for appending; the previous log file, if any, is closed on success and kept on
// failure. Returns false when the file cannot be opened.
bool OpenLogFile(const std::string& path);
void CloseLogFile();
// Stops (or resumes) the copy on stderr, for tests.
void SetLogQuiet(bool quiet);

// The last 1000 lines logged, oldest first, as written to the log file ("warning: ..."), so
// tests and the headless driver can read what was logged.
std::vector<std::string> RecentLogLines();
void ClearRecentLog();
