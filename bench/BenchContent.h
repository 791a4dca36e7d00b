#pragma once
// The game's content for the benchmarks of this program, loaded once for the process as the game
// loads it at start-up (build settings, then every template, the catalogue and the generated
// assets), whichever benchmark asks first.

#include <string>

// False, with the refusal in why, when the content does not load.
bool GameContentLoaded(std::string& why);
