/*
 * Reads the build's settings from a JSON file and holds the copy the program shares. LoadSettings
 * fetches the text and ParseSettings checks it against the rows of kFields. Neither touches the
 * shared copy: SetBuildSettings has to store the result, and until then BuildSettings returns a
 * default Settings.
 */
#include "app/Settings.h"

#include "platform/Content.h"
#include "platform/FileRead.h"

#include <nlohmann/json.hpp>

namespace
{
Settings gSettings;

bool IsWebAddress(const std::string& text)
{
    for (const char* scheme : {"http://", "https://"})
    {
        const std::string prefix = scheme;
        if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0)
            return text.find_first_of(" \t\r\n") == std::string::npos;
    }
    return false;
}

struct FieldRule
{
    const char* name;
    std::string Settings::*member;
    bool webAddress;
    // May be left out or empty: then the game does without it (the privacy button shows the
    // game's own statement instead of a web page).
    bool optional;
};

// The unknown-field check and the reading loop both run over this table, so a new setting needs a
// row here or its key is refused.
constexpr FieldRule kFields[] = {
    {"adUnitId", &Settings::adUnitId, false, false},
    {"privacyPolicyUrl", &Settings::privacyPolicyUrl, true, true},
    {"probeUrl", &Settings::probeUrl, true, false},
};
}   // namespace

std::string DefaultSettingsPath()
{
    // Beside the other assets, so an installed game reads the settings of its own prefix.
    return AssetPath("settings.json");
}

bool ParseSettings(const std::string& text, const std::string& source, Settings& out, std::string& error)
{
    const std::string where = "settings " + source + ": ";
    std::string tooDeep;
    // Checked on the raw text, before the parser builds a document from it.
    if (!WithinContentNesting(text, tooDeep))
    {
        error = where + tooDeep;
        return false;
    }
    // With exceptions off, a syntax error comes back as a discarded value, which the next test
    // catches.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded())
    {
        error = where + "not valid JSON";
        return false;
    }
    if (!doc.is_object())
    {
        error = where + "expected a JSON object";
        return false;
    }
    // Runs before the search for missing fields, so a misspelt "probeURL" is reported as unknown
    // rather than as a missing "probeUrl".
    for (const auto& [key, value] : doc.items())
    {
        bool known = false;
        for (const FieldRule& rule : kFields)
            known = known || key == rule.name;
        if (!known)
        {
            error = where + "field \"" + key + "\": unknown field";
            return false;
        }
    }
    // Filled separately and copied to out at the very end, so a refused file leaves the caller's
    // settings as they were.
    Settings parsed;
    for (const FieldRule& rule : kFields)
    {
        const std::string field = where + "field \"" + rule.name + "\": ";
        const auto it = doc.find(rule.name);
        if (it == doc.end() && rule.optional)
            continue;
        if (it == doc.end())
        {
            error = field + "missing";
            return false;
        }
        if (!it->is_string())
        {
            error = field + "expected a string";
            return false;
        }
        const std::string value = it->get<std::string>();
        if (value.empty() && rule.optional)
            continue;
        if (value.empty())
        {
            error = field + "must not be empty";
            return false;
        }
        if (rule.webAddress && !IsWebAddress(value))
        {
            error = field + "expected an http:// or https:// address, found \"" + value + "\"";
            return false;
        }
        parsed.*rule.member = value;
    }
    out = parsed;
    return true;
}

bool LoadSettings(const std::string& path, Settings& out, std::string& error)
{
    // A settings file is held to the size of a content file.
    std::string text, problem;
    const FileReadStatus status = ReadRegularFile(path, kMaxContentFileBytes, text, problem);
    if (status != FileReadStatus::Read)
    {
        error = "settings " + path + ": cannot be read" +
                (status == FileReadStatus::TooLarge ? ": " + problem : "");
        return false;
    }
    return ParseSettings(text, path, out, error);
}

const Settings& BuildSettings()
{
    return gSettings;
}

void SetBuildSettings(const Settings& settings)
{
    // Assigns into the same object, so references obtained earlier from BuildSettings see the new
    // values.
    gSettings = settings;
}
