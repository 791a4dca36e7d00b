#pragma once
// The settings of one build: values that differ between a test build and a release build but
// are not designer data (the advert unit, the privacy-policy page, the address probed for a
// working connection). They come from a small JSON file given with --config.

#include <string>

struct Settings
{
    std::string adUnitId;
    // The privacy policy's web page. Empty (the shipped default): the privacy buttons show the
    // game's own statement (assets/privacy.json) inside the game.
    std::string privacyPolicyUrl;
    std::string probeUrl;
};

// The file the game reads when no --config is given: settings.json in the assets directory.
std::string DefaultSettingsPath();

// Reads and checks a settings file. On failure returns false with a message that names the
// file and, where one is to blame, the field: every field is a string and required, except that
// privacyPolicyUrl may be empty or left out; the identifier must not be empty, the addresses
// given must be http or https addresses; unknown fields are refused so that a misspelt name does
// not silently fall back to nothing.
bool LoadSettings(const std::string& path, Settings& out, std::string& error);
// The same checks on text already read; `source` names it in messages.
bool ParseSettings(const std::string& text, const std::string& source, Settings& out, std::string& error);

// The settings of the running game, set once at start-up.
const Settings& BuildSettings();
void SetBuildSettings(const Settings& settings);
