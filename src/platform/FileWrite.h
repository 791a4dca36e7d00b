#pragma once
// Writing the files the game keeps beside its progress (exports, replays). A reader, or a crash
// at any instant, sees either the old file or the whole new one, never a part of it.

#include <cstdio>
#include <string>

// Replaces the file at `path` with `bytes`: written to a temporary file in the same directory,
// flushed, then renamed over the old one. Returns false with `error` set when it cannot; the old
// file is then untouched.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// Appends `lines` (whole lines, each ending in '\n') to the file at `path`, starting it with
// `header` when it is new or empty. The lines go down in one write to a file opened for appending,
// so a crash leaves them all or none; a half line left by a power cut before is cut off first.
bool AppendWholeLines(const std::string& path, const std::string& header, const std::string& lines,
                      std::string& error);

// An output named on the command line: "-" is standard output, anything else a file made empty.
// Null when the file cannot be opened.
std::FILE* OpenOutput(const std::string& path);
// Flushes standard output, closes a file; null is left alone.
void CloseOutput(std::FILE* output);
