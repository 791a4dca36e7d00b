/*
 * Loads the game's content on the first call and keeps the outcome in function statics, so later
 * calls return the same result and message without trying again, even after a failure.
 */
#include "BenchContent.h"

#include "app/GameContent.h"
#include "app/Settings.h"
#include "platform/Content.h"
#include "platform/Log.h"

bool GameContentLoaded(std::string& why)
{
    static bool tried = false, loaded = false;
    static std::string error;
    if (!tried)
    {
        tried = true;
        SetLogQuiet(true);
        Settings settings;
        if (LoadSettings(DefaultSettingsPath(), settings, error))
            SetBuildSettings(settings);
        ContentErrors errors;
        loaded = LoadGameContent(errors);
        if (!loaded)
            error = FormatContentErrors(errors);
    }
    why = error;
    return loaded;
}
