/*
 * Asks the resources for the catalogue on every call, keeping no pointer.
 */
#include "data/GameAssets.h"

#include "platform/Render.h"

GameAssets* FindGameAssets()
{
    return TheResources().Find<GameAssets>(GameAssets::kResourceName);
}
