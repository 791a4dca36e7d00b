#pragma once
// Where the game keeps its progress database and its log when no --data-dir is given.

#include <string>

// $XDG_DATA_HOME/dragstrip when XDG_DATA_HOME is set to an absolute path, else
// ~/.local/share/dragstrip ($HOME, else the password database). "" when neither is known.
std::string DefaultDataDir();

// Creates the directory with its parents. False (and the reason) when it does not exist
// afterwards or is not a directory.
bool EnsureDirectory(const std::string& path, std::string& error);

// A new, empty directory of its own under the system's temporary directory, named prefix-XXXXXX,
// for a run that must leave the player's progress alone. "" with the reason when none can be made.
std::string MakeFreshDirectory(const std::string& prefix, std::string& error);
